// orvane-import --analyse on a folder as a user has it: three copies of one
// short track, one track many times longer (its analysis ends long after the
// others'), and a text file under an audio suffix. The tool ends only when
// every track it stored that decodes is analysed, and prints the import's
// summary of the file it could not read as the window shows it.
#include "tool_answers.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using orvane::test::tools::clickSample;

TEST(ImportTool, EndsWithEveryTrackAnalysedAndSaysWhatItCouldNotRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string first = folder.filePath(QStringLiteral("copy1.wav")).toStdString();
    orvane::test::sound::writeWav16(first, 2, 8 * 44100, &clickSample);
    for (const char* copy : {"copy2.wav", "copy3.wav"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(first), folder.filePath(QString::fromLatin1(copy))));
    orvane::test::sound::writeWav16(folder.filePath(QStringLiteral("long.wav")).toStdString(), 2, 120 * 44100,
                                    &clickSample);
    std::ofstream(folder.filePath(QStringLiteral("notes.wav")).toStdString()) << "notes about a set, not sound\n";

    const orvane::test::tools::ProgramRun run = orvane::test::tools::runTool(
        QStringLiteral(ORVANE_TOOL_IMPORT), {QStringLiteral("--analyse"), folder.path()});
    ASSERT_EQ(run.code, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << qPrintable(run.out);
    EXPECT_EQ(lines[0], QStringLiteral("files found 5"));
    EXPECT_EQ(lines[1], QStringLiteral("tracks stored 5"));
    EXPECT_EQ(lines[2], QStringLiteral("tags read 4"));
    EXPECT_EQ(lines[3], QStringLiteral("tracks analysed 4"));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("files/s"))) << qPrintable(lines[4]);
    EXPECT_EQ(lines[5], QStringLiteral("1 file could not be read"));
}

// Without --analyse there is no analysed count; a folder whose files all
// read has no summary line.
TEST(ImportTool, WithoutAnalysisOnlyTheImportCounts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    orvane::test::sound::writeWav16(folder.filePath(QStringLiteral("one.wav")).toStdString(), 2, 4 * 44100,
                                    &clickSample);
    const orvane::test::tools::ProgramRun run =
        orvane::test::tools::runTool(QStringLiteral(ORVANE_TOOL_IMPORT), {folder.path()});
    ASSERT_EQ(run.code, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(run.out);
    EXPECT_EQ(lines[0], QStringLiteral("files found 1"));
    EXPECT_EQ(lines[1], QStringLiteral("tracks stored 1"));
    EXPECT_EQ(lines[2], QStringLiteral("tags read 1"));
}

}  // namespace
