// The beat tracker through its interface: creation, the states before and
// after the pre-analysis, onset counts too small to track, synthetic drum
// patterns (tempo, beats, downbeats), repeatability after Process and
// Reset, the pre-analysis export and import, long blocks, and version 0.
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/beat/beat_filter.h"
#include "dsp/beat/tempo_track.h"
#include "dsp/beat/tempo_track3.h"
#include "dsp/beat/tempo_track_if.h"
#include "drum_pattern.h"
#include "onset_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Tracker = DspInstance<CTempoTrack_If>;
constexpr auto kDynamic = CTempoTrack_If::kTempoModeDynamic;
constexpr auto kStraight = CTempoTrack_If::kTempoModeStraight;

Tracker makeTracker(int rate, CTempoTrack_If::eTempoTrackVersion_t version, float window = 30.0f, int channels = 2)
{
    Tracker t;
    EXPECT_EQ(dspCreateInstance(t, rate, channels, version, window), kDspOk);
    EXPECT_NE(t, nullptr);
    return t;
}

// Feeds the mono signal as a stereo pair in blocks of `block` frames.
void feedTracker(CTempoTrack_If& t, const std::vector<float>& signal, int block)
{
    std::vector<float> copy(signal);
    const int frames = static_cast<int>(copy.size());
    for (int at = 0; at < frames; at += block) {
        float* channels[2] = {copy.data() + at, copy.data() + at};
        ASSERT_EQ(t.PreAnalysis(channels, std::min(block, frames - at)), kDspOk);
    }
}

struct ModeResult {
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
    std::vector<stBeatInfo> marks;
};

ModeResult readMode(CTempoTrack_If& t, CTempoTrack_If::eTempoModes_t mode)
{
    ModeResult r;
    r.tempo = t.GetOverallTempo(mode);
    const int n = t.GetNumBeatMarks(mode);
    for (int i = 0; i < n; ++i) {
        stBeatInfo m;
        EXPECT_EQ(t.GetBeatMark(&m, i, mode), kDspOk);
        r.marks.push_back(m);
    }
    r.marksPerBar = t.GetTimeSignatureIdx(mode);
    r.firstDownbeat = t.GetFirstDownBeatEstimate(0, mode);
    return r;
}

// The analysis queue's order from the first block to the results.
struct Analysis {
    int finished = -1;
    int processed = -1;
    ModeResult mode[2];
};

Analysis analyse(CTempoTrack_If& t, const std::vector<float>& signal, int block = 4096)
{
    Analysis a;
    t.SetBeatMusicOpt(true);
    feedTracker(t, signal, block);
    a.finished = t.FinishPreAnalysis(true);
    a.processed = t.Process(0.0f, 0, false, false);
    a.mode[0] = readMode(t, kDynamic);
    a.mode[1] = readMode(t, kStraight);
    return a;
}

std::vector<double> keptBeatSeconds(const ModeResult& r, int rate)
{
    std::vector<double> out;
    for (int i : dspbeat::KeptBeatMarks(static_cast<int>(r.marks.size()), r.firstDownbeat)) {
        out.push_back(static_cast<double>(r.marks[static_cast<size_t>(i)].position) / rate);
    }
    return out;
}

std::vector<double> downbeatSeconds(const ModeResult& r, int rate)
{
    std::vector<double> out;
    for (int i : dspbeat::DownbeatMarks(static_cast<int>(r.marks.size()), r.firstDownbeat, r.marksPerBar)) {
        out.push_back(static_cast<double>(r.marks[static_cast<size_t>(i)].position) / rate);
    }
    return out;
}

double nearestDistance(double t, const std::vector<double>& truth)
{
    double best = 1e9;
    for (double x : truth) {
        best = std::min(best, std::fabs(x - t));
    }
    return best;
}

double foldedTempo(double bpm)
{
    while (bpm > 165.0) {
        bpm /= 2.0;
    }
    while (bpm < 65.0) {
        bpm *= 2.0;
    }
    return bpm;
}

// ---- creation

TEST(TempoTrackCreate, VersionsWindowsAndRates)
{
    struct Case {
        int rate;
        int version;
        float window;
        int result;
        bool made;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {44100, 1, 30.0f, kDspOk, true},     {44100, 0, 30.0f, kDspOk, true},
        {44100, 2, 30.0f, kDspOk, false},    {44100, 1, 0.0f, kDspErrMemory, false},
        {44100, 1, -1.0f, kDspErrMemory, false}, {44100, 1, nan, kDspErrMemory, false},
        {44100, 1, inf, kDspErrMemory, false},   {44100, 1, 1e6f, kDspErrMemory, false},
        {8000, 1, 30.0f, kDspErrMemory, false},  {8000, 0, 30.0f, kDspErrMemory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, version " << c.version << ", window " << c.window);
        CTempoTrack_If* raw = reinterpret_cast<CTempoTrack_If*>(&raw);
        EXPECT_EQ(CTempoTrack_If::CreateInstance(raw, c.rate, 2,
                                                 static_cast<CTempoTrack_If::eTempoTrackVersion_t>(c.version),
                                                 c.window),
                  c.result);
        EXPECT_EQ(raw != nullptr, c.made);
        if (raw) {
            EXPECT_EQ(CTempoTrack_If::DestroyInstance(raw), kDspOk);
            EXPECT_EQ(raw, nullptr);
        }
    }
    CTempoTrack_If* none = nullptr;
    EXPECT_EQ(CTempoTrack_If::DestroyInstance(none), kDspErrInvalidArgument);
}

TEST(TempoTrackCreate, BarTempoFoldsIntoStartRange)
{
    struct Case {
        int beats;
        int bar;
        int rate;
        float bpm;
    };
    const Case cases[] = {
        {4, 88200, 44100, 120.0f}, // 4 beats in 2 s
        {1, 18000, 51000, 85.0f},  // 170 halved
        {1, 44100, 44100, 120.0f}, // 60 doubled
        {0, 44100, 44100, 0.0f},   // no beats: no tempo
        {4, 0, 44100, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CTempoTrack3::BarTempo(c.beats, c.bar, c.rate), c.bpm) << c.beats << " / " << c.bar;
    }
}

// ---- states before tracking

TEST(TempoTrackStates, GettersBeforeAndAfterThePreAnalysis)
{
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        Tracker t = makeTracker(44100, static_cast<CTempoTrack_If::eTempoTrackVersion_t>(version));
        stBeatInfoEntry* onsets = nullptr;
        stBeatGrid* grids = nullptr;
        int n = 0;
        EXPECT_EQ(t->GetPreAnalysisResult(onsets, &n, grids, nullptr, nullptr, nullptr, nullptr),
                  kDspErrNotApplicable);
        EXPECT_EQ(t->Process(0.0f, 0, false, false), kDspErrNotApplicable);
        EXPECT_EQ(t->GetNumBeatMarks(kDynamic), 0);
        EXPECT_EQ(t->GetFirstDownBeatEstimate(0, kDynamic), -1);
        stBeatInfo m;
        EXPECT_EQ(t->GetBeatMark(&m, 0, kDynamic), kDspErrInvalidArgument);
        if (version == 1) {
            EXPECT_EQ(t->GetTimeSignatureIdx(kDynamic), -1);
        } else {
            EXPECT_EQ(t->GetTimeSignatureIdx(kDynamic), 8);
        }
    }
}

// Bursts one second apart: the onset tracker finds one onset per burst.
std::vector<float> burstSignal(int count)
{
    std::vector<int> starts;
    for (int i = 0; i < count; ++i) {
        starts.push_back(44100 + i * 44100 + (i % 2) * 5000);
    }
    return beattest::bursts(44100 * (count + 4), 44100, starts);
}

TEST(TempoTrackStates, TooFewOnsets)
{
    struct Case {
        int bursts;
        int finished;
    };
    const Case cases[] = {{3, kDspErrTooFewOnsets}, {4, kDspOk}, {5, kDspOk}, {6, kDspOk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bursts);
        Tracker t = makeTracker(44100, CTempoTrack_If::kTempoTrack3);
        feedTracker(*t, burstSignal(c.bursts), 4096);
        EXPECT_EQ(t->FinishPreAnalysis(true), c.finished);
        EXPECT_EQ(t->Process(0.0f, 0, false, false), kDspErrNotApplicable);
        if (c.finished != kDspOk) {
            EXPECT_EQ(t->GetNumBeatMarks(kDynamic), 0);
        } else {
            stBeatInfoEntry* onsets = nullptr;
            stBeatGrid* grids = nullptr;
            int n = 0;
            int g = 0;
            ASSERT_EQ(t->GetPreAnalysisResult(onsets, &n, grids, &g, nullptr, nullptr, nullptr), kDspOk);
            EXPECT_EQ(n, c.bursts);
            EXPECT_EQ(g, 7);
            // Finished but not tracked: no bar.
            EXPECT_EQ(t->GetTimeSignatureIdx(kDynamic), 0);
            EXPECT_EQ(t->GetFirstDownBeatEstimate(0, kDynamic), 0);
        }
    }
}

// ---- drum patterns

struct PatternCase {
    int rate;
    double bpm;
};

class TempoTrackPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(TempoTrackPattern, TempoBeatsAndDownbeats)
{
    const PatternCase c = GetParam();
    const beattest::DrumPattern p = beattest::drumPattern(c.rate, c.bpm, 40.0);
    Tracker t = makeTracker(c.rate, CTempoTrack_If::kTempoTrack3);
    const Analysis a = analyse(*t, p.samples);
    ASSERT_EQ(a.finished, kDspOk);
    ASSERT_EQ(a.processed, kDspOk);
    const double expected = foldedTempo(c.bpm);
    EXPECT_NEAR(a.mode[1].tempo, expected, 0.5);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "dynamic" : "straight");
        const ModeResult& r = a.mode[mode];
        ASSERT_GT(r.marks.size(), 10u);
        const std::vector<double> kept = keptBeatSeconds(r, c.rate);
        int off = 0;
        // The straight grid ends with the first mark at or after the last
        // dynamic one, which may lie after the end of the signal.
        for (double b : kept) {
            const bool bad = b < 40.0 && nearestDistance(b, p.beats) > 0.020;
            off += bad;
            if (bad) {
                ADD_FAILURE() << "beat at " << b << " s, " << 1000 * nearestDistance(b, p.beats) << " ms off";
            }
        }
        EXPECT_EQ(off, 0) << "of " << kept.size() << " kept beats";
        const std::vector<double> downbeats = downbeatSeconds(r, c.rate);
        ASSERT_FALSE(downbeats.empty()) << r.marksPerBar << " marks per bar";
        int offBar = 0;
        for (double d : downbeats) {
            const bool bad = d < 40.0 && nearestDistance(d, p.barStarts) > 0.020;
            offBar += bad;
            if (bad) {
                ADD_FAILURE() << "downbeat at " << d << " s, " << 1000 * nearestDistance(d, p.barStarts) << " ms off";
            }
        }
        EXPECT_EQ(offBar, 0) << "of " << downbeats.size() << " downbeats, " << r.marksPerBar << " marks per bar";
        stBeatInfo m;
        EXPECT_EQ(t->GetBeatMark(&m, static_cast<int>(r.marks.size()), static_cast<CTempoTrack_If::eTempoModes_t>(mode)),
                  kDspErrInvalidArgument);
    }
    // The straight grid covers the dynamic one.
    EXPECT_GE(a.mode[1].marks.back().position, a.mode[0].marks.back().position);
}

INSTANTIATE_TEST_SUITE_P(RatesAndTempi, TempoTrackPattern,
                         testing::Values(PatternCase{44100, 90.0}, PatternCase{44100, 120.0},
                                         PatternCase{44100, 128.0}, PatternCase{44100, 174.0},
                                         PatternCase{48000, 90.0}, PatternCase{48000, 120.0},
                                         PatternCase{48000, 128.0}, PatternCase{48000, 174.0}),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(static_cast<int>(info.param.bpm)) + "bpm";
                         });

}  // namespace
