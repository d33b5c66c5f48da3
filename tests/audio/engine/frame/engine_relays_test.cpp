// Relays of the decks' and the recorder's signals, and the reaction to the
// loss and return of the output device.
#include "audio/engine/frame/engine_test_support.h"

#include "audio/engine/io/device_test_support.h"
#include "platform/sound/hw_test_support.h"

namespace orvane::test::engine {
namespace {

// The engine is built in SetUp(). relay() emits deck 1's property signal inside the engine, so the
// engine handles the value as if deck 1 had sent it.
class EngineRelaysTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeEngine();
    }
    void relay(dj::AUDIOEnum code, int channel, const QVariant& value)
    {
        inEngine([&] { emit decks[0]->stream_property_changed(code, channel, value); });
    }
};

TEST_F(EngineRelaysTest, SampleStoppedSendsBothDecksSampleLists)
{
    // Both decks send their sample list once, and the stop itself is not forwarded.
    relay(dj::AUDIO_sample_stopped, 1003, 0);
    EXPECT_EQ(decks[0]->sentSelections, std::vector<int>{1});
    EXPECT_EQ(decks[1]->sentSelections, std::vector<int>{1});
    EXPECT_TRUE(log.take().empty()) << "not forwarded";
}

TEST_F(EngineRelaysTest, SampleRecordTimeoutStopsThatSlot)
{
    struct Case {
        int channel;
        std::vector<int> deck1;
        std::vector<int> deck2;
    };
    // Channels 1000..1999 address deck 1 and channels 2000..2999 address deck 2, with slot =
    // channel minus the base. So 1003 gives deck 1 slot 3, and 2999 gives deck 2 slot 999. Slot 0
    // uses the deck's selected slot, which is 1 for the scripted deck. 3000, 999 and 2 address no
    // deck.
    const Case cases[] = {
        {1003, {3}, {}},
        {2000, {}, {1}},  // slot 0: the deck's selected slot
        {2999, {}, {999}},
        {3000, {}, {}},
        {999, {}, {}},
        {2, {}, {}},
    };
    for (const Case& c : cases) {
        decks[0]->stoppedSlots.clear();
        decks[1]->stoppedSlots.clear();
        relay(dj::AUDIO_sample_record_timeout, c.channel, 0);
        EXPECT_EQ(decks[0]->stoppedSlots, c.deck1) << "channel " << c.channel;
        EXPECT_EQ(decks[1]->stoppedSlots, c.deck2) << "channel " << c.channel;
    }
    EXPECT_TRUE(log.take().empty());
}

TEST_F(EngineRelaysTest, TrackEndNamesTheDecksTrack)
{
    decks[0]->trackInfo.mediaInfo.path = QStringLiteral("/music/one.flac");
    decks[1]->trackInfo.mediaInfo.path = QStringLiteral("/music/two.flac");
    // The value names the deck and the channel is ignored, so values 3 and 0 are dropped. Values 2
    // and 1 each send the path of that deck's track on channel 0.
    relay(dj::AUDIO_track_end_reached, 0, 3);
    relay(dj::AUDIO_track_end_reached, 0, 0);
    EXPECT_TRUE(log.take().empty()) << "only 1 and 2 name a deck";
    relay(dj::AUDIO_track_end_reached, 5, 2);
    relay(dj::AUDIO_track_end_reached, 5, 1);
    const auto sent = log.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, dj::AUDIO_track_ended);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].value.toString(), QStringLiteral("/music/two.flac"));
    EXPECT_EQ(sent[1].value.toString(), QStringLiteral("/music/one.flac"));
    // The automix trigger is handled without being forwarded.
    relay(dj::AUDIO_automix_trigger, 0, 1);
    EXPECT_TRUE(log.take().empty());
}

TEST_F(EngineRelaysTest, FinishedEncodingReportsTheFileThenPassesOn)
{
    dj::AudioEncodeData running;
    running.status = 1;
    running.file = QStringLiteral("/rec/a.ogg");
    dj::AudioEncodeData finished = running;
    finished.status = 2;
    relay(dj::AUDIO_encode_progress, 0, QVariant::fromValue(running));
    auto sent = log.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, dj::AUDIO_encode_progress);

    // A finished encoding is first reported as a recording of its file on channel 0, and the
    // progress value is then passed on unchanged.
    relay(dj::AUDIO_encode_progress, 0, QVariant::fromValue(finished));
    sent = log.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, dj::AUDIO_record);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].value.value<dj::AudioRecord>(), (dj::AudioRecord{QStringLiteral("/rec/a.ogg"), 0}));
    EXPECT_EQ(sent[1].code, dj::AUDIO_encode_progress);
    EXPECT_EQ(sent[1].value.value<dj::AudioEncodeData>(), finished);
}

TEST_F(EngineRelaysTest, OtherCodesAndErrorsPassUnchanged)
{
    const dj::AudioRecord record{QStringLiteral("/rec/b.wav"), 1};
    // A property from a deck with any other code goes out unchanged, on its own channel.
    relay(dj::AUDIO_record, 0, QVariant::fromValue(record));
    relay(dj::AUDIO_pitch, 2, 3.5);
    const dj::UIDJError failure{dj::DJERROR_recording, QStringLiteral("Recording Error"), 92, 0};
    const dj::UIDJError loadFailure{dj::DJERROR_track_load, QStringLiteral("no file"), 20, 1};
    inEngine([&] {
        emit decks[1]->stream_error(dj::DJERROR_track_load, 1, QVariant::fromValue(loadFailure));
    });
    // The recorder's error 7 (its relay stops the recording first).
    inEngine([&] { engine->recieved_error(dj::DJERROR_recording, 0, QVariant::fromValue(failure)); });
    const auto sent = log.take();
    // The four values come out in the order they were raised: two properties, then the deck's
    // error and the recorder's error.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].signal, "property");
    EXPECT_EQ(sent[0].code, dj::AUDIO_record);
    EXPECT_EQ(sent[0].value.value<dj::AudioRecord>(), record);
    EXPECT_EQ(sent[1].code, dj::AUDIO_pitch);
    EXPECT_EQ(sent[1].channel, 2);
    EXPECT_EQ(sent[1].value.toDouble(), 3.5);
    EXPECT_EQ(sent[2].signal, "error");
    EXPECT_EQ(sent[2].code, dj::DJERROR_track_load);
    EXPECT_EQ(sent[2].channel, 1);
    EXPECT_EQ(sent[2].value.value<dj::UIDJError>(), loadFailure);
    EXPECT_EQ(sent[3].signal, "error");
    EXPECT_EQ(sent[3].code, dj::DJERROR_recording);
    EXPECT_EQ(sent[3].value.value<dj::UIDJError>(), failure);
}

// The output device goes away and comes back (scripted sound cards).
class EngineDeviceTest : public orvane::test::audio::DeviceTest {
protected:
    // The settings are renewed after the base device setup, so each test starts from fresh engine
    // settings.
    void SetUp() override
    {
        DeviceTest::SetUp();
        freshEngineSettings();
    }
    void TearDown() override
    {
        // The engine is destroyed before the settings are renewed and the scripted cards are torn
        // down.
        engine.reset();
        freshEngineSettings();
        DeviceTest::TearDown();
    }
    void deviceChange()
    {
        // A blocking queued call runs the device check in the engine's thread and waits for it to
        // finish. The assertion fails if the invocation cannot be made.
        ASSERT_TRUE(QMetaObject::invokeMethod(engine.get(), [this] { engine->received_WMDeviceChange(); },
                                              Qt::BlockingQueuedConnection));
    }
    std::unique_ptr<dj::audio::BassControl> engine;
    std::array<ScriptedDeck*, 2> decks{};
    SignalLog log;
};

TEST_F(EngineDeviceTest, LossIsReportedOnceAndTheReturnReopensTheOutputs)
{
    using orvane::test::sound::card;
    // One scripted card is listed, and it must become the current output and open before the
    // engine exists.
    fake->add(card("alsa:a:0", "Card A", 2, 0));
    list();
    dj::audio::AudioElementList routes;
    ASSERT_EQ(dj::audio::AudioRouting::readAudioElements(routes, false).kind, dj::DJERROR_none);
    const auto current = dj::audio::AudioRouting::getCurrentOutputDevice();
    ASSERT_TRUE(current);
    ASSERT_EQ(current->driver(), QStringLiteral("alsa:a:0"));
    ASSERT_TRUE(orvane::test::audio::open(*current));

    dj::audio::BassControlSetup setup;
    // The deck factory records each deck by its id - 1, so the test can drive both decks.
    setup.deckFactory = [this](int id, dj::audio::BassRecordStream* recorder, QObject* parent) {
        auto* deck = new ScriptedDeck(id, recorder, parent);
        decks[id - 1] = deck;
        return deck;
    };
    // The load script is empty, and startMonitor is false, so no timer ticks interfere with the
    // signal log.
    setup.cpuLoad = std::make_unique<ScriptedCpuLoad>(std::vector<std::vector<dj::audio::CpuTicks>>{});
    setup.arguments = {QStringLiteral("orvane")};
    setup.startMonitor = false;
    engine = std::make_unique<dj::audio::BassControl>(std::move(setup));
    log.connectTo(engine.get());
    decks[0]->trackLoaded = true;
    decks[0]->playing = true;
    decks[1]->trackLoaded = true;

    // The current device is still present, so the check emits nothing.
    deviceChange();
    EXPECT_TRUE(log.take().empty()) << "present: nothing to say";

    // The card list must change and be announced before the check can see the loss.
    fake->remove("alsa:a:0");
    fake->notifyListChanged();
    deviceChange();
    auto sent = log.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].signal, "error");
    EXPECT_EQ(sent[0].code, dj::DJERROR_audio_device);
    EXPECT_EQ(sent[0].channel, 0);
    const auto lost = sent[0].value.value<dj::UIDJError>();
    EXPECT_EQ(lost.kind, dj::DJERROR_audio_device);
    EXPECT_EQ(lost.priority, 10);
    EXPECT_EQ(lost.text, QStringLiteral("Output device disconnected - Please reconnect device or select another "
                                        "output device from audio settings"));
    // Only the playing deck is paused, but both decks have their current device disabled once.
    EXPECT_EQ(decks[0]->calls["pause"], 1) << "the playing deck is paused";
    EXPECT_EQ(decks[1]->calls["pause"], 0) << "a stopped deck is left alone";
    EXPECT_FALSE(decks[0]->playing);
    for (ScriptedDeck* deck : decks)
        EXPECT_EQ(deck->calls["setCurrentDeviceEnabled(false)"], 1);

    // The loss is remembered, so checking again while the card is gone stays silent.
    deviceChange();
    EXPECT_TRUE(log.take().empty()) << "still gone: reported once";

    // Once the card returns, an override signal comes first, then a reconnection message with kind
    // none and priority 10.
    fake->add(card("alsa:a:0", "Card A", 2, 0));
    fake->notifyListChanged();
    deviceChange();
    sent = log.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].signal, "override") << "the audio page re-opens the outputs";
    EXPECT_EQ(sent[1].signal, "error");
    const auto back = sent[1].value.value<dj::UIDJError>();
    EXPECT_EQ(back, (dj::UIDJError{dj::DJERROR_none, QStringLiteral("Output device reconnected"), 10, 0}));
    deviceChange();
    EXPECT_TRUE(log.take().empty()) << "back: reported once";
}

TEST_F(EngineDeviceTest, NoCurrentOutputDeviceMeansNothing)
{
    // No card is added and no deck factory is set. Without a current output device the check has
    // nothing to report.
    dj::audio::BassControlSetup setup;
    setup.cpuLoad = std::make_unique<ScriptedCpuLoad>(std::vector<std::vector<dj::audio::CpuTicks>>{});
    setup.arguments = {QStringLiteral("orvane")};
    setup.startMonitor = false;
    engine = std::make_unique<dj::audio::BassControl>(std::move(setup));
    log.connectTo(engine.get());
    deviceChange();
    EXPECT_TRUE(log.take().empty());
}

} // namespace
} // namespace orvane::test::engine
