// The decoding ring buffer on real files decoded by the sound layer: float WAV
// files whose samples are their frame index, so every delivered frame shows
// where it came from.
#include "audio/deck/decoding_ring_buffer.h"

#include "deck_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

using dj::audio::BassCircularBuffer;
using namespace orvane::test::deck;

// Reads `frames` frames from the read position with blocking reads (each
// bounded); returns what came.
std::vector<std::array<float, 2>> readFrames(BassCircularBuffer& ring, qint64 frames)
{
    std::vector<std::array<float, 2>> out(std::size_t(frames), {-1.0f, -1.0f});
    qint64 done = 0;
    waitUntil([&] {
        if (done < frames)
            done += ring.getBuffer(reinterpret_cast<float(*)[2]>(out.data() + done), frames - done, true);
        return done == frames;
    });
    out.resize(std::size_t(done));
    return out;
}

// First frame (relative) whose samples are not those of `from + i`, or -1
// (a mono file gives its sample on both sides).
qint64 firstWrongFrame(const std::vector<std::array<float, 2>>& frames, qint64 from, bool mono = false)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const qint64 f = from + qint64(i);
        if (frames[i][0] != indexSample(f, 0) || frames[i][1] != indexSample(f, mono ? 0 : 1))
            return qint64(i);
    }
    return -1;
}

struct RandomCase {
    const char* name;
    int channels;
};

class RandomReads : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomReads, DeliverExactlyTheFramesAskedForWhileTheDecoderRuns)
{
    const qint64 length = 9 * B + 1234;
    const auto path = writeIndexWav(std::string(GetParam().name) + "-random.wav", GetParam().channels, length);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    ASSERT_NE(ring.decoderHandle(), 0u) << ring.errorText().toStdString();
    ASSERT_EQ(ring.getFileLength(), quint64(length));
    ASSERT_EQ(ring.channelCount(), GetParam().channels);

    std::mt19937 random(34);
    std::uniform_int_distribution<qint64> position(0, length);
    std::uniform_int_distribution<qint64> shortStep(-2 * B, 2 * B);
    std::uniform_int_distribution<qint64> count(1, 3 * B);
    qint64 pos = 0;
    for (int i = 0; i < 60; ++i) {
        pos = i % 3 == 0 ? position(random) : std::clamp<qint64>(pos + shortStep(random), 0, length);
        ASSERT_TRUE(ring.setPosition(pos));
        const qint64 n = std::min(count(random), length - pos);
        const auto frames = readFrames(ring, n);
        ASSERT_EQ(qint64(frames.size()), n) << "at " << pos;
        ASSERT_EQ(firstWrongFrame(frames, pos, GetParam().channels == 1), -1) << "at " << pos;
        pos += n;
    }
    // At the end nothing more comes.
    float frame[1][2];
    EXPECT_EQ(ring.getBuffer(frame, 1, true), 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, RandomReads,
                         ::testing::Values(RandomCase{"stereo", 2}, RandomCase{"mono", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BassCircularBuffer, ShortSeeksKeepDecodedBlocksAndFarSeeksEmptyAllFour)
{
    const auto path = writeIndexWav("seeks.wav", 2, 20 * B);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    settle(ring);
    ASSERT_EQ(ring.counters().blockReads, 4);

    struct Step {
        qint64 position;
        qint64 newReads;
    };
    // Window [0, 4B). A read in block 0 rotates back once (settled, not
    // counted, before the next seek).
    const Step steps[] = {
        {2 * B + 5, 1},      // forward two blocks: one rotation, window [B, 5B)
        {B + 7, 0},          // inside the window; the read rotates back to [0, 4B)
        {2 * B, 1},          // one rotation again, window [B, 5B)
        {4 * B + 1, 2},      // three blocks on: two rotations, window [3B, 7B)
        {2 * B + 9, 1},      // one block back: one rotation; the read rotates to [B, 5B)
        {6 * B + 9, 4},      // five blocks away: all four emptied, window [6B, 10B)
        {7 * B + 100, 1},    // after the read's rotation to [5B, 9B): one rotation
    };
    for (const Step& step : steps) {
        settle(ring);
        const qint64 before = ring.counters().blockReads;
        ASSERT_TRUE(ring.setPosition(step.position));
        settle(ring);
        EXPECT_EQ(ring.counters().blockReads - before, step.newReads) << "seek to " << step.position;
        const auto frames = readFrames(ring, 1000);
        EXPECT_EQ(firstWrongFrame(frames, step.position), -1) << "seek to " << step.position;
    }
}

TEST(BassCircularBuffer, LengthOfWholeBlocksReadsToItsEndWithoutRotating)
{
    const qint64 length = 6 * B;
    const auto path = writeIndexWav("whole-blocks.wav", 2, length);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    ASSERT_TRUE(ring.setPosition(3 * B));           // two rotations: window [2B, 6B) ends at the end
    ASSERT_TRUE(ring.setPosition(length - 1000));   // block 3; the window cannot move on
    settle(ring);
    const qint64 reads = ring.counters().blockReads;
    const auto frames = readFrames(ring, 1000);
    ASSERT_EQ(qint64(frames.size()), 1000);
    EXPECT_EQ(firstWrongFrame(frames, length - 1000), -1);
    float frame[1][2];
    EXPECT_EQ(ring.getBuffer(frame, 1, false), 0);
    settle(ring);
    EXPECT_EQ(ring.counters().blockReads, reads);
}

TEST(BassCircularBuffer, PositionsBelowZeroOrBeyondTheLengthAreRefused)
{
    const qint64 length = 3 * B;
    const auto path = writeIndexWav("bounds.wav", 2, length);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    ASSERT_TRUE(ring.setPosition(1000));
    for (qint64 bad : {qint64(-1), -B, length + 1, 100 * B})
        EXPECT_FALSE(ring.setPosition(bad)) << bad;
    EXPECT_TRUE(ring.setPosition(length));
    ASSERT_TRUE(ring.setPosition(1000));
    const auto frames = readFrames(ring, 10);
    EXPECT_EQ(firstWrongFrame(frames, 1000), -1);
}

TEST(BassCircularBuffer, FastBufferServesItsRangeWhileTheBlocksAreEmpty)
{
    const qint64 loopStart = 10 * B + 333;
    const auto path = writeIndexWav("fast.wav", 1, 16 * B);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    // The start goes first: with the size first, the decoder may fill the
    // buffer once from frame 0 before the start arrives, and that fill would
    // be the one counted below.
    ring.setFastBufferStart(quint64(loopStart));
    ring.setFastBufferSize(8192);
    ASSERT_TRUE(waitUntil([&] { return ring.counters().fastFills == 1; }));

    // Far from the window, so all four blocks are emptied; the read comes
    // from the fast buffer as long as it lies in its range.
    ASSERT_TRUE(ring.setPosition(loopStart + 100));
    std::vector<std::array<float, 2>> frames(9000);
    qint64 got = 0;
    ASSERT_TRUE(waitUntil([&] {
        got = ring.getBuffer(reinterpret_cast<float(*)[2]>(frames.data()), 9000, false);
        return got > 0;
    }));
    EXPECT_EQ(got, 8192 - 100);
    EXPECT_EQ(ring.counters().fastHits, 1);
    frames.resize(std::size_t(got));
    EXPECT_EQ(firstWrongFrame(frames, loopStart + 100, true), -1);
}

TEST(BassCircularBuffer, UnreadableSourcesReportTheirError)
{
    const auto text = testDir() / "not-audio.mp3";
    std::ofstream(text) << "This is a shopping list, not a song.\n";
    BassCircularBuffer notAudio(QString::fromStdString(text.string()));
    EXPECT_EQ(notAudio.decoderHandle(), 0u);
    EXPECT_EQ(notAudio.errorText(), QStringLiteral("Unsupported file format."));
    EXPECT_FALSE(notAudio.isRunning());
    EXPECT_FALSE(notAudio.setPosition(0));

    const auto three = writeIndexWav("three.wav", 3, 1000);
    BassCircularBuffer threeChannels(QString::fromStdString(three.string()));
    EXPECT_EQ(threeChannels.decoderHandle(), 0u);
    EXPECT_EQ(threeChannels.errorText(), QStringLiteral("Channels number not supported."));
    EXPECT_FALSE(threeChannels.isRunning());
    float frame[1][2];
    EXPECT_EQ(threeChannels.getBuffer(frame, 1, true), 0);
}

TEST(BassCircularBuffer, FileGoneWhileOpenIsReportedOnce)
{
    const auto path = writeIndexWav("gone.wav", 2, 12 * B);
    const QString name = QString::fromStdString(path.string());
    BassCircularBuffer ring(name);
    QStringList errors;
    QObject receiver;
    QObject::connect(&ring, &BassCircularBuffer::sendFileError, &receiver,
                     [&](const QString& error) { errors << error; });
    settle(ring);

    std::filesystem::resize_file(path, 46);  // the header only: a removed drive
    std::filesystem::remove(path);
    ASSERT_TRUE(ring.setPosition(8 * B));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // More passes fail on every empty block; none reports again.
    ASSERT_TRUE(ring.setPosition(2 * B));
    const qint64 passes = ring.counters().passes;
    ASSERT_TRUE(waitUntil([&] { return ring.counters().passes >= passes + 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{QStringLiteral("File %1 could not be read").arg(name)});
}

} // namespace
