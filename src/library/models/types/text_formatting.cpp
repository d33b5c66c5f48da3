/*
 * Formats durations, file sizes and bit rates for display, and rewrites texts so they can serve as
 * file names. Durations pass through one signed helper that splits seconds into hours, minutes and
 * seconds. The path functions apply fixed replacement lists in order, or substitute single
 * characters.
 */
#include "library/models/types/text_formatting.h"

#include <QtCore/QDir>

#include <array>

namespace dj::dbase {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The text of a duration of 0 or more seconds.
QString prettyTime(qint64 seconds)
{
    // Below an hour the minutes are not wrapped, so 3599 gives 59:59. From 3600 on, 3725 gives 1
    // hour, (3725 / 60) % 60 = 2 minutes and 5 seconds: 1:02:05.
    const QString secondsField = twoDigits(seconds % 60);
    if (seconds < 3600)
        return QString::number(seconds / 60) + QLatin1Char(':') + secondsField;
    return QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits((seconds / 60) % 60)
        + QLatin1Char(':') + secondsField;
}

QString signedPrettyTime(qint64 seconds)
{
    if (seconds < 0)
        return QLatin1Char('-') + prettyTime(-seconds);
    return prettyTime(seconds);
}

QString replacedInOrder(QString text, std::initializer_list<std::pair<QString, QString>> replacements)
{
    // Each replacement runs over the result of the previous one, so the order of the list matters.
    for (const auto& [from, to] : replacements)
        text.replace(from, to, Qt::CaseSensitive);
    return text;
}

bool isVfatReserved(QChar c)
{
    const char16_t u = c.unicode();
    // Control characters below U+0020, DEL and the characters * ? < > | " : are treated as
    // reserved.
    return u < 0x20 || u == 0x7f || QStringView(u"*?<>|\":").contains(c);
}

// Step 3 and 4 of the FAT clean-up: a "_" in front of reserved device names.
QString guardDeviceNames(const QString& text)
{
    const QString three = text.left(3).toLower();
    const qsizetype length = text.size();
    const QString guarded = QLatin1Char('_') + text;
    // A three-letter name counts when the text is exactly three long or its fourth character is a
    // dot: "con.txt" becomes "_con.txt", while "console" stays as it is.
    if (length == 3 || (length > 3 && text.at(3) == QLatin1Char('.'))) {
        if (three == QLatin1String("aux") || three == QLatin1String("con")
            || three == QLatin1String("nul") || three == QLatin1String("prn"))
            return guarded;
    } else if (length == 4 || (length > 4 && text.at(4) == QLatin1Char('.'))) {
        // COM and LPT need a digit as the fourth character: "lpt1.doc" becomes "_lpt1.doc".
        const char16_t fourth = text.at(3).unicode();
        if ((three == QLatin1String("com") || three == QLatin1String("lpt")) && fourth >= u'0'
            && fourth <= u'9')
            return guarded;
    }
    if (text.compare(QLatin1String("clock$"), Qt::CaseInsensitive) == 0)
        return guarded;
    return text;
}

} // namespace

QString secToPrettyTime(int seconds)
{
    return signedPrettyTime(seconds);
}

QString msToPrettyTime(long long ms)
{
    // Integer division truncates toward zero: -1500 ms gives -1 second, shown as -0:01.
    return signedPrettyTime(ms / 1000);
}

QString prettyFilesize(unsigned long long bytes)
{
    constexpr unsigned long long kb = 1024ULL;
    constexpr unsigned long long mb = kb * kb;
    constexpr unsigned long long gb = mb * kb;
    const double value = static_cast<double>(bytes);
    // The comparisons are strict, so exactly 1024 bytes gives "1024 bytes" and 1536 gives
    // "1.50KB".
    if (bytes > gb)
        return QString::asprintf("%.2fGB", value / static_cast<double>(gb));
    if (bytes > mb)
        return QString::asprintf("%.2fMB", value / static_cast<double>(mb));
    if (bytes > kb)
        return QString::asprintf("%.2fKB", value / static_cast<double>(kb));
    return QString::number(bytes) + QLatin1String(" bytes");
}

QString prettyBitrate(int kbps)
{
    static const std::array<QString, 9> table{
        QStringLiteral("?"),   QStringLiteral("32"),  QStringLiteral("64"),
        QStringLiteral("96"),  QStringLiteral("128"), QStringLiteral("160"),
        QStringLiteral("192"), QStringLiteral("224"), QStringLiteral("256")};
    // Multiples of 32 from 0 to 256 are read from the table at index kbps / 32, so 160 reads index
    // 5.
    if (kbps >= 0 && kbps <= 256 && kbps % 32 == 0)
        return table[static_cast<std::size_t>(kbps / 32)];
    return QString::number(kbps);
}

QString cleanPath(const QString& text)
{
    // The spelled-out letters are replaced before decomposition, which would otherwise reduce ä to
    // a plain a.
    QString spelled = replacedInOrder(text, {
        {QStringLiteral("\u00e4"), QStringLiteral("ae")},
        {QStringLiteral("\u00c4"), QStringLiteral("Ae")},
        {QStringLiteral("\u00f6"), QStringLiteral("oe")},
        {QStringLiteral("\u00d6"), QStringLiteral("Oe")},
        {QStringLiteral("\u00fc"), QStringLiteral("ue")},
        {QStringLiteral("\u00dc"), QStringLiteral("Ue")},
        {QStringLiteral("\u00df"), QStringLiteral("ss")},
        {QStringLiteral("\u00c6"), QStringLiteral("AE")},
        {QStringLiteral("\u00e6"), QStringLiteral("ae")},
        {QStringLiteral("\u00d8"), QStringLiteral("OE")},
        {QStringLiteral("\u00f8"), QStringLiteral("oe")},
    });
    QString decomposed = spelled.normalized(QString::NormalizationForm_D);
    // Removing the combining marks U+0300 to U+036F after NFD leaves the base letters, so é
    // becomes e.
    decomposed.removeIf([](QChar c) { return c.unicode() >= 0x0300 && c.unicode() <= 0x036f; });
    return decomposed;
}

QString asciiPath(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() == 0 || c.unicode() >= 0x80)
            c = QLatin1Char('_');
    }
    return result;
}

QString escapeHTMLAttr(const QString& text)
{
    // The percent sign is escaped first, so the "%" of the later escapes is not escaped again.
    return replacedInOrder(text, {
        {QStringLiteral("%"), QStringLiteral("%25")},
        {QStringLiteral("'"), QStringLiteral("%27")},
        {QStringLiteral("\""), QStringLiteral("%22")},
        {QStringLiteral("#"), QStringLiteral("%23")},
        {QStringLiteral("?"), QStringLiteral("%3F")},
    });
}

QString unescapeHTMLAttr(const QString& text)
{
    // Decoding runs in reverse order with "%25" last, so "%2523" becomes "%23" and not "#".
    return replacedInOrder(text, {
        {QStringLiteral("%3F"), QStringLiteral("?")},
        {QStringLiteral("%23"), QStringLiteral("#")},
        {QStringLiteral("%22"), QStringLiteral("\"")},
        {QStringLiteral("%27"), QStringLiteral("'")},
        {QStringLiteral("%25"), QStringLiteral("%")},
        {QStringLiteral("%20"), QStringLiteral(" ")},
    });
}

QString vfatPath(const QString& path)
{
    const QChar separator = QDir::separator();
    QString result = path;
    // Only the separator foreign to the platform is replaced: where "/" is the separator, "\"
    // becomes "_" and "/" still splits the path.
    if (separator == QLatin1Char('/'))
        result.replace(QLatin1Char('\\'), QLatin1Char('_'));
    else
        result.replace(QLatin1Char('/'), QLatin1Char('_'));

    for (QChar& c : result) {
        if (isVfatReserved(c))
            c = QLatin1Char('_');
        else if (c == QLatin1Char('['))
            c = QLatin1Char('(');
        else if (c == QLatin1Char(']'))
            c = QLatin1Char(')');
    }

    // The guard looks only at the start of the whole text, so a device name in a later path part
    // is left as it is.
    result = guardDeviceNames(result);
    result.truncate(255);

    const QChar blank = QLatin1Char(' ');
    if (result.endsWith(blank))
        result[result.size() - 1] = QLatin1Char('_');
    if (result.size() >= 2) {
        // A blank right before the last dot becomes "_", so "song .mp3" gives "song_.mp3";
        // requiring dot > 0 skips a leading dot.
        const qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && result.at(dot - 1) == blank)
            result[dot - 1] = QLatin1Char('_');
    }
    // A blank that ends a directory part becomes "_": with "/" as separator, "a /b" gives "a_/b".
    result.replace(QString(blank) + separator, QLatin1Char('_') + QString(separator));
    return result;
}

} // namespace dj::dbase
