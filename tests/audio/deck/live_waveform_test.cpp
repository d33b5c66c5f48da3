// The live-input waveform of a deck, driven with synthetic blocks the way
// the time-shift buffer's thread hands them over: the slot capacity of a
// buffer size, the peaks and colour of a slot, the reports of the ring's
// filling (after a reset and after a wrap), blocks split at odd byte counts,
// the colour interpolation at its ends, and a buffer-size change while
// blocks arrive from another thread.
#include "deck_chain_support.h"

#include "audio/deck/live_waveform_color.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_peak.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Named: the deck tests are compiled in unity batches.
namespace live_waveform_tests {

using namespace orvane::test::deck;
using dj::audio::BassStream;

constexpr int kSlotFrames = 441;  // 10 ms at 44.1 kHz
constexpr int kLiveChannel = 100000;

// Interleaved stereo frames; frame f of the result is (left(f), right(f)).
template <class Left, class Right>
QByteArray frames(int count, Left left, Right right)
{
    QByteArray block(count * 8, Qt::Uninitialized);
    auto* v = reinterpret_cast<float*>(block.data());
    for (int f = 0; f < count; ++f) {
        v[2 * f] = left(f);
        v[2 * f + 1] = right(f);
    }
    return block;
}

void feed(BassStream& deck, const QByteArray& block)
{
    BassStream::RecordingFreqProcessing(block, int(block.size()), 0, &deck);
}

class LiveWaveform : public ChainedDeck {
protected:
    void SetUp() override
    {
        ChainedDeck::SetUp();
        ASSERT_NE(deck.timeShiftBuffer(), nullptr);
        savedSize = deck.timeShiftBuffer()->getBufferSizeInMB();
    }
    void TearDown() override { deck.timeShiftBuffer()->setBufferSize(savedSize); }

    // Resizes the time-shift buffer and returns the live waveform it reports.
    dj::AUDIOLength resize(int megabytes)
    {
        DeckLog log(deck);
        deck.timeShiftBuffer()->setBufferSize(megabytes);
        dj::AUDIOLength last;
        int reports = 0;
        for (const DeckEmission& e : log.emissions) {
            if (e.code == dj::AUDIO_length) {
                EXPECT_EQ(e.channel, kLiveChannel);
                last = e.value.value<dj::AUDIOLength>();
                ++reports;
            }
        }
        EXPECT_EQ(reports, 1);
        return last;
    }
    // The AUDIO_peak_detected reports of a log: (channel, position, length).
    static std::vector<std::array<int, 3>> peakReports(const std::vector<DeckEmission>& log)
    {
        std::vector<std::array<int, 3>> out;
        for (const DeckEmission& e : log)
            if (e.code == dj::AUDIO_peak_detected) {
                const auto peak = e.value.value<dj::AudioPeak>();
                EXPECT_EQ(peak.count, 0) << "the live report carries no peak list";
                out.push_back({e.channel, peak.position, peak.length});
            }
        return out;
    }

    int savedSize = 0;
};

TEST_F(LiveWaveform, TheCapacityIsTenMillisecondSlotsOfTheBufferSize)
{
    struct Case {
        int megabytes;
        int points;
    };
    for (const Case& c : {Case{200, 59443}, Case{1, 297}, Case{8, 2377}}) {
        SCOPED_TRACE(c.megabytes);
        const dj::AUDIOLength length = resize(c.megabytes);
        EXPECT_EQ(length.count, c.points);
        EXPECT_EQ(length.length, 1.0);
        EXPECT_FALSE(length.reanalysed);
        EXPECT_TRUE(length.path.isEmpty());
        ASSERT_FALSE(length.peaks.isNull());
        ASSERT_FALSE(length.averages.isNull());
        ASSERT_FALSE(length.colours.isNull());
        // All empty: the last entry of each array is there and zero.
        EXPECT_EQ(length.peaks.data()[2 * c.points - 1], 0.0f);
        EXPECT_EQ(length.averages.data()[c.points - 1], 0.0f);
        EXPECT_EQ(length.colours.data()[c.points - 1], 0u);
    }
}

TEST_F(LiveWaveform, ASineGivesItsAmplitudeOnBothSidesAndSilenceTheFirstColour)
{
    const dj::AUDIOLength length = resize(1);
    const float amplitude = 0.625f;
    // 441 Hz: every slot holds a frame at the crest (f = 25 mod 100).
    const auto sine = [amplitude](int f) { return amplitude * float(std::sin(2.0 * M_PI * f / 100.0)); };
    feed(deck, frames(4 * kSlotFrames, sine, sine));
    feed(deck, frames(
                   3 * kSlotFrames + 1, [](int) { return 0.0f; }, [](int) { return 0.0f; }));
    const float* peaks = length.peaks.data();
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FLOAT_EQ(peaks[2 * slot], amplitude);
        EXPECT_FLOAT_EQ(peaks[2 * slot + 1], amplitude);
        EXPECT_FLOAT_EQ(length.averages.data()[slot], amplitude);
    }
    for (int slot = 4; slot < 7; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(peaks[2 * slot], 0.0f);
        EXPECT_EQ(peaks[2 * slot + 1], 0.0f);
        EXPECT_EQ(length.colours.data()[slot], dj::audio::colors[0]);
    }
    EXPECT_EQ(length.colours.data()[7], 0u) << "slot 7 is not written";
}

TEST_F(LiveWaveform, TheBrightnessComesFromTheLeftSideAlone)
{
    const dj::AUDIOLength length = resize(1);
    // Left: 55 of 441 frames at 0.5, so sum / (left peak x frames) = 55 / 441;
    // the right side is busy and louder and must not count.
    const auto left = [](int f) { return f % kSlotFrames < 55 ? 0.5f : 0.0f; };
    feed(deck, frames(kSlotFrames + 1, left, [](int) { return 0.9f; }));
    const double v = (std::pow(55.0 / 441.0, 0.25) - 0.3) * 1.7;  // 0.5003
    const auto mixByte = [v](int shift) {
        const double low = double((dj::audio::colors[0] >> shift) & 0xFF);
        const double high = double((dj::audio::colors[1] >> shift) & 0xFF);
        return unsigned(low * (1.0 - v) + high * v) << shift;
    };
    const unsigned expected = mixByte(0) | mixByte(8) | mixByte(16) | mixByte(24);
    EXPECT_EQ(expected, 0xFFD67F00u) << "the fixture sits away from rounding edges";
    EXPECT_EQ(length.colours.data()[0], expected);
    EXPECT_FLOAT_EQ(length.peaks.data()[0], 0.5f);
    EXPECT_FLOAT_EQ(length.peaks.data()[1], 0.9f);
    EXPECT_FLOAT_EQ(length.averages.data()[0], 0.9f);
}

TEST_F(LiveWaveform, ReportsCountSlotsFromZeroAfterAResetAndGoNegativeAfterTheWrap)
{
    const dj::AUDIOLength length = resize(1);                                       // 297 slots
    const auto level = [](int f) { return float(f / kSlotFrames + 1) / 1000.0f; };  // slot k at (k + 1) / 1000
    DeckLog log(deck);
    feed(deck, frames(100, level, level));  // less than a slot: counter 0
    feed(deck, frames(
                   kSlotFrames * 100 - 100 + 1, [&](int f) { return level(f + 100); },
                   [&](int f) { return level(f + 100); }));
    EXPECT_EQ(peakReports(log.take()),
              (std::vector<std::array<int, 3>>{{kLiveChannel, 0, 297}, {kLiveChannel, 100, 297}}));

    // 300 more slots in one call: 400 slots written into 297, the last 103 wrapped over the first.
    feed(deck, frames(
                   kSlotFrames * 300, [&](int f) { return level(f + 100 * kSlotFrames + 1); },
                   [&](int f) { return level(f + 100 * kSlotFrames + 1); }));
    EXPECT_EQ(peakReports(log.take()), (std::vector<std::array<int, 3>>{{kLiveChannel, -400, 297}}));
    // Slot 300 went to index 3; slot 296 (the last before the wrap) stays.
    EXPECT_FLOAT_EQ(length.peaks.data()[2 * 3], level(300 * kSlotFrames));
    EXPECT_FLOAT_EQ(length.peaks.data()[2 * 296], level(296 * kSlotFrames));

    // A reset starts again from 0 with new arrays; the part of a slot that
    // waited before it is dropped.
    feed(deck, frames(
                   400, [](int) { return 0.9f; }, [](int) { return 0.9f; }));
    const dj::AUDIOLength fresh = resize(1);
    EXPECT_NE(fresh.peaks.data(), length.peaks.data());
    log.take();
    feed(deck, frames(
                   kSlotFrames + 1, [](int) { return 0.1f; }, [](int) { return 0.1f; }));
    EXPECT_EQ(peakReports(log.take()), (std::vector<std::array<int, 3>>{}));
    EXPECT_FLOAT_EQ(fresh.peaks.data()[0], 0.1f);
    feed(deck, frames(99 * kSlotFrames, level, level));
    EXPECT_EQ(peakReports(log.take()), (std::vector<std::array<int, 3>>{{kLiveChannel, 100, 297}}));
}

TEST_F(LiveWaveform, BlocksSplitAtOddByteCountsGiveTheSameSlots)
{
    const auto left = [](int f) { return float(std::sin(f * 0.013) * (0.2 + 0.7 * ((f / 300) % 5) / 4.0)); };
    const auto right = [](int f) { return float(std::cos(f * 0.029) * (0.9 - 0.15 * ((f / 700) % 6))); };
    const QByteArray signal = frames(60 * kSlotFrames + 1, left, right);

    const dj::AUDIOLength whole = resize(1);
    feed(deck, signal);
    const std::vector<float> wholePeaks(whole.peaks.data(), whole.peaks.data() + 2 * 60);
    const std::vector<unsigned> wholeColours(whole.colours.data(), whole.colours.data() + 60);

    const dj::AUDIOLength split = resize(1);
    const int cuts[] = {1, 3, 7, 3527, 3529, 5, 11111, 1};
    qsizetype at = 0;
    for (int k = 0; at < signal.size(); k = (k + 1) % int(std::size(cuts))) {
        const qsizetype n = std::min<qsizetype>(cuts[k], signal.size() - at);
        feed(deck, signal.mid(at, n));
        at += n;
    }
    EXPECT_EQ(std::vector<float>(split.peaks.data(), split.peaks.data() + 2 * 60), wholePeaks);
    EXPECT_EQ(std::vector<unsigned>(split.colours.data(), split.colours.data() + 60), wholeColours);
    EXPECT_NE(wholePeaks[2 * 59], 0.0f);
    EXPECT_EQ(split.peaks.data()[2 * 60], 0.0f) << "slot 60 is not complete";
}

TEST(LiveWaveformColour, InterpolationReadsOnlyTheTableItIsGiven)
{
    // Exactly two entries on the heap: a read past them is caught by ASan.
    auto table = std::make_unique<unsigned int[]>(2);
    table[0] = 0x10203040u;
    table[1] = 0x50607080u;
    struct Case {
        float x;
        unsigned expected;
    };
    for (const Case& c :
         {Case{0.0f, 0x10203040u}, Case{-3.0f, 0x10203040u}, Case{NAN, 0x10203040u}, Case{1.0f, 0x50607080u},
          Case{7.0f, 0x50607080u}, Case{0.5f, 0x30405060u}, Case{0.25f, 0x20304050u}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(dj::audio::InterpolateColor(c.x, table.get()), c.expected);
    }
    EXPECT_EQ(dj::audio::ncolors, 2);
    EXPECT_EQ(dj::audio::colors[0], 0xFFD00000u);
    EXPECT_EQ(dj::audio::colors[1], 0xFFDCFF00u);
}

// The engine thread resizes the buffer (new arrays and capacity) while the
// buffer's thread writes slots; the writer never pairs a capacity with an
// array of another size (ASan in CI, TSan on demand).
TEST_F(LiveWaveform, ABufferSizeChangeWhileBlocksArriveKeepsArraysAndCapacityTogether)
{
    resize(2);
    const QByteArray block = frames(
        7 * kSlotFrames + 3, [](int f) { return float(f % 13) / 13.0f; }, [](int f) { return float(f % 7) / 7.0f; });
    std::atomic<bool> stop{false};
    std::atomic<long> fed{0};
    std::thread writer([&] {
        while (!stop.load()) {
            feed(deck, block);
            fed.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        deck.timeShiftBuffer()->setBufferSize(round % 2 == 0 ? 1 : 3);
        if (round % 20 == 0 && !waitUntil([&, before = fed.load()] { return fed.load() > before + 2; })) {
            ADD_FAILURE() << "the writer stopped feeding blocks";
            break;
        }
    }
    stop.store(true);
    writer.join();
    deliverQueued();
    const dj::AUDIOLength last = resize(1);
    EXPECT_EQ(last.count, 297);
    feed(deck, block);
    EXPECT_GT(last.peaks.data()[0], 0.0f);
}

}  // namespace live_waveform_tests
