// What the mixing thread and the input DSP call allocates nothing, and so
// does the decoding thread's reading; an empty block gives 0 frames at once,
// or within one update period when blocking; threads seeking, reading and
// moving the fast buffer together deliver only right frames (also run under
// scripts/tsan.sh).
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/recording_circular_buffer.h"

#include "deck_test_support.h"
#include "support/allocation_watch.h"

#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

using dj::audio::BassCircularBuffer;
using dj::audio::RecordingCircularBuffer;
using orvane::test::AllocationCounts;
using orvane::test::AllocationWatch;
using namespace orvane::test::deck;

// A time-shift buffer holding `bytes` of recording (stereo float frames
// whose left sample is the frame index).
std::unique_ptr<RecordingCircularBuffer> recordedBuffer(qint64 bytes)
{
    auto buffer = std::make_unique<RecordingCircularBuffer>(QStringLiteral("CircularRecordingDeck2"),
                                                            nullptr, nullptr);
    buffer->setBufferSize(4);
    buffer->setRecording(true);
    std::vector<float> frames;
    for (qint64 f = 0; f < bytes / 8; ++f) {
        frames.push_back(indexSample(f, 0));
        frames.push_back(indexSample(f, 1));
    }
    const auto* data = reinterpret_cast<const char*>(frames.data());
    for (qint64 done = 0; done < bytes; done += MiB) {
        buffer->queueRecordingBuffer(data + done, std::min(MiB, bytes - done));
        QMetaObject::invokeMethod(buffer.get(), &RecordingCircularBuffer::drainQueue,
                                  Qt::BlockingQueuedConnection);
    }
    return buffer;
}

TEST(DeckRealtime, InputQueueAllocatesNothing)
{
    RecordingCircularBuffer buffer(QStringLiteral("CircularRecordingDeck1"), nullptr, nullptr);
    buffer.setRecording(true);
    std::vector<char> block(3528, 'x');
    AllocationWatch watch;
    for (int i = 0; i < 200; ++i)
        buffer.queueRecordingBuffer(block.data(), qint64(block.size()));
    EXPECT_EQ(watch.counts(), AllocationCounts{});
}

TEST(DeckRealtime, NonBlockingReadsAndSeeksAllocateNothing)
{
    const auto path = writeIndexWav("realtime.wav", 2, 12 * B);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    ring.setFastBufferSize(4096);
    ring.setFastBufferStart(quint64(9 * B));
    settle(ring);
    std::vector<float> out(2 * 2048);
    auto* dst = reinterpret_cast<float(*)[2]>(out.data());
    qint64 delivered = 0;
    {
        AllocationWatch watch;
        ring.setPosition(B / 2);
        for (int i = 0; i < 100; ++i)
            delivered += ring.getBuffer(dst, 1024, false);  // blocks
        ring.setPosition(9 * B + 10);
        delivered += ring.getBuffer(dst, 2048, false);      // fast buffer, window emptied
        ring.getBuffer(dst, 2048, false);                   // empty block: 0
        EXPECT_EQ(watch.counts(), AllocationCounts{});
    }
    EXPECT_GE(delivered, 100 * 1024);
}

TEST(DeckRealtime, RecordingSourceReadsAllocateNothing)
{
    auto buffer = recordedBuffer(2 * MiB);
    std::vector<float> out(2 * 1024);
    auto* dst = reinterpret_cast<float(*)[2]>(out.data());
    const qint64 head = 2 * MiB / 8;
    qint64 fromTail = 0;
    AllocationCounts tailCounts;
    {
        BassCircularBuffer source(QStringLiteral("CircularRecordingDeck2"), buffer.get(), 44100);
        ASSERT_TRUE(source.setPosition(head - 2048));  // in the tail
        AllocationWatch watch;
        fromTail = source.getBuffer(dst, 1024, false);
        tailCounts = watch.counts();
    }
    // The decoding thread's reads (made here once the source, whose own
    // decoding thread reads the same recording, is gone): the file part,
    // then the in-memory block.
    std::vector<char> bytes(512 * 1024);
    AllocationWatch watch;
    const bool sought = buffer->setPseudoPosition(MiB / 2);
    const qint64 fromFileAndMemory = buffer->getRecordingBuffer(bytes.data(), qint64(bytes.size()));
    const AllocationCounts counts = watch.counts();
    EXPECT_EQ(tailCounts, AllocationCounts{});
    EXPECT_EQ(counts, AllocationCounts{});
    EXPECT_EQ(fromTail, 1024);
    EXPECT_EQ(out[0], indexSample(head - 2048, 0));
    EXPECT_TRUE(sought);
    EXPECT_EQ(fromFileAndMemory, qint64(bytes.size()));
    const auto* floats = reinterpret_cast<const float*>(bytes.data());
    EXPECT_EQ(floats[0], indexSample(MiB / 2 / 8, 0));
}

// The decoding thread, flagged from a DSP on its own file stream (the DSPs
// of a decoding stream run in the reading thread), allocates nothing while it
// follows a reader through the file block by block.
void flagReadingThread(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
{
    auto* flagged = static_cast<std::atomic<bool>*>(user);
    if (!flagged->exchange(true))
        orvane::test::watchThisThread();
}

TEST(DeckRealtime, DecodingThreadFollowsAReaderWithoutAllocating)
{
    const auto path = writeIndexWav("decoder-watch.wav", 2, 40 * B);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    std::atomic<bool> flagged{false};
    ASSERT_NE(snd::channelSetDSP(ring.decoderHandle(), &flagReadingThread, &flagged, 0), 0u);
    ASSERT_TRUE(ring.setPosition(5 * B));  // a far seek: the next reads run with the DSP
    settle(ring);
    ASSERT_TRUE(flagged.load());
    std::vector<float> out(2 * 4096);
    auto* dst = reinterpret_cast<float(*)[2]>(out.data());
    const AllocationCounts before = orvane::test::watchedTotals();
    const qint64 readsBefore = ring.counters().blockReads;
    qint64 done = 0;
    ASSERT_TRUE(waitUntil([&] {
        done += ring.getBuffer(dst, 4096, false);
        return done >= 20 * B;
    }));
    settle(ring);
    const AllocationCounts after = orvane::test::watchedTotals();
    EXPECT_GE(ring.counters().blockReads - readsBefore, 19);
    EXPECT_EQ(after.allocations - before.allocations, 0);
    EXPECT_EQ(after.releases - before.releases, 0);
}

TEST(DeckRealtime, EmptyBlockGivesNothingAtOnceOrWithinOnePeriod)
{
    auto buffer = recordedBuffer(MiB);  // 131,072 frames; the source claims four times that
    BassCircularBuffer source(QStringLiteral("CircularRecordingDeck2"), buffer.get(), 44100);
    ASSERT_TRUE(source.setPosition(300000));  // nothing recorded there: the blocks stay empty
    float frames[16][2];
    EXPECT_EQ(source.getBuffer(frames, 16, false), 0);
    const qint64 passes = source.counters().passes;
    EXPECT_EQ(source.getBuffer(frames, 16, true), 0);  // bounded by one update period
    ASSERT_TRUE(waitUntil([&] { return source.counters().passes > passes; }));
    ASSERT_TRUE(source.setPosition(1000));
    qint64 got = 0;
    ASSERT_TRUE(waitUntil([&] { return (got = source.getBuffer(frames, 16, true)) > 0; }));
    EXPECT_EQ(frames[0][0], indexSample(1000, 0));
    EXPECT_EQ(frames[0][1], indexSample(1000, 1));
}

TEST(DeckRealtime, SeekingReadingAndMovingTheFastBufferTogether)
{
    const qint64 length = 24 * B + 77;
    const auto path = writeIndexWav("together.wav", 2, length);
    BassCircularBuffer ring(QString::fromStdString(path.string()));
    ring.setFastBufferSize(8192);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<qint64> delivered{0};

    std::thread reader([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<qint64> position(0, length);
        std::vector<float> out(2 * 4096);
        auto* dst = reinterpret_cast<float(*)[2]>(out.data());
        for (int i = 0; i < 300; ++i) {
            qint64 pos = position(random);
            if (i % 2 == 1)
                pos = std::min(length, pos % (4 * B));
            ring.setPosition(pos);
            for (int k = 0; k < 20; ++k) {
                const qint64 n = ring.getBuffer(dst, 4096, k % 4 == 0);
                for (qint64 j = 0; j < n; ++j) {
                    if (out[std::size_t(2 * j)] != indexSample(pos + j, 0) ||
                        out[std::size_t(2 * j + 1)] != indexSample(pos + j, 1))
                        wrong.fetch_add(1);
                }
                pos += n;
                delivered.fetch_add(n);
            }
        }
        done.store(true);
    });
    std::thread loops([&] {
        std::mt19937 random(8);
        std::uniform_int_distribution<qint64> position(0, length);
        while (!done.load()) {
            ring.setFastBufferStart(quint64(position(random)));
            std::this_thread::yield();
        }
    });
    reader.join();
    loops.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(delivered.load(), 0);
}

} // namespace
