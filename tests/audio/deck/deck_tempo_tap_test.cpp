// The deck's tempo by BPM, tap tempo on a scripted clock, the analysis
// result slots and the tempo operations without a caller (a new analysed
// tempo, the beat-time list), on a deck with a real track pair installed.
#include "deck_on_track_support.h"

#include "audio/deck/scratcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace orvane::test::deck;

// Together with kRate this sets the index file's frame count and the media length; beat grids stop
// below this time.
constexpr double kTrackSeconds = 4.0;

class DeckTempo : public ::testing::Test {
protected:
    // The track is 4 s at a media tempo of 120 with one grid beat at 0.25 s. The tap clock reads
    // `now`, so taps happen at scripted times.
    DeckTempo() : t(writeIndexWav("tempo.wav", 2, qint64(kTrackSeconds * kRate)))
    {
        t.deck.trackInfo.mediaInfo.path = QStringLiteral("/music/tempo.wav");
        t.deck.trackInfo.mediaInfo.fileName = QStringLiteral("tempo.wav");
        t.deck.trackInfo.mediaInfo.length = kTrackSeconds;
        t.deck.trackInfo.mediaInfo.bpm = 120.0f;
        setGrid(0.25, 120.0);
        t.deck.setTapClock([this] { return now; });
    }
    // Sets the analysed tempo and a single grid beat at `firstBeat`; a bpm of 0 marks a track
    // without an analysed tempo.
    void setGrid(double firstBeat, double bpm)
    {
        t.deck.trackInfo.bpmResults.bpm = bpm;
        t.deck.trackInfo.bpmResults.beats = {dj::BeatInfo{firstBeat, float(bpm), 1.0f}};
    }
    // Taps at these clock times; returns the tap tempos the deck reported.
    std::vector<double> tapAt(const std::vector<double>& times)
    {
        // A fresh log per call keeps earlier taps' reports out of the result.
        DeckLog log(t.deck);
        for (double time : times) {
            now = time;
            EXPECT_FALSE(t.deck.bpmTap());
        }
        std::vector<double> reported;
        for (const DeckEmission& e : log.emissions) {
            if (e.code == dj::AUDIO_bpm_tap)
                reported.push_back(e.value.toDouble());
        }
        return reported;
    }
    std::vector<double> beatTimes() const
    {
        std::vector<double> times;
        for (const dj::BeatInfo& beat : t.deck.trackInfo.bpmResults.beats)
            times.push_back(beat.time);
        return times;
    }

    DeckOnTrack t;
    double now = 100.0;  // a previous tap time of 0 means "no tap yet"
};

// With the grid at 120, asking for 126 sets the pitch to (126/120 − 1) × 100 = 5 percent. The
// tempo clock gets 126.
TEST_F(DeckTempo, SetBpmPlaysTheTrackAtThatTempoAndTellsTheTempoClock)
{
    ASSERT_TRUE(t.deck.setBPM(126.0));
    EXPECT_NEAR(t.deck.getPitch(), 5.0f, 1e-4f);
    EXPECT_NEAR(t.deck.getBPM(), 126.0, 1e-3);
    EXPECT_NEAR(t.deck.tempoProvider().getBPM(), 126.0f, 1e-3f);

    // Refused: the pitch and the tempo clock stay.
    for (double bpm : {0.0, -120.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(t.deck.setBPM(bpm)) << bpm;
        EXPECT_NEAR(t.deck.getPitch(), 5.0f, 1e-4f) << bpm;
    }
    // With a grid tempo of 0 there is nothing to scale from, so the request is refused and the
    // clock keeps 126.
    setGrid(0.25, 0.0);  // a track without an analysed tempo
    EXPECT_FALSE(t.deck.setBPM(126.0));
    EXPECT_NEAR(t.deck.getPitch(), 5.0f, 1e-4f);
    EXPECT_NEAR(t.deck.tempoProvider().getBPM(), 126.0f, 1e-3f);

    TestDeck empty(2);
    EXPECT_FALSE(empty.setBPM(126.0)) << "no track to play faster";
    EXPECT_EQ(empty.tempoProvider().getBPM(), 0.0f);
}

// Each case gives one report fewer than taps. The first report is 0, and the last is 60 over the
// mean interval, e.g. 0.5 and 0.6 s give 60/0.55 ≈ 109.09. Thirteen taps give twelve intervals,
// but the mean of the last ten is still 0.5 s. A zero interval is not counted.
TEST_F(DeckTempo, TapsReportTheMeanOfTheLastTenIntervals)
{
    std::vector<double> thirteen;
    for (int k = 0; k < 13; ++k)
        thirteen.push_back(100.0 + 0.5 * k);
    const struct {
        const char* name;
        std::vector<double> taps;
        std::vector<double> reported;
    } cases[] = {
        {"steady half seconds", {100.0, 100.5, 101.0}, {0.0, 120.0}},
        {"0.5 then 0.6 s", {100.0, 100.5, 101.1}, {0.0, 60.0 / 0.55}},
        {"thirteen taps wrap the ring", thirteen, {0.0, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120}},
        {"a second tap at the same instant adds no interval", {100.0, 100.0, 100.5, 101.0}, {0.0, 120.0, 120.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering tap mode per case clears earlier taps, so the cases do not mix.
        t.deck.toggleBpmTapListen();
        ASSERT_TRUE(t.deck.isBpmTapListening());
        const std::vector<double> got = tapAt(c.taps);
        ASSERT_EQ(got.size(), c.reported.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.reported[k], 1e-9) << k;
        t.deck.toggleBpmTapListen();
        EXPECT_FALSE(t.deck.isBpmTapListening());
    }
}

TEST_F(DeckTempo, TapsOutsideTapModeAreIgnored)
{
    DeckLog log(t.deck);
    EXPECT_FALSE(t.deck.bpmTap());
    EXPECT_TRUE(log.emissions.empty());
}

// The deck stands at 1.3 s during three taps 0.5 s apart. On timeout, tap mode ends first, then a
// 120 BPM grid is laid through 1.3 s at a 0.5 s step, from 0.3 up to 3.8 s (8 beats).
TEST_F(DeckTempo, TheTimeOutAfterThreeTapsRebuildsTheGridFromTheFirstTap)
{
    ASSERT_TRUE(t.deck.setSecPosition(1.3, 0));
    t.deck.toggleBpmTapListen();
    tapAt({100.0, 100.5, 101.0});
    DeckLog log(t.deck);
    runSlot(t.deck, "onTapTimerTimeout");
    EXPECT_FALSE(t.deck.isBpmTapListening());
    ASSERT_FALSE(log.emissions.empty());
    EXPECT_EQ(log.emissions.front().code, dj::AUDIO_bpm_tap_listen);
    EXPECT_FALSE(log.emissions.front().value.toBool());
    EXPECT_EQ(t.deck.trackInfo.mediaInfo.bpm, 120.0f);
    // The rebuilt grid starts with no offset.
    EXPECT_EQ(t.deck.trackInfo.bpmResults.gridOffset, 0.0);
    const std::vector<double> beats = beatTimes();
    ASSERT_EQ(beats.size(), 8u) << "0.3 .. 3.8 s";
    for (std::size_t k = 0; k < beats.size(); ++k)
        EXPECT_NEAR(beats[k], 0.3 + 0.5 * double(k), 1e-9) << k;
    EXPECT_EQ(t.deck.trackInfo.bpmResults.beats.back().tempo, 120.0f);
}

// With only two taps the timeout emits just the listen-off row and leaves the grid as it was.
TEST_F(DeckTempo, TapModeEndedWithoutEnoughTapsLeavesTheGrid)
{
    const std::vector<double> before = beatTimes();
    // Two taps, then silence: tap mode ends, nothing else.
    t.deck.toggleBpmTapListen();
    tapAt({100.0, 100.5});
    DeckLog log(t.deck);
    runSlot(t.deck, "onTapTimerTimeout");
    EXPECT_FALSE(t.deck.isBpmTapListening());
    EXPECT_EQ(log.codes(), std::vector<int>{dj::AUDIO_bpm_tap_listen});
    EXPECT_EQ(beatTimes(), before);

    // Toggled off while listening after three taps: the grid stays.
    t.deck.toggleBpmTapListen();
    tapAt({200.0, 200.4, 200.8});
    t.deck.toggleBpmTapListen();
    runSlot(t.deck, "onTapTimerTimeout");
    EXPECT_EQ(beatTimes(), before);
    EXPECT_EQ(t.deck.trackInfo.mediaInfo.bpm, 120.0f);
    t.deck.toggleBpmTapListen();
    EXPECT_EQ(t.deck.tappedBPM(), 0.0) << "entering tap mode clears the taps";
}

// A new result is adopted whole: media_info is reported before bpm_results, and the media tempo
// becomes 128. The same tempo again emits nothing.
TEST_F(DeckTempo, AnalysisResultsAreAdoptedAndReported)
{
    dj::AUDIOBPMResults result;
    result.bpm = 128.0;
    result.path = t.deck.trackInfo.mediaInfo.path;
    for (double time : {0.1, 0.56875, 1.0375})
        result.beats.append(dj::BeatInfo{time, 128.0f, 0.8f});

    DeckLog log(t.deck);
    t.deck.bpm_results_received(dj::AUDIO_bpm_results, 1, QVariant::fromValue(result));
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_media_info, dj::AUDIO_bpm_results}));
    EXPECT_EQ(t.deck.trackInfo.bpmResults, result);
    EXPECT_EQ(t.deck.trackInfo.mediaInfo.bpm, 128.0f);
    log.take();
    t.deck.bpm_results_received(dj::AUDIO_bpm_results, 1, QVariant::fromValue(result));
    EXPECT_TRUE(log.take().empty()) << "the same tempo again";

    // A beat list emits beats then bpm_results and reaches the tempo clock. The tick period
    // becomes 60/128/8 ≈ 0.0586 s.
    t.deck.beats_results_received(dj::AUDIO_beats, 1, QVariant::fromValue(result));
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_beats, dj::AUDIO_bpm_results}));
    const QVector<double> times{0.1, 0.56875, 1.0375};
    EXPECT_EQ(t.deck.beatTimes(), times);
    EXPECT_EQ(log.emissions.front().value.value<QVector<double>>(), times);
    EXPECT_NEAR(t.deck.tempoProvider().tickPeriod(), 60.0 / 128.0 / 8.0, 1e-12) << "the grid was distributed";

    // An empty beat list is adopted without a report; the beat times stay.
    log.take();
    // A zero-tempo result with no beats replaces the grid silently, but the beat times and media
    // tempo stay as they were.
    dj::AUDIOBPMResults empty;
    empty.bpm = 0.0;
    t.deck.beats_results_received(dj::AUDIO_beats, 1, QVariant::fromValue(empty));
    t.deck.bpm_results_received(dj::AUDIO_bpm_results, 1, QVariant::fromValue(empty));
    EXPECT_TRUE(log.emissions.empty());
    EXPECT_EQ(t.deck.trackInfo.bpmResults, empty);
    EXPECT_EQ(t.deck.beatTimes(), times);
    EXPECT_EQ(t.deck.trackInfo.mediaInfo.bpm, 128.0f);

    // Values that are no analysis result, or one without a finite tempo, change nothing.
    dj::AUDIOBPMResults endless = result;
    endless.bpm = std::numeric_limits<double>::infinity();
    for (const QVariant& hostile :
         {QVariant(), QVariant(42), QVariant(QStringLiteral("128")), QVariant::fromValue(endless)}) {
        t.deck.bpm_results_received(dj::AUDIO_bpm_results, 1, hostile);
        t.deck.beats_results_received(dj::AUDIO_beats, 1, hostile);
    }
    EXPECT_TRUE(log.emissions.empty());
    EXPECT_EQ(t.deck.trackInfo.bpmResults, empty);
}

// Zero, negative and NaN tempos are dropped without any emission.
TEST_F(DeckTempo, ANewAnalysedTempoRebuildsTheGridAndBeatTimesRunFromZero)
{
    DeckLog log(t.deck);
    t.deck.updateOrigBPM(0.0);
    t.deck.updateOrigBPM(-1.0);
    t.deck.updateOrigBPM(std::nan(""));
    EXPECT_TRUE(log.emissions.empty());

    // A tempo of 128 rebuilds the grid from the first beat at 0.25 s every 60/128 = 0.46875 s. The
    // eighth beat is 3.53125 s, and the next would be 4.0 s, which is not below the 4 s length.
    t.deck.updateOrigBPM(128.0);
    ASSERT_FALSE(log.emissions.empty());
    EXPECT_EQ(log.emissions.front().code, dj::AUDIO_bpm_results);
    EXPECT_EQ(log.emissions.front().value.value<dj::AUDIOBPMResults>().bpm, 128.0);
    EXPECT_EQ(t.deck.getOriginalBPM(), 128.0);
    const std::vector<double> beats = beatTimes();
    ASSERT_EQ(beats.size(), 8u) << "0.25 s on, 60/128 s apart, below 4 s";
    EXPECT_NEAR(beats.back(), 0.25 + 7 * 60.0 / 128.0, 1e-9);
    EXPECT_EQ(t.deck.trackInfo.bpmResults.beats.back().tempo, 128.0f);

    log.take();
    // sendBeats lays times from 0 at the grid tempo's step (0.5 s at 120) below the track length,
    // giving eight times up to 3.5 s.
    t.deck.trackInfo.bpmResults.bpm = 120.0;
    t.deck.sendBeats();
    EXPECT_EQ(log.codes(), std::vector<int>{dj::AUDIO_beats});
    const QVector<double> expected{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
    EXPECT_EQ(t.deck.beatTimes(), expected);
    EXPECT_EQ(log.emissions.front().value.value<QVector<double>>(), expected);

    log.take();
    // With the media tempo at zero, sendBeats sends nothing.
    t.deck.trackInfo.mediaInfo.bpm = 0.0f;  // no edited tempo: nothing to send
    t.deck.sendBeats();
    EXPECT_TRUE(log.emissions.empty());
}

}  // namespace
