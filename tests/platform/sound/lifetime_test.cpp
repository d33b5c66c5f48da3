// Freeing streams and removing DSPs while their callbacks run, from other
// threads and from inside the callbacks themselves.
#include "platform/sound/output_clock.h"
#include "sound_test_support.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane::test::sound {
namespace {

// A DSP that announces its entry and then waits until it is let go.
struct Gate {
    // The mutex and condition variable guard inside and open; the three counters are atomics
    // because the DSP thread bumps them while the test threads read them without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool open = false;
    std::atomic<bool> callerReturned{false};
    std::atomic<int> callsAfterReturn{0};
    std::atomic<int> calls{0};

    // Each call counts itself, and counts again in callsAfterReturn when the actor has already
    // returned. It then marks itself inside, wakes waitInside and blocks until letGo. open is
    // never reset, so once let go every later call passes straight through and is counted, not
    // hung.
    static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
    {
        auto* g = static_cast<Gate*>(user);
        if (g->callerReturned.load())
            ++g->callsAfterReturn;
        ++g->calls;
        std::unique_lock lock(g->mutex);
        g->inside = true;
        g->changed.notify_all();
        g->changed.wait(lock, [g] { return g->open; });
        g->inside = false;
    }
    void waitInside()
    {
        // Blocks the calling thread until a DSP call has entered and is held by the gate.
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return inside; });
    }
    void letGo()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool isInside()
    {
        // The read is under the mutex so the actor thread sees the value the DSP thread last
        // wrote.
        std::lock_guard lock(mutex);
        return inside;
    }
};

class LifetimeTest : public SoundTest {};

// `action` runs on a third thread while the DSP blocks a reading thread; it
// must not return while the DSP runs, and no DSP call may follow its return.
void raceWithRunningDsp(snd::Handle h, Gate& gate, const std::function<bool()>& action)
{
    // Pulls 16384 bytes (4096 floats) per read until channelGetData returns zero or less, which
    // ends the thread once the stream is freed or has no more data.
    std::thread reader([h] {
        std::vector<float> buf(4096);
        while (snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)) > 0) {
        }
    });
    // The action must start only while a DSP call is surely held, or the race would not be tested.
    gate.waitInside();
    bool insideAtReturn = true;
    bool result = false;
    // The action runs on its own thread because it is expected to block until the DSP returns, and
    // this thread must stay free to call letGo.
    std::thread actor([&] {
        result = action();
        insideAtReturn = gate.isInside();
        gate.callerReturned = true;
    });
    // Releases the held call. An action that waits for it can now return, and the reader goes on
    // reading.
    gate.letGo();
    actor.join();
    reader.join();
    EXPECT_TRUE(result);
    // False only if the DSP had left before the action returned.
    EXPECT_FALSE(insideAtReturn);
    EXPECT_EQ(gate.callsAfterReturn.load(), 0);
}

TEST_F(LifetimeTest, FreeingAStreamWaitsForItsRunningDsp)
{
    // Repeated to try different timings of the three threads.
    for (int round = 0; round < 20; ++round) {
        Ramp ramp;
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
        Gate gate;
        snd::channelSetDSP(h, &Gate::dsp, &gate, 0);
        raceWithRunningDsp(h, gate, [h] { return snd::streamFree(h); });
    }
}

TEST_F(LifetimeTest, RemovingADspWaitsForItsRunningCall)
{
    for (int round = 0; round < 20; ++round) {
        Ramp ramp;
        // Enough frames that the reader is still pulling when the DSP is removed.
        ramp.frames = 200000;
        const snd::Handle h = decodeRamp(ramp);
        Gate gate;
        const snd::Handle dsp = snd::channelSetDSP(h, &Gate::dsp, &gate, 0);
        raceWithRunningDsp(h, gate, [h, dsp] { return snd::channelRemoveDSP(h, dsp); });
    }
}

// dsp1 either frees the stream it runs on (freeStream) or removes its own DSP handle dsp. In both
// cases it then removes other, if set.
struct SelfRemover {
    snd::Handle dsp = 0;
    snd::Handle other = 0;
    int calls = 0;
    bool freeStream = false;
    static void dsp1(snd::Handle, snd::Handle channel, float*, std::uint32_t, void* user)
    {
        auto* s = static_cast<SelfRemover*>(user);
        ++s->calls;
        if (s->freeStream) {
            EXPECT_TRUE(snd::streamFree(channel));
        } else {
            EXPECT_TRUE(snd::channelRemoveDSP(channel, s->dsp));
        }
        if (s->other) {
            EXPECT_TRUE(snd::channelRemoveDSP(channel, s->other));
        }
    }
};

void countCalls(snd::Handle, snd::Handle, float*, std::uint32_t, void* user) { ++*static_cast<int*>(user); }

TEST_F(LifetimeTest, ADspRemovesItselfAndAnotherFromInsideWithoutDeadlock)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    SelfRemover remover;
    int laterCalls = 0;
    // Priority 10 against 5 for countCalls. As the comment on the next line shows, the higher one
    // runs first, so other is removed before its first call.
    remover.dsp = snd::channelSetDSP(h, &SelfRemover::dsp1, &remover, 10);
    remover.other = snd::channelSetDSP(h, &countCalls, &laterCalls, 5);  // would run after it
    std::vector<float> buf(8192);
    // The read still fills all 32768 bytes: removing DSPs from inside does not cut it short. dsp1
    // ran once and countCalls never ran.
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), std::int64_t(buf.size() * 4));
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(laterCalls, 0);
}

TEST_F(LifetimeTest, AStreamFreedFromInsideItsDspEndsThere)
{
    Ramp ramp;
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    SelfRemover remover;
    remover.freeStream = true;
    int laterCalls = 0;
    snd::channelSetDSP(h, &SelfRemover::dsp1, &remover, 10);
    snd::channelSetDSP(h, &countCalls, &laterCalls, 5);
    std::vector<float> buf(8192);
    // The block that freed the stream is delivered; nothing after it.
    EXPECT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)),
              std::int64_t(snd::kMaxBlockFrames * 8));
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(laterCalls, 0);
    // The handle is gone after the free, so the next read fails with BadHandle.
    EXPECT_EQ(snd::channelGetData(h, buf.data(), 64), snd::kReadFailed);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
}

struct FreeOnEnd {
    int ends = 0;
    // An End sync that frees the very stream whose end it reports.
    static void sync(snd::Handle, snd::Handle channel, std::uint32_t, void* user)
    {
        ++static_cast<FreeOnEnd*>(user)->ends;
        snd::streamFree(channel);
    }
};

TEST_F(LifetimeTest, EndSyncMayFreeItsStream)
{
    Ramp ramp;
    ramp.frames = 3000;
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    FreeOnEnd onEnd;
    snd::channelSetSync(h, snd::SyncType::End, 0, &FreeOnEnd::sync, &onEnd);
    std::vector<float> buf(8192);
    // All 3000 frames × 8 bytes = 24000 bytes arrive before the sync frees the stream.
    EXPECT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 3000 * 8);
    EXPECT_EQ(onEnd.ends, 1);
    snd::ChannelInfo info;
    EXPECT_FALSE(snd::channelGetInfo(h, info));
}

// On the output device: the render thread runs the callbacks.
class LifetimeOnDeviceTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The manual clock is attached before deviceInit and removed after deviceFree in TearDown,
        // the reverse order.
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
        ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        snd::deviceFree(snd::kNullOutputDevice);
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    }
    std::shared_ptr<snd::ManualClock> clock = std::make_shared<snd::ManualClock>();
};

TEST_F(LifetimeOnDeviceTest, FreeingAPlayingStreamWaitsForItsDspOnTheRenderThread)
{
    for (int round = 0; round < 10; ++round) {
        Ramp ramp;
        // Without kDecode the stream is played, so the render thread, not this thread, runs its
        // DSP once the clock advances.
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp);
        Gate gate;
        snd::channelSetDSP(h, &Gate::dsp, &gate, 0);
        snd::channelPlay(h);
        clock->advance(100000);
        gate.waitInside();
        bool insideAtReturn = true;
        std::thread actor([&] {
            EXPECT_TRUE(snd::streamFree(h));
            insideAtReturn = gate.isInside();
            gate.callerReturned = true;
        });
        gate.letGo();
        actor.join();
        // Waits until the render thread has finished the advanced frames before the checks and
        // before gate leaves scope at the end of the round.
        clock->waitRendered();
        EXPECT_FALSE(insideAtReturn);
        EXPECT_EQ(gate.callsAfterReturn.load(), 0);
    }
}

TEST_F(LifetimeOnDeviceTest, StreamsFreedFromInsideRenderCallbacksStopThere)
{
    Ramp ramp;
    const snd::Handle a = snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp);
    Ramp other;
    const snd::Handle b = snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &other);
    SelfRemover remover;
    remover.freeStream = true;
    snd::channelSetDSP(a, &SelfRemover::dsp1, &remover, 0);
    struct FreeOther {
        snd::Handle victim;
        int calls = 0;
        static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
        {
            auto* f = static_cast<FreeOther*>(user);
            // On its second call it frees a. By then a may already have freed itself in its own
            // first DSP call, and the result is not checked.
            if (++f->calls == 2)
                snd::streamFree(f->victim);  // another stream of the same device
        }
    } freeOther{a};
    snd::channelSetDSP(b, &FreeOther::dsp, &freeOther, 0);
    keep(b);
    snd::channelPlay(a);
    snd::channelPlay(b);
    clock->advance(5000);
    clock->waitRendered();
    EXPECT_EQ(remover.calls, 1);
    // b goes on rendering for the whole 5000 frames after a is gone.
    EXPECT_GE(freeOther.calls, 5);
    snd::ChannelInfo info;
    EXPECT_FALSE(snd::channelGetInfo(a, info));
}

TEST_F(LifetimeOnDeviceTest, ChannelLockHoldsTheRenderingBack)
{
    Ramp ramp;
    const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp));
    snd::channelPlay(h);
    ASSERT_TRUE(snd::channelLock(h, true));
    // A channel cannot be locked twice; the second try fails with Busy.
    EXPECT_FALSE(snd::channelLock(h, true));  // not twice
    EXPECT_EQ(snd::lastError(), snd::Error::Busy);
    clock->advance(441);
    // The render thread cannot pass this channel while it is locked; calls of
    // the locking thread on it still work.
    EXPECT_TRUE(snd::channelSetAttribute(h, snd::Attribute::Volume, 0.5f));
    EXPECT_TRUE(snd::channelSetPosition(h, 0));
    // Position 0 shows the render thread rendered nothing of the 441 advanced frames while the
    // lock was held.
    EXPECT_EQ(snd::channelGetPosition(h), 0);
    ASSERT_TRUE(snd::channelLock(h, false));
    clock->waitRendered();
    // After unlocking, all 441 frames are rendered: 441 × 8 bytes = 3528.
    EXPECT_EQ(snd::channelGetPosition(h), 441 * 8);
}

}  // namespace
}  // namespace orvane::test::sound
