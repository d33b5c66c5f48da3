// The real engine's state reaching a controller's LEDs: the program's engine
// in its own thread on the no-sound output, its three state signals connected
// to an output device over the fake MIDI back end as the controller engine
// connects them, a generated track loaded on deck 1 and played.
#include "app/base/settings_manager.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_meta_types.h"
#include "library/db/playlist_database.h"
#include "output_device_support.h"
#include "platform/sound/file_fixtures.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace dj;
using orvane::test::outputBinding;

// Note numbers that the bindings below put in their second byte; they must agree with the hex
// digits in "9001{value}" and "9002{value}".
constexpr int playNote = 0x01;
constexpr int pauseNote = 0x02;
// The ring's LEDs sit on eight consecutive notes, 0x10 up to 0x17, each bound to one eighth of the
// value range.
constexpr int firstRingNote = 0x10;
constexpr int ringLeds = 8;

class StateToController : public orvane::test::OutputDeviceTest {
protected:
    void SetUp() override
    {
        OutputDeviceTest::SetUp();
        registerAudioMetaTypes();
        // Removes any settings file left by an earlier run, so the engine starts from its defaults
        // with a writable store.
        freshSettings();
        // The library the load asks for the track's facts, as the start-up
        // makes it; no analysis runs.
        dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dbase::HPlaylistDatabase::getInstance();
        dbase::HPlaylistDatabase::setAnalyzeHooks([](const QString&, float, int, enAnalyzePriority) {},
                                                  [](int, bool) {});
        engine = audio::BassControl::instance();
        engine->init();
    }
    void TearDown() override
    {
        // The device goes before the engine is released, the reverse of the order they were set up
        // in.
        device.reset();
        audio::BassControl::release();
        dbase::HPlaylistDatabase::setAnalyzeHooks({}, {});
        dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        freshSettings();
        OutputDeviceTest::TearDown();
    }
    static void freshSettings()
    {
        // The settings singleton is released before its file is deleted, and the store is then
        // made writable again.
        settings_manager::release();
        QFile::remove(settings_manager::settings_file_path());
        settings_manager::set_read_only(false);
    }
    // Queues the action on the engine's thread, as the user interface would send it; the lambda
    // copies action, channel and value, so the queued call does not read this frame. A failed
    // ASSERT_TRUE returns from this helper only.
    void command(UIActionEnum action, int channel, const control_value& value)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(
            engine, [=, this] { engine->received_ui_action(action, channel, value); }, Qt::QueuedConnection));
    }
    // The notes written with their values, e.g. {0x01, 0x7F}.
    std::vector<std::pair<int, int>> notes(std::size_t from = 0) const
    {
        std::vector<std::pair<int, int>> seen;
        // auto takes a copy, a snapshot of the writes made so far.
        const auto writes = midiFake->writes();
        for (std::size_t i = from; i < writes.size(); ++i) {
            if (writes[i].bytes.size() == 3)
                seen.emplace_back(writes[i].bytes[1], writes[i].bytes[2]);
        }
        return seen;
    }
    int lastValue(int note) const
    {
        // The last write for the note wins: {0x01, 0x00} then {0x01, 0x7F} give 127. A note that
        // was never written gives -1.
        int value = -1;
        for (const auto& [n, v] : notes())
            value = n == note ? v : value;
        return value;
    }

    audio::BassControl* engine = nullptr;
    std::unique_ptr<dj::midi::MidiOutputDevice> device;
    // Holds the generated track; QTemporaryDir removes it along with the fixture.
    QTemporaryDir files;
};

TEST_F(StateToController, PlayingDeckOneLightsPlayAndTurnsThePlatterRing)
{
    QList<ConsoleAction> bindings;
    ConsoleAction play = outputBinding(QStringLiteral("9001{value}"));
    ConsoleAction pause = outputBinding(QStringLiteral("9002{value}"));
    pause.action = ACTION_pause;
    bindings << play << pause;
    for (int i = 0; i < ringLeds; ++i) {
        // Two zero-padded hex digits: i = 0 gives "9010{value}", and i = 7 gives "9017{value}".
        ConsoleAction ring = outputBinding(QStringLiteral("90%1{value}").arg(firstRingNote + i, 2, 16, QLatin1Char('0')));
        ring.action = ACTION_led_jog;
        ring.value.kind = VALUE_range;
        // LED i covers i/8 to (i+1)/8 of the value, e.g. LED 3 covers 0.375 to 0.5.
        ring.value.range_min = float(i) / ringLeds;
        ring.value.range_max = float(i + 1) / ringLeds;
        bindings << ring;
    }
    setBindings(orvane::test::outputConsole(), bindings);
    device = makeDevice(orvane::test::outputConsole());
    ASSERT_TRUE(device->isOpen());
    // The engine emits from its own thread, and the device was made in this one, so these
    // automatic connections deliver queued; the qWaitFor calls below process the events that carry
    // them.
    QObject::connect(engine, &audio::BassControl::send_audio_property_changed, device.get(),
                     &dj::midi::MidiOutputDevice::received_audio_property_changed);
    QObject::connect(engine, &audio::BassControl::send_audio_position_changed, device.get(),
                     &dj::midi::MidiOutputDevice::received_audio_position_changed);
    QObject::connect(engine, &audio::BassControl::send_audio_visuals_changed, device.get(),
                     &dj::midi::MidiOutputDevice::receive_audio_visuals_changed);

    const QString track = files.filePath(QStringLiteral("track.wav"));
    orvane::test::sound::writeWav16(track.toStdString(), 2, 44100 * 20, orvane::test::sound::rampSample, 44100);
    control_value load;
    load.text = track;
    command(ACTION_load, 1, load);
    // The load switches the transport LEDs off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastValue(playNote) == 0 && lastValue(pauseNote) == 0; }, 120000));
    // Writes made before play are skipped when the ring is checked, so LEDs lit during the load
    // don't count.
    const std::size_t beforePlay = midiFake->writes().size();

    control_value press;
    press.pressed = true;
    command(ACTION_play, 1, press);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastValue(playNote) == 127; }, 120000));
    EXPECT_EQ(lastValue(pauseNote), 0);

    // The ring follows the position signal: LEDs light one after the other.
    std::set<int> lit;
    // Each poll rescans every write since play, and the set keeps only distinct notes, so four
    // different ring LEDs at 127 are needed. EXPECT rather than ASSERT lets the writes still be
    // printed after a timeout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& [note, value] : notes(beforePlay)) {
                if (note >= firstRingNote && note < firstRingNote + ringLeds && value == 127)
                    lit.insert(note);
            }
            return lit.size() >= 4;
        },
        20000));
    // Each write is printed as a fixed 90 followed by its note and value.
    for (const auto& [note, value] : notes())
        std::printf("controller write: 90 %02X %02X\n", note, value);
}

}  // namespace
