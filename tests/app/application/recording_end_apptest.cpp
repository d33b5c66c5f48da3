// A master recording when the program is ended from outside: the session's or
// a terminal's SIGTERM during the recording and during the question about its
// files keeps every recorded file whole, closes the question and ends the
// program with 128 + the signal; a SIGKILL during the recording leaves a WAV
// file that a strict reader (SoX reads exactly what the header declares)
// reads up to its last second.
#include "app/application/instance_test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <csignal>
#include <cstdint>
#include <optional>

namespace {

using orvane::test::Instance;
using orvane::test::instanceEnvironment;
using orvane::test::isolatedRoot;
using orvane::test::makeRuntimeFolder;

using orvane::test::kHelper;

// What the RIFF header of a WAV file declares.
struct WavHeader {
    std::uint32_t riffSize = 0;
    int channels = 0;
    int rate = 0;
    int frameBytes = 0;
    qint64 dataOffset = 0;  // the first sample byte
    std::uint32_t dataSize = 0;
};

std::uint32_t le(const QByteArray& bytes, qsizetype at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The header of `path` read chunk by chunk up to "data"; none when it is not
// a RIFF WAVE file with a format chunk before its data.
std::optional<WavHeader> readHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(256);
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavHeader header;
    header.riffSize = le(bytes, 4, 4);
    bool format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        if (id == "fmt " && at + 24 <= bytes.size()) {
            header.channels = int(le(bytes, at + 10, 2));
            header.rate = int(le(bytes, at + 12, 4));
            header.frameBytes = int(le(bytes, at + 20, 2));
            format = true;
        } else if (id == "data") {
            header.dataOffset = at + 8;
            header.dataSize = size;
            return format ? std::optional(header) : std::nullopt;
        }
        at += 8 + qsizetype(size) + qsizetype(size % 2);
    }
    return std::nullopt;
}

// The frames SoX reads from `path` (it believes the header); -1 when it fails.
qint64 framesSoxReads(const QString& path)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-V1"), path, QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-")});
    if (!sox.waitForFinished(60000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
        return -1;
    const std::optional<WavHeader> header = readHeader(path);
    return header ? sox.readAllStandardOutput().size() / (4 * header->channels) : -1;
}

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(Instance::kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

class RecordingEnd : public ::testing::Test {
protected:
    // Starts the helper in `mode` and waits for its recording's file.
    void startRecording(const QString& mode)
    {
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const QString home = isolatedRoot() + QStringLiteral("/recording-homes/") + name;
        instance = std::make_unique<Instance>(kHelper, QStringList{mode},
                                              instanceEnvironment(home, makeRuntimeFolder(QStringLiteral("rec-") + name)));
        ASSERT_TRUE(instance->waitForLine(QStringLiteral("recording"))) << qPrintable(instance->errorOutput());
        for (const QString& line : instance->lines()) {
            if (line.startsWith(QStringLiteral("file:")))
                file = line.mid(5);
        }
        ASSERT_TRUE(file.endsWith(QStringLiteral(".wav"))) << qPrintable(file);
    }

    void endWithSigterm()
    {
        ASSERT_EQ(::kill(pid_t(instance->process().processId()), SIGTERM), 0);
        ASSERT_TRUE(instance->waitForEnd()) << "the program did not end: " << qPrintable(instance->errorOutput());
        EXPECT_EQ(instance->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(instance->process().exitCode(), 128 + SIGTERM) << qPrintable(instance->errorOutput());
    }

    // The recording is the only file of its folder, finished: its header
    // declares every sample byte on disk, and SoX reads them all.
    void expectKeptWhole()
    {
        EXPECT_EQ(QFileInfo(file).dir().entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        const std::optional<WavHeader> header = readHeader(file);
        ASSERT_TRUE(header) << qPrintable(file);
        const qint64 onDisk = QFileInfo(file).size() - header->dataOffset;
        EXPECT_GT(header->dataSize, 0u);
        EXPECT_EQ(qint64(header->dataSize), onDisk);
        EXPECT_EQ(framesSoxReads(file), onDisk / header->frameBytes);
    }

    std::unique_ptr<Instance> instance;
    QString file;
};

TEST_F(RecordingEnd, SigtermDuringTheRecordingKeepsItsFileAndEndsWithoutAQuestion)
{
    startRecording(QStringLiteral("record"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 4096; }));
    endWithSigterm();
    EXPECT_FALSE(instance->lines().contains(QStringLiteral("question")));
    expectKeptWhole();
}

TEST_F(RecordingEnd, SigtermDuringTheQuestionClosesItKeepsTheFileAndEndsTheProgram)
{
    startRecording(QStringLiteral("record-question"));
    ASSERT_TRUE(instance->waitForLine(QStringLiteral("question"))) << qPrintable(instance->errorOutput());
    endWithSigterm();
    expectKeptWhole();
}

// Killed at once: the header already counts all but at most the last second
// of the samples on disk, whole frames, with the RIFF size to match.
TEST_F(RecordingEnd, SigkillDuringTheRecordingLeavesAFileReadUpToItsLastSecond)
{
    startRecording(QStringLiteral("record"));
    std::optional<WavHeader> before;
    // Once the header counts samples and more have followed them.
    ASSERT_TRUE(waitUntil([&] {
        before = readHeader(file);
        return before && before->dataSize > 0 && QFileInfo(file).size() > before->dataOffset + before->dataSize;
    }));
    ASSERT_EQ(::kill(pid_t(instance->process().processId()), SIGKILL), 0);
    ASSERT_TRUE(instance->waitForEnd());
    EXPECT_EQ(instance->process().exitStatus(), QProcess::CrashExit);

    const std::optional<WavHeader> header = readHeader(file);
    ASSERT_TRUE(header);
    const qint64 onDisk = QFileInfo(file).size() - header->dataOffset;
    EXPECT_GE(header->dataSize, before->dataSize);
    EXPECT_EQ(header->dataSize % std::uint32_t(header->frameBytes), 0u);
    EXPECT_LE(qint64(header->dataSize), onDisk);
    EXPECT_EQ(header->riffSize, std::uint32_t(header->dataOffset - 8) + header->dataSize);
    EXPECT_LE(onDisk - qint64(header->dataSize), qint64(header->rate) * header->frameBytes);
    EXPECT_EQ(framesSoxReads(file), qint64(header->dataSize) / header->frameBytes);
}

}  // namespace
