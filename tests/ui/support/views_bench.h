#pragma once
// The test bench of the skin element views (library orvane_views_bench).
//
// A views test builds the pieces it needs, in this order:
//
//   orvane::test::views::BenchEngine engine;          // installed as BassControl::instance()
//   orvane::test::views::TestWindow window;           // "resizable_skin", a GUIView
//   auto* view = new dj::view::some_view(&window, "descriptor");  // views find the window
//   window.registerPanels();                          // when the test holds panel views
//   engine.connect(&window);                          // the start-up's queued wiring
//   ASSERT_TRUE(window.showActive());                 // when the test presses keys
//
//   emit view->do_action(...);  /  QTest::mouseClick(view, ...);
//   auto sent = engine.commands();                    // what reached the engine's entry
//   engine.report(dj::AUDIO_play, 1, QVariant());     // an engine report into the window
//   engine.position(dj::AUDIO_song_position, 1, ...); // on the engine's position signal
//
// Views may sit in any child of the window (findAncestor goes up the parent
// chain); window.sent, window.relayedProperties and window.relayedErrors
// record what the window emitted. Modal boxes and menus that a view opens are answered with answerNextModal()
// before the action that opens them. Sample pictures: sampleButtonPath(state)
// gives ":/ResSkin/res/res_skin/test/button_<state>.png" (40 x 20, one solid
// colour each, sampleButtonColour(state)); further drawings go into
// tests/ui/pictures/pictures.txt. Link orvane_views_bench and use the
// default test main (offscreen, isolated settings).
#include "app/vocabulary/control_value.h"
#include "audio/engine/command_family.h"
#include "audio/engine/types/audio_enum.h"
#include "ui/elements/gui_view.h"

#include <QtCore/QPoint>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMimeData;

namespace dj::audio {
class BassControl;
}

namespace orvane::test::engine {
class ScriptedDeck;
}

namespace orvane::test::views {

// A command as the engine's frame passed it on (its CommandProbe).
struct Command {
    dj::audio::CommandFamily family;
    dj::UIActionEnum action;
    int channel;
    dj::control_value value;
};

// The main window of a views test: a GUIView named "resizable_skin", 800 x
// 450, not shown. The views built inside it find it and connect themselves.
class TestWindow : public dj::view::GUIView {
    Q_OBJECT
public:
    explicit TestWindow(QWidget* parent = nullptr);
    ~TestWindow() override;

    // Registers every panel view it holds, as the live window does: clears
    // the visible list, enters each view and lists the names of those that
    // are not hidden.
    void registerPanels();
    // Shows the window and waits until it is the active window (keyboard
    // shortcuts act only then); false when it did not become active.
    bool showActive();
    // The actions and private actions the window sent, in order.
    struct Sent {
        bool isPrivate;
        dj::UIActionEnum action;
        int channel;
        dj::control_value value;
    };
    std::vector<Sent> sent;
    // Every property and error the window relayed to the views.
    struct Relayed {
        int code;
        int channel;
        QVariant value;
    };
    std::vector<Relayed> relayedProperties;
    std::vector<Relayed> relayedErrors;
};

// The engine of a views test: two scripted decks, its monitor stopped, every
// command recorded by its CommandProbe; installed as the one engine (so
// views that call BassControl::instance() find it) and released at the end.
// The settings file is fresh before and after.
class BenchEngine {
public:
    BenchEngine();
    ~BenchEngine();
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    dj::audio::BassControl* engine() const;
    engine::ScriptedDeck* deck(int id) const;

    // Wires the window as the start-up does: its send_ui_action queued into
    // the engine, the engine's properties and errors queued into the window.
    void connect(dj::view::GUIView* window);
    // The commands that reached the engine's entry since the last call, after
    // the window's queued sends have run in the engine thread.
    std::vector<Command> commands();
    // The same, keeping only the commands of `action` (the others are taken too).
    std::vector<Command> commands(dj::UIActionEnum action);
    // Emits a report on the engine's property signal, position signal or
    // error signal and delivers it to the GUI thread's receivers.
    void report(dj::AUDIOEnum property, int channel, const QVariant& value);
    void position(dj::AUDIOEnum property, int channel, const QVariant& value);
    void error(dj::DJErrorEnum property, int channel, const QVariant& value);
    // Runs the queued work: GUI events, the engine thread's queue, GUI events.
    void settle();

private:
    std::array<engine::ScriptedDeck*, 2> m_decks{};
    std::mutex m_mutex;
    std::vector<Command> m_commands;
};

// Wires a main window to an engine as the start-up does: the window's
// send_ui_action queued into the engine, the engine's properties and errors
// queued into the window.
void wireWindow(dj::view::GUIView* window, dj::audio::BassControl* engine);

// Drags `data` onto `target` as a person does: a drag enter and a drop at
// `point` of the target, sent through the application's event filters;
// true when the drop was accepted.
bool dragAndDrop(QWidget* target, const QMimeData* data, QPoint point);

// Answers the next modal box or popup menu that opens within `timeoutMs`:
// `answer` gets it (QApplication::activePopupWidget() first, then
// activeModalWidget()) and must close it. Call it before the action that
// opens the box; returns at once.
void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000);
// Clicks the button with this text in a box (a QMessageBox, a dialog), or
// triggers the menu entry with this text (ampersands ignored); false when
// there is none.
bool pressButton(QWidget* box, const QString& text);

// The sample pictures of the bench, state "normal", "hover", "pressed",
// "selected", "selected_hover", "selected_pressed" or "custom".
QString sampleButtonPath(const QString& state);
QColor sampleButtonColour(const QString& state);

}  // namespace orvane::test::views
