// A sample pad from the main window: the window's action signal and the
// engine's property signal connected queued, as the start-up connects them,
// to the engine running in its own thread; the one-shot plays to its end on
// the rendered output.
#include "engine_commands_fixture.h"

#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/audio_samples.h"
#include "ui/elements/gui_view.h"

#include <QtTest/QTest>

namespace orvane::test::engine::sample_commands_window {
namespace {

// The main window, keeping the slot reports of deck 1 it receives.
class SampleWindow : public dj::view::GUIView {
public:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value) override
    {
        if (property == dj::AUDIO_samples && channel == 1)
            reports.push_back(value.value<dj::AUDIOSamples>());
    }
    // Whether the last report shows slot 1 playing; false without one.
    bool lastShowsPlaying(bool playing) const
    {
        return !reports.empty() && !reports.back().samples.isEmpty() && reports.back().samples[0].playing == playing;
    }
    std::vector<dj::AUDIOSamples> reports;
};

class SampleCommandsWindowTest : public EngineCommandsTest {};

TEST_F(SampleCommandsWindowTest, APadPlaysTheSlotAndItsEndComesBackToTheWindow)
{
    dj::registerVocabularyMetaTypes();
    dj::registerAudioMetaTypes();
    SampleWindow window;
    QObject::connect(&window, &dj::view::GUIView::send_ui_action, engine.get(),
                     &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &window,
                     &dj::view::GUIView::received_audio_property_changed, Qt::QueuedConnection);

    double length = 0.0;
    inEngine([&] {
        deck(1)->sampleSlot(1)->setLoop(false);
        length = deck(1)->sampleSlot(1)->getLength();
    });
    ASSERT_GT(length, 0.0);
    ASSERT_LT(length, 5.0);

    emit window.send_ui_action(dj::ACTION_sample_play, 1001, pressedValue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.lastShowsPlaying(true); }, 120000));
    EXPECT_EQ(window.reports.back().selected, 1);

    // The one-shot ends on the output; the engine announces the slots again.
    window.reports.clear();
    const bool ended = QTest::qWaitFor(
        [&] {
            renderMaster(0.1);
            return window.lastShowsPlaying(false);
        },
        int(length * 1000.0) * 20 + 10000);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.sampleSlot(1)->isPlaying(); }));
}

}  // namespace
}  // namespace orvane::test::engine::sample_commands_window
