// The update server's version answer: the dotted comparison with the
// program's own version and the installer name, read word by word.
#include "settings/version_answer.h"

#include <gtest/gtest.h>

namespace {

using dj::common::VersionAnswer;
using dj::common::read_version_answer;

const QString kOwn = QStringLiteral("2.0.99 build 4563");

struct AnswerCase {
    const char* answer;
    VersionAnswer::Outcome outcome;
    const char* setupName;
};

TEST(VersionAnswer, ComparesTheOfferedVersionWithTheOwnPartByPart)
{
    const AnswerCase cases[] = {
        {"x 2.0.99.4563 setup.dmg", VersionAnswer::UpToDate, ""},
        {"x 2.0.100 a b.dmg", VersionAnswer::Newer, "a b.dmg"},
        {"x 2.0.100 a \t\n  b.dmg  \n", VersionAnswer::Newer, "a b.dmg"},
        // The own version is padded with a "0" part: the last part decides.
        {"x 2.0.99.4563.1 s.deb", VersionAnswer::Newer, "s.deb"},
        // Newer at the first part: the part that is not a number is never read.
        {"x 3.0.x s.deb", VersionAnswer::Newer, "s.deb"},
        {"x 2.0.x s.deb", VersionAnswer::Unreadable, ""},
        {"x 1.9 s.deb", VersionAnswer::UpToDate, ""},
        {"x 1.999.999.99999 s.deb", VersionAnswer::UpToDate, ""},
        {"x 2..0...99.4563 s.deb", VersionAnswer::UpToDate, ""},
        {"x 2.0.99.4564\n", VersionAnswer::Newer, ""},
        {"x 2.0.100\n", VersionAnswer::Newer, ""},
        // Not even a line end after the version: unreadable, newer or not.
        {"x 2.0.100", VersionAnswer::Unreadable, ""},
        {"x 2.0.99.4563", VersionAnswer::Unreadable, ""},
        {"2.0.100\n", VersionAnswer::Unreadable, ""},
        {"", VersionAnswer::Unreadable, ""},
        {"x 2.0.100 ../x", VersionAnswer::Unreadable, ""},
        {"x 2.0.100 a/b.deb", VersionAnswer::Unreadable, ""},
        {"x 2.0.100 ..", VersionAnswer::Unreadable, ""},
        {"x 2.0.100 a\\b.deb", VersionAnswer::Unreadable, ""},
        {"<html><head><title>Welcome</title></head></html>\n", VersionAnswer::Unreadable, ""},
        {"x 99999999999999999999999 s.deb\n", VersionAnswer::Unreadable, ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        const VersionAnswer answer = read_version_answer(kOwn, QByteArray(c.answer));
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.setupName, QString::fromUtf8(c.setupName));
        EXPECT_EQ(answer.reason.isEmpty(), c.outcome != VersionAnswer::Unreadable) << answer.reason.toStdString();
    }
}

// Only a refusal for a deciding part that is not a number is marked so: the
// checker reports that one, and no other refusal.
TEST(VersionAnswer, OnlyADecidingPartThatIsNotANumberIsMarked)
{
    const struct {
        const char* answer;
        bool notANumber;
    } cases[] = {
        {"x 2.0.x s.deb\n", true},
        {"x 99999999999999999999999 s.deb\n", true},
        {"x 3.0.x s.deb\n", false},
        {"x 2.0.100", false},
        {"x 2.0.100 ../x\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const VersionAnswer answer = read_version_answer(kOwn, QByteArray(c.answer));
        EXPECT_EQ(answer.notANumber, c.notANumber);
    }
}

TEST(VersionAnswer, ANewerAnswerCarriesTheOfferedVersionAsSent)
{
    const VersionAnswer answer = read_version_answer(kOwn, "ORVANE 2.0.100.12 orvane-2.0.100.deb\n");
    EXPECT_EQ(answer.outcome, VersionAnswer::Newer);
    EXPECT_EQ(answer.version, QStringLiteral("2.0.100.12"));
    // Compared with a newer own version (after an update was found), the
    // same answer is up to date.
    EXPECT_EQ(read_version_answer(answer.version, "x 2.0.100.12 s.deb\n").outcome, VersionAnswer::UpToDate);
}

TEST(VersionAnswer, AnswersThatAreNoShortTextAreRefusedWithAReason)
{
    QByteArray padded = "x 2.0.100 s.deb\n";
    padded += QByteArray(dj::common::kMaxVersionAnswerBytes - padded.size(), ' ');
    EXPECT_EQ(read_version_answer(kOwn, padded).outcome, VersionAnswer::Newer) << "exactly at the limit";
    const QByteArray cases[] = {
        padded + ' ',
        QByteArray("x 2.0.100 s.deb\n") + QByteArray(10 * 1024 * 1024, 'a'),
        QByteArray("x 2.0.100 s\0.deb\n", 17),
        QByteArray("x 2.0.100 \xff\xfe.deb\n"),
        QByteArray("x 2.0.100 s\x1b[31m.deb\n"),
        "x 2.0." + QByteArray(100, '1') + " s.deb\n",
        "x 2.0.100 " + QByteArray(100, 'n') + "\n",
        "x 2.0.100 " + QByteArray(60, 'n') + ' ' + QByteArray(60, 'n') + ' ' + QByteArray(60, 'n') + ' '
            + QByteArray(60, 'n') + ' ' + QByteArray(60, 'n') + "\n",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        const VersionAnswer answer = read_version_answer(kOwn, bytes);
        EXPECT_EQ(answer.outcome, VersionAnswer::Unreadable);
        EXPECT_FALSE(answer.reason.isEmpty());
    }
    // A name of 99-character words that is 255 bytes or less is kept.
    const QByteArray fits = "x 2.0.100 " + QByteArray(99, 'n') + ' ' + QByteArray(99, 'n') + ' ' + QByteArray(50, 'n') + "\n";
    EXPECT_EQ(read_version_answer(kOwn, fits).setupName.size(), 250);
}

TEST(VersionAnswer, OnlyAPlainFileNameNamesAFileInAFolder)
{
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("orvane-2.0.100.deb"), true},
        {QStringLiteral("a b.dmg"), true},
        {QStringLiteral("..."), true},
        {QStringLiteral(".hidden"), true},
        {QString(255, QLatin1Char('n')), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {QString(256, QLatin1Char('n')), false},
        {QString(128, QChar(0x00e9)), false},  // 256 bytes of UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(dj::common::is_plain_file_name(c.name), c.plain) << c.name.toStdString();
}

}  // namespace
