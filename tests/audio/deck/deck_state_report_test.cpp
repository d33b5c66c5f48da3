// The deck's full state report: an empty deck in the report's order, and the
// rows that appear once a scratcher and its ring buffer are installed.
#include "deck_stream_test_support.h"
#include "scratcher_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvane::test::deck;
using dj::AUDIOEnum;

// One expected emission of the state report, compared field by field against a recorded
// DeckEmission in expectReport.
struct Row {
    AUDIOEnum code;
    int channel;
    QVariant value;
};

// Builds a hot cue on a fixed path whose frame position is seconds times 44100, so 2.5 s gives
// frame 110250.
dj::AudioCue cue(int number, double seconds, const QString& name)
{
    dj::AudioCue c;
    c.file = QStringLiteral("/music/track.wav");
    c.number = number;
    c.seconds = seconds;
    c.position = qint64(seconds * 44100.0);
    c.name = name;
    return c;
}

// The expected rows of sendProperties for a deck with no track but with stored cues. There are 18
// control rows, then one cue_set row per cue in the order given, then nine tail rows. The two
// effects rows are on channels 1 and 2 whatever the deck id.
std::vector<Row> emptyDeckReport(int id, const std::vector<dj::AudioCue>& cues)
{
    // The ui value that every knob row of this report carries.
    const double centre = 16383.0;
    dj::AUDIOEffectBankActivationStatus banks;
    // Only the bank whose index matches the deck is enabled: deck 1 gives bank 0, deck 2 gives
    // bank 1. The same record is expected for the wetness row.
    banks.enabled[0] = id == 1;
    banks.enabled[1] = id == 2;
    dj::AUDIOLoop loop;
    // No loop is set: the start is -1 and the length is zero, with the default of 4 beats.
    loop.start = -1.0;
    loop.length = 0.0;
    loop.beats = 4.0;
    dj::AUDIOBPMResults grid;  // tempo 90, offset 0, no beats, -1, -1
    dj::AudioMediaInfo media;
    // Equality does not compare the id, so the test checks it separately after the report.
    media.id = id;
    media.bpm = 90.0f;

    std::vector<Row> rows = {
        {dj::AUDIO_level, id, audioProp(centre, 50.0, 50.0)},
        {dj::AUDIO_gain, id, audioProp(centre, double(-7.2361f), double(-7.2361f))},
        {dj::AUDIO_bass, id, audioProp(centre, 500.0, 500.0)},
        {dj::AUDIO_medium, id, audioProp(centre, 500.0, 500.0)},
        {dj::AUDIO_high, id, audioProp(centre, 500.0, 500.0)},
        {dj::AUDIO_kill_bass, id, 0},
        {dj::AUDIO_kill_medium, id, 0},
        {dj::AUDIO_kill_high, id, 0},
        {dj::AUDIO_key, id, audioProp(centre, 0.0, 0.0)},
        {dj::AUDIO_keylock, id, true},
        {dj::AUDIO_pitch, id, audioProp(centre, 0.0, 0.0)},
        {dj::AUDIO_easy_loop_mode, id, true},
        {dj::AUDIO_running_loop_mode, id, false},
        {dj::AUDIO_pass_filter_amount, id, audioProp(centre, 0.0, 0.0)},
        {dj::AUDIO_pass_filter, id, false},
        {dj::AUDIO_magic_fade, id, false},
        {dj::AUDIO_deck_record, id, false},
        {dj::AUDIO_pitch_reset_stopped, id, 0},
    };
    // The rows follow the vector's order, so callers pass the cues sorted by number to match the
    // deck's report.
    for (const dj::AudioCue& c : cues)
        rows.push_back({dj::AUDIO_cue_set, id, QVariant::fromValue(c)});
    const std::vector<Row> tail = {
        {dj::AUDIO_effect_bank_status, id, QVariant::fromValue(banks)},
        {dj::AUDIO_effects, 1, QVariant::fromValue(dj::AUDIOEffects{})},
        {dj::AUDIO_effects, 2, QVariant::fromValue(dj::AUDIOEffects{})},
        {dj::AUDIO_loop, id, QVariant::fromValue(loop)},
        {dj::AUDIO_key_results, id, QVariant::fromValue(dj::AUDIOKeyResults{})},
        {dj::AUDIO_bpm_results, id, QVariant::fromValue(grid)},
        {dj::AUDIO_media_info, id, QVariant::fromValue(media)},
        {dj::AUDIO_effect_bank_wetness, id, QVariant::fromValue(banks)},
        {dj::AUDIO_record_buffer_status, id, QVariant::fromValue(dj::AUDIOCircularBufferStatus{})},
    };
    // The tail comes after the cue rows; a cue placed anywhere else would shift every later row
    // and fail the comparison.
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// The sizes are asserted first, so the loop never indexes past the recorded emissions.
void expectReport(const std::vector<DeckEmission>& got, const std::vector<Row>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The row number is 1-based and the code is printed as its number, so a failure points at
        // the exact row.
        SCOPED_TRACE("row " + std::to_string(i + 1) + ", code " + std::to_string(int(want[i].code)));
        EXPECT_FALSE(got[i].error);
        EXPECT_EQ(got[i].code, int(want[i].code));
        EXPECT_EQ(got[i].channel, want[i].channel);
        EXPECT_EQ(got[i].value, want[i].value);
        // The type is checked apart from the value, because QVariant equality can hold between
        // different numeric types.
        EXPECT_EQ(got[i].value.metaType(), want[i].value.metaType());
    }
}

TEST(DeckStateReport, AnEmptyDeckReportsItsDefaultsInOrder)
{
    // Both ids are run because the bank flags and the channel numbers in the report depend on the
    // id.
    for (int id : {1, 2}) {
        SCOPED_TRACE("deck " + std::to_string(id));
        TestDeck deck(id);
        // Put in out of order: the report lists them by number.
        const std::vector<dj::AudioCue> cues = {cue(1, 2.5, QStringLiteral("Cue 1")),
                                                cue(3, 1.0, QStringLiteral("Drop")),
                                                cue(7, 40.0, QStringLiteral("Cue 7"))};
        // The cues are stored as numbers 7, 1, 3, so an ordered report shows that the deck sorts
        // them.
        deck.storeCue(cues[2]);
        deck.storeCue(cues[0]);
        deck.storeCue(cues[1]);
        // The log starts after storing, so only the emissions of sendProperties are taken.
        DeckLog log(deck);
        deck.sendProperties();
        const std::vector<DeckEmission> got = log.take();
        expectReport(got, emptyDeckReport(id, cues));
        // The media record keeps the deck's id (not compared by its equality).
        const auto media = std::find_if(got.begin(), got.end(),
                                        [](const DeckEmission& e) { return e.code == dj::AUDIO_media_info; });
        ASSERT_NE(media, got.end());
        EXPECT_EQ(media->value.value<dj::AudioMediaInfo>().id, id);
    }
}

TEST(DeckStateReport, AfterCloseTheGridKeepsTheLastTempo)
{
    TestDeck deck(2);
    deck.trackInfo.mediaInfo.path = QStringLiteral("/music/a.wav");
    deck.trackInfo.mediaInfo.title = QStringLiteral("A");
    deck.trackInfo.mediaInfo.bpm = 127.5f;
    // The grid tempo of 128 differs from the media tempo of 127.5, so the report after close shows
    // which of the two survives.
    deck.trackInfo.bpmResults.bpm = 128.0;
    deck.trackInfo.bpmResults.path = QStringLiteral("/music/a.wav");
    deck.trackInfo.bpmResults.beats = {dj::BeatInfo{0.2, 128.0f, 1.0f}};
    deck.trackInfo.beats = {0.2, 0.67};
    deck.trackInfo.keyResults.key = 5;
    deck.storeCue(cue(1, 2.5, QStringLiteral("Cue 1")));
    DeckLog log(deck);

    // Closing empties the stored cues and the beat list, emitting one cue_removed per cue and then
    // track_unloaded.
    deck.close();
    auto got = log.take();
    // The deck forgets its cue (reported as removed), then reports the unload.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_cue_removed);
    EXPECT_EQ(got[0].value, QVariant(1));
    EXPECT_EQ(got[1].code, dj::AUDIO_track_unloaded);
    EXPECT_EQ(got[1].channel, 2);
    // The unload row carries the deck id, 2, as its value.
    EXPECT_EQ(got[1].value, QVariant(2));
    EXPECT_FALSE(deck.isCueSet(1));
    EXPECT_TRUE(deck.trackInfo.beats.isEmpty());

    // After close, no cue rows are sent. The media record loses its path and title but takes its
    // tempo from the grid (128, not 127.5). The grid keeps its tempo and path with no beats, and
    // the key results are back to their defaults.
    deck.sendProperties();
    got = log.take();
    for (const DeckEmission& e : got) {
        EXPECT_NE(e.code, dj::AUDIO_cue_set);
        if (e.code == dj::AUDIO_media_info) {
            const auto media = e.value.value<dj::AudioMediaInfo>();
            EXPECT_TRUE(media.path.isEmpty());
            EXPECT_TRUE(media.title.isEmpty());
            EXPECT_EQ(media.bpm, 128.0f) << "the kept grid tempo";
        }
        if (e.code == dj::AUDIO_bpm_results) {
            const auto grid = e.value.value<dj::AUDIOBPMResults>();
            EXPECT_EQ(grid.bpm, 128.0);
            EXPECT_EQ(grid.path, QStringLiteral("/music/a.wav"));
            EXPECT_TRUE(grid.beats.isEmpty());
        }
        if (e.code == dj::AUDIO_key_results) {
            EXPECT_EQ(e.value.value<dj::AUDIOKeyResults>(), dj::AUDIOKeyResults{});
        }
    }
}

// Switching the mode off emits only the mode; switching it on also sends the loop, which still has
// the no-loop start of -1.
TEST(DeckStateReport, EasyLoopModeOnSendsTheLoop)
{
    TestDeck deck(1);
    DeckLog log(deck);
    deck.setEasyLoopMode(false);
    deck.setEasyLoopMode(true);
    const auto got = log.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, dj::AUDIO_easy_loop_mode);
    EXPECT_EQ(got[0].value, QVariant(false));
    EXPECT_EQ(got[1].code, dj::AUDIO_easy_loop_mode);
    EXPECT_EQ(got[1].value, QVariant(true));
    EXPECT_EQ(got[2].code, dj::AUDIO_loop);
    EXPECT_EQ(got[2].value.value<dj::AUDIOLoop>().start, -1.0);
}

// A deck playing a generated file through its scratcher proxy. The ring
// buffer and the scratcher outlive the deck, whose destruction releases them
// from the proxy.
class DeckWithScratcher : public ::testing::Test {
protected:
    // Members are built in declaration order (rig, deck, log) and destroyed in reverse. The log
    // disconnects first, and the deck releases the proxy while the rig still exists.
    DeckWithScratcher()
        : rig(writeIndexWav("deck-report.wav", 2, 4 * B))
        , deck(1)
        , log(deck)
    {
        // A play factor of zero keeps the scratcher stopped until a test sets it.
        rig.scratcher->setPlayFactor(0.0);
        // Installs the scratcher and its ring in the deck's proxy, which the report then reads.
        deck.scratcher().SetPlayScratcher(rig.scratcher.get(), rig.ring.get());
    }

    // The emissions of one report with `code`.
    std::vector<DeckEmission> reported(int code)
    {
        // Drops earlier emissions, so the filter sees one report only.
        log.take();
        deck.sendProperties();
        std::vector<DeckEmission> matching;
        for (DeckEmission& e : log.take()) {
            if (e.code == code)
                matching.push_back(e);
        }
        return matching;
    }

    ScratchRig rig;
    TestDeck deck;
    DeckLog log;
};

// The reported ratio is tempo times rate, kept at or above 1/32766 (about 3.05e-5). A tempo of 0
// or 1e-6 falls below that floor and reports the floor; 1.25 × 0.8 reports 1.0.
TEST_F(DeckWithScratcher, ReportsTheStretchRatioNeverBelowItsFloor)
{
    struct Case {
        double tempo;
        double rate;
        double reported;
    };
    const Case cases[] = {
        {1.0, 1.0, 1.0},
        {1.25, 0.8, 1.25 * 0.8},
        {0.0, 1.0, 1.0 / 32766.0},
        {1e-6, 1.0, 1.0 / 32766.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        rig.scratcher->setTempoFactor(c.tempo);
        rig.scratcher->setRateFactor(c.rate);
        const auto rows = reported(dj::AUDIO_stretch_ratio);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].channel, 1);
        // The ratio must be sent as a double, not as another numeric type.
        EXPECT_EQ(rows[0].value.metaType(), QMetaType::fromType<double>());
        EXPECT_DOUBLE_EQ(rows[0].value.toDouble(), c.reported);
    }
}

TEST_F(DeckWithScratcher, ReportsThePlayStateAfterTheCues)
{
    deck.storeCue(cue(2, 1.0, QStringLiteral("Cue 2")));
    // Each report must hold exactly one of these codes.
    const int stateCodes[] = {dj::AUDIO_play, dj::AUDIO_pause, dj::AUDIO_stop};
    auto stateRows = [&] {
        log.take();
        deck.sendProperties();
        std::vector<DeckEmission> rows;
        bool afterCue = false;
        for (DeckEmission& e : log.take()) {
            // Stays true from the first cue_set on, so any state row before a cue fails.
            afterCue = afterCue || e.code == dj::AUDIO_cue_set;
            if (std::find(std::begin(stateCodes), std::end(stateCodes), e.code) != std::end(stateCodes)) {
                EXPECT_TRUE(afterCue) << "the play state follows the cues";
                rows.push_back(e);
            }
        }
        return rows;
    };

    // Stopped: not playing and still at the start.
    auto rows = stateRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, dj::AUDIO_stop);
    EXPECT_EQ(rows[0].value, QVariant(0));

    // Playing.
    rig.scratcher->setPlayFactor(1.0);
    rows = stateRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, dj::AUDIO_play);

    // Paused after playing a while.
    rig.render(4096);
    rig.scratcher->setPlayFactor(0.0);
    rows = stateRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, dj::AUDIO_pause);
    EXPECT_EQ(rows[0].value, QVariant(0));
}

// An installed scratcher alone does not count as a loaded track, so no length row is sent.
TEST_F(DeckWithScratcher, WithoutALoadedTrackThereIsNoLengthRow)
{
    EXPECT_TRUE(reported(dj::AUDIO_length).empty());
    EXPECT_FALSE(deck.isTrackLoaded()) << "a scratcher alone is not a loaded track";
}

}  // namespace
