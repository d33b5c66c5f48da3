/*
 * Records every action that reaches the window and keeps window-level actions (close, minimize,
 * maximize, about, settings) from the base TestWindow, which receives all other actions.
 */
#include "ui/support/skin_test_window.h"

namespace orvane::test::views {

SkinTestWindow::SkinTestWindow(QWidget* parent) : TestWindow(parent) {}

SkinTestWindow::~SkinTestWindow() = default;

bool isWindowAction(dj::UIActionEnum action)
{
    switch (action) {
    case dj::ACTION_close:
    case dj::ACTION_minimize:
    case dj::ACTION_maximize:
    case dj::ACTION_about:
    case dj::ACTION_settings: return true;
    default: return false;
    }
}

void SkinTestWindow::announceResize(int width, int height) { emit send_resize_event(width, height); }

void SkinTestWindow::receive_action(dj::UIActionEnum action, int channel, dj::control_value value)
{
    // Recorded before the check, so window actions appear in `received` as well.
    received.push_back({action, channel, value});
    if (!isWindowAction(action))
        TestWindow::receive_action(action, channel, value);
}

}  // namespace orvane::test::views

#include "moc_skin_test_window.cpp"
