// Automix and the mix commands over two real decks on the no-sound output
// and the library's real walk over a playlist of generated files: the start
// and its errors, the question, the crossfade timer (driven by hand with a
// manual millisecond clock), the lead point, the configuration and mix now.
#include "engine_commands_fixture.h"

#include "app/core/message_box_provider.h"
#include "audio/engine/types/analyze_data.h"
#include "library/models/types/automix_options.h"

#include <QtCore/QTemporaryDir>

#include <atomic>

namespace orvane::test::engine {
namespace {

using dj::audio::BassControl;
using dj::audio::BassStream;

// kKey is both the playlist key and the channel that automix commands, errors and questions carry.
// kTickMs is the spacing between crossfade ticks.
constexpr int kKey = 42;
constexpr int kTickMs = 33;

class AutomixCommandsTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        // The engine's automix clock reads nowMs, so automix time only moves when a test adds to
        // nowMs.
        inEngine([this] { engine->setAutomixClock([this] { return nowMs.load(); }); });
        // No modal box: the test answers the question itself.
        QObject::disconnect(engine.get(), &BassControl::show_messageBox, dj::MessageBoxProvider::instance(), nullptr);
        // A DirectConnection runs the lambda on the thread that emits the signal, so the recorded
        // questions are guarded by questionMutex.
        QObject::connect(engine.get(), &BassControl::show_messageBox, engine.get(),
                         [this](QMessageBox::Icon, QString, QString text, QMessageBox::StandardButtons, int channel) {
                             std::lock_guard lock(questionMutex);
                             questions.push_back({text, channel});
                         }, Qt::DirectConnection);
        // Library UI actions reach the engine as queued calls, so they arrive in the engine's
        // event loop; settle() waits on it for them.
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action, engine.get(), &BassControl::received_ui_action,
                         Qt::QueuedConnection);
        // Selects the playlist and makes three 3-second tones at 300, 500 and 700 Hz. log.take()
        // then drops what setup emitted, so tests see only their own emissions.
        library()->SetPlaylist(QStringLiteral("list"), true);
        for (int i = 0; i < 3; ++i)
            tracks.append(toneMp3("automix" + std::to_string(i) + ".mp3", {{3.0, 300.0 + 200.0 * i}}));
        log.take();
    }
    // Replaces the track list under key with one track per path, in the given order.
    void setList(int key, const QStringList& paths)
    {
        dj::dbase::TrackList list;
        for (const QString& path : paths)
            list.append(dj::dbase::TrackPtr::create(QFileInfo(path), false, false));
        library()->setTrackList(key, list);
    }
    // Starts automix on the playlist under kKey and lets both decks decode.
    void startAutomix(const QStringList& paths)
    {
        setList(kKey, paths);
        command(dj::ACTION_automix, kKey);
        settle();
    }
    // Lets the library's queued configuration arrive and the decks decode.
    void settle()
    {
        inEngine([] {});
        // Only decks that have a track loaded are waited on, so an empty deck 2 does not block.
        for (int id : {1, 2}) {
            if (onDeck<bool>(id, [](BassStream& d) { return d.isTrackLoaded(); }))
                waitForAudio(id);
        }
    }
    void leadPoint()
    {
        // Sends the lead-point trigger straight to the engine, as if the playing deck had reached
        // its lead point.
        inEngine([this] { engine->recieved_audio_property_changed(dj::AUDIO_automix_trigger, 0, 0); });
    }
    // One crossfade tick 33 ms after the last; returns the crossfader.
    float tick()
    {
        // Advancing the clock first makes the timer see exactly 33 ms since the last tick. The
        // crossfader is read in the same engine call, so no other tick can run in between.
        nowMs += kTickMs;
        float position = 0.0f;
        inEngine([&] {
            engine->onAutomixCrossfadeTimer();
            position = engine->getCrossfader();
        });
        return position;
    }
    // Runs f on the engine thread and returns its result. T must be default-constructible.
    template <typename T>
    T read(const std::function<T(BassControl&)>& f)
    {
        T result{};
        inEngine([&] { result = f(*engine); });
        return result;
    }
    int automix() { return read<int>([](BassControl& e) { return e.isAutomix(); }); }
    bool fading() { return read<int>([](BassControl& e) { return e.isAutomixFading(); }) != 0; }
    int fadeTime() { return read<int>([](BassControl& e) { return e.automixFadeTime(); }); }
    float crossfader() { return read<float>([](BassControl& e) { return e.getCrossfader(); }); }
    QString loadedPath(int id)
    {
        // Returns an empty string for a deck with no track.
        return onDeck<QString>(id, [](BassStream& d) { return d.isTrackLoaded() ? d.trackInfo.mediaInfo.path : QString(); });
    }
    double lead(int id)
    {
        return onDeck<double>(id, [](BassStream& d) { return d.automixLead(); });
    }
    // Ticks until the crossfade ends; returns the positions.
    std::vector<float> crossfade(int limit = 400)
    {
        std::vector<float> positions;
        // limit caps a crossfade that never ends. A 4-second fade at 33 ms per tick needs about
        // 4000 / 33 ≈ 121 ticks.
        while (fading() && int(positions.size()) < limit)
            positions.push_back(tick());
        return positions;
    }
    std::vector<dj::UIDJError> automixErrors()
    {
        std::vector<dj::UIDJError> out;
        // Takes every automix error logged since the last take; each one must carry kKey as its
        // channel.
        for (const Emission& e : log.take("error", dj::DJERROR_automix)) {
            EXPECT_EQ(e.channel, kKey);
            out.push_back(e.value.value<dj::UIDJError>());
        }
        return out;
    }
    struct Question {
        QString text;
        int channel;
    };
    std::vector<Question> takeQuestions()
    {
        std::lock_guard lock(questionMutex);
        // Hands back the recorded questions and leaves the list empty, all under the lock.
        return std::exchange(questions, {});
    }
    void answer(int res)
    {
        // Answers the pending question for kKey, then lets what the answer started arrive and
        // decode.
        dj::MessageBoxProvider::instance()->SendResult(res, kKey);
        settle();
    }

    // The clock starts at 1,000,000 ms. The full-playlist test computes time from the same base.
    std::atomic<qint64> nowMs{1'000'000};
    QStringList tracks;
    std::mutex questionMutex;
    std::vector<Question> questions;
};

TEST_F(AutomixCommandsTest, StartLoadsTheFirstTrackOnDeckOneAndTheNextOnDeckTwo)
{
    startAutomix(tracks);
    EXPECT_EQ(automix(), 1);
    EXPECT_EQ(loadedPath(1), tracks[0]);
    EXPECT_EQ(loadedPath(2), tracks[1]);
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(playing(2));
    EXPECT_FLOAT_EQ(crossfader(), 0.0f);
    // Both decks start with a 4-second lead, matching the default fade time of 4 checked in
    // ConfigurationAndContinue.
    EXPECT_DOUBLE_EQ(lead(1), 4.0);
    EXPECT_DOUBLE_EQ(lead(2), 4.0);
    // The progress joins with automix: track 1 of 3... then 2 of 3 once deck 2 is prepared.
    const auto progress = log.take("property", dj::AUDIO_automix_progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().value.value<dj::AudioAnalyzeData>().trackNumber, 1);
    EXPECT_EQ(progress.front().value.value<dj::AudioAnalyzeData>().trackCount, 3);
}

TEST_F(AutomixCommandsTest, EachStartErrorLeavesAutomixOff)
{
    // A path in the tracks' folder that is never created.
    const QString missing = QFileInfo(tracks[0]).dir().filePath(QStringLiteral("missing.mp3"));
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString text;
    };
    // The cases run in order against one fixture. The third case starts automix, switches it off,
    // stops deck 1 and deselects the playlist, so only the missing selection remains.
    const std::vector<Case> cases{
        {"no list", [] {}, QStringLiteral("There are no tracks in the playlist.")},
        {"all missing", [&] { setList(kKey, {missing}); }, QStringLiteral("Playlist items are not found!")},
        {"no playlist selected after a start",
         [&] {
             startAutomix(tracks);
             command(dj::ACTION_automix, kKey);  // off again
             ASSERT_EQ(automix(), 0);
             command(dj::ACTION_stop, 1);
             library()->SetPlaylist(QString(), false);
             log.take();
         },
         QStringLiteral("Please select a playlist first!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        command(dj::ACTION_automix, kKey);
        EXPECT_EQ(automix(), 0);
        const auto errors = automixErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.text);
        // Each start error has priority 90 and leaves deck 1 stopped.
        EXPECT_EQ(errors[0].priority, 90);
        EXPECT_FALSE(playing(1));
    }
}

TEST_F(AutomixCommandsTest, FourSecondCrossfadeMovesAcrossInAbout121Ticks)
{
    startAutomix(tracks);
    leadPoint();
    EXPECT_TRUE(playing(2));
    EXPECT_TRUE(fading());
    const std::vector<float> positions = crossfade();
    // 4 s in 33 ms steps gives about 121.2 ticks, so 120 to 122 positions. They must rise without
    // a step back and end at exactly 100.
    EXPECT_GE(positions.size(), 120u);
    EXPECT_LE(positions.size(), 122u);
    EXPECT_LT(positions.front(), 2.0f);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_FLOAT_EQ(positions.back(), 100.0f);
    EXPECT_FALSE(read<bool>([](BassControl& e) { return e.automixTimerRunning(); }));
    EXPECT_EQ(automix(), 1);
}

TEST_F(AutomixCommandsTest, ASecondLeadPointDuringTheCrossfadeSwitchesAutomixOff)
{
    startAutomix(tracks);
    leadPoint();
    for (int i = 0; i < 30; ++i)
        tick();
    const float before = crossfader();
    // A second lead point during the fade switches automix off. The timer is then stopped by the
    // next tick rather than by this call.
    leadPoint();
    EXPECT_EQ(automix(), 0);
    // The next tick ends the crossfade one step further, on the same side.
    const float stoppedAt = tick();
    EXPECT_FALSE(fading());
    EXPECT_FALSE(read<bool>([](BassControl& e) { return e.automixTimerRunning(); }));
    // The stopping tick still moves the crossfader by less than one unit, on the same side.
    EXPECT_GT(stoppedAt, before);
    EXPECT_LT(stoppedAt, before + 1.0f);
}

TEST_F(AutomixCommandsTest, MixWithoutAutomixCrossfadesFromThePlayingDeck)
{
    load(2, tracks[1]);
    command(dj::ACTION_play, 2);
    // Deck 1 becomes the active deck (index 0) with the mix: right to left.
    command(dj::ACTION_mix, 1, textValue(tracks[0]));
    waitForAudio(1);
    EXPECT_TRUE(playing(1));
    EXPECT_TRUE(fading());
    EXPECT_FLOAT_EQ(crossfader(), 100.0f);
    const std::vector<float> positions = crossfade();
    ASSERT_GE(positions.size(), 120u);
    EXPECT_TRUE(std::is_sorted(positions.rbegin(), positions.rend()));
    EXPECT_FLOAT_EQ(positions.back(), 0.0f);
    EXPECT_FALSE(playing(2));
    EXPECT_TRUE(playing(1));
}

TEST_F(AutomixCommandsTest, MixWithoutAutomixJumpsWhenTheOtherDeckIsSilent)
{
    load(2, tracks[1]);
    // Deck 2 is loaded but not playing, so the mix jumps the crossfader to 0 without a fade.
    command(dj::ACTION_mix, 1, textValue(tracks[0]));
    waitForAudio(1);
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(fading());
    EXPECT_FLOAT_EQ(crossfader(), 0.0f);
}

TEST_F(AutomixCommandsTest, MixDuringAutomixOfATrackThatDoesNotOpenKeepsThePlayingDeck)
{
    startAutomix(tracks);
    const QString broken = QFileInfo(tracks[0]).dir().filePath(QStringLiteral("broken.mp3"));
    {
        // 4096 bytes of 'x' will not decode as an MP3, so the mix cannot bring it in.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    command(dj::ACTION_mix, 0, textValue(broken));
    EXPECT_FALSE(fading());
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(playing(2));
    // The automix deck stays deck 1 and automix stays on.
    EXPECT_EQ(read<int>([](BassControl& e) { return e.automixDeck() ? e.automixDeck()->getId() : 0; }), 1);
    EXPECT_EQ(automix(), 1);
}

TEST_F(AutomixCommandsTest, MixDuringAutomixBringsTheTrackInOnTheOtherDeck)
{
    startAutomix(tracks);
    command(dj::ACTION_mix, 0, textValue(tracks[2]));
    waitForAudio(2);
    EXPECT_EQ(loadedPath(2), tracks[2]);
    EXPECT_TRUE(playing(2));
    EXPECT_TRUE(fading());
    // During the crossfade another mix is refused.
    log.take();
    // While the fade from the previous mix runs, this mix is refused with "Mix already in
    // progress."
    command(dj::ACTION_mix, 0, textValue(tracks[1]));
    const auto errors = log.take("error", dj::DJERROR_automix);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value.value<dj::UIDJError>().text, QStringLiteral("Mix already in progress."));
}

TEST_F(AutomixCommandsTest, AQuestionWhileADeckPlaysAndItsAnswers)
{
    // No is answered first and Yes second. The No pass stops deck 2 at its end, so the Yes pass
    // starts from the same state after reloading and playing it.
    for (int res : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        SCOPED_TRACE(res);
        load(2, tracks[2]);
        command(dj::ACTION_play, 2);
        setList(kKey, tracks);
        command(dj::ACTION_automix, kKey);
        const auto asked = takeQuestions();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text,
                  QStringLiteral("Starting automix will unload the playing decks. Do you want to continue?"));
        EXPECT_EQ(asked[0].channel, kKey);
        // Until the answer every command is dropped.
        command(dj::ACTION_play, 1);
        command(dj::ACTION_stop, 2);
        EXPECT_TRUE(playing(2));
        answer(res);
        if (res == QMessageBox::No) {
            EXPECT_EQ(automix(), 0);
            EXPECT_TRUE(playing(2));
            EXPECT_EQ(loadedPath(2), tracks[2]);
            command(dj::ACTION_stop, 2);
        } else {
            EXPECT_EQ(automix(), 1);
            EXPECT_EQ(loadedPath(1), tracks[0]);
            EXPECT_EQ(loadedPath(2), tracks[1]);
            EXPECT_FALSE(playing(2));
        }
    }
}

TEST_F(AutomixCommandsTest, ConfigurationAndContinue)
{
    // Asking for the configuration before any start reports the default fade time of 4.
    command(dj::ACTION_automix_config, kKey, pressedValue(0.0, false));
    EXPECT_EQ(fadeTime(), 4);
    startAutomix(tracks);
    // The new fade time of 2 also sets both decks' lead to 2, so the lead follows the fade time.
    library()->SetFadeDuration(2);
    library()->SendAutomixOptions();
    settle();
    EXPECT_EQ(fadeTime(), 2);
    EXPECT_DOUBLE_EQ(lead(1), 2.0);
    EXPECT_DOUBLE_EQ(lead(2), 2.0);
    // automix_continue while automix runs does nothing.
    log.take();
    command(dj::ACTION_automix_continue, kKey);
    EXPECT_TRUE(takeQuestions().empty());
    EXPECT_TRUE(log.take("property", dj::AUDIO_automix).empty());
    EXPECT_EQ(loadedPath(2), tracks[1]);
}

TEST_F(AutomixCommandsTest, APlaylistThatDoesNotDecodeEndsAutomixAfterBoundedAttempts)
{
    QStringList broken;
    for (int i = 0; i < 3; ++i) {
        broken.append(QFileInfo(tracks[0]).dir().filePath(QStringLiteral("bad%1.mp3").arg(i)));
        QFile file(broken.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // With repeat on, the library's walk would keep offering the three broken files. Only a
    // bounded number of failed loads ends automix.
    library()->SetAutomixRepeat(true);  // the walk alone would never end
    setList(kKey, broken);
    command(dj::ACTION_automix, kKey);
    EXPECT_EQ(automix(), 0);
    EXPECT_FALSE(playing(1));
    EXPECT_TRUE(loadedPath(2).isEmpty());
    // Three attempts: the walk moved twice past the first track.
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), 2);
}

TEST_F(AutomixCommandsTest, PrepareNextLoadsEmptiesOrEndsAutomix)
{
    // Without an automix deck nothing happens.
    command(dj::ACTION_automix_prepare_next, 0, textValue(tracks[2]));
    EXPECT_TRUE(loadedPath(2).isEmpty());
    startAutomix(tracks);
    // The library sends its record of the track with the path.
    dj::control_value next = textValue(tracks[2]);
    // The extra carries the library's record for the track next to its path.
    next.extra = QVariant::fromValue(library()->GetMediaInfo(tracks[2], false, -1, dj::ANALYZE_background));
    command(dj::ACTION_automix_prepare_next, 0, next);
    EXPECT_EQ(loadedPath(2), tracks[2]);
    // An empty path empties deck 2 but keeps automix on. A path that does not exist also empties
    // it and ends automix.
    command(dj::ACTION_automix_prepare_next, 0, textValue(QString()));
    EXPECT_TRUE(loadedPath(2).isEmpty());
    EXPECT_EQ(automix(), 1);
    command(dj::ACTION_automix_prepare_next, 0, textValue(QFileInfo(tracks[0]).dir().filePath(QStringLiteral("none.mp3"))));
    EXPECT_TRUE(loadedPath(2).isEmpty());
    EXPECT_EQ(automix(), 0);
}

// The level of a tone of `hz` in the window (Goertzel), as an amplitude.
double toneLevel(const std::vector<float>& samples, std::size_t begin, std::size_t end, double hz)
{
    // w is the tone's angle per sample at the output rate, and c is the Goertzel feedback
    // coefficient.
    const double w = 2.0 * M_PI * hz / kOutputRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The window's power at hz. 2·sqrt(power)/N turns it into an amplitude: a sine of amplitude A
    // exactly on hz gives power of about (A·N/2)², so the result is about A. max() keeps rounding
    // from taking sqrt of a tiny negative value.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(end - begin);
}

TEST_F(AutomixCommandsTest, PlaysAPlaylistOfThreeTracksWithTwoSecondCrossfades)
{
    // Three 6-second tones, one per track, so each track can be told apart in the mix by its
    // frequency.
    const std::array<double, 3> tones{300.0, 500.0, 700.0};
    QStringList playlist;
    for (std::size_t i = 0; i < tones.size(); ++i)
        playlist.append(toneMp3("playlist" + std::to_string(i) + ".mp3", {{6.0, tones[i]}}));
    library()->SetFadeDuration(2);
    startAutomix(playlist);
    ASSERT_EQ(fadeTime(), 2);
    ASSERT_EQ(automix(), 1);
    snd::deviceCaptureTake(snd::kNullOutputDevice);  // what the loads rendered

    // 16 s of output in 33 ms steps; the crossfade clock follows the output.
    std::vector<float> left;
    // Frames per 33 ms tick; for example, a rate of 48000 gives 48000 · 33 / 1000 = 1584.
    const std::size_t step = kOutputRate * kTickMs / 1000;
    while (left.size() < std::size_t(16 * kOutputRate)) {
        const std::vector<float> out = render(step);
        // Only channel 0 of the interleaved output is kept.
        for (std::size_t f = 0; f < out.size() / kNullChannels; ++f)
            left.push_back(out[f * kNullChannels]);
        // The clock is set from the frames rendered, so the crossfade follows output time, not the
        // wall clock.
        nowMs = 1'000'000 + qint64(left.size()) * 1000 / kOutputRate;
        inEngine([this] {
            if (engine->isAutomixFading())
                engine->onAutomixCrossfadeTimer();
        });
    }
    // Three 6-second tracks with two 2-second overlaps take 14 s, so automix has ended within the
    // 16 s rendered.
    EXPECT_EQ(automix(), 0);

    // Per 250 ms window: which tracks sound (level above a third of the loudest).
    const std::size_t window = kOutputRate / 4;
    std::vector<std::array<bool, 3>> sounding;
    double loudest = 0.0;
    std::vector<std::array<double, 3>> levels;
    for (std::size_t b = 0; b + window <= left.size(); b += window) {
        std::array<double, 3> l{};
        for (std::size_t t = 0; t < 3; ++t) {
            l[t] = toneLevel(left, b, b + window, tones[t]);
            loudest = std::max(loudest, l[t]);
        }
        levels.push_back(l);
    }
    ASSERT_GT(loudest, 0.1);
    for (const auto& l : levels)
        sounding.push_back({l[0] > loudest / 3, l[1] > loudest / 3, l[2] > loudest / 3});
    // The tracks in order, each overlapping the next, and silence at the end.
    std::array<int, 3> first{-1, -1, -1};
    std::array<int, 3> last{-1, -1, -1};
    // first and last hold the first and last window in which each track sounds, or -1 if it never
    // does.
    for (int w = 0; w < int(sounding.size()); ++w) {
        for (std::size_t t = 0; t < 3; ++t) {
            if (!sounding[std::size_t(w)][t])
                continue;
            if (first[t] < 0)
                first[t] = w;
            last[t] = w;
        }
    }
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        ASSERT_GE(first[t], 0);
        // About six seconds of each track (24 windows), the first from its start.
        EXPECT_NEAR(last[t] - first[t] + 1, 24, 3);
    }
    EXPECT_EQ(first[0], 0);
    EXPECT_LT(first[0], first[1]);
    EXPECT_LT(first[1], first[2]);
    // Each crossfade: the next track comes in about two seconds before the end.
    EXPECT_NEAR(last[0] - first[1] + 1, 8, 3);
    EXPECT_NEAR(last[1] - first[2] + 1, 8, 3);
    // The last track must fall silent at least 4 windows (1 s) before the end of the capture.
    EXPECT_LT(last[2], int(sounding.size()) - 4);
    EXPECT_TRUE(loadedPath(2).isEmpty());
}

} // namespace
} // namespace orvane::test::engine
