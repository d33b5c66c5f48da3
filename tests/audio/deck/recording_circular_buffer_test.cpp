// The live-input time-shift buffer with a 2 MiB ring, fed a byte-counter
// pattern through the input DSP's queue: every byte read back shows which
// recording byte it is (the pattern's period, 251, is no divisor of 1 MiB, so
// a byte at a wrong file offset shows).
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/recording_circular_buffer.h"

#include "deck_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <vector>

namespace {

using dj::audio::BassCircularBuffer;
using dj::audio::RecordingCircularBuffer;
using namespace orvane::test::deck;

char patternByte(qint64 r)
{
    return char(r % 251);
}

class TimeShift : public ::testing::Test {
protected:
    void SetUp() override
    {
        buffer = std::make_unique<RecordingCircularBuffer>(QStringLiteral("CircularRecordingDeck1"),
                                                           nullptr, nullptr);
        buffer->setBufferSize(2);
        QObject::connect(buffer.get(), &RecordingCircularBuffer::recordingCanceled, &receiver,
                         [this] { ++cancels; });
        buffer->setRecording(true);
    }

    // Queues `bytes` of the pattern, continuing the recording, in DSP-sized
    // blocks and lets the buffer's thread take them.
    void feed(qint64 bytes)
    {
        constexpr qint64 kChunk = 3528;  // 10 ms of stereo float at 44.1 kHz
        std::vector<char> chunk(static_cast<std::size_t>(kChunk));
        const qint64 base = buffer->getPseudoLength();
        for (qint64 done = 0; done < bytes;) {
            const qint64 n = std::min(kChunk, bytes - done);
            for (qint64 i = 0; i < n; ++i)
                chunk[std::size_t(i)] = patternByte(base + done + i);
            buffer->queueRecordingBuffer(chunk.data(), n);
            done += n;
            if (done % (256 * KiB) < kChunk || done == bytes)
                drain();
        }
    }
    void drain()
    {
        QMetaObject::invokeMethod(buffer.get(), &RecordingCircularBuffer::drainQueue,
                                  Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    // Reads `bytes` from `pos` and checks them against the pattern; the count read.
    qint64 readBack(qint64 pos, qint64 bytes)
    {
        EXPECT_TRUE(buffer->setPseudoPosition(pos)) << pos;
        std::vector<char> out(static_cast<std::size_t>(bytes));
        const qint64 got = buffer->getRecordingBuffer(out.data(), bytes);
        for (qint64 i = 0; i < got; ++i) {
            if (out[std::size_t(i)] != patternByte(pos + i)) {
                ADD_FAILURE() << "byte " << pos + i << " read from " << pos << " is wrong";
                break;
            }
        }
        EXPECT_EQ(buffer->getPseudoPosition(), pos + got);
        return got;
    }

    std::unique_ptr<RecordingCircularBuffer> buffer;
    QObject receiver;
    int cancels = 0;
};

TEST_F(TimeShift, ReadsBackBehindTheHeadAcrossTheFileEndAndIntoMemory)
{
    feed(MiB + MiB / 2);
    EXPECT_EQ(readBack(1000, 200 * KiB), 200 * KiB);           // file only
    EXPECT_EQ(readBack(MiB - 10, 100), 100);                    // file, then the memory block
    EXPECT_EQ(readBack(MiB + 100, 300 * KiB), 300 * KiB);      // memory only
    EXPECT_EQ(readBack(MiB + 300 * KiB, 2 * MiB), MiB / 2 - 300 * KiB);  // up to the head

    // Room for 2 MiB unread past a reader at P: up to P + 2 MiB recorded.
    const qint64 P = MiB + 400 * KiB;
    ASSERT_TRUE(buffer->setPseudoPosition(P));
    feed(2 * MiB);
    const qint64 recorded = buffer->getPseudoLength();
    EXPECT_EQ(recorded, P + 2 * MiB);
    EXPECT_EQ(cancels, 1);
    struct Read {
        qint64 pos, bytes, expected;
    };
    const Read reads[] = {
        {P, 100, 100},
        {2 * MiB - 50, 100, 100},          // across the file's end
        {P, 2 * MiB, 2 * MiB},             // to the file's end, on from offset 0, into memory
        {recorded - 100, MiB, 100},        // never beyond the head
    };
    for (const Read& r : reads)
        EXPECT_EQ(readBack(r.pos, r.bytes), r.expected) << r.pos;
    EXPECT_EQ(buffer->getRecordingBuffer(nullptr, 10), 0);
}

TEST_F(TimeShift, FullRingStopsRecordingOnce)
{
    feed(3 * MiB);
    EXPECT_EQ(buffer->getPseudoLength(), 2 * MiB);
    EXPECT_FALSE(buffer->isRecording());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(readBack(0, 2 * MiB), 2 * MiB);
}

TEST_F(TimeShift, AfterThreeMiBOnlyTheLastTwoCanBeReached)
{
    feed(2 * MiB);
    readBack(0, MiB);
    buffer->setRecording(true);
    feed(MiB);
    ASSERT_EQ(buffer->getPseudoLength(), 3 * MiB);
    for (qint64 refused : {qint64(0), MiB - 1, 3 * MiB, qint64(-1)})
        EXPECT_FALSE(buffer->setPseudoPosition(refused)) << refused;
    for (qint64 accepted : {MiB, 2 * MiB, 3 * MiB - 1})
        EXPECT_TRUE(buffer->setPseudoPosition(accepted)) << accepted;
    EXPECT_EQ(buffer->getPseudoPlaybackPosition(1.0), 3 * MiB);
    EXPECT_EQ(buffer->getPseudoPlaybackPosition(0.0), MiB);
    EXPECT_EQ(readBack(MiB, 2 * MiB), 2 * MiB);
}

// The ring fills in the middle of a block: the cut block stays in memory and
// the next bytes continue it at the right file offset once recording resumes.
TEST_F(TimeShift, BlockCutShortByAFullRingReadsBackAlsoAfterRecordingResumes)
{
    feed(300 * KiB);
    readBack(0, 300 * KiB);
    feed(3 * MiB);
    ASSERT_EQ(buffer->getPseudoLength(), 2 * MiB + 300 * KiB);
    EXPECT_EQ(readBack(300 * KiB, 3 * MiB), 2 * MiB);

    // Reader at 1.5 MiB: 1.2 MiB more fit; block 2 completes, block 3 starts.
    readBack(MiB + MiB / 2, 0);
    buffer->setRecording(true);
    feed(3 * MiB / 2);
    ASSERT_EQ(buffer->getPseudoLength(), 3 * MiB + MiB / 2);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(readBack(MiB + MiB / 2, 2 * MiB), 2 * MiB);
}

TEST_F(TimeShift, TailServesOnlyRecordedBytes)
{
    std::vector<char> out(MiB);
    buffer->setRecording(false);
    feed(100 * KiB);
    EXPECT_EQ(buffer->getPseudoLength(), 0);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), 0, 100), 0);

    buffer->setRecording(true);
    // One buffer longer than the tail: its last 512 KiB stay.
    std::vector<char> block(std::size_t(700 * KiB));
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = patternByte(qint64(i));
    buffer->queueRecordingBuffer(block.data(), qint64(block.size()));
    drain();
    const qint64 recorded = buffer->getPseudoLength();
    ASSERT_EQ(recorded, 700 * KiB);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), recorded - 512 * KiB - 1, 10), 0);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), recorded - 512 * KiB, MiB), 512 * KiB);
    for (qint64 i = 0; i < 512 * KiB; ++i) {
        if (out[std::size_t(i)] != patternByte(recorded - 512 * KiB + i)) {
            ADD_FAILURE() << "tail byte " << i;
            break;
        }
    }
    EXPECT_EQ(buffer->getFastBuffer(out.data(), recorded, 10), 0);

    // Beyond the room nothing is recorded, and the tail ends at the head.
    feed(2 * MiB);
    ASSERT_EQ(buffer->getPseudoLength(), 2 * MiB);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), 2 * MiB - 10, 100), 10);
    EXPECT_EQ(out[9], patternByte(2 * MiB - 1));
    EXPECT_EQ(buffer->getFastBuffer(out.data(), 2 * MiB, 100), 0);
}

// The ring's memory is not cleared between recordings: what a reset left in
// the block, the tail and the file is never served again, and a new
// recording reads back only its own bytes.
TEST_F(TimeShift, AfterAResetOnlyTheNewRecordingIsServed)
{
    feed(MiB + 300 * KiB);
    buffer->setBufferSize(2);
    std::vector<char> out(std::size_t(2 * MiB), 0);
    EXPECT_EQ(buffer->getPseudoLength(), 0);
    EXPECT_FALSE(buffer->setPseudoPosition(0));
    EXPECT_EQ(buffer->getRecordingBuffer(out.data(), MiB), 0);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), 0, MiB), 0);
    {
        BassCircularBuffer source(QStringLiteral("CircularRecordingDeck1"), buffer.get(), 44100);
        EXPECT_EQ(source.getFileLength(), 0u);
    }

    const std::vector<char> fresh(1000, char(0x7f));
    buffer->setRecording(true);
    buffer->queueRecordingBuffer(fresh.data(), qint64(fresh.size()));
    drain();
    ASSERT_EQ(buffer->getPseudoLength(), 1000);
    ASSERT_TRUE(buffer->setPseudoPosition(0));
    ASSERT_EQ(buffer->getRecordingBuffer(out.data(), MiB), 1000);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + 1000), fresh);
    EXPECT_EQ(buffer->getFastBuffer(out.data(), 0, MiB), 1000);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + 1000), fresh);
}

TEST_F(TimeShift, OneMiBIsASourceOfHalfAMillionFrames)
{
    feed(MiB);
    BassCircularBuffer source(QStringLiteral("CircularRecordingDeck1"), buffer.get(), 44100);
    EXPECT_EQ(source.getFileLength(), 524288u);
}

TEST_F(TimeShift, FileIsGoneAfterDestruction)
{
    feed(MiB + 10);
    const QString path = buffer->filePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/ORVANE 40/tmp/CircularRecordingDeck1.tmp"))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    buffer.reset();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TimeShift, SizeBelowOneMiBUsesOneMiB)
{
    buffer->setBufferSize(0);
    EXPECT_EQ(buffer->getBufferSizeInMB(), 1);
    buffer->setRecording(true);
    feed(3 * MiB / 2);
    EXPECT_EQ(buffer->getPseudoLength(), MiB);
    EXPECT_TRUE(buffer->setPseudoPosition(MiB - 1));
}

} // namespace
