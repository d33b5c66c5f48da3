/*
 * Checks an update server's answer and compares the version it offers with the running one.
 * read_version_answer refuses the bytes in a fixed order: size, UTF-8 decoding and control
 * characters, word count, word length, and what follows the version. It then passes the second
 * word to compare(), which splits both versions into parts with versionParts. Only a Newer outcome
 * goes on to take the installer name from the remaining words and check it with
 * is_plain_file_name. Every refusal is built by refused(), so its outcome stays Unreadable and
 * only its reason is set.
 */
#include "settings/version_answer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

namespace dj::common {
namespace {

QString answerText(const char* text)
{
    // The "dj::common::updateChecker" context groups these reasons in the translation files.
    return QCoreApplication::translate("dj::common::updateChecker", text);
}

struct Words {
    QStringList words;
    // read_version_answer reads the end of word 2 here to tell whether anything follows the
    // version.
    QList<qsizetype> ends;  // the index just after each word
};

Words splitWords(const QString& text)
{
    Words result;
    qsizetype start = -1;
    // The loop runs one step past the last character so that a word reaching the end of the text
    // is closed too; "v 1.2\n" gives "v" ending at 1 and "1.2" ending at 5.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i).isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            result.words.append(text.mid(start, i - start));
            result.ends.append(i);
            start = -1;
        }
    }
    return result;
}

bool isText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tabs, line ends and other white space pass; every other code below 0x20, and 0x7F, make
        // the answer not text.
        if ((u < 0x20 && !c.isSpace()) || u == 0x7F)
            return false;
    }
    return true;
}

QStringList versionParts(QString version)
{
    // "1.2build7" becomes "1.2.7", giving the parts 1, 2 and 7; "1..2" gives only 1 and 2, because
    // empty parts are skipped.
    version.replace(QStringLiteral("build"), QStringLiteral("."));
    return version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

VersionAnswer refused(const QString& reason)
{
    VersionAnswer answer;
    answer.reason = reason;
    return answer;
}

// Newer, up to date, or refused when a deciding part is not a number.
VersionAnswer compare(const QString& ownVersion, const QString& offered)
{
    QStringList own = versionParts(ownVersion);
    QStringList other = versionParts(offered);
    // Padding with "0" makes "1.2" against "1.2.1" compare 0 with 1 at the third part, so the
    // offer is Newer.
    while (own.size() < other.size())
        own.append(QStringLiteral("0"));
    while (other.size() < own.size())
        other.append(QStringLiteral("0"));
    VersionAnswer answer;
    answer.version = offered;
    answer.outcome = VersionAnswer::UpToDate;
    for (qsizetype i = 0; i < own.size(); ++i) {
        bool ownOk = false;
        bool otherOk = false;
        const qlonglong mine = own[i].trimmed().toLongLong(&ownOk, 10);
        const qlonglong theirs = other[i].trimmed().toLongLong(&otherOk, 10);
        // Only a part that is reached counts, so a non-number after the first difference is never
        // seen.
        if (!ownOk || !otherOk) {
            VersionAnswer refusal =
                refused(answerText("the offered version \"%1\" is not a version number").arg(offered));
            refusal.notANumber = true;
            return refusal;
        }
        if (mine != theirs) {
            // An offered part smaller than our own also gives UpToDate, so an older offer is not
            // reported as a difference.
            answer.outcome = mine < theirs ? VersionAnswer::Newer : VersionAnswer::UpToDate;
            return answer;
        }
    }
    return answer;
}

}  // namespace

bool is_plain_file_name(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // The limit counts UTF-8 bytes, not characters, so a name of 128 two-byte characters (256
    // bytes) is too long.
    return name.toUtf8().size() <= kMaxFileNameBytes;
}

VersionAnswer read_version_answer(const QString& ownVersion, const QByteArray& bytes)
{
    if (bytes.size() > kMaxVersionAnswerBytes)
        return refused(answerText("the version answer is larger than %1 bytes").arg(kMaxVersionAnswerBytes));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || !isText(text))
        return refused(answerText("the version answer is not text"));
    const Words words = splitWords(text);
    if (words.words.size() < 2)
        return refused(answerText("the version answer names no version"));
    for (const QString& word : words.words) {
        if (word.size() > kMaxVersionWordLength)
            return refused(answerText("the version answer holds a word longer than %1 characters").arg(kMaxVersionWordLength));
    }
    // When the second word ends exactly at the text's end, not even a line end follows the
    // version.
    if (words.ends[1] == text.size())
        return refused(answerText("the version answer ends right after the version"));
    VersionAnswer answer = compare(ownVersion, words.words[1]);
    // UpToDate answers and refusals from compare() return with no installer name read.
    if (answer.outcome != VersionAnswer::Newer)
        return answer;
    // Joining with single blanks turns runs of white space inside the name into one blank.
    answer.setupName = words.words.mid(2).join(QLatin1Char(' ')).trimmed();
    if (!answer.setupName.isEmpty() && !is_plain_file_name(answer.setupName))
        return refused(answerText("the installer name \"%1\" is not a plain file name").arg(answer.setupName));
    return answer;
}

}  // namespace dj::common
