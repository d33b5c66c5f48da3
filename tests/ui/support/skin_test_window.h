#pragma once
// The test window of the skin's tests: the bench's TestWindow ("resizable_skin")
// with what the live main window adds for the skin's elements.
//
//   orvane::test::views::BenchEngine engine;
//   orvane::test::views::SkinTestWindow window;
//   engine.connect(&window);
//   auto* play = new dj::view::play_button_deck1(&window);
//   QTest::mouseClick(play, Qt::LeftButton);
//   window.received  // every action that reached receive_action, in order
//   window.received_audio_property_changed(dj::AUDIO_play, 1, QVariant());  // an engine report
//   window.announceResize(1280, 720);  // emits send_resize_event(1280, 720)
//
// Every action that reaches receive_action is recorded. The window's own
// actions (close, minimise, maximise, about, settings) are only recorded, so
// no quit question, splash or settings window opens; all others go on to the
// base, which sends them to the engine or back to the views.
#include "ui/support/views_bench.h"

namespace orvane::test::views {

class SkinTestWindow : public TestWindow {
    Q_OBJECT
public:
    explicit SkinTestWindow(QWidget* parent = nullptr);
    ~SkinTestWindow() override;

    struct Received {
        dj::UIActionEnum action;
        int channel;
        dj::control_value value;
    };
    std::vector<Received> received;

    // Emits send_resize_event(width, height), as the live window does on
    // every resize.
    void announceResize(int width, int height);

    void receive_action(dj::UIActionEnum action, int channel, dj::control_value value) override;

signals:
    void send_resize_event(int width, int height);
};

// True for the actions the window handles by itself: close, minimize,
// maximize, about, settings.
bool isWindowAction(dj::UIActionEnum action);

}  // namespace orvane::test::views
