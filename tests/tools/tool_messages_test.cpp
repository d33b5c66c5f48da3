// What every command-line tool says about a bad input or option, and its exit
// code: a missing or unreadable file names the system's reason (2), a named
// pipe or a device is refused unopened as the program's imports refuse it (2), an
// unknown option says so (2), a file that does not decode says so (1), a good
// file runs (0), --help prints the usage (0).
#include "platform/sound/file_fixtures.h"
#include "tool_answers.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Tool {
    const char* name;
    QString program;
    QStringList after;  // arguments after the input file
};

std::vector<Tool> tools(const fs::path& dir)
{
    const QString out = QString::fromStdString((dir / "out").string());
    return {
        {"orvane-waveform", QStringLiteral(ORVANE_TOOL_WAVEFORM), {}},
        {"orvane-analyse", QStringLiteral(ORVANE_TOOL_ANALYSE), {}},
        {"orvane-key", QStringLiteral(ORVANE_TOOL_KEY), {}},
        {"orvane-beats", QStringLiteral(ORVANE_TOOL_BEATS), {}},
        {"orvane-stretch", QStringLiteral(ORVANE_TOOL_STRETCH), {out + QStringLiteral(".wav")}},
    };
}

using orvane::test::tools::clickSample;
using orvane::test::tools::ProgramRun;

ProgramRun runTool(const Tool& tool, const QStringList& arguments)
{
    return orvane::test::tools::runTool(tool.program, arguments, 120000);
}

class ToolMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / "tool-messages";
        fs::remove_all(dir);  // a run stopped before its clean-up leaves the pipe
        fs::create_directories(dir);
        auto write = [this](const char* name, const std::string& text) {
            std::ofstream(dir / name, std::ios::binary) << text;
            return QString::fromStdString((dir / name).string());
        };
        empty = write("empty.wav", "");
        text = write("notes.wav", "These are notes about a set, not sound.\n");
        valid = QString::fromStdString((dir / "tone.wav").string());
        orvane::test::sound::writeWav16(dir / "tone.wav", 2, 8 * 44100, &clickSample);
        missing = QString::fromStdString((dir / "absent.wav").string());
        folder = QString::fromStdString(dir.string());
        pipe = QString::fromStdString((dir / "pipe.wav").string());
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    QString empty, text, valid, missing, folder, pipe;
};

TEST_F(ToolMessages, InputFilesAndOptionsTable)
{
    struct Case {
        const char* what;
        QStringList before;  // arguments before the input
        QString input;
        int code;
        QString error;  // expected on standard error (empty: nothing there but debug-free output)
    };
    const std::vector<Case> cases = {
        {"missing file", {}, missing, 2, missing + QStringLiteral(": No such file or directory")},
        {"a folder", {}, folder, 2, folder + QStringLiteral(": Is a directory")},
        // No writer ever opens the pipe: a tool that opened it to read would
        // wait until the run's time-out.
        {"a named pipe", {}, pipe, 2, pipe + QStringLiteral(": it is not a regular file")},
        {"a device", {}, QStringLiteral("/dev/zero"), 2, QStringLiteral("/dev/zero: it is not a regular file")},
        {"empty file", {}, empty, 1, empty + QStringLiteral(": not an audio file the program can read")},
        {"text file", {}, text, 1, text + QStringLiteral(": not an audio file the program can read")},
        {"unknown option", {QStringLiteral("--frobnicate")}, valid, 2, QStringLiteral("unknown option --frobnicate")},
        {"valid file", {}, valid, 0, QString()},
    };
    for (const Tool& tool : tools(dir)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ", " + c.what);
            const ProgramRun run = runTool(tool, c.before + QStringList{c.input} + tool.after);
            EXPECT_EQ(run.code, c.code) << qPrintable(run.err);
            if (!c.error.isEmpty()) {
                EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
            }
            if (c.code == 0) {
                EXPECT_FALSE(run.out.isEmpty());
                EXPECT_FALSE(run.err.contains(QStringLiteral("Debug"), Qt::CaseInsensitive)) << qPrintable(run.err);
            }
        }
        SCOPED_TRACE(std::string(tool.name) + ", --help");
        const ProgramRun help = runTool(tool, {QStringLiteral("--help")});
        EXPECT_EQ(help.code, 0) << qPrintable(help.err);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: ") + QLatin1String(tool.name))) << qPrintable(help.out);
    }
}

// Without read permission (meaningless for root, who reads every file).
TEST_F(ToolMessages, AFileWithoutReadPermissionNamesTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files without permission";
    QFile::setPermissions(valid, QFile::WriteOwner);
    for (const Tool& tool : tools(dir)) {
        SCOPED_TRACE(tool.name);
        const ProgramRun run = runTool(tool, QStringList{valid} + tool.after);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(valid + QStringLiteral(": Permission denied"))) << qPrintable(run.err);
    }
}

// orvane-analyse goes on past a file that does not decode, prints the rows of
// the others and ends with 1.
TEST_F(ToolMessages, AnalyseNamesTheFailedFileAndExitsWithOne)
{
    const Tool analyse = tools(dir)[1];
    const ProgramRun run = runTool(analyse, {text, valid});
    EXPECT_EQ(run.code, 1) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(text + QStringLiteral(": not an audio file the program can read")))
        << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(valid)) << qPrintable(run.out);
    EXPECT_FALSE(run.out.contains(text)) << qPrintable(run.out);
    EXPECT_FALSE(run.out.contains(QStringLiteral("-9999"))) << qPrintable(run.out);
}

}  // namespace
