// A deck's four sample slots on its real mixer chain: their creation from
// the settings and the default kit, the settings round trip, the published
// slot states, the sampler actions, the chain rebuild, the stretch ratio, the
// grid and the track beats that reach every slot, and the beat report's
// real-time rules.
#include "deck_chain_support.h"

#include "app/base/file_utils.h"
#include "app/base/settings_manager.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/types/audio_samples.h"
#include "support/allocation_watch.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Named: the deck tests are compiled in unity batches.
namespace deck_samples_tests {

using namespace orvane::test::deck;
using dj::audio::BassSample3;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

dj::settings_manager& settings() { return *dj::settings_manager::instance(); }

// For example, deck 1, slot 3 gives the key "sample1-3".
QString slotKey(int deck, int slot) { return QStringLiteral("sample%1-%2").arg(deck).arg(slot); }

fs::path toneWav(const std::string& name, double seconds = 0.5)
{
    // A 440 Hz tone at half amplitude, the same on every channel.
    return writeWav(name, 2, std::int64_t(seconds * kRate),
                    [](std::int64_t f, int) { return 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(f) / kRate)); });
}

// The last AUDIO_samples payload of a log.
dj::AUDIOSamples lastSamples(const std::vector<DeckEmission>& log)
{
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->code == dj::AUDIO_samples && !it->error)
            return it->value.value<dj::AUDIOSamples>();
    }
    ADD_FAILURE() << "no AUDIO_samples";
    return {};
}

class DeckSamples : public FreshChainedDeck {
protected:
    // Publishes with the given selected slot and returns the state that was sent.
    dj::AUDIOSamples published(int selected = 1)
    {
        DeckLog log(deck);
        deck.sendSamples(selected);
        return lastSamples(log.emissions);
    }
};

TEST_F(DeckSamples, FreshSettingsGiveTheDefaultKit)
{
    // Reading the samples replaces a stored count of 7 with 4.
    settings().set_property(dj::SETTINGS_audio, QStringLiteral("samples-num"), QStringLiteral("7"));
    deck.readSamples();
    EXPECT_EQ(settings().get_property(dj::SETTINGS_audio, QStringLiteral("samples-num")), QStringLiteral("4"));

    const dj::AUDIOSamples state = published(2);
    EXPECT_EQ(state.selected, 2);
    ASSERT_EQ(state.samples.size(), 4);
    const QStringList names{"HiHat", "Snare", "Kick", "Ride"};
    for (int n = 1; n <= 4; ++n) {
        const dj::AUDIOSample& s = state.samples[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(s.slot, n);
        EXPECT_EQ(s.name, names[n - 1]);
        EXPECT_EQ(s.path, FileUtils::getSamplesDir() + "/" + names[n - 1] + ".m4a");
        EXPECT_GT(s.length, 0.0);
        EXPECT_DOUBLE_EQ(s.volume, 50.0);
        // A volume of 50 % appears as 16383 on the UI's 0..32766 scale.
        EXPECT_NEAR(s.volumeUi, 16383.0, 0.5);
        EXPECT_FALSE(s.loop);
        EXPECT_FALSE(s.playing);
        EXPECT_FALSE(s.recording);
        EXPECT_EQ(deck.sampleSlot(n)->deckMixer(), deck.deckMixerStream());
    }
}

TEST_F(DeckSamples, StoredValuesWinOverTheLoadAndRoundTripForBothDecks)
{
    const QString tone = qpath(toneWav("slot-tone.wav"));
    settings().set_advanced_property(dj::SETTINGS_audio, slotKey(1, 3),
                                     QMap<QString, QString>{{"file", tone}, {"volume", "16383"}, {"loop", "1"}});
    deck.readSamples();
    EXPECT_DOUBLE_EQ(deck.getSampleVolume(3).value, 16383.0 / 32766.0 * 100.0);
    EXPECT_TRUE(deck.sampleSlot(3)->getLoop());
    EXPECT_EQ(deck.sampleSlot(3)->filePath(), tone);

    TestDeck second(2);
    ASSERT_TRUE(second.init(kRate));
    second.readSamples();
    // Eight different states: file, volume and loop per slot.
    std::vector<QString> files;
    // k 0..3 goes to deck 1's slots 1..4 and k 4..7 to deck 2's; lengths, volumes 0.1..0.8 and
    // loop on even k make all eight states differ, and loop is toggled only where it differs.
    for (int k = 0; k < 8; ++k) {
        files.push_back(qpath(toneWav("slot-" + std::to_string(k) + ".wav", 0.2 + 0.05 * k)));
        TestDeck& d = k < 4 ? deck : second;
        const int n = k % 4 + 1;
        d.loadSample(n, files.back());
        d.setSampleVolume(n, 0.1f * float(k + 1));
        if (d.sampleSlot(n)->getLoop() != (k % 2 == 0))
            d.toggleLoopForSample(n);
    }
    deck.saveConfigState();
    second.saveConfigState();
    // Releasing the settings manager makes the new decks read what was written to the file.
    dj::settings_manager::release();  // through the file

    TestDeck again1(1), again2(2);
    ASSERT_TRUE(again1.init(kRate));
    ASSERT_TRUE(again2.init(kRate));
    again1.readSamples();
    again2.readSamples();
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        TestDeck& d = k < 4 ? again1 : again2;
        const BassSample3* slot = d.sampleSlot(k % 4 + 1);
        EXPECT_EQ(slot->filePath(), files[std::size_t(k)]);
        EXPECT_TRUE(slot->isLoaded());
        // The volume is stored on the 0..32766 scale, truncated.
        EXPECT_NEAR(slot->getVolume(), 0.1 * (k + 1), 1.0 / 32766.0);
        EXPECT_EQ(slot->getLoop(), k % 2 == 0);
    }
}

TEST_F(DeckSamples, PublishedStates)
{
    {
        // Before readSamples there are no slots, so nothing is published.
        DeckLog log(deck);
        deck.sendSamples(1);
        EXPECT_TRUE(log.emissions.empty()) << "no slots, nothing published";
    }
    deck.readSamples();
    // A missing file leaves slot 3 reported as "<not loaded>" with position -1, as for the absent
    // slot 5, while the loaded slot 1 has a position.
    deck.loadSample(3, qpath(testDir() / "no-such-sample.wav"));
    const dj::AUDIOSamples state = published(3);
    ASSERT_EQ(state.samples.size(), 4);
    EXPECT_EQ(state.samples[2].slot, 3);
    EXPECT_EQ(state.samples[2].name, QStringLiteral("<not loaded>"));
    EXPECT_EQ(deck.getSamplePosition(3), -1.0);
    EXPECT_EQ(deck.getSamplePosition(5), -1.0);
    EXPECT_GE(deck.getSamplePosition(1), 0.0);
}

TEST_F(DeckSamples, SamplerActions)
{
    deck.readSamples();
    const QString a = qpath(toneWav("rename-a.wav"));
    const QString b = qpath(toneWav("rename-b.wav"));
    deck.loadSample(1, a);
    deck.loadSample(2, b);
    deck.loadSample(3, a);

    DeckLog log(deck);
    // playSample toggles: the second call stops the slot, and each call publishes.
    deck.playSample(2);
    EXPECT_TRUE(deck.sampleIsPlaying(2));
    EXPECT_TRUE(lastSamples(log.emissions).samples[1].playing);
    deck.playSample(2);
    EXPECT_FALSE(deck.sampleIsPlaying(2));
    EXPECT_FALSE(lastSamples(log.take()).samples[1].playing);

    deck.toggleLoopForSample(4);
    EXPECT_TRUE(lastSamples(log.emissions).samples[3].loop);
    deck.toggleLoopForSample(4);
    EXPECT_FALSE(lastSamples(log.take()).samples[3].loop);

    deck.setSampleVolume(2, 0.8f);
    EXPECT_NEAR(deck.getSampleVolume(2).value, 80.0, 1e-4);
    EXPECT_NEAR(lastSamples(log.take()).samples[1].volume, 80.0, 1e-4);
    // An unknown slot gives a property with max 0, value 0 and saved value -1.
    const AudioProperty missing = deck.getSampleVolume(9);
    EXPECT_EQ(missing.max, 0.0);
    EXPECT_EQ(missing.value, 0.0);
    EXPECT_EQ(missing.saved_value, -1.0);

    deck.playSample(2);
    deck.stopAllSamples();
    EXPECT_FALSE(deck.sampleIsPlaying(2));
    EXPECT_EQ(countCode(log.take(), dj::AUDIO_samples), 5);  // play, then one per slot

    // An unknown slot does nothing at all.
    for (int n : {0, 5, -1}) {
        // For slots 0, 5 and -1 every action does nothing and sends nothing.
        deck.playSample(n);
        deck.stopSample(n);
        deck.restartSample(n);
        deck.toggleLoopForSample(n);
        deck.recordSample(n);
        deck.stopRecordSample(n);
        deck.setSampleVolume(n, 0.3f);
        deck.loadSample(n, a);
        deck.saveSample(n, a);
        deck.generateSampleFromFile(n, a, 0.0, 0.1);
        EXPECT_FALSE(deck.sampleIsPlaying(n));
    }
    EXPECT_TRUE(log.emissions.empty());

    // A rename reloads exactly the slots that held the old path.
    const QString c = qpath(testDir() / "rename-c.wav");
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(c);
    ASSERT_TRUE(QFile::copy(a, c));
    deck.sampleRanamed(a, c);
    EXPECT_EQ(deck.sampleSlot(1)->filePath(), c);
    EXPECT_EQ(deck.sampleSlot(2)->filePath(), b);
    EXPECT_EQ(deck.sampleSlot(3)->filePath(), c);
    EXPECT_TRUE(deck.sampleSlot(1)->isLoaded());
    // Only slots 1 and 3 held the old path, so two reloads give two reports.
    EXPECT_EQ(countCode(log.take(), dj::AUDIO_samples), 2);
}

TEST_F(DeckSamples, ANewChainTakesEverySlotAlong)
{
    deck.readSamples();
    deck.loadSample(1, qpath(toneWav("chain-tone.wav", 1.0)));
    deck.toggleLoopForSample(1);
    deck.setSampleVolume(1, 0.3f);
    deck.playSample(1);
    const snd::Handle before = deck.deckMixerStream();

    // Initialising again builds a new chain; every slot moves to the new mixer and keeps playing
    // at its volume.
    ASSERT_TRUE(deck.init(kRate));
    ASSERT_NE(deck.deckMixerStream(), before);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(deck.sampleSlot(n)->deckMixer(), deck.deckMixerStream()) << n;
    EXPECT_TRUE(deck.sampleIsPlaying(1));
    EXPECT_FLOAT_EQ(deck.sampleSlot(1)->getVolume(), 0.3f);
    // The looped slot sounds through the new mixer.
    const std::vector<float> out = pull(16384);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f);
}

TEST_F(DeckSamples, RatioGridAndBeatsReachEverySlot)
{
    load(sineFile("slots-track.wav", 440.0));
    deck.readSamples();
    ASSERT_TRUE(deck.setPitch(8.0f, true));
    for (int n = 1; n <= 4; ++n)
        EXPECT_NEAR(deck.sampleSlot(n)->deckRatio(), deck.scratcher().getStrechRatio(), 1e-6) << n;

    ASSERT_TRUE(deck.setEditBPM(100.0));
    for (int n = 1; n <= 4; ++n) {
        // A slot of its own, given the deck's grid, fits the same way.
        BassSample3 reference(n, 2);
        reference.setDeckMixer(deck.deckMixerStream());
        ASSERT_TRUE(reference.open(deck.sampleSlot(n)->filePath(), false));
        reference.setBeatInfo(deck.trackInfo.bpmResults);
        EXPECT_DOUBLE_EQ(deck.sampleSlot(n)->targetFactor(), reference.targetFactor()) << n;
    }

    DeckLog log(deck);
    deck.receiveBeatFromTrack(7, 12.5);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(deck.sampleSlot(n)->lastTrackBeat().id, 7) << n;
        EXPECT_EQ(deck.sampleSlot(n)->lastTrackBeat().time, 12.5) << n;
    }
    // The beat is reported only when it changes: the two calls for beat 7 give one report, and
    // beat 8 gives one more.
    deck.sendCurrentBeatId();
    deck.sendCurrentBeatId();
    deck.receiveBeatFromTrack(8, 13.0);
    deck.sendCurrentBeatId();
    std::vector<qlonglong> beats;
    for (const DeckEmission& e : log.emissions) {
        if (e.code == dj::AUDIO_track_beat)
            beats.push_back(e.value.toLongLong());
    }
    EXPECT_EQ(beats, (std::vector<qlonglong>{7, 8}));
}

TEST_F(DeckSamples, BeatReportsAllocateNothingAndSurviveNewSlots)
{
    deck.readSamples();
    {
        orvane::test::AllocationWatch watch;
        // A thousand beat reports must neither allocate nor free memory.
        for (int k = 0; k < 1000; ++k)
            deck.receiveBeatFromTrack(k, 0.5 * k);
        EXPECT_EQ(watch.allocations(), 0);
        EXPECT_EQ(watch.releases(), 0);
    }
    // Beat reports from another thread while the slots are made again.
    std::atomic<bool> done{false};
    // Beats keep arriving from another thread while the slots are rebuilt three times; afterwards
    // the deck must still publish four slots.
    std::thread reporter([&] {
        for (long long k = 0; !done.load(); ++k)
            deck.receiveBeatFromTrack(k, 0.001 * double(k));
    });
    for (int round = 0; round < 3; ++round)
        deck.readSamples();
    done.store(true);
    reporter.join();
    EXPECT_EQ(published().samples.size(), 4);
}

}  // namespace deck_samples_tests
