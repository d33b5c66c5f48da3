// Loading and unloading a track on a deck with its mixer chain: the messages
// of a load, files that cannot be played, the library's record (autogain,
// grid, key), tag updates, the automix lead kept over loads, and the mixer
// refused when there is none.
#include "deck_chain_support.h"

#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_length.h"
#include "dsp/analysis/peak_scanner.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace orvane::test::deck;
using dj::AUDIOTrackInfo;

// Flattens a log into its codes, negating those of errors, so one list compares both the order of
// the reports and which of them were errors.
std::vector<int> propertyCodes(const std::vector<DeckEmission>& log)
{
    std::vector<int> codes;
    for (const DeckEmission& e : log)
        codes.push_back(e.error ? -e.code : e.code);
    return codes;
}

// Loading tests on a deck with a live mixer chain; autogain lives in the global mixer settings, so
// every test that turns it on leaves it off for the next.
class DeckLoading : public ChainedDeck {
protected:
    void TearDown() override { setAutogain(false); }
    static void setAutogain(bool on)
    {
        dj::global_settings.mixer.update([on](dj::cfg_mixer& m) { m.autogain = on; });
    }
};

TEST_F(DeckLoading, ALoadReportsTheTrackInOrder)
{
    const fs::path file = sineFile("load-order.wav", 441.0);
    // The same load is checked with autogain off and on; with it on, the expected list gains one
    // trailing code.
    for (bool autogain : {false, true}) {
        SCOPED_TRACE(autogain);
        setAutogain(autogain);
        DeckLog log(deck);
        ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
        std::vector<int> expected{54, 13, 10, 22, 4, 40, 25, 50, 23, 27, 28};
        if (autogain)
            expected.push_back(31);
        EXPECT_EQ(propertyCodes(log.emissions), expected);
        EXPECT_TRUE(deck.isTrackLoaded());
        EXPECT_EQ(snd::mixerOf(deck.trackStream()), deck.deckMixerStream());

        // Positions 4 and 3 are fixed by the expected order above: the length report (4 s of sine,
        // not yet reanalysed) and the media record.
        const auto length = log.emissions[4].value.value<dj::AUDIOLength>();
        EXPECT_NEAR(length.length, 4.0, 1e-9);
        EXPECT_EQ(length.count, dj::audio::BassDetectPeaksThread::pointCount(4.0));
        EXPECT_FALSE(length.reanalysed);
        EXPECT_EQ(log.emissions[3].value.value<dj::AudioMediaInfo>().id, 1);
    }
}

TEST_F(DeckLoading, AFileThatIsNotAudioIsReportedAndLeavesTheDeckEmpty)
{
    const fs::path file = testDir() / "not-audio.mp3";
    // Plain text under an audio extension, so the format check is what fails, not the file lookup.
    std::ofstream(file) << "this is a text file, not an mp3\n";
    DeckLog log(deck);
    EXPECT_FALSE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
    ASSERT_EQ(propertyCodes(log.emissions), (std::vector<int>{54, 13, -8}));
    EXPECT_EQ(log.emissions[2].channel, 1);
    EXPECT_EQ(log.emissions[2].value.value<dj::UIDJError>(),
              (dj::UIDJError{8, QStringLiteral("Unsupported file format."), 95, 1}));
    EXPECT_FALSE(deck.isTrackLoaded());
    // A failed open must not leave a scratcher behind.
    EXPECT_EQ(deck.scratcher().getPlayScratcher(), nullptr);
}

TEST(DeckLoadingWithoutMixer, IsRefusedWithAnErrorAndLeavesNothingHalfLoaded)
{
    // The deck is never given a chain with init, so it has no mixer; the error carries deck number
    // 2.
    TestDeck deck(2);
    DeckLog log(deck);
    const fs::path file = sineFile("load-no-mixer.wav", 441.0, kRate);
    EXPECT_FALSE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
    ASSERT_EQ(propertyCodes(log.emissions), (std::vector<int>{54, 13, 54, -8}));
    EXPECT_EQ(log.emissions[3].value.value<dj::UIDJError>(),
              (dj::UIDJError{8, QStringLiteral("The track could not be loaded: no audio output is open."), 95, 2}));
    // Nothing stays half-loaded: no track stream, no scratcher, and play is refused.
    EXPECT_EQ(deck.trackStream(), 0u);
    EXPECT_EQ(deck.scratcher().getPlayScratcher(), nullptr);
    EXPECT_FALSE(deck.play());
}

TEST_F(DeckLoading, AutogainFollowsTheLoudness)
{
    setAutogain(true);
    const fs::path file = sineFile("load-autogain.wav", 441.0, kRate);
    struct Case {
        float loudness;
        float gain;
    };
    // gain = -15.8 - loudness; -9 LUFS gives -6.8 dB, within the snap zone
    // (1.2 dB) of the default.
    for (const Case& c : {Case{-9999.0f, -7.2361f}, Case{-5.0f, -10.8f}, Case{-9.0f, -7.2361f}, Case{-15.0f, -0.8f}}) {
        SCOPED_TRACE(c.loudness);
        // Reset before each load so the gain left by the previous case cannot hide an autogain
        // that did nothing.
        deck.setGain(0.0f);
        AUDIOTrackInfo info = trackRecord(file);
        info.loudness = c.loudness;
        ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), info));
        EXPECT_FLOAT_EQ(deck.getGain(), c.gain);
        // The target is the linear factor 10^(dB/20) of the stored gain.
        EXPECT_NEAR(deck.gainTarget(), std::pow(10.0, c.gain / 20.0), 1e-6);
    }
}

TEST_F(DeckLoading, ARecordWithoutTempoGetsTheDefaultGridAndItsBeatTimes)
{
    const fs::path file = sineFile("load-no-bpm.wav", 441.0, kRate);
    // The record has tempo 0 and three beat times; the load fills in 90 BPM, 4/4, offset 0.25 and
    // key 3, and keeps the beat times with tempo 0.
    ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file, 0.0f, {0.1, 0.6, 0.9})));
    const dj::AUDIOBPMResults& grid = deck.trackInfo.bpmResults;
    EXPECT_EQ(grid.bpm, 90.0);
    EXPECT_TRUE(grid.path.isEmpty());
    EXPECT_EQ(grid.timeSignature, 4);
    EXPECT_EQ(grid.gridOffset, 0.25);
    ASSERT_EQ(grid.beats.size(), 3);
    for (const dj::BeatInfo& beat : grid.beats)
        EXPECT_EQ(beat.tempo, 0.0f);
    EXPECT_EQ(grid.beats[1].time, 0.6);
    EXPECT_EQ(deck.trackInfo.keyResults.key, 3);
}

TEST_F(DeckLoading, TagUpdatesApplyOnlyToTheLoadedTrack)
{
    const fs::path file = sineFile("load-tags.wav", 441.0, kRate);
    const AUDIOTrackInfo loaded = trackRecord(file);
    ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), loaded));
    DeckLog log(deck);

    // Same record under another path: the update is refused and the loaded title stays.
    AUDIOTrackInfo other = loaded;
    other.mediaInfo.path = QStringLiteral("/elsewhere/other.wav");
    other.mediaInfo.title = QStringLiteral("Other");
    EXPECT_FALSE(deck.databaseTagChanged(other));
    EXPECT_EQ(deck.trackInfo.mediaInfo.title, QStringLiteral("Generated"));

    AUDIOTrackInfo retitled = loaded;
    retitled.mediaInfo.title = QStringLiteral("New title");
    // The deck's own grid is copied in so the update differs from the loaded track only in its
    // title.
    retitled.bpmResults = deck.trackInfo.bpmResults;
    EXPECT_TRUE(deck.databaseTagChanged(retitled));
    EXPECT_EQ(deck.trackInfo.mediaInfo.title, QStringLiteral("New title"));
    EXPECT_TRUE(log.emissions.empty());
}

TEST_F(DeckLoading, ClosingAnEmptyDeckStillReportsTheUnload)
{
    DeckLog log(deck);
    // close on a deck with no track still emits one report, with value 1.
    deck.close();
    EXPECT_EQ(propertyCodes(log.emissions), (std::vector<int>{54}));
    EXPECT_EQ(log.emissions[0].value.toInt(), 1);
}

TEST_F(DeckLoading, TheAutomixLeadSurvivesLoads)
{
    const fs::path file = writeWav("load-200s.wav", 2, 200 * qint64(kRate), [](std::int64_t, int) { return 0.0f; });
    // A 10 s lead with no track gives no trigger frame (-1); after each load it is 200 s x 44100 -
    // 10 s x 44100 = 8820000 - 441000 = 8379000.
    deck.installAutomixTrigger(10.0);
    EXPECT_EQ(deck.automixTriggerFrame(), -1);
    // Loading twice shows the lead is kept and not reset by the second load.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
        EXPECT_EQ(deck.automixTriggerFrame(), 8379000);
    }
    deck.close();
    fs::remove(file);
}

TEST_F(DeckLoading, ReanalysingCountsTheFileLengthWhenSlowedDown)
{
    const fs::path file = sineFile("load-reanalyse.wav", 441.0, 2 * kRate);
    ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
    // At -50 % the current length of the 2 s file is stretched to about 4 s, while the reanalysis
    // below must still report 2 s.
    deck.setPitch(-50.0f, true);  // the stretched length doubles
    ASSERT_GT(deck.getCurrentLength(), 3.0);
    DeckLog log(deck);
    deck.reAnalyzePeaks();
    for (const DeckEmission& e : log.emissions) {
        if (e.code != dj::AUDIO_length)
            continue;
        const auto length = e.value.value<dj::AUDIOLength>();
        EXPECT_NEAR(length.length, 2.0, 1e-9);
        EXPECT_EQ(length.count, dj::audio::BassDetectPeaksThread::pointCount(2.0));
        EXPECT_TRUE(length.reanalysed);
    }
}

TEST(DeckFileHelpers, ReadLengthBitrateAndRateOfFilesAndStreams)
{
    const fs::path file = sineFile("helpers.wav", 441.0, kRate);
    const auto fileBytes = double(fs::file_size(file));
    // For a 1 s file, kbit/s = bytes x 8 / 1000 = bytes / 125, rounded to the nearest integer.
    const int bitrate = int(fileBytes / 125.0 + 0.5);

    dj::AudioMediaInfo info;
    ASSERT_TRUE(dj::audio::BassStream::updateMediaInfoWithBass(QString::fromStdString(file.string()), &info));
    EXPECT_DOUBLE_EQ(info.length, 1.0);
    EXPECT_EQ(info.bitrate, bitrate);
    EXPECT_EQ(info.sampleRate, 44100.0f);

    // The no-sound device is selected first so a decode-only stream can be opened with no output.
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle stream = snd::streamCreateFile(file.string(), snd::kDecode | snd::kPrescan | snd::kFloat);
    ASSERT_NE(stream, 0u);
    // One second of stereo 32-bit float is 44100 x 2 x 4 = 352800 bytes, which is 8 x kRate.
    EXPECT_EQ(dj::audio::BassStream::getSize(stream), 8.0 * kRate);
    EXPECT_DOUBLE_EQ(dj::audio::BassStream::getLength(stream), 1.0);
    EXPECT_EQ(dj::audio::BassStream::getBitrate(stream), bitrate);
    EXPECT_EQ(dj::audio::BassStream::getSamplerate(stream), 44100.0);
    snd::streamFree(stream);

    const fs::path text = testDir() / "helpers-not-audio.mp3";
    std::ofstream(text) << "not audio\n";
    dj::AudioMediaInfo untouched;
    // The preset length shows that a failed read leaves the record as it was.
    untouched.length = 7.0;
    EXPECT_FALSE(dj::audio::BassStream::updateMediaInfoWithBass(QString::fromStdString(text.string()), &untouched));
    EXPECT_EQ(untouched.length, 7.0);
}

} // namespace
