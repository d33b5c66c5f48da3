// The deck's tempo clock: tick numbering, periods, the phase correction and
// lock, the modes (driven pass by pass on a time source of the test's own),
// its thread, and the mixing thread's beat hand-over.
#include "audio/deck/tempo_provider.h"
#include "audio/deck/track_beat_hand_over.h"
#include "deck_stream_test_support.h"
#include "support/allocation_watch.h"

#include "app/base/app_settings.h"
#include "app/base/sys_clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using dj::audio::TempoProvider;

constexpr double kBeat = 0.5;  // 120 BPM
constexpr double kTick = kBeat / 8.0;
constexpr double kStep = 0.001;  // one pass per millisecond of the test's clock
// A free-running tick interval at one pass per millisecond: the first pass
// after more than a tick period.
constexpr double kPassTick = 0.063;

struct Tick {
    long long number;
    double time;
};

// A clock without its thread, driven one pass per step of a time source the
// test sets; collects the ticks.
class ClockRig {
public:
    explicit ClockRig(double start = 100.0) : m_start(start)
    {
        QObject::connect(&clock, &TempoProvider::beatSignal, [this](long long number, double time) {
            ticks.push_back({number, time});
        });
        clock.setBeatInfo(0.0, kBeat, 44100.0, 1.0);
    }
    double now() const { return m_start + double(m_steps) * m_step; }
    // One pass per step up to `end`; a track beat from `beats` is reported
    // (each at its own time) as the clock's time reaches it.
    void runUntil(double end, const std::vector<double>& beats = {}, long long firstBeatId = 0)
    {
        while (now() < end - 1e-9) {
            ++m_steps;
            for (std::size_t i = 0; i < beats.size(); ++i)
                if (beats[i] <= now() && beats[i] > now() - m_step)
                    clock.receiveBeatFromTrack(firstBeatId + static_cast<long long>(i), beats[i]);
            clock.clockPass();
        }
    }
    void pass() { clock.clockPass(); }
    void setStep(double step)
    {
        m_start = now();
        m_steps = 0;
        m_step = step;
    }
    std::vector<Tick> take() { return std::exchange(ticks, {}); }

private:
    // Before the clock, which reads the time at its construction.
    double m_start;
    long long m_steps = 0;
    double m_step = kStep;

public:
    std::vector<Tick> ticks;
    TempoProvider clock{[this] { return now(); }, TempoProvider::ClockThread::None};
};

std::vector<long long> numbers(const std::vector<Tick>& ticks)
{
    std::vector<long long> out;
    for (const Tick& t : ticks)
        out.push_back(t.number);
    return out;
}

TEST(TempoClock, TicksAreNumberedBySubBeatAndByTheTracksBeat)
{
    ClockRig rig;
    rig.runUntil(100.0 + 10 * kPassTick + 0.0005);
    EXPECT_EQ(numbers(rig.take()), (std::vector<long long>{-8, -7, -6, -5, -4, -3, -2, -1, -8, -7}))
        << "before any track beat";

    // The next sub-beat is 2 (after -7); the id's low 32 bits, in 32-bit arithmetic.
    const struct {
        long long id;
        long long first;
    } cases[] = {
        {10, 82},
        {(1LL << 32) + 3, 26},                     // above 2^32: low bits 3
        {1LL << 28, std::int64_t(INT32_MIN) + 2},  // 2^28 * 8 wraps to the lowest int
        {(1LL << 31) + 5, -6},                     // low bits negative: numbered as no beat
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClockRig beat;
        beat.runUntil(100.0 + 2 * kPassTick + 0.0005);
        const auto before = beat.take();
        ASSERT_EQ(before.size(), 2u);
        // In phase with the beat tick: no correction.
        beat.clock.receiveBeatFromTrack(c.id, before[0].time + 0.1);
        beat.runUntil(beat.now() + 2 * kPassTick);
        EXPECT_EQ(numbers(beat.take()), (std::vector<long long>{c.first, c.first + 1}));
    }
}

TEST(TempoClock, TickPeriodFollowsTheBeatPeriodAndTheSpeed)
{
    const struct {
        double beatPeriod;
        double speed;
        double period;  // current tick period afterwards
    } cases[] = {
        {0.5, 1.0, 0.0625}, {0.5, 1.25, 0.05},   {0.5, 0.01, 0.0625}, {0.5, -1.0, 0.0625},
        {0.0, 1.25, 0.05},  {-0.5, 1.0, 0.0625}, {0.4, 1.0, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beatPeriod << " s at speed " << c.speed);
        ClockRig rig;  // 0.5 s at speed 1.0
        rig.clock.setBeatInfo(0.0, c.beatPeriod, 44100.0, c.speed);
        EXPECT_DOUBLE_EQ(rig.clock.tickPeriod() / rig.clock.speed(), c.period);
        rig.runUntil(101.0);
        const auto ticks = rig.take();
        ASSERT_GT(ticks.size(), 10u);
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double interval = ticks[i].time - ticks[i - 1].time;
            EXPECT_GT(interval, c.period);
            EXPECT_LE(interval, c.period + kStep + 1e-9);
        }
    }
}

TEST(TempoClock, ATrackBeatCorrectsTheNextIntervalWithinATenthOfATick)
{
    const struct {
        double beatAfterTick;  // the track's beat, after the clock's beat tick
        double correction;
    } cases[] = {
        {0.03, kTick / 10.0},   // d1 = 0.07 s: 0.07 / 8 = 0.00875 s, clamped
        {0.09, 0.01 / 8.0},     // d1 = 0.01 s
        {0.13, -0.03 / 8.0},    // d1 = -0.03 s: lengthened
        {0.30, -kTick / 10.0},  // d1 = -0.2 s (d2 = 0.3 s): lengthened, clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beatAfterTick);
        ClockRig rig;
        rig.setStep(0.0001);
        rig.runUntil(100.0 + kTick + 0.0005);
        const auto first = rig.take();
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(first[0].number, -8) << "the beat tick";
        rig.clock.receiveBeatFromTrack(3, first[0].time + c.beatAfterTick);
        rig.runUntil(first[0].time + kTick + kTick / 10 + 0.0005);
        const auto next = rig.take();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].number, 3 * 8 + 1);
        const double interval = next[0].time - first[0].time;
        EXPECT_GT(interval, kTick - c.correction - 1e-9);
        EXPECT_LE(interval, kTick - c.correction + 0.0001 + 1e-9);
    }
}

// Beat ticks of `ticks` against 0.1 s before the track's beat that follows
// each (seconds; positive = late).
std::vector<double> phaseErrors(const std::vector<Tick>& ticks, double firstBeat)
{
    std::vector<double> errors;
    for (const Tick& t : ticks) {
        if (t.number % 8 != 0)
            continue;
        const double k = std::round((t.time + 0.1 - firstBeat) / kBeat);
        errors.push_back(t.time - (firstBeat + k * kBeat - 0.1));
    }
    return errors;
}

TEST(TempoClock, TheBeatTickLocksTenthOfASecondBeforeTheTracksBeat)
{
    const struct {
        double offset;   // of the clock's beat tick against its target at the start
        int lockedFrom;  // the beat tick from which the error is within 5 ms
    } cases[] = {{kBeat / 4, 4}, {-kBeat / 4, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ClockRig rig;
        const double firstTick = 100.0 + kPassTick;  // the first beat tick, free-running
        const double firstBeat = firstTick + 0.1 - c.offset + kBeat;
        std::vector<double> beats;
        for (int k = 0; k < 40; ++k)
            beats.push_back(firstBeat + k * kBeat);
        rig.runUntil(beats.back(), beats, 7);
        const auto ticks = rig.take();

        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double interval = ticks[i].time - ticks[i - 1].time;
            EXPECT_GE(interval, kTick - kTick / 10 - 1e-9) << "tick " << i;
            EXPECT_LE(interval, kTick + kTick / 10 + kStep + 1e-9) << "tick " << i;
        }
        // Beat ticks from the first track beat on, numbered by it.
        std::vector<Tick> locked;
        std::copy_if(ticks.begin(), ticks.end(), std::back_inserter(locked),
                     [&](const Tick& t) { return t.time > firstBeat && t.number >= 0; });
        const auto errors = phaseErrors(locked, firstBeat);
        ASSERT_GT(errors.size(), 30u);
        for (std::size_t k = std::size_t(c.lockedFrom) - 1; k < errors.size(); ++k)
            EXPECT_LE(std::abs(errors[k]), 0.005 + 1e-9) << "beat tick " << k + 1;
    }
}

TEST(TempoClock, ManualModeTicksOnlyWhileStartedAndIgnoresTheTrack)
{
    ClockRig rig;
    rig.clock.setManualBeats(true);
    rig.runUntil(101.0);
    EXPECT_TRUE(rig.take().empty()) << "idle until started";

    rig.clock.receiveBeatFromTrack(5, rig.now());
    rig.clock.startBeats(true);
    EXPECT_TRUE(rig.clock.isStarted());
    rig.pass();
    auto ticks = rig.take();
    ASSERT_EQ(ticks.size(), 1u) << "the first tick is due at once";
    EXPECT_EQ(ticks[0].number, -8);
    rig.clock.receiveBeatFromTrack(6, rig.now() + 0.01);
    rig.runUntil(rig.now() + 8 * kPassTick);
    EXPECT_EQ(numbers(rig.take()), (std::vector<long long>{-7, -6, -5, -4, -3, -2, -1, -8}))
        << "the track's beats change nothing";

    // A stop and a new start begin again at sub-beat 0 at once.
    rig.runUntil(rig.now() + 3 * kTick + 0.0005);
    rig.take();
    rig.clock.startBeats(false);
    rig.runUntil(rig.now() + kBeat);
    EXPECT_TRUE(rig.take().empty());
    rig.clock.startBeats(true);
    rig.pass();
    EXPECT_EQ(numbers(rig.take()), std::vector<long long>{-8});
}

TEST(TempoClock, ModeChangesResetTheTickTimeAndForgetTheTracksBeat)
{
    ClockRig rig;
    rig.runUntil(100.0 + 3 * kPassTick + 0.0005);
    const double beatTick = rig.ticks.at(0).time;
    rig.clock.receiveBeatFromTrack(4, beatTick + 0.1);  // in phase
    rig.runUntil(rig.now() + kPassTick);
    EXPECT_EQ(numbers(rig.take()), (std::vector<long long>{-8, -7, -6, 35}));

    // In beat-locked mode startBeats does nothing: the tick is not due yet.
    rig.clock.startBeats(true);
    EXPECT_FALSE(rig.clock.isStarted());
    rig.pass();
    EXPECT_TRUE(rig.take().empty());

    // Setting the mode (even the same) resets: a tick at once, without the track's beat.
    rig.clock.setManualBeats(false);
    rig.pass();
    EXPECT_EQ(numbers(rig.take()), std::vector<long long>{-4});
    rig.clock.receiveBeatFromTrack(9, rig.now());
    rig.runUntil(rig.now() + kTick + kTick / 10 + kStep);
    EXPECT_EQ(numbers(rig.take()), std::vector<long long>{77}) << "a later beat counts again";

    // Switching the beat signal off forgets the beat too, without a reset.
    rig.clock.setBeatSignalAvailable(false);
    EXPECT_FALSE(rig.clock.isBeatSignalAvailable());
    rig.runUntil(rig.now() + kPassTick + kStep);
    EXPECT_EQ(numbers(rig.take()), std::vector<long long>{-2});
    rig.clock.receiveBeatFromTrack(2, rig.now());
    rig.clock.enableBeatTimer(true);
    rig.runUntil(rig.now() + kPassTick + kStep);
    EXPECT_EQ(numbers(rig.take()), std::vector<long long>{-1});
    rig.clock.enableBeatTimer(false);

    EXPECT_TRUE(rig.clock.setBPM(128.5f));
    EXPECT_EQ(rig.clock.getBPM(), 128.5f);
}

// Exposes the state lock that the deck's thread takes.
class LockProbeClock : public TempoProvider {
public:
    using TempoProvider::stateLock;
    using TempoProvider::TempoProvider;
};

TEST(TempoClock, TheMixingThreadHandsBeatsOverWithoutLockOrAllocation)
{
    double now = 50.0;
    LockProbeClock clock([&now] { return now; }, TempoProvider::ClockThread::None);
    clock.receiveBeatFromTrack(1, 1.0);  // warm up
    orvane::test::AllocationCounts counts;
    {
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < 1000; ++i)
            clock.receiveBeatFromTrack(i, 2.0 + i);
        counts = watch.counts();
    }
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});

    // With the state lock held by another thread the hand-over still completes.
    QMutexLocker held(&clock.stateLock());
    auto mixing = std::async(std::launch::async, [&clock] {
        for (int i = 0; i < 100; ++i)
            clock.receiveBeatFromTrack(2000 + i, 3000.0 + i);
    });
    EXPECT_EQ(mixing.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "waited for the state lock";
    held.unlock();
    mixing.wait();
}

TEST(TempoClock, ItsThreadDeliversTicksToAReceiverInAnotherThread)
{
    QThread receiverThread;
    QObject receiver;
    receiver.moveToThread(&receiverThread);
    receiverThread.start();

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<long long> got;
    bool inReceiverThread = true;
    bool sixteen = false;
    {
        TempoProvider clock;
        clock.setBeatInfo(0.0, 0.2, 44100.0, 1.0);
        QObject::connect(&clock, &TempoProvider::beatSignal, &receiver, [&](long long number, double) {
            std::lock_guard lock(mutex);
            inReceiverThread = inReceiverThread && QThread::currentThread() == &receiverThread;
            got.push_back(number);
            arrived.notify_all();
        });
        std::thread([&clock] { clock.receiveBeatFromTrack(1000, Sys::GetSeconds()); }).join();
        std::unique_lock lock(mutex);
        sixteen = arrived.wait_for(lock, std::chrono::seconds(120), [&] { return got.size() >= 16; });
    }  // the clock's thread ends while it ticks
    receiverThread.quit();
    receiverThread.wait();

    std::lock_guard lock(mutex);
    ASSERT_TRUE(sixteen);
    EXPECT_TRUE(inReceiverThread);
    // Each tick is the next sub-beat: none lost, repeated or out of order.
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(((got[i] % 8) + 8) % 8, ((got[i - 1] + 1) % 8 + 8) % 8) << i;
    EXPECT_GE(got.back(), 8000) << "numbered by the track's beat";
}

TEST(TempoClock, ADeckEndsItsTickingClock)
{
    dj::cfg_general general = dj::global_settings.general.get();
    dj::global_settings.general.update([](dj::cfg_general& g) { g.sequencer_auto_sync = true; });
    for (int round = 0; round < 3; ++round) {
        auto deck = std::make_unique<orvane::test::deck::TestDeck>(1);
        ASSERT_FALSE(deck->tempoProvider().isManualBeats());
        EXPECT_TRUE(deck->tempoProvider().isRunning());
        EXPECT_EQ(deck->tempoProvider().thread(), &deck->tempoProvider()) << "lives in its own thread";
        std::promise<void> ticked;
        bool once = false;
        QObject::connect(
            &deck->tempoProvider(), &TempoProvider::beatSignal, &deck->tempoProvider(),
            [&] {
                if (!std::exchange(once, true))
                    ticked.set_value();
            },
            Qt::DirectConnection);
        ticked.get_future().wait();
        deck.reset();
    }
    dj::global_settings.general.set(general);
}

}  // namespace

namespace {

TEST(TrackBeatHandOver, AReaderNeverSeesTheIdOfOneBeatWithTheTimeOfAnother)
{
    dj::audio::TrackBeatHandOver handOver;
    EXPECT_EQ(handOver.read().id, -1);
    EXPECT_EQ(handOver.read().sequence, 0u);
    constexpr long long kBeats = 200000;
    std::atomic<bool> done{false};
    std::thread mixing([&] {
        for (long long i = 1; i <= kBeats; ++i)
            handOver.publish(i, 0.5 * double(i));
        done.store(true);
    });
    long long mixed = 0;
    std::uint64_t lastSequence = 0;
    bool ordered = true;
    while (!done.load()) {
        const auto beat = handOver.read();
        mixed += beat.sequence > 0 && beat.time != 0.5 * double(beat.id);
        ordered = ordered && beat.sequence >= lastSequence &&
                  (beat.sequence == 0 || beat.id == static_cast<long long>(beat.sequence));
        lastSequence = beat.sequence;
    }
    mixing.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(handOver.read().id, kBeats);
    EXPECT_EQ(handOver.read().sequence, std::uint64_t(kBeats));
}

}  // namespace
