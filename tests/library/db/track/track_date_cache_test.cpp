// The sort values of date texts read by position (TrackDateCache) against
// Qt's own text date parser, in zones with and without daylight saving: the
// exact form the library writes at random moments and at every quarter hour
// of switch days (times that do not exist or exist twice included), and
// texts that only look like it.
#include "library/db/track/track_dates.h"
#include "scoped_time_zone.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {

using dj::dbase::TrackDateCache;
using track_test::kTestZones;
using track_test::ScopedTimeZone;

qint64 qtValue(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::TextDate);
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The cache's value is Qt's, or else the text names a local time that comes
// twice (the hour repeated when the clocks go back) and the value is the
// other of its two moments: which one Qt's parser picks depends on what the
// C library converted before.
::testing::AssertionResult sameAsQt(const QString& text, qint64 value)
{
    const qint64 qt = qtValue(text);
    if (value == qt)
        return ::testing::AssertionSuccess();
    const bool repeated = value != std::numeric_limits<qint64>::min() && qt != std::numeric_limits<qint64>::min() &&
                          QDateTime::fromMSecsSinceEpoch(value).toString(Qt::TextDate) == text &&
                          QDateTime::fromMSecsSinceEpoch(qt).toString(Qt::TextDate) == text;
    if (repeated)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" gives " << value << ", Qt " << qt;
}

// Texts that differ from the written form in one way or another.
const char* const kOddTexts[] = {
    "",
    "Mon Jan 5 14:03:01 2015",   // the written form, a Monday
    "Tue Jan 5 14:03:01 2015",   // another weekday than the date's
    "Mon Jan 05 14:03:01 2015",  // a leading zero
    "Mon Jan  5 14:03:01 2015",  // two spaces
    " Mon Jan 5 14:03:01 2015",
    "Mon Jan 5 14:03:01 2015 ",
    "Mon Jan 5 14:03:01 2015 GMT",
    "Mon Jan 5 14:03:01.250 2015",
    "Mon Jan 5 24:00:00 2015",
    "Mon Jan 5 23:60:00 2015",
    "Mon Jan 5 23:59:60 2015",
    "Mon Jan 5 9:03:01 2015",
    "Mon Jan 5 14:03 2015",
    "mon jan 5 14:03:01 2015",
    "Mon JAN 5 14:03:01 2015",
    "Mon Jna 5 14:03:01 2015",
    "Sat Feb 29 12:00:00 2020",  // a leap day
    "Sun Feb 29 12:00:00 2021",  // no such day
    "Thu Feb 30 12:00:00 2020",
    "Mon Jan 0 12:00:00 2015",
    "Thu Jan 1 00:00:00 1970",
    "Wed Dec 31 23:59:59 1969",
    "Mon Jan 1 00:00:00 1900",
    "Fri Dec 31 23:59:59 9999",
    "Sat Jan 1 00:00:00 0001",
    "Mon Jan 5 14:03:01 015",
    "Mon Jan 5 14:03:01 +2015",
    "Mon Jan 5 14:03:01 20155",
    "Mon Jan 5 1a:03:01 2015",
    "2015-01-05T14:03:01",
    "Mon, 05 Jan 2015 14:03:01 +0000",
    "Mon Jan 5 2015",
    "Mon Jan 5 14:03:01 2015\n",
    "Mon Jan 5 14\u200b03:01 2015",
    "\u041f\u043d \u044f\u043d\u0432 5 14:03:01 2015",
    "not a date at all, but of the same length",
};

// Every quarter hour of the days the zones switch (both directions, both
// hemispheres) and of the days around them, written field by field so that
// times that do not exist are among them.
QStringList switchDayTexts()
{
    const QDate days[] = {QDate(2020, 3, 29), QDate(2020, 10, 25), QDate(2020, 3, 8),   QDate(2020, 11, 1),
                          QDate(2020, 4, 5),  QDate(2020, 10, 4),  QDate(2019, 12, 31), QDate(2021, 3, 28)};
    QStringList texts;
    for (const QDate& switchDay : days) {
        for (int d = -1; d <= 1; ++d) {
            const QDate day = switchDay.addDays(d);
            for (int minute = 0; minute < 24 * 60; minute += 15)
                texts.append(QDateTime(day, QTime(minute / 60, minute % 60, 7), Qt::UTC)
                                 .toString(QStringLiteral("ddd MMM d hh:mm:ss yyyy")));
        }
    }
    return texts;
}

// Moments between 1950 and 2050 written as the library writes them.
QStringList randomTexts(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const qint64 from = QDateTime(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2050, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(dj::dbase::trackDateText(QDateTime::fromMSecsSinceEpoch(from + qint64(random.bounded(to - from)))));
    return texts;
}

TEST(TrackDateCache, EveryTextGivesTheValueOfQtsParserInEveryZone)
{
    QStringList texts = switchDayTexts();
    for (const char* odd : kOddTexts)
        texts.append(QString::fromUtf8(odd));
    for (const char* zone : kTestZones) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone local(zone);
        const QStringList all = texts + randomTexts(4000, 75);
        TrackDateCache cache;
        for (int round = 0; round < 2; ++round) {  // the second round from the cache's days and texts
            for (const QString& text : all)
                ASSERT_TRUE(sameAsQt(text, cache.sortValue(text)));
        }
        // Every text alone, with nothing cached before it.
        for (const QString& text : texts)
            ASSERT_TRUE(sameAsQt(text, TrackDateCache().sortValue(text)));
    }
}

TEST(TrackDateCache, TheZonesReallyDiffer)
{
    // Otherwise the test above compares one zone five times.
    QList<int> offsets;
    for (const char* zone : kTestZones) {
        const ScopedTimeZone local(zone);
        offsets.append(QDateTime(QDate(2020, 7, 1), QTime(12, 0)).offsetFromUtc());
    }
    EXPECT_EQ(offsets, (QList<int>{0, 7200, -4 * 3600, 10 * 3600 + 1800, 5 * 3600 + 2700}));
}

}  // namespace
