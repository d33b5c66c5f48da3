// The scratcher's callback in the mixing thread: it allocates nothing while
// no sync fires (normal play with a loop, reverse play, scratching), and the
// engine thread may change factors, seek, loop, scratch and read positions
// while another thread pulls (also run under scripts/tsan.sh).
#include "audio/deck/loop_interval.h"
#include "audio/deck/scratcher_proxy.h"

#include "scratcher_test_support.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <QtCore/QMutexLocker>

#include <atomic>
#include <random>
#include <thread>

namespace {

using dj::audio::LoopInterval;
using orvane::test::AllocationCounts;
using orvane::test::AllocationWatch;
using namespace orvane::test::deck;

// The count is atomic because beats are reported from the pulling thread.
struct CountingBeats : dj::audio::IBeatNotify {
    std::atomic<long long> count{0};
    void receiveBeatFromTrack(long long, double) override { ++count; }
};

dj::AUDIOBPMResults grid120()
{
    dj::AUDIOBPMResults results;
    results.beats = {dj::BeatInfo{0.1, 120.0f, 1.0f}};
    return results;
}

// Normal play with a looping sync, reverse play and scratching are each pulled inside their own
// AllocationWatch. The syncs are placed so that none is expected in the watched spans. A beat grid
// is still listened to, so beat reports must not allocate either.
TEST(ScratcherRealtime, TheCallbackAllocatesNothingWhileNoSyncFires)
{
    ScratchRig rig(writeWav("rt-alloc.wav", 2, 12 * B, [](std::int64_t f, int c) { return sineSample(f, 220.0 + c); }));
    CountingBeats beats;
    rig.scratcher->setBeatListener(&beats);
    rig.scratcher->setBeatInfo(grid120(), kRate);
    rig.scratcher->setSyncSignal(Scratcher::kSyncAutomix, 11 * B);
    rig.scratcher->setSyncSignal(Scratcher::kSyncEndOfTrack, 0);
    LoopInterval loop;
    loop.start = 3000;
    loop.end = 2 * B + 777;
    loop.sync = true;
    rig.ring->setFastBufferStart(loop.start);
    rig.scratcher->setLoop(&loop);
    std::vector<float> out(2 * 4 * kRate);
    // The warm-up runs outside any watch, so first-use allocations are not counted.
    rig.pull(out.data(), kRate);  // warm up

    AllocationCounts playing;
    AllocationCounts reversed;
    AllocationCounts scratching;
    qint64 delivered = 0;
    {
        AllocationWatch watch;
        rig.scratcher->setTempoFactor(1.08);
        delivered += rig.pull(out.data(), 4 * kRate, 512);  // wraps the loop
        // The counts are taken while the watch is still alive.
        playing = watch.counts();
    }
    rig.scratcher->setReverse(true);
    {
        AllocationWatch watch;
        delivered += rig.pull(out.data(), kRate, 512);
        reversed = watch.counts();
    }
    rig.scratcher->setReverse(false);
    // Scratching starts with 64 frames before the watch; the time offset then gives the scratch a
    // target 3 s away.
    rig.scratcher->BeganScratching(rig.ring.get());
    rig.pull(out.data(), 64);
    rig.scratcher->SetTimeOffset(3.0);
    {
        AllocationWatch watch;
        delivered += rig.pull(out.data(), kRate, 512);
        scratching = watch.counts();
    }
    EXPECT_EQ(playing, AllocationCounts{});
    EXPECT_EQ(reversed, AllocationCounts{});
    EXPECT_EQ(scratching, AllocationCounts{});
    // 4 s + 1 s + 1 s: every watched pull delivered all the frames it asked for.
    EXPECT_EQ(delivered, 6 * kRate);
    EXPECT_GT(beats.count.load(), 0);
}

// A mixer thread pulls 1024 interleaved stereo floats (8 bytes per frame) at a time, while this
// thread makes 400 random changes. The fixed seed 35 makes the sequence of actions repeatable.
// After each change, both position modes are read, and their lowest and highest values are kept.
TEST(ScratcherRealtime, TheEngineThreadChangesEverythingWhileAnotherThreadPulls)
{
    const qint64 length = 8 * B;
    ScratchRig rig(writeWav("rt-threads.wav", 2, length, [](std::int64_t f, int c) { return sineSample(f, 330.0 + c); }));
    dj::audio::ScratcherProxy proxy;
    proxy.SetPlayScratcher(rig.scratcher.get(), rig.ring.get());
    LoopInterval loop;
    std::atomic<bool> stop{false};
    std::atomic<qint64> pulled{0};
    std::thread mixer([&] {
        std::vector<float> out(2 * 1024);
        while (!stop.load()) {
            pulled += Scratcher::WriteScratchStream(rig.ring.get(), out.data(), 1024 * 8,
                                                    rig.scratcher.get()) / 8;
            std::this_thread::yield();
        }
    });

    // Changes begin only after the mixer has delivered frames.
    ASSERT_TRUE(waitUntil([&] { return pulled.load() > 0; }));
    std::mt19937 random(35);
    std::uniform_int_distribution<qint64> frame(0, length - 1);
    std::uniform_int_distribution<int> action(0, 9);
    qint64 lowest = 0;
    qint64 highest = 0;
    for (int i = 0; i < 400; ++i) {
        switch (action(random)) {
        case 0: proxy.setTempo(i % 2 ? 1.08f : 0.92f); break;
        case 1: proxy.setPitch(i % 2 ? 1.05f : 0.95f); break;
        case 2: proxy.setKey(i % 2 ? 1.12 : 1.0); break;
        case 3: proxy.setPosition(frame(random)); break;
        case 4: proxy.setReverse(!proxy.getReverse()); break;
        case 5: {
            // The loop is edited under its lock because the mixer may be reading it.
            QMutexLocker lock(&loop.lock);
            loop.start = quint64(frame(random));
            loop.end = loop.start + 5000;
            loop.sync = i % 2;
            proxy.setLoop(&loop);
            break;
        }
        case 6: proxy.removeLoop(); break;
        case 7:
            if (proxy.isScratching())
                rig.scratcher->EndedScratching(rig.ring.get());
            else
                rig.scratcher->BeganScratching(rig.ring.get());
            break;
        case 8: rig.scratcher->SetTimeOffset(double(frame(random)) / kRate); break;
        default: rig.scratcher->setBeatInfo(grid120(), kRate); break;
        }
        for (bool running : {false, true}) {
            const qint64 p = proxy.getPosition(running);
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
        std::this_thread::yield();
    }
    // The stream still plays after all that.
    const qint64 before = pulled.load();
    // Playback must still advance after all the changes.
    EXPECT_TRUE(waitUntil([&] { return pulled.load() > before; }));
    stop = true;
    mixer.join();
    // Positions stay on the track (the stretcher's start-up lies a few frames before 0).
    EXPECT_GE(lowest, -rig.scratcher->maxInputBlock());
    EXPECT_LE(highest, length + rig.scratcher->maxInputBlock());
}

}  // namespace
