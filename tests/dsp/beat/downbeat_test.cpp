// Downbeat and meter analysis: grid estimation, chroma vectors, bass
// intensity at onsets, the bar length, beats per bar and downbeat of
// synthetic bars, and the limits of a window.
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/bass_intensity.h"
#include "dsp/beat/chroma.h"
#include "dsp/beat/downbeat.h"
#include "dsp/beat/onset_tracking.h"
#include "onset_signals.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// At this rate a 120 BPM beat is rate / 2 = 22050 frames.
constexpr int kDownbeatRate = 44100;
constexpr double kDownbeatPi = 3.14159265358979323846;

// With this deleter, an instance is released through DestroyInstance even when an ASSERT leaves a
// test early.
struct DownbeatDeleter {
    void operator()(CDownbeat* p) const { CDownbeat::DestroyInstance(p); }
};
using DownbeatPtr = std::unique_ptr<CDownbeat, DownbeatDeleter>;

DownbeatPtr makeDownbeat(int rate = kDownbeatRate)
{
    CDownbeat* raw = nullptr;
    // The instance has one channel. If creation fails, the failure is recorded and the pointer is
    // returned as CreateInstance left it.
    EXPECT_EQ(CDownbeat::CreateInstance(raw, rate, 1, 0), 0);
    return DownbeatPtr(raw);
}

std::vector<stBeatInfoEntry> downbeatMarks(const std::vector<int>& positions)
{
    // Each mark gets energy 1, so only the positions differ between marks.
    std::vector<stBeatInfoEntry> out(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        out[i].position = positions[i];
        out[i].energy = 1.0f;
    }
    return out;
}

// Adds a sum of sines at the given frequencies with a short fade in and out.
void addTones(std::vector<float>& s, int rate, int from, int length, const std::vector<double>& freqs, float amp)
{
    // The fade is a quarter of the length, at most 5 ms (rate / 200). A 1000-frame tone at 44100
    // gets min(250, 220) = 220 frames. At 96000 it gets min(250, 480) = 250.
    const int fade = std::min(length / 4, rate / 200);
    for (int i = 0; i < length && from + i < static_cast<int>(s.size()); ++i) {
        double v = 0.0;
        for (double f : freqs) {
            v += std::sin(2.0 * kDownbeatPi * f * i / rate);
        }
        float env = 1.0f;
        if (i < fade) {
            env = static_cast<float>(i) / fade;
        } else if (length - i < fade) {
            // Near the end the gain falls to 1/fade on the last frame, not to zero.
            env = static_cast<float>(length - i) / fade;
        }
        s[static_cast<size_t>(from + i)] += amp * env * static_cast<float>(v);
    }
}

// MIDI 69 is 440 Hz and each step is a semitone, so 60 gives about 261.6 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Bars at 120 BPM from frame 0: kick on beats 1 and 3, snare on 2 and 4
// (in 3/4: kick on 1, snare on 2 and 3), hats on eighths, one chord per bar.
std::vector<float> downbeatBars(int beatsPerBar, double seconds)
{
    const int rate = kDownbeatRate;
    const int frames = static_cast<int>(seconds * rate);
    const int beat = rate / 2;
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // The chords are MIDI note numbers, one per bar, repeating every four bars. Each is played
    // with its root an octave lower as well.
    const std::array<std::array<int, 3>, 4> chords = {{{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {57, 60, 64}}};
    const int bar = beat * beatsPerBar;
    for (int b = 0; b * bar < frames; ++b) {
        const auto& c = chords[static_cast<size_t>(b) % chords.size()];
        addTones(s, rate, b * bar, bar, {noteHz(c[0]), noteHz(c[1]), noteHz(c[2]), noteHz(c[0] - 12)}, 0.06f);
    }
    for (int i = 0; i * beat / 2 < frames; ++i) {
        // i counts eighth notes, 11025 frames apart. In 4/4, i = 4 falls at frame 44100 with inBar
        // 2, so it is a kick.
        const int at = i * beat / 2;
        const int inBar = (i / 2) % beatsPerBar;
        const bool onBeat = i % 2 == 0;
        const bool kick = onBeat && (inBar == 0 || (beatsPerBar == 4 && inBar == 2));
        // Every on-beat that is not a kick is a snare. Off-beats carry only the hi-hat.
        const bool snare = onBeat && !kick;
        // Each hit lasts at most rate / 5 frames. The kick is a 55 Hz sine decaying over 80 ms and
        // the snare is noise decaying over 30 ms. The hat is noise with a 4 ms decay, present only
        // in the first rate / 50 frames of every eighth.
        for (int k = 0; k < rate / 5 && at + k < frames; ++k) {
            float v = 0.0f;
            if (kick) {
                v += 0.7f * static_cast<float>(std::sin(2.0 * kDownbeatPi * 55.0 * k / rate) * std::exp(-k / (0.08 * rate)));
            }
            if (snare) {
                v += 0.35f * noise(gen) * static_cast<float>(std::exp(-k / (0.03 * rate)));
            }
            if (k < rate / 50) {
                v += 0.12f * noise(gen) * static_cast<float>(std::exp(-k / (0.004 * rate)));
            }
            s[static_cast<size_t>(at + k)] += v;
        }
    }
    return s;
}

std::vector<stBeatInfoEntry> downbeatRawOnsets(const std::vector<float>& signal)
{
    // The onset tracker runs over the whole signal, including the part past any analysis window.
    // It is destroyed before its onsets are copied into marks.
    COnsetTracking* tracker = nullptr;
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, static_cast<float>(kDownbeatRate), 1), 0);
    const beattest::OnsetList list = beattest::trackOnsets(*tracker, signal, 1024);
    COnsetTracking::DestroyInstance(tracker);
    std::vector<stBeatInfoEntry> out(list.positions.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].position = static_cast<int32_t>(list.positions[i]);
        out[i].energy = list.energies[i];
    }
    return out;
}

// Feeds the window [start, start + length) of the signal in blocks of `block` frames.
int downbeatFeed(CDownbeat& db, std::vector<float>& signal, int start, int length, int block)
{
    // Feeding stops at the window end or as soon as the instance reports a complete window. A 30 s
    // window in 1024-frame blocks is 1291 full blocks and a last one of 1016 frames.
    for (int at = start; at < start + length && !db.IsWindowComplete(); at += block) {
        float* ch[1] = {signal.data() + at};
        const int result = db.Analyse(ch, std::min(block, start + length - at));
        if (result != 0) {
            // The first failing Analyse is returned as is, and Process is then not called.
            return result;
        }
    }
    return db.Process();
}

class DownbeatTest : public ::testing::Test {
protected:
    void SetUp() override { dspVecLibDispatcher(-1); }
};

TEST_F(DownbeatTest, GridStepAndStateCodes)
{
    struct Case {
        const char* name;
        int interval;
        float step;
    };
    // Both cases expect 1378.125 frames. In the first it is 22050 / 16. In the second no interval
    // is counted, and 44100 × 0.03125 gives the same value.
    const Case cases[] = {
        {"every 0.5 s: one interval, halved four times", 22050, 1378.125f},
        {"all intervals below 10 ms: none counted", 200, kDownbeatRate * 0.03125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownbeatPtr db = makeDownbeat();
        auto marks = downbeatMarks(beattest::everyFrames(c.interval, c.interval, 30 * kDownbeatRate));
        ASSERT_EQ(db->SetOnsetMarks(marks.data(), static_cast<int>(marks.size())), 0);
        ASSERT_EQ(db->SetAnalysisBounds(0, 30 * kDownbeatRate), 0);
        EXPECT_FLOAT_EQ(db->GetGridStep(), c.step);
        CDownbeat::stDownbeatResult r;
        // Before any audio is fed, both GetResults and Process answer 5000002.
        EXPECT_EQ(db->GetResults(&r), 5000002);
        EXPECT_EQ(db->Process(), 5000002);  // window not fed yet
    }

    // The rate of 8000 is refused and raw stays null. Zero channels gives 5000005. Destroying the
    // null pointer gives 5000003.
    CDownbeat* raw = nullptr;
    EXPECT_EQ(CDownbeat::CreateInstance(raw, 8000, 1, 0), 5000004);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CDownbeat::CreateInstance(raw, 44100, 0, 0), 5000005);
    EXPECT_EQ(CDownbeat::DestroyInstance(raw), 5000003);
    DownbeatPtr db = makeDownbeat();
    // The calls have an order: bounds need onset marks first, and Analyse needs bounds.
    EXPECT_EQ(db->SetAnalysisBounds(0, 1000), 5000002);  // no onsets yet
    EXPECT_EQ(db->SetOnsetMarks(nullptr, 3), 5000003);
    float buffer[8] = {};
    float* ch[1] = {buffer};
    EXPECT_EQ(db->Analyse(ch, 8), 5000002);  // no bounds yet
    auto marks = downbeatMarks({1000, 23050, 45100});
    ASSERT_EQ(db->SetOnsetMarks(marks.data(), 3), 0);
    // The refused negative start leaves the marks in place, so the valid bounds on the next line
    // succeed.
    EXPECT_EQ(db->SetAnalysisBounds(-1, 1000), 5000003);
    ASSERT_EQ(db->SetAnalysisBounds(0, 60000), 0);
    EXPECT_EQ(db->Analyse(nullptr, 8), 5000003);
    std::vector<float> big(CDownbeat::kMaxBlock + 1, 0.0f);
    float* bigCh[1] = {big.data()};
    // One frame more than kMaxBlock is refused as an argument error.
    EXPECT_EQ(db->Analyse(bigCh, CDownbeat::kMaxBlock + 1), 5000003);
    // Even for a null pointer the answer here is 5000002, the unfed-window code, not 5000003.
    EXPECT_EQ(db->GetResults(nullptr), 5000002);
}

TEST_F(DownbeatTest, ChromaOfAMajorTriadAndShortSegments)
{
    for (int rate : {44100, 96000}) {
        SCOPED_TRACE(rate);
        CChroma* chroma = nullptr;
        ASSERT_EQ(CChroma::CreateInstance(chroma, rate, 2), 0);
        // The FFT length doubles with the rate, so its span in seconds stays about the same.
        EXPECT_EQ(chroma->GetFftLength(), rate == 44100 ? 4096 : 8192);
        std::vector<float> tone(static_cast<size_t>(rate), 0.0f);
        // One second of a C major triad (MIDI 60, 64, 67), with the same data given as both
        // channels.
        addTones(tone, rate, 0, rate, {noteHz(60), noteHz(64), noteHz(67)}, 0.2f);
        float* ch[2] = {tone.data(), tone.data()};
        ASSERT_EQ(chroma->Analyze(ch, rate), 0);
        std::array<float, 12> c{};
        ASSERT_EQ(chroma->GetResults(c.data()), 0);
        std::array<int, 12> order{};
        for (int i = 0; i < 12; ++i) {
            order[static_cast<size_t>(i)] = i;
        }
        // The bins are sorted by value. The three strongest must be pitch classes 0, 4 and 7, and
        // the largest must be exactly 1.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return c[size_t(a)] > c[size_t(b)]; });
        std::array<int, 3> top = {order[0], order[1], order[2]};
        std::sort(top.begin(), top.end());
        EXPECT_EQ(top, (std::array<int, 3>{0, 4, 7}));
        EXPECT_FLOAT_EQ(*std::max_element(c.begin(), c.end()), 1.0f);

        // A segment shorter than one frame repeats the vector: no change.
        std::vector<float> other(1000, 0.0f);
        // The D major triad of 1000 frames is shorter than either FFT length.
        addTones(other, rate, 0, 1000, {noteHz(62), noteHz(66), noteHz(69)}, 0.2f);
        float* och[2] = {other.data(), other.data()};
        ASSERT_EQ(chroma->Analyze(och, 1000), 0);
        std::array<float, 12> again{};
        ASSERT_EQ(chroma->GetResults(again.data()), 0);
        EXPECT_EQ(CDownbeat::ChromaDifference(c.data(), again.data(), CDownbeat::kChromaDiffRms), 0.0f);
        EXPECT_EQ(chroma->Analyze(nullptr, 10), 5000003);
        EXPECT_EQ(chroma->GetResults(nullptr), 5000003);
        EXPECT_EQ(CChroma::DestroyInstance(chroma), 0);
        // A second DestroyInstance on the same variable is expected to return 5000003.
        EXPECT_EQ(CChroma::DestroyInstance(chroma), 5000003);
    }
    // The phase is wrapped by 2π: 3.5 exceeds π and becomes about −2.783, while −π comes back
    // unchanged.
    EXPECT_NEAR(CChroma::PrincArg(3.5f), 3.5f - 2.0f * 3.14159265f, 1e-5f);
    EXPECT_NEAR(CChroma::PrincArg(-3.14159265f), -3.14159265f, 1e-5f);
}

TEST_F(DownbeatTest, BassIntensityFollowsLowFrequencies)
{
    CBassIntensity* bass = nullptr;
    ASSERT_EQ(CBassIntensity::CreateInstance(bass, kDownbeatRate, 1, 100.0f, 0.08f), 0);
    const int length = 2 * kDownbeatRate;
    // The onsets fall at 0.5 s and 1.5 s. Each tone spans 8000 frames starting 4000 before its
    // onset: 60 Hz at the first, 2 kHz at the second.
    std::vector<int> onsets = {kDownbeatRate / 2, 3 * kDownbeatRate / 2};
    std::vector<float> signal(static_cast<size_t>(length), 0.0f);
    addTones(signal, kDownbeatRate, onsets[0] - 4000, 8000, {60.0}, 0.5f);
    addTones(signal, kDownbeatRate, onsets[1] - 4000, 8000, {2000.0}, 0.5f);
    std::array<float, 4> out{};
    // out has room for four values, but only two onsets are given, so only out[0] and out[1] are
    // checked.
    ASSERT_EQ(bass->SetPointers(onsets.data(), out.data(), 2), 0);
    ASSERT_EQ(bass->InitSegment(length, 0, 0), 0);
    float* ch[1] = {signal.data()};
    ASSERT_EQ(bass->FeedInBuffer(ch, length), 0);
    EXPECT_GT(out[0], 0.25f);             // about 0.35 RMS, the tone's own
    EXPECT_LT(out[1], 0.01f * out[0]);    // 2 kHz is 26 dB past the 100 Hz corner per octave pair
    EXPECT_EQ(bass->SetPointers(nullptr, out.data(), 2), 5000003);
    EXPECT_EQ(bass->InitSegment(-1, 0, 0), 5000003);
    EXPECT_EQ(bass->FeedInBuffer(nullptr, 4), 5000003);
    EXPECT_EQ(CBassIntensity::DestroyInstance(bass), 0);
}

TEST_F(DownbeatTest, SyntheticBarsAtOneHundredTwentyBpm)
{
    struct Case {
        int beatsPerBar;
        std::vector<int> acceptedBeats;
        std::vector<double> acceptedBarSeconds;
    };
    // Twice the bar is also accepted. In 4/4, both 4 beats over 2.0 s and 8 beats over 4.0 s pass.
    const Case cases[] = {{4, {4, 8}, {2.0, 4.0}}, {3, {3, 6}, {1.5, 3.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beatsPerBar);
        // The signal runs 31 s while the window is 30 s, so onsets exist past the window end.
        std::vector<float> signal = downbeatBars(c.beatsPerBar, 31.0);
        auto onsets = downbeatRawOnsets(signal);
        DownbeatPtr db = makeDownbeat();
        ASSERT_EQ(db->SetOnsetMarks(onsets.data(), static_cast<int>(onsets.size())), 0);
        ASSERT_EQ(db->SetAnalysisBounds(0, 30 * kDownbeatRate), 0);
        ASSERT_EQ(downbeatFeed(*db, signal, 0, 30 * kDownbeatRate, 1024), 0);
        CDownbeat::stDownbeatResult r;
        ASSERT_EQ(db->GetResults(&r), 0);
        const double step = db->GetGridStep();
        std::printf("[ meter ] %d/4: onsets %zu, grid step %.3f, bar %d frames (%.3f s), beats per bar %d, "
                    "downbeat %d (%.3f s), bar score %.4f, meter score %.4f\n",
                    c.beatsPerBar, onsets.size(), step, r.barLength, r.barLength / double(kDownbeatRate),
                    r.beatsPerBar, r.downbeatPosition, r.downbeatPosition / double(kDownbeatRate), r.barScore,
                    r.meterScore);
        bool barOk = false;
        for (double seconds : c.acceptedBarSeconds) {
            // A bar length passes if it lies within one grid step of an accepted length, such as
            // 88200 frames for 2.0 s.
            barOk = barOk || std::fabs(r.barLength - seconds * kDownbeatRate) <= step;
        }
        EXPECT_TRUE(barOk) << r.barLength;
        EXPECT_NE(std::find(c.acceptedBeats.begin(), c.acceptedBeats.end(), r.beatsPerBar), c.acceptedBeats.end())
            << r.beatsPerBar;
        const double bar = c.beatsPerBar * 0.5 * kDownbeatRate;
        // Bars start at frame 0, so the downbeat modulo the bar, folded to the nearer side, is the
        // distance to a true bar start. It may be one grid step plus 441 frames (10 ms).
        const double phase = std::fmod(static_cast<double>(r.downbeatPosition), bar);
        EXPECT_LE(std::min(phase, bar - phase), step + 0.01 * kDownbeatRate) << r.downbeatPosition;
    }
}

TEST_F(DownbeatTest, BlockSizeDoesNotChangeTheResultAndFeedingAllocatesNothing)
{
    std::vector<float> signal = downbeatBars(4, 31.0);
    auto onsets = downbeatRawOnsets(signal);
    CDownbeat::stDownbeatResult results[2];
    // The same signal is fed in 1024-frame blocks and in the largest allowed blocks. The results
    // must match field by field.
    const int blocks[2] = {1024, CDownbeat::kMaxBlock};
    for (int i = 0; i < 2; ++i) {
        DownbeatPtr db = makeDownbeat();
        ASSERT_EQ(db->SetOnsetMarks(onsets.data(), static_cast<int>(onsets.size())), 0);
        ASSERT_EQ(db->SetAnalysisBounds(0, 30 * kDownbeatRate), 0);
        // counts is declared outside the inner scope so it outlives the watch. Only the feeding
        // and Process inside downbeatFeed are counted.
        orvane::test::AllocationCounts counts;
        {
            orvane::test::AllocationWatch watch;
            downbeatFeed(*db, signal, 0, 30 * kDownbeatRate, blocks[i]);
            counts = watch.counts();
        }
        EXPECT_EQ(counts, orvane::test::AllocationCounts{});
        ASSERT_EQ(db->GetResults(&results[i]), 0);
    }
    EXPECT_EQ(results[0].barLength, results[1].barLength);
    EXPECT_EQ(results[0].beatsPerBar, results[1].beatsPerBar);
    EXPECT_EQ(results[0].downbeatPosition, results[1].downbeatPosition);
    EXPECT_FLOAT_EQ(results[0].barScore, results[1].barScore);
    EXPECT_FLOAT_EQ(results[0].meterScore, results[1].meterScore);
}

TEST_F(DownbeatTest, WindowsBeyondTheArraysAreRefused)
{
    const int step = kDownbeatRate / 50;  // 20 ms
    const int frames = 12 * 60 * kDownbeatRate;
    auto marks = downbeatMarks(beattest::everyFrames(step, step, frames));
    // The marks fall every 882 frames up to 12 minutes, which gives 35999 of them.
    ASSERT_GT(marks.size(), 32768u);
    DownbeatPtr db = makeDownbeat();
    ASSERT_EQ(db->SetOnsetMarks(marks.data(), static_cast<int>(marks.size())), 0);
    // The whole 12-minute window is refused, and results stay unavailable.
    EXPECT_EQ(db->SetAnalysisBounds(0, frames), 5000003);
    CDownbeat::stDownbeatResult r;
    EXPECT_EQ(db->GetResults(&r), 5000002);
    // Grid steps alone past the limit: gaps of 10 and 20 ms over 6 minutes
    // are 24000 onsets but 36000 steps of 10 ms.
    std::vector<int> alternating;
    // After an even i the gap is 441, otherwise 882, giving marks at 441, 882, 1764, 2205 and so
    // on. Each pair spans 1323 frames.
    for (int p = 441, i = 0; p < 6 * 60 * kDownbeatRate; p += (i++ % 2 == 0) ? 441 : 882) {
        alternating.push_back(p);
    }
    auto fine = downbeatMarks(alternating);
    DownbeatPtr fineDb = makeDownbeat();
    ASSERT_EQ(fineDb->SetOnsetMarks(fine.data(), static_cast<int>(fine.size())), 0);
    // Six minutes and one frame is refused. Thirty seconds is accepted, with the grid step equal
    // to the shorter gap of 441 frames.
    EXPECT_EQ(fineDb->SetAnalysisBounds(0, 6 * 60 * kDownbeatRate + 1), 5000003);
    ASSERT_EQ(fineDb->SetAnalysisBounds(0, 30 * kDownbeatRate), 0);
    EXPECT_FLOAT_EQ(fineDb->GetGridStep(), 441.0f);

    // The first 30 s of the 20 ms onsets are analysed.
    ASSERT_EQ(db->SetAnalysisBounds(0, 30 * kDownbeatRate), 0);
    std::vector<float> signal(static_cast<size_t>(30 * kDownbeatRate), 0.0f);
    // A steady two-tone signal has no meter, so only the return codes are checked.
    addTones(signal, kDownbeatRate, 0, 30 * kDownbeatRate, {110.0, 261.6}, 0.2f);
    EXPECT_EQ(downbeatFeed(*db, signal, 0, 30 * kDownbeatRate, 4096), 0);
    EXPECT_EQ(db->GetResults(&r), 0);
}

} // namespace
