#include "controllers/master_state_messages.h"

#include "app/base/qt_json.h"

#include <QtCore/QVariantMap>

#include <cmath>
#include <limits>

namespace dj::midi {

namespace {

// A finite double as a whole number of the 64-bit range; `rounded` rounds to
// the nearest, otherwise truncates towards zero. Not a number: `fallback`.
qint64 wholeNumber(double value, bool rounded, qint64 fallback)
{
    if (std::isnan(value))
        return fallback;
    const double whole = rounded ? std::round(value) : std::trunc(value);
    // 2^63 is the first double beyond the range.
    constexpr double limit = 9223372036854775808.0;
    // Infinities land in these two clamps as well, e.g. 1e19 or +inf gives the largest qint64;
    // only NaN takes the fallback.
    if (whole >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself is exactly representable and in range, so only values below it clamp.
    if (whole < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

// QVariantMap keeps its keys sorted, which gives the member order "A", "B", "ID" or "B", "D",
// "ID", "L", "N".
QByteArray written(const QVariantMap& members)
{
    bool success = false;
    return asciiJson(QtJson::serialize(members, success));
}

}  // namespace

qint64 wholeSeconds(double seconds) { return wholeNumber(seconds, false, -1); }

QString masterTitle(const QString& title)
{
    if (title.size() <= longestMasterTitle)
        return title;
    qsizetype kept = longestMasterTitle;
    // A cut between a surrogate pair would leave half a character, e.g. a high surrogate at index
    // 255 and a low one at 256 gives 257 code units kept.
    if (title.at(kept - 1).isHighSurrogate() && title.at(kept).isLowSurrogate())
        ++kept;
    return title.left(kept);
}

QByteArray asciiJson(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray ascii;
    ascii.reserve(utf8.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            ascii.append(char(c.unicode()));
        else
            ascii.append("\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    }
    return ascii;
}

QByteArray masterPositionMessage(qint64 deck1Seconds, qint64 deck2Seconds)
{
    QVariantMap members;
    members.insert(QStringLiteral("ID"), 2);
    members.insert(QStringLiteral("A"), deck1Seconds);
    members.insert(QStringLiteral("B"), deck2Seconds);
    return written(members);
}

QByteArray masterMediaMessage(int deck, const dj::AudioMediaInfo& info)
{
    QVariantMap members;
    members.insert(QStringLiteral("ID"), 1);
    members.insert(QStringLiteral("D"), deck);
    members.insert(QStringLiteral("N"), masterTitle(info.title));
    // A BPM of 127.6 is sent as 128 and a length of 215.9 as 215; NaN in either is sent as 0.
    members.insert(QStringLiteral("B"), wholeNumber(double(info.bpm), true, 0));
    members.insert(QStringLiteral("L"), wholeNumber(info.length, false, 0));
    return written(members);
}

}  // namespace dj::midi
