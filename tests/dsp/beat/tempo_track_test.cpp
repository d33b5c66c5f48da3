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

using TempoTracker = DspInstance<CTempoTrack_If>;
constexpr auto kDynamic = CTempoTrack_If::kTempoModeDynamic;
constexpr auto kStraight = CTempoTrack_If::kTempoModeStraight;

// Failures are recorded with EXPECT rather than ASSERT, so the instance is returned either way and
// the calling test keeps running.
TempoTracker makeTempoTracker(int rate, CTempoTrack_If::eTempoTrackVersion_t version, float window = 30.0f, int channels = 2)
{
    TempoTracker t;
    EXPECT_EQ(dspCreateInstance(t, rate, channels, version, window), kDspOk);
    EXPECT_NE(t, nullptr);
    return t;
}

// Feeds the mono signal as a stereo pair in blocks of `block` frames.
void feedTempoTracker(CTempoTrack_If& t, const std::vector<float>& signal, int block)
{
    // The signal is copied because PreAnalysis takes non-const channel pointers. Both channels
    // point into the same buffer, so left and right are identical.
    std::vector<float> copy(signal);
    const int frames = static_cast<int>(copy.size());
    for (int at = 0; at < frames; at += block) {
        float* channels[2] = {copy.data() + at, copy.data() + at};
        // The last block may be shorter. With 10000 frames and blocks of 4096, the calls get 4096,
        // 4096 and 1808 frames.
        ASSERT_EQ(t.PreAnalysis(channels, std::min(block, frames - at)), kDspOk);
    }
}

struct TempoModeResult {
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
    std::vector<stBeatInfo> marks;
};

// Reads the tempo and every mark by index, then the marks-per-bar index and the first downbeat.
// The first downbeat is always asked for with argument 0.
TempoModeResult readTempoMode(CTempoTrack_If& t, CTempoTrack_If::eTempoModes_t mode)
{
    TempoModeResult r;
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
struct TempoAnalysis {
    // Stays −1 until analyseTempo stores the return codes of FinishPreAnalysis and Process.
    int finished = -1;
    int processed = -1;
    TempoModeResult mode[2];
};

// Sets the beat-music option before feeding, finishes the pre-analysis, processes, and then reads
// the dynamic results into slot 0 and the straight results into slot 1.
TempoAnalysis analyseTempo(CTempoTrack_If& t, const std::vector<float>& signal, int block = 4096)
{
    TempoAnalysis a;
    t.SetBeatMusicOpt(true);
    feedTempoTracker(t, signal, block);
    a.finished = t.FinishPreAnalysis(true);
    a.processed = t.Process(0.0f, 0, false, false);
    a.mode[0] = readTempoMode(t, kDynamic);
    a.mode[1] = readTempoMode(t, kStraight);
    return a;
}

// Converts the positions of the indices chosen by KeptBeatMarks from frames to seconds by dividing
// by the rate.
std::vector<double> keptBeatSeconds(const TempoModeResult& r, int rate)
{
    std::vector<double> out;
    for (int i : dspbeat::KeptBeatMarks(static_cast<int>(r.marks.size()), r.firstDownbeat)) {
        out.push_back(static_cast<double>(r.marks[static_cast<size_t>(i)].position) / rate);
    }
    return out;
}

// Does the same as keptBeatSeconds, but for the indices DownbeatMarks picks using the result's
// marks-per-bar and first-downbeat values.
std::vector<double> downbeatSeconds(const TempoModeResult& r, int rate)
{
    std::vector<double> out;
    for (int i : dspbeat::DownbeatMarks(static_cast<int>(r.marks.size()), r.firstDownbeat, r.marksPerBar)) {
        out.push_back(static_cast<double>(r.marks[static_cast<size_t>(i)].position) / rate);
    }
    return out;
}

// A linear search for the smallest absolute distance to any truth time. It returns 1e9 when the
// truth list is empty.
double tempoNearestDistance(double t, const std::vector<double>& truth)
{
    double best = 1e9;
    for (double x : truth) {
        best = std::min(best, std::fabs(x - t));
    }
    return best;
}

// Halves or doubles until the tempo lies in 65 … 165. This is why the 174 BPM pattern expects 87,
// while 90, 120 and 128 stay as they are.
double tempoFolded(double bpm)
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
    // Each case gives the rate, version, window, expected return and whether an instance is left.
    // Version 2 returns kDspOk but leaves no instance. Non-positive, NaN, infinite or very large
    // windows and an 8000 Hz rate are all expected to fail with kDspErrMemory for both versions.
    const Case cases[] = {
        {44100, 1, 30.0f, kDspOk, true},     {44100, 0, 30.0f, kDspOk, true},
        {44100, 2, 30.0f, kDspOk, false},    {44100, 1, 0.0f, kDspErrMemory, false},
        {44100, 1, -1.0f, kDspErrMemory, false}, {44100, 1, nan, kDspErrMemory, false},
        {44100, 1, inf, kDspErrMemory, false},   {44100, 1, 1e6f, kDspErrMemory, false},
        {8000, 1, 30.0f, kDspErrMemory, false},  {8000, 0, 30.0f, kDspErrMemory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, version " << c.version << ", window " << c.window);
        // The pointer starts as its own, non-null address. A null value afterwards can therefore
        // only come from CreateInstance writing it.
        CTempoTrack_If* raw = reinterpret_cast<CTempoTrack_If*>(&raw);
        EXPECT_EQ(CTempoTrack_If::CreateInstance(raw, c.rate, 2,
                                                 static_cast<CTempoTrack_If::eTempoTrackVersion_t>(c.version),
                                                 c.window),
                  c.result);
        // The returned null pointer is checked against the made flag, so a create that reports
        // kDspOk but yields no instance passes only where the case says so.
        EXPECT_EQ(raw != nullptr, c.made);
        if (raw) {
            EXPECT_EQ(CTempoTrack_If::DestroyInstance(raw), kDspOk);
            // DestroyInstance takes the pointer by reference and is expected to null it.
            EXPECT_EQ(raw, nullptr);
        }
    }
    CTempoTrack_If* none = nullptr;
    // Destroying a null pointer is rejected instead of ignored.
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
    // The cases fit 60 × beats × rate / bar frames. For example, 4 × 60 × 44100 / 88200 = 120, and
    // 60 × 51000 / 18000 = 170, which is halved to 85. Zero beats or a zero-length bar give 0.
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
        TempoTracker t = makeTempoTracker(44100, static_cast<CTempoTrack_If::eTempoTrackVersion_t>(version));
        stBeatInfoEntry* onsets = nullptr;
        stBeatGrid* grids = nullptr;
        int n = 0;
        // Before any input, both versions refuse the export and Process, report no marks, give −1
        // as the downbeat, and reject mark 0. They differ only in the time signature: −1 for
        // version 1 and 8 for version 0.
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
std::vector<float> tempoBurstSignal(int count)
{
    // The first burst starts one second in and the rest follow one second apart. Odd-indexed
    // bursts are 5000 frames late, so burst 1 starts at 93200. The signal runs four seconds past
    // the nominal last start.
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
    // Three onsets are expected to be too few. Four or more finish the pre-analysis.
    const Case cases[] = {{3, kDspErrTooFewOnsets}, {4, kDspOk}, {5, kDspOk}, {6, kDspOk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bursts);
        TempoTracker t = makeTempoTracker(44100, CTempoTrack_If::kTempoTrack3);
        feedTempoTracker(*t, tempoBurstSignal(c.bursts), 4096);
        EXPECT_EQ(t->FinishPreAnalysis(true), c.finished);
        // Here Process is expected to report kDspErrNotApplicable even when finishing succeeds.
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
            // Each case expects one exported onset per burst and seven grid entries.
            EXPECT_EQ(g, 7);
            // Finished but not tracked: no bar.
            EXPECT_EQ(t->GetTimeSignatureIdx(kDynamic), 0);
            EXPECT_EQ(t->GetFirstDownBeatEstimate(0, kDynamic), 0);
        }
    }
}

// ---- drum patterns

struct TempoPatternCase {
    int rate;
    double bpm;
};

class TempoTrackPattern : public testing::TestWithParam<TempoPatternCase> {};

TEST_P(TempoTrackPattern, TempoBeatsAndDownbeats)
{
    const TempoPatternCase c = GetParam();
    // A 40-second synthetic pattern. Beats and bar starts after 40 s are not scored below.
    const beattest::DrumPattern p = beattest::drumPattern(c.rate, c.bpm, 40.0);
    TempoTracker t = makeTempoTracker(c.rate, CTempoTrack_If::kTempoTrack3);
    const TempoAnalysis a = analyseTempo(*t, p.samples);
    ASSERT_EQ(a.finished, kDspOk);
    ASSERT_EQ(a.processed, kDspOk);
    const double expected = tempoFolded(c.bpm);
    // Only the straight tempo is compared, against the BPM folded into 65 … 165.
    EXPECT_NEAR(a.mode[1].tempo, expected, 0.5);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "dynamic" : "straight");
        const TempoModeResult& r = a.mode[mode];
        ASSERT_GT(r.marks.size(), 10u);
        const std::vector<double> kept = keptBeatSeconds(r, c.rate);
        int off = 0;
        // The straight grid ends with the first mark at or after the last
        // dynamic one, which may lie after the end of the signal.
        for (double b : kept) {
            // A beat counts as wrong only inside the first 40 s and more than 20 ms from every
            // true beat. The bool adds 0 or 1 to the count.
            const bool bad = b < 40.0 && tempoNearestDistance(b, p.beats) > 0.020;
            off += bad;
            if (bad) {
                ADD_FAILURE() << "beat at " << b << " s, " << 1000 * tempoNearestDistance(b, p.beats) << " ms off";
            }
        }
        EXPECT_EQ(off, 0) << "of " << kept.size() << " kept beats";
        const std::vector<double> downbeats = downbeatSeconds(r, c.rate);
        ASSERT_FALSE(downbeats.empty()) << r.marksPerBar << " marks per bar";
        int offBar = 0;
        for (double d : downbeats) {
            // Downbeats are scored in the same way, against the pattern's bar starts instead of
            // its beats.
            const bool bad = d < 40.0 && tempoNearestDistance(d, p.barStarts) > 0.020;
            offBar += bad;
            if (bad) {
                ADD_FAILURE() << "downbeat at " << d << " s, " << 1000 * tempoNearestDistance(d, p.barStarts) << " ms off";
            }
        }
        EXPECT_EQ(offBar, 0) << "of " << downbeats.size() << " downbeats, " << r.marksPerBar << " marks per bar";
        stBeatInfo m;
        // An index equal to the mark count is one past the end and has to be rejected.
        EXPECT_EQ(t->GetBeatMark(&m, static_cast<int>(r.marks.size()), static_cast<CTempoTrack_If::eTempoModes_t>(mode)),
                  kDspErrInvalidArgument);
    }
    // The straight grid covers the dynamic one.
    EXPECT_GE(a.mode[1].marks.back().position, a.mode[0].marks.back().position);
}

// Eight cases, two rates by four tempi. The name casts the BPM to int, so a case reads as, for
// example, 44100Hz_90bpm.
INSTANTIATE_TEST_SUITE_P(RatesAndTempi, TempoTrackPattern,
                         testing::Values(TempoPatternCase{44100, 90.0}, TempoPatternCase{44100, 120.0},
                                         TempoPatternCase{44100, 128.0}, TempoPatternCase{44100, 174.0},
                                         TempoPatternCase{48000, 90.0}, TempoPatternCase{48000, 120.0},
                                         TempoPatternCase{48000, 128.0}, TempoPatternCase{48000, 174.0}),
                         [](const testing::TestParamInfo<TempoPatternCase>& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(static_cast<int>(info.param.bpm)) + "bpm";
                         });

// ---- repeatability, Reset, export and import

void expectSameTempoMarks(const TempoModeResult& a, const TempoModeResult& b, int tolerance)
{
    // The mark counts must match exactly. Positions may differ by at most the tolerance in frames.
    ASSERT_EQ(a.marks.size(), b.marks.size());
    for (size_t i = 0; i < a.marks.size(); ++i) {
        EXPECT_NEAR(a.marks[i].position, b.marks[i].position, tolerance) << "mark " << i;
    }
}

TEST(TempoTrackRepeat, ProcessTwiceAndResetGiveTheSameResults)
{
    const beattest::DrumPattern p = beattest::drumPattern(44100, 120.0, 40.0);
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        const auto v = static_cast<CTempoTrack_If::eTempoTrackVersion_t>(version);
        TempoTracker fresh = makeTempoTracker(44100, v);
        const TempoAnalysis first = analyseTempo(*fresh, p.samples);
        ASSERT_EQ(first.processed, kDspOk);
        // A second Process on the same instance is expected to give exactly the same marks and
        // tempo: tolerance 0 and EXPECT_EQ on the float.
        ASSERT_EQ(fresh->Process(0.0f, 0, false, false), kDspOk);
        for (int mode : {0, 1}) {
            const TempoModeResult again = readTempoMode(*fresh, static_cast<CTempoTrack_If::eTempoModes_t>(mode));
            expectSameTempoMarks(first.mode[mode], again, 0);
            EXPECT_EQ(again.tempo, first.mode[mode].tempo);
        }
        ASSERT_EQ(fresh->Reset(), kDspOk);
        // Reset is expected to clear the marks before the analysis is run again. The rerun may
        // differ by one frame per mark and 0.001 BPM.
        EXPECT_EQ(fresh->GetNumBeatMarks(kDynamic), 0);
        const TempoAnalysis reset = analyseTempo(*fresh, p.samples);
        ASSERT_EQ(reset.processed, kDspOk);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode);
            EXPECT_NEAR(reset.mode[mode].tempo, first.mode[mode].tempo, 1e-3);
            EXPECT_EQ(reset.mode[mode].marksPerBar, first.mode[mode].marksPerBar);
            EXPECT_EQ(reset.mode[mode].firstDownbeat, first.mode[mode].firstDownbeat);
            expectSameTempoMarks(first.mode[mode], reset.mode[mode], 1);
        }
    }
}

TEST(TempoTrackRepeat, ImportedPreAnalysisTracksTheSameBeats)
{
    const beattest::DrumPattern p = beattest::drumPattern(44100, 128.0, 40.0);
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        const auto v = static_cast<CTempoTrack_If::eTempoTrackVersion_t>(version);
        TempoTracker source = makeTempoTracker(44100, v);
        feedTempoTracker(*source, p.samples, 4096);
        // The pre-analysis is finished with false here, unlike analyseTempo, and the beat-music
        // option is never set.
        ASSERT_EQ(source->FinishPreAnalysis(false), kDspOk);
        stBeatInfoEntry* onsets = nullptr;
        stBeatGrid* grids = nullptr;
        int n = 0;
        int g = 0;
        float power = 0.0f;
        int downbeat = -1;
        int bar = -1;
        ASSERT_EQ(source->GetPreAnalysisResult(onsets, &n, grids, &g, &power, &downbeat, &bar), kDspOk);
        // The exported arrays are copied before Process runs on the source, so the import reads
        // these vectors and not the source's buffers.
        const std::vector<stBeatInfoEntry> onsetCopy(onsets, onsets + n);
        const std::vector<stBeatGrid> gridCopy(grids, grids + g);
        ASSERT_EQ(source->Process(0.0f, 0, false, false), kDspOk);
        const TempoModeResult expected = readTempoMode(*source, kDynamic);

        TempoTracker target = makeTempoTracker(44100, v);
        // The const_cast is there because SetPreAnalysisResult takes non-const pointers and the
        // copies are const.
        ASSERT_EQ(target->SetPreAnalysisResult(const_cast<stBeatInfoEntry*>(onsetCopy.data()), n,
                                               const_cast<stBeatGrid*>(gridCopy.data()), g, power, downbeat, bar),
                  kDspOk);
        stBeatInfoEntry* imported = nullptr;
        int m = 0;
        // The null arguments skip the grid count and the other optional outputs. Only the onset
        // count and the last position are checked.
        ASSERT_EQ(target->GetPreAnalysisResult(imported, &m, grids, nullptr, nullptr, nullptr, nullptr), kDspOk);
        ASSERT_EQ(m, n);
        EXPECT_EQ(imported[n - 1].position, onsetCopy.back().position);
        ASSERT_EQ(target->Process(0.0f, 0, false, false), kDspOk);
        const TempoModeResult got = readTempoMode(*target, kDynamic);
        // The imported analysis only has to match the source tempo within 0.5 BPM and give more
        // than 100 marks.
        EXPECT_NEAR(got.tempo, expected.tempo, 0.5);
        EXPECT_GT(got.marks.size(), 100u);
    }
}

// ---- result sink

class TempoRecordingSink : public CTempoTrackResultIf {
public:
    // Each setter appends one letter, so calls records the order in which the tracker reports its
    // results.
    void SetOverallTempo(float bpm) override { calls += "T"; tempo = bpm; }
    void SetBeatsPerBar(int n) override { calls += "B"; beatsPerBar = n; }
    void SetFirstDownbeat(int i) override { calls += "D"; firstDownbeat = i; }
    void SetNumBeats(int n) override { calls += "N"; count = n; }
    // Only index 0 leaves a mark in calls. Every call overwrites last, which ends up holding the
    // seconds of the final beat delivered.
    void SetBeat(int index, float seconds, float, float) override
    {
        if (index == 0) {
            calls += "0";
        }
        last = seconds;
    }
    std::string calls;
    float tempo = 0.0f;
    int beatsPerBar = 0;
    int firstDownbeat = 0;
    int count = 0;
    float last = 0.0f;
};

TEST(TempoTrackResult, SinkReceivesTheResultsInOrder)
{
    const beattest::DrumPattern p = beattest::drumPattern(44100, 120.0, 40.0);
    TempoTracker t = makeTempoTracker(44100, CTempoTrack_If::kTempoTrack3);
    const TempoAnalysis a = analyseTempo(*t, p.samples);
    ASSERT_EQ(a.processed, kDspOk);
    TempoRecordingSink sink;
    EXPECT_EQ(t->GetResult(&sink, kStraight), kDspOk);
    // The expected order is downbeat, tempo, beats per bar and beat count, then the beats starting
    // at index 0.
    EXPECT_EQ(sink.calls, "DTBN0");
    EXPECT_EQ(sink.tempo, a.mode[1].tempo);
    EXPECT_EQ(sink.beatsPerBar, a.mode[1].marksPerBar);
    EXPECT_EQ(sink.firstDownbeat, a.mode[1].firstDownbeat);
    EXPECT_EQ(sink.count, static_cast<int>(a.mode[1].marks.size()));
    // The final beat's seconds should equal its frame position divided by 44100.
    EXPECT_FLOAT_EQ(sink.last, static_cast<float>(a.mode[1].marks.back().position / 44100.0));
    EXPECT_EQ(t->GetResult(nullptr, kStraight), kDspErrInvalidArgument);
}

// ---- windows and long blocks

TEST(TempoTrackWindows, LongPieceAnalysesTwoWindows)
{
    // A 60-second pattern against a 30-second window, so two windows are expected.
    const beattest::DrumPattern p = beattest::drumPattern(44100, 128.0, 60.0);
    CTempoTrack3* raw = nullptr;
    // Created as CTempoTrack3 so GetAnalysedWindows can be called. Ownership passes to the
    // TempoTracker, while raw stays usable for reading.
    ASSERT_EQ(CTempoTrack3::CreateInstance(raw, 44100, 2, 30.0f, nullptr), kDspOk);
    TempoTracker t(raw);
    const TempoAnalysis a = analyseTempo(*t, p.samples);
    ASSERT_EQ(a.processed, kDspOk);
    EXPECT_EQ(raw->GetAnalysedWindows(), 2);
    EXPECT_NEAR(a.mode[1].tempo, 128.0, 0.5);
    EXPECT_EQ(a.mode[1].marksPerBar, 8);
}

TEST(TempoTrackWindows, LongBlocksAreTakenInPieces)
{
    const beattest::DrumPattern p = beattest::drumPattern(44100, 120.0, 40.0);
    struct Case {
        int version;
        int block;
    };
    // 20 s blocks exceed half of version 1's 30-s window; 30 s blocks exceed
    // version 0's 24-s loop buffer.
    const Case cases[] = {{1, 20 * 44100}, {1, 40 * 44100}, {0, 30 * 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", block " << c.block);
        TempoTracker t = makeTempoTracker(44100, static_cast<CTempoTrack_If::eTempoTrackVersion_t>(c.version));
        const TempoAnalysis a = analyseTempo(*t, p.samples, c.block);
        ASSERT_EQ(a.processed, kDspOk);
        EXPECT_NEAR(a.mode[0].tempo, 120.0, 1.0);
    }
}

// ---- version 0

TEST(TempoTrackVersion0, StartTempoFollowsTheHistogramBeyondSixPercent)
{
    struct Case {
        float loop;
        float histogram;
        float expected;
    };
    // Each case gives the loop tempo, the histogram tempo and the expected start tempo. A
    // histogram value 7% off, such as 93 against 100, is chosen, while 5% or 5.5% off keeps the
    // loop value. Loop 50 with histogram 51 expects 100, a zero loop gives 0, and a zero histogram
    // keeps the loop value.
    const Case cases[] = {
        {100.0f, 120.0f, 120.0f}, {100.0f, 105.0f, 100.0f}, {100.0f, 94.5f, 100.0f}, {100.0f, 93.0f, 93.0f},
        {50.0f, 51.0f, 100.0f},   {0.0f, 120.0f, 0.0f},     {100.0f, 0.0f, 100.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CTempoTrack::ChooseStartTempo(c.loop, c.histogram), c.expected)
            << c.loop << " / " << c.histogram;
    }
}

TEST(TempoTrackVersion0, SteadyPatternAndMeter)
{
    const beattest::DrumPattern p = beattest::drumPattern(44100, 120.0, 40.0);
    TempoTracker t = makeTempoTracker(44100, CTempoTrack_If::kTempoTrack);
    const TempoAnalysis a = analyseTempo(*t, p.samples);
    ASSERT_EQ(a.processed, kDspOk);
    EXPECT_NEAR(a.mode[0].tempo, 120.0, 1.0);
    EXPECT_EQ(a.mode[0].marksPerBar, 8);
    EXPECT_EQ(a.mode[1].marksPerBar, 8);
    EXPECT_EQ(a.mode[0].marks.size(), a.mode[1].marks.size());
    EXPECT_GE(a.mode[0].firstDownbeat, 0);
    EXPECT_LT(a.mode[0].firstDownbeat, 8);  // the queue asks with 0: the onset offset of period 0
}

TEST(TempoTrackVersion0, ShortAndSilentInputGetNoLoopTempo)
{
    struct Case {
        const char* name;
        std::vector<float> signal;
    };
    // The short case has 4000 frames with bursts at frames 100 and 2000. The silent case is five
    // seconds of zeros.
    const Case cases[] = {
        {"short", beattest::bursts(4000, 44100, {100, 2000})},
        {"silent", std::vector<float>(44100 * 5, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempoTrack* raw = nullptr;
        // Created as CTempoTrack, so HasLoopBuffer can be checked after Reset.
        ASSERT_EQ(CTempoTrack::CreateInstance(raw, 44100, 2, nullptr), kDspOk);
        TempoTracker t(raw);
        feedTempoTracker(*t, c.signal, 4096);
        // No estimate is expected before or after finishing, and Process then reports
        // kDspErrNotApplicable while the time signature stays at 8.
        EXPECT_EQ(t->CalculateInitialBPMEstimate(), 0.0f);
        EXPECT_EQ(t->FinishPreAnalysis(true), kDspOk);
        EXPECT_EQ(t->GetInitialBPMEstimate(), 0.0f);
        EXPECT_EQ(t->Process(0.0f, 0, false, false), kDspErrNotApplicable);
        EXPECT_EQ(t->GetTimeSignatureIdx(kDynamic), 8);
        // A released loop buffer is allocated again for new input.
        EXPECT_EQ(t->Reset(), kDspOk);
        EXPECT_TRUE(raw->HasLoopBuffer());
    }
}

}  // namespace
