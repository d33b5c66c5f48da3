// Loop in and loop out from the main window: the window's action signal and
// the engine's property signal connected queued, as the start-up connects
// them, to the engine running in its own thread.
#include "engine_commands_fixture.h"

#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_meta_types.h"
#include "ui/elements/gui_view.h"

#include <QtTest/QTest>

namespace orvane::test::engine {
namespace {

// The main window, keeping the loop reports it receives.
class LoopWindow : public dj::view::GUIView {
public:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value) override
    {
        if (property == dj::AUDIO_loop)
            loops.push_back({channel, value.value<dj::AUDIOLoop>()});
    }
    std::vector<std::pair<int, dj::AUDIOLoop>> loops;
};

class LoopCommandsWindowTest : public EngineCommandsTest {};

TEST_F(LoopCommandsWindowTest, LoopInAndOutFromTheWindowComeBackAsTheLoop)
{
    dj::registerVocabularyMetaTypes();
    dj::registerAudioMetaTypes();
    load(1, toneMp3("loops-window.mp3", {{4.0, 441.0}}));
    inEngine([&] {
        deck(1)->trackInfo.bpmResults.bpm = 120.0;
        deck(1)->trackInfo.bpmResults.beats = {dj::BeatInfo{0.0, 120.0f, 1.0f}};
    });

    LoopWindow window;
    QObject::connect(&window, &dj::view::GUIView::send_ui_action, engine.get(),
                     &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &window,
                     &dj::view::GUIView::received_audio_property_changed, Qt::QueuedConnection);

    placeAt(1, 1.0);
    emit window.send_ui_action(dj::ACTION_loop_in, 1, pressedValue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loops.empty(); }, 120000));
    EXPECT_EQ(window.loops.back().first, 1);
    EXPECT_EQ(window.loops.back().second, (dj::AUDIOLoop{1.0, 0.0, 4.0})) << "a loop start without an end";

    placeAt(1, 2.0);  // queued behind loop_in
    window.loops.clear();
    emit window.send_ui_action(dj::ACTION_loop_out, 1, pressedValue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loops.empty(); }, 120000));
    EXPECT_EQ(window.loops.back().first, 1);
    EXPECT_EQ(window.loops.back().second, (dj::AUDIOLoop{1.0, 1.0, 2.0}));
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isLooping(); }));
}

}  // namespace
}  // namespace orvane::test::engine
