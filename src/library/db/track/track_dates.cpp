#include "library/db/track/track_dates.h"

#include <QtCore/QStringView>

#include <limits>

namespace dj::dbase {

namespace {

// Beyond any real offset from UTC (at most 14 hours).
constexpr int kOffsetChanges = std::numeric_limits<int>::max();
constexpr qint64 kJulianDayOf1970 = 2440588;

// The fields of a text in the form "Www Mmm D hh:mm:ss YYYY" (day of the
// month without a leading zero, four-digit year without one).
struct TextDateFields {
    int weekday = 0;  // 1 Monday .. 7 Sunday
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The 1-based place of the three letters at `at` in `names` (three letters
// each), 0 when they are none of them.
int nameIndex(QStringView text, qsizetype at, const char* names, int count)
{
    for (int i = 0; i < count; ++i) {
        const char* name = names + 3 * i;
        if (text[at] == QLatin1Char(name[0]) && text[at + 1] == QLatin1Char(name[1]) &&
            text[at + 2] == QLatin1Char(name[2]))
            return i + 1;
    }
    return 0;
}

// The number of `digits` decimal digits at `at`; -1 when one is no digit.
int number(QStringView text, qsizetype at, int digits)
{
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

bool splitTextDate(QStringView text, TextDateFields& fields)
{
    const qsizetype size = text.size();
    if (size != 23 && size != 24)
        return false;
    const int dayDigits = int(size) - 22;
    const qsizetype time = 9 + dayDigits;  // where "hh" begins
    if (text[3] != QLatin1Char(' ') || text[7] != QLatin1Char(' ') || text[8 + dayDigits] != QLatin1Char(' ') ||
        text[time + 2] != QLatin1Char(':') || text[time + 5] != QLatin1Char(':') ||
        text[time + 8] != QLatin1Char(' ') || text[8] == QLatin1Char('0') || text[time + 9] == QLatin1Char('0'))
        return false;
    fields.weekday = nameIndex(text, 0, "MonTueWedThuFriSatSun", 7);
    fields.month = nameIndex(text, 4, "JanFebMarAprMayJunJulAugSepOctNovDec", 12);
    fields.day = number(text, 8, dayDigits);
    fields.hour = number(text, time, 2);
    fields.minute = number(text, time + 3, 2);
    fields.second = number(text, time + 6, 2);
    fields.year = number(text, time + 9, 4);
    return fields.weekday > 0 && fields.month > 0 && fields.day > 0 && fields.hour >= 0 && fields.hour < 24 &&
           fields.minute >= 0 && fields.minute < 60 && fields.second >= 0 && fields.second < 60 && fields.year > 0;
}

// Seconds east of UTC of the local time at that moment; kOffsetChanges for
// a time Qt does not take as valid.
int offsetAt(const QDate& day, const QTime& time)
{
    const QDateTime local(day, time);
    return local.isValid() ? local.offsetFromUtc() : kOffsetChanges;
}

} // namespace

QString trackDateText(const QDateTime& time)
{
    return time.toLocalTime().toString(Qt::TextDate);
}

QDateTime parseTrackDate(const QString& text)
{
    return QDateTime::fromString(text, Qt::TextDate);
}

qint64 trackDateSortValue(const QString& text)
{
    const QDateTime time = parseTrackDate(text);
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

int TrackDateCache::dayOffset(const QDate& day)
{
    const auto it = m_dayOffsets.constFind(day.toJulianDay());
    if (it != m_dayOffsets.cend())
        return *it;
    // The same offset from the end of the day before to the start of the day
    // after: nothing changes on the day, not even at its midnights.
    const QTime first(0, 0, 0);
    const QTime last(23, 59, 59);
    const int offset = offsetAt(day, first);
    const bool steady = offsetAt(day.addDays(-1), last) == offset && offsetAt(day, last) == offset &&
                        offsetAt(day.addDays(1), first) == offset;
    const int value = steady ? offset : kOffsetChanges;
    m_dayOffsets.insert(day.toJulianDay(), value);
    return value;
}

qint64 TrackDateCache::sortValue(const QString& text)
{
    TextDateFields f;
    if (splitTextDate(text, f)) {
        const QDate day(f.year, f.month, f.day);
        if (day.isValid() && day.dayOfWeek() == f.weekday) {
            const int offset = dayOffset(day);
            if (offset != kOffsetChanges) {
                const qint64 seconds = (day.toJulianDay() - kJulianDayOf1970) * 86400 + f.hour * 3600 +
                                       f.minute * 60 + f.second - offset;
                return seconds * 1000;
            }
        }
    }
    const auto it = m_values.constFind(text);
    if (it != m_values.cend())
        return *it;
    const qint64 value = trackDateSortValue(text);
    m_values.insert(text, value);
    return value;
}

} // namespace dj::dbase
