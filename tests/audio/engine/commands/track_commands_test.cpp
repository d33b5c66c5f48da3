// Loading tracks through the engine's command entry with the library's real
// track table, the library's reports (database), and the small track
// commands: refused and missing files, stored grid, key and cues, analysis
// requests, the active deck, play counts, the first-beat cue, echoes.
#include "engine_commands_fixture.h"

#include "app/base/app_settings.h"
#include "audio/deck/deck_library_link.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/types/analyze_data.h"

namespace orvane::test::engine {
namespace {

using dj::dbase::COLUMN_bpm;
using dj::dbase::COLUMN_key;
using dj::dbase::COLUMN_length;
using dj::dbase::COLUMN_play_count;

// The length of the generated file, and also the value written to the library's length column.
constexpr double kLoadedSeconds = 3.0;

class TrackCommandsTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        file = toneMp3("track.mp3", {{kLoadedSeconds, 441.0}});
        // Auto cue is off by default, so a load adds no first-beat cue unless a test turns it on.
        setAutoCue(false);
        log.take();
    }
    // Changes the process-wide general settings through update; FirstBeatCue switches it per case.
    static void setAutoCue(bool on)
    {
        dj::global_settings.general.update([on](dj::cfg_general& g) { g.auto_cue_first_beat = on; });
    }
    // A library track for the file, analysed, with a grid from `firstBeat` at
    // 120 BPM when `firstBeat` is not negative.
    dj::dbase::TrackPtr analysedTrack(double firstBeat)
    {
        // The BPM column is "0" when there are no beats and "120" otherwise; the key column 7
        // comes back as the deck's key result.
        auto track = libraryTrack(file, {{COLUMN_bpm, firstBeat < 0.0 ? QStringLiteral("0") : QStringLiteral("120")},
                                         {COLUMN_length, QString::number(kLoadedSeconds)},
                                         {COLUMN_key, QStringLiteral("7")}});
        if (firstBeat >= 0.0) {
            QVector<double> beats;
            // Beats every 0.5 s from firstBeat up to the file's length: with 0.25 they fall at
            // 0.25, 0.75, … 2.75, six beats.
            for (double t = firstBeat; t < kLoadedSeconds; t += 0.5)
                beats.append(t);
            track->setBeatGrid(beats, 4, 0.0);
        }
        track->setAnalyzed(true);
        // The stored maximum gain comes back as the deck's loudness; with autogain on, it gives a
        // gain of -15.8 + 19.5 = 3.7.
        track->setMaxValGain(-19.5f);
        return track;
    }
    bool loaded(int id)
    {
        return onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); });
    }
    // The cues among the emissions.
    static std::vector<dj::AudioCue> cuesIn(const std::vector<Emission>& sent)
    {
        std::vector<dj::AudioCue> out;
        for (const Emission& e : sent) {
            // Only AUDIO_cue_set property reports count as cues; other emissions in the same batch
            // are skipped.
            if (e.signal == "property" && e.code == dj::AUDIO_cue_set)
                out.push_back(e.value.value<dj::AudioCue>());
        }
        return out;
    }
    static std::size_t countOf(const std::vector<Emission>& sent, int code)
    {
        return std::size_t(std::count_if(sent.begin(), sent.end(),
                                         [code](const Emission& e) { return e.signal == "property" && e.code == code; }));
    }
    QString file;
};

TEST_F(TrackCommandsTest, RefusedAndMissingFiles)
{
    // The copy has the same bytes as the MP3 that loads in other tests, so the name with its .MP4
    // suffix is what differs.
    const QString video = QFileInfo(file).absolutePath() + QStringLiteral("/X.MP4");
    QFile::copy(file, video);
    command(dj::ACTION_load, 2, textValue(video));
    const auto errors = log.take("error", dj::DJERROR_track_load);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].channel, 2);
    const auto message = errors[0].value.value<dj::UIDJError>();
    // The whole error value is compared: code, message, the number 95 and the channel 2.
    EXPECT_EQ(message, (dj::UIDJError{dj::DJERROR_track_load, QStringLiteral("Unsupported file format."), 95, 2}));
    EXPECT_FALSE(loaded(2));
    QFile::remove(video);

    command(dj::ACTION_load, 1, textValue(QStringLiteral("/nowhere/missing.mp3")));
    // A missing path is dropped without a word: there is no emission, no restart, no load and no
    // library entry.
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(loaded(1));
    EXPECT_TRUE(restarted.empty());
    EXPECT_FALSE(library()->m_allTracksContains(QStringLiteral("/nowhere/missing.mp3")));
}

TEST_F(TrackCommandsTest, ANewFileIsAddedAndAnalysedForTheDeck)
{
    load(2, file);
    EXPECT_TRUE(loaded(2));
    EXPECT_TRUE(library()->m_allTracksContains(file));
    // A new file restarts deck 2 once, is added to the library, and is queued for urgent analysis
    // on channel 2.
    EXPECT_EQ(restarted, (std::vector<std::pair<int, bool>>{{2, true}}));
    ASSERT_EQ(analyzed.size(), 1u);
    EXPECT_EQ(analyzed[0].path, file);
    EXPECT_EQ(analyzed[0].channel, 2);
    EXPECT_EQ(analyzed[0].priority, dj::ANALYZE_urgent);
}

TEST_F(TrackCommandsTest, AStoredTrackLoadsWithItsGridKeyCuesAndPlayCount)
{
    // Autogain is switched on for the gain check below and off again at the end of the test.
    dj::global_settings.mixer.update([](dj::cfg_mixer& m) { m.autogain = true; });
    const auto track = analysedTrack(0.25);
    track->setCue(dj::AudioCue{file, 4, 2.0, 0, QStringLiteral("four")});
    track->setCue(dj::AudioCue{file, 2, 1.0, 0, QStringLiteral("two")});
    load(1, file);
    ASSERT_TRUE(loaded(1));
    EXPECT_TRUE(analyzed.empty()) << "an analysed track is not analysed again";
    const dj::AUDIOTrackInfo held = onDeck<dj::AUDIOTrackInfo>(1, [](dj::audio::BassStream& d) { return d.trackInfo; });
    EXPECT_EQ(held.keyResults.key, 7);
    ASSERT_FALSE(held.bpmResults.beats.isEmpty());
    EXPECT_DOUBLE_EQ(held.bpmResults.beats.first().time, 0.25);
    EXPECT_FLOAT_EQ(held.loudness, -19.5f);
    EXPECT_NEAR(onDeck<double>(1, [](dj::audio::BassStream& d) { return d.getGain(); }), -15.8 + 19.5, 1e-4);

    // Stored cues in key order, each named.
    std::vector<std::pair<int, QString>> cues;
    for (const dj::AudioCue& c : cuesIn(log.take()))
        cues.push_back({c.number, c.name});
    // Each stored cue is reported twice, first under the default "Cue N" name and then under its
    // stored name; cue 2 comes before cue 4 although 4 was stored first.
    EXPECT_EQ(cues, (std::vector<std::pair<int, QString>>{
                        {2, QStringLiteral("Cue 2")}, {2, QStringLiteral("two")},
                        {4, QStringLiteral("Cue 4")}, {4, QStringLiteral("four")}}));

    // Every load of the stored track increments its play count: 1 after the first load, 2 after
    // the second.
    EXPECT_EQ(track->column(COLUMN_play_count), QStringLiteral("1"));
    load(1, file);
    EXPECT_EQ(track->column(COLUMN_play_count), QStringLiteral("2"));
    dj::global_settings.mixer.update([](dj::cfg_mixer& m) { m.autogain = false; });
}

TEST_F(TrackCommandsTest, ActiveDeckFollowsALoadOnlyWhileTheActiveDeckIsEmpty)
{
    load(2, file);
    // The first load on deck 2 makes it active, with the report on channel 2 carrying 2.
    auto active = log.take("property", dj::AUDIO_active_deck);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].channel, 2);
    EXPECT_EQ(active[0].value.toInt(), 2);

    // Deck 2 is active and holds a track: a load on deck 1 keeps it active.
    load(1, file);
    EXPECT_TRUE(log.take("property", dj::AUDIO_active_deck).empty());
}

TEST_F(TrackCommandsTest, FirstBeatCue)
{
    struct Case {
        const char* name;
        bool autoCue;
        double firstBeat;  // negative: an analysed track without beats
        bool cue1Expected;
        double position;
        bool activeDeckSent;
    };
    // Deck 1 is the active deck and stays empty: the first load on deck 2 that
    // reaches the active-deck step makes deck 2 active.
    const std::vector<Case> cases = {
        {"on without beats: the load ends before the active-deck step", true, -1.0, false, 0.0, false},
        {"off: the stored cues alone", false, 0.75, false, 0.0, true},
        {"on with beats: cue 1 at the first beat, the stopped deck there", true, 0.75, true, 0.75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAutoCue(c.autoCue);
        analysedTrack(c.firstBeat);
        inEngine([&] {
            // Both decks are emptied each case, so deck 1 stays the empty active deck and deck 2
            // loads from empty.
            deck(1)->close();
            deck(2)->close();
        });
        log.take();
        load(2, file);
        EXPECT_TRUE(loaded(2));
        const std::vector<Emission> sent = log.take();
        bool cue1 = false;
        for (const dj::AudioCue& cue : cuesIn(sent)) {
            if (cue.number == 1) {
                cue1 = true;
                // Cue 1, when present, must sit at the grid's first beat, 0.75 s.
                EXPECT_NEAR(cue.seconds, c.firstBeat, 1e-6);
            }
        }
        EXPECT_EQ(cue1, c.cue1Expected);
        EXPECT_NEAR(position(2), c.position, 1e-3);
        // An active-deck report appears only in the case with auto cue off; the other two cases
        // expect none.
        EXPECT_EQ(countOf(sent, dj::AUDIO_active_deck), c.activeDeckSent ? 1u : 0u);
    }
}

TEST_F(TrackCommandsTest, DatabaseReports)
{
    auto analysis = [](const QString& path, int state) {
        // The analysis report carries AudioAnalyzeData, holding the path and state, in `extra`
        // next to the path text.
        dj::AudioAnalyzeData d;
        d.path = path;
        d.state = state;
        dj::control_value v = textValue(path);
        v.extra = QVariant::fromValue(d);
        return v;
    };
    // The value 0 does nothing.
    dj::control_value zero = textValue(file);
    // An integer 0 in `extra` is sent instead of analysis data, and must produce no emission.
    zero.extra = 0;
    command(dj::ACTION_database, 1, zero);
    EXPECT_TRUE(log.take().empty());

    // A finished analysis of a file no deck holds: only the status.
    analysedTrack(0.5);
    command(dj::ACTION_database, 1, analysis(file, 2));
    auto sent = log.take();
    ASSERT_EQ(sent.size(), 1u) << describe(sent);
    EXPECT_EQ(sent[0].code, dj::AUDIO_analyze_status);
    // ... unless temporary: the key results follow.
    dj::control_value temporary = analysis(file, 2);
    temporary.temporary = true;
    // The same finished analysis marked temporary adds a second report with the key results, key 7
    // from the key column.
    command(dj::ACTION_database, 1, temporary);
    sent = log.take();
    ASSERT_EQ(sent.size(), 2u) << describe(sent);
    EXPECT_EQ(sent[1].code, dj::AUDIO_key_results);
    EXPECT_EQ(sent[1].value.value<dj::AUDIOKeyResults>().key, 7);

    // A tag change reaches the deck that holds the track.
    const auto track = analysedTrack(0.5);
    load(1, file);
    // The artist is changed in the library first; a database command whose value is just the path
    // then refreshes the deck holding that file.
    track->setColumn(dj::dbase::COLUMN_artist, QStringLiteral("New Artist"));
    dj::control_value tags = textValue(file);
    command(dj::ACTION_database, 1, tags);
    const auto held = onDeck<dj::AUDIOTrackInfo>(1, [](dj::audio::BassStream& d) { return d.trackInfo; });
    EXPECT_EQ(held.mediaInfo.artist, QStringLiteral("New Artist"));
}

// The decks' sample slots reach the library through the link the engine
// installs: records, tracks and the library's notices, which the engine
// relays to every slot.
TEST_F(TrackCommandsTest, TheSampleSlotsLibraryLink)
{
    // The engine set-up installs the link, so it is available here without any deck being loaded.
    dj::audio::DeckLibraryLink* link = dj::audio::DeckLibraryLink::installed();
    ASSERT_NE(link, nullptr);
    const auto track = analysedTrack(0.5);
    EXPECT_TRUE(link->containsTrack(file));
    EXPECT_EQ(link->trackByPath(file), track);
    EXPECT_FALSE(link->containsTrack(file + QStringLiteral(".other")));
    // The media info comes from the library's BPM column, 120, with no analysis needed.
    EXPECT_FLOAT_EQ(link->GetMediaInfo(file, false, -1, dj::ANALYZE_background).mediaInfo.bpm, 120.0f);

    dj::audio::BassSample3 slot(1, 1);
    ASSERT_TRUE(slot.open(file, false));
    EXPECT_FLOAT_EQ(slot.mediaRecord().mediaInfo.bpm, 120.0f);
    track->setColumn(COLUMN_bpm, QStringLiteral("125"));
    // The database notice is passed on to the slot, and the test waits for the slot's record to
    // reach 125 rather than reading it right away.
    command(dj::ACTION_database, 1, textValue(file));
    EXPECT_TRUE(orvane::test::audio::waitUntil([&] { return slot.mediaRecord().mediaInfo.bpm == 125.0f; }));
}

TEST_F(TrackCommandsTest, SmallCommands)
{
    command(dj::ACTION_get_media_info, 2, textValue(file));
    auto info = log.take("property", dj::AUDIO_media_info_read);
    ASSERT_EQ(info.size(), 1u);
    // The read is requested on channel 2 but reported on channel 0.
    EXPECT_EQ(info[0].channel, 0);
    const auto media = info[0].value.value<dj::AudioMediaInfo>();
    EXPECT_EQ(media.path, file);
    EXPECT_EQ(media.fileName, QStringLiteral("track.mp3"));
    EXPECT_NEAR(media.length, kLoadedSeconds, 0.1);

    command(dj::ACTION_mix_best_song, 2);
    command(dj::ACTION_load_best_song, 2);
    auto echoes = log.take();
    ASSERT_EQ(echoes.size(), 2u);
    // Both best-song commands are echoed with value 0: mix_best_song on channel 0, load_best_song
    // on the channel it was sent on.
    EXPECT_EQ(std::make_tuple(echoes[0].code, echoes[0].channel, echoes[0].value.toInt()),
              std::make_tuple(int(dj::AUDIO_mix_best_song), 0, 0));
    EXPECT_EQ(std::make_tuple(echoes[1].code, echoes[1].channel, echoes[1].value.toInt()),
              std::make_tuple(int(dj::AUDIO_load_best_song), 2, 0));

    // A prelisten with an empty path is echoed on channel 2 with value 1 and loads nothing on deck
    // 1.
    command(dj::ACTION_file_prelisten, 2, textValue(QString()));
    auto prelisten = log.take();
    ASSERT_EQ(prelisten.size(), 1u);
    EXPECT_EQ(std::make_tuple(prelisten[0].code, prelisten[0].channel, prelisten[0].value.toInt()),
              std::make_tuple(int(dj::AUDIO_file_prelisten), 2, 1));
    EXPECT_FALSE(loaded(1));

    command(dj::ACTION_stop_analyze_file, 1);
    // Stopping an analysis produces no emission here, although none was queued.
    EXPECT_TRUE(log.take().empty());

    // mix_load on channel 0 while both decks play: no deck to take it.
    load(1, file);
    load(2, file);
    command(dj::ACTION_play, 1);
    command(dj::ACTION_play, 2);
    log.take();
    // With both decks loaded and playing, mix_load on channel 0 finds no deck to take the file and
    // reports an automix error instead.
    command(dj::ACTION_mix_load, 0, textValue(file));
    const auto errors = log.take("error", dj::DJERROR_automix);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value.value<dj::UIDJError>(),
              (dj::UIDJError{dj::DJERROR_automix, QStringLiteral("Mix already in progress."), 90, 0}));
}

} // namespace
} // namespace orvane::test::engine
