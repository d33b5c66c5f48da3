// A controller's LEDs through the real start-up: a fake controller configured
// before the start with a play LED, a pause LED and a platter ring of eight
// LEDs read from a mapping file; a generated track loaded on deck 1 on the
// no-sound output, and the window's play on channel 1. The controller is
// written the play LED on, the pause LED off, and its ring turns with the
// position signal.
#include "fake_controller_app_test.h"
#include "platform/sound/file_fixtures.h"

#include <cstdio>
#include <set>

namespace {

using namespace orvane::test;
using namespace orvane::test::controller;

constexpr int playNote = 0x01;
constexpr int pauseNote = 0x02;
constexpr int firstRingNote = 0x10;
constexpr int ringLeds = 8;

// Play and pause LEDs on notes 01 and 02; ring LED i on note 10 + i, lit in
// the i-th eighth of the platter's turn.
QByteArray ledMappingFile()
{
    QByteArray controls =
        "  <control name=\"Play\"><output type=\"toggle\" message=\"9001{value}\"/></control>\n"
        "  <control name=\"Pause\"><output type=\"toggle\" message=\"9002{value}\"/></control>\n";
    QByteArray maps = "  <map name=\"Play\" action=\"chann=1  action=play\"/>\n"
                      "  <map name=\"Pause\" action=\"chann=1  action=pause\"/>\n";
    for (int i = 0; i < ringLeds; ++i) {
        const QByteArray name = "Ring" + QByteArray::number(i);
        controls += "  <control name=\"" + name + "\"><output type=\"toggle\" message=\"90" +
                    QByteArray::number(firstRingNote + i, 16) + "{value}\"/></control>\n";
        maps += "  <map name=\"" + name + "\" action=\"chann=1  action=led_jog value=&quot;range:" +
                QByteArray::number(double(i) / ringLeds) + "-" + QByteArray::number(double(i + 1) / ringLeds) +
                "&quot;\"/>\n";
    }
    return "<!DOCTYPE VivoZI>\n<midi>\n <midi-device>\n" + controls + " </midi-device>\n <midi-map>\n" + maps +
           " </midi-map>\n</midi>\n";
}

class ControllerLeds : public FakeControllerAppTest {
protected:
    void configureDeck() { FakeControllerAppTest::configureDeck(ledMappingFile(), 2 + ringLeds); }
    // The notes the controller was written with their values, from `from` on.
    std::vector<std::pair<int, int>> notes(std::size_t from = 0) const
    {
        std::vector<std::pair<int, int>> seen;
        const auto writes = fake->writes();
        for (std::size_t i = from; i < writes.size(); ++i) {
            const auto& b = writes[i].bytes;
            if (writes[i].port == "Deck A" && !writes[i].sysex && b.size() == 3 && b[0] == 0x90)
                seen.emplace_back(b[1], b[2]);
        }
        return seen;
    }
    int lastValue(int note) const
    {
        int value = -1;
        for (const auto& [n, v] : notes())
            value = n == note ? v : value;
        return value;
    }
};

TEST_F(ControllerLeds, PlayFromTheWindowLightsThePlayLedAndTurnsThePlatterRing)
{
    configureDeck();
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([] { return dj::midi::MidiController::instance()->outputDevices().size() == 1; }));

    const QString track = dir.filePath(QStringLiteral("track.wav"));
    orvane::test::sound::writeWav16(track.toStdString(), 2, 44100 * 20, orvane::test::sound::rampSample, 44100);
    dj::control_value load;
    load.text = track;
    emit window->send_ui_action(dj::ACTION_load, 1, load);
    // The load switches the transport LEDs off.
    ASSERT_TRUE(waitFor([&] { return lastValue(playNote) == 0 && lastValue(pauseNote) == 0; }));
    const std::size_t beforePlay = fake->writes().size();

    dj::control_value press;
    press.pressed = true;
    emit window->send_ui_action(dj::ACTION_play, 1, press);
    ASSERT_TRUE(waitFor([&] { return lastValue(playNote) == 127; }));
    EXPECT_EQ(lastValue(pauseNote), 0);

    // The ring follows the position signal: its LEDs light one after another.
    std::set<int> lit;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& [note, value] : notes(beforePlay)) {
            if (note >= firstRingNote && note < firstRingNote + ringLeds && value == 127)
                lit.insert(note);
        }
        return lit.size() >= 4;
    }));
    for (const auto& [note, value] : notes())
        std::printf("controller write: 90 %02X %02X\n", note, value);
}

}  // namespace
