// The keyboard bindings of the hub as shortcuts of the main window: what a
// key's press and release send to the engine, and when the shortcuts are
// rebuilt.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/pages/modal_answerer.h"
#include "ui/elements/skin_shortcut.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

dj::KeyboardShorcut binding(dj::UIActionEnum action, int channel, const QString& key, bool temporary = false,
                            double number = 0)
{
    dj::KeyboardShorcut entry;
    entry.action = action;
    entry.channel = channel;
    entry.value.kind = dj::VALUE_set;
    entry.value.value = number;
    entry.value.temporary = temporary;
    entry.value.text = QStringLiteral("shortcut text");
    entry.key = QKeySequence(key);
    return entry;
}

// The value a binding sends: its own, with the pressed flag as given.
dj::control_value sentValue(const dj::KeyboardShorcut& entry, bool pressed)
{
    dj::control_value value = entry.value;
    value.pressed = pressed;
    return value;
}

class KeyboardShortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.connect(&window);
        ASSERT_TRUE(window.showActive());
    }
    void TearDown() override
    {
        dj::global_settings.keyboard_shortcuts.set({});
        emit dj::global_settings.settings_changed(dj::SETTINGS_keyboard);
    }

    // Publishes the bindings as the keyboard page does.
    void bind(const QList<dj::KeyboardShorcut>& bindings)
    {
        dj::global_settings.keyboard_shortcuts.set(bindings);
        emit dj::global_settings.settings_changed(dj::SETTINGS_keyboard);
        window.sent.clear();
    }
    // What the window sent to the engine; clears the log.
    std::vector<TestWindow::Sent> sent()
    {
        QCoreApplication::processEvents();
        for (const TestWindow::Sent& s : window.sent)
            EXPECT_FALSE(s.isPrivate) << s.action;
        return std::exchange(window.sent, {});
    }
    void expectSent(const std::vector<std::pair<dj::KeyboardShorcut, bool>>& expected)
    {
        const std::vector<TestWindow::Sent> actual = sent();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(actual[i].action, expected[i].first.action);
            EXPECT_EQ(actual[i].channel, expected[i].first.channel);
            EXPECT_EQ(actual[i].value, sentValue(expected[i].first, expected[i].second));
        }
    }

    BenchEngine engine;
    TestWindow window;
};

TEST_F(KeyboardShortcuts, BindingsOfOneKeyShareAShortcutAndOnePressSendsThemInListOrder)
{
    const dj::KeyboardShorcut playA = binding(dj::ACTION_play_pause, 1, QStringLiteral("A"));
    const dj::KeyboardShorcut cueB = binding(dj::ACTION_cue_play, 2, QStringLiteral("B"));
    const dj::KeyboardShorcut syncA = binding(dj::ACTION_sync, 2, QStringLiteral("A"), false, 3);
    bind({playA, cueB, syncA});

    ASSERT_EQ(window.shortcuts().size(), 2);
    EXPECT_EQ(window.shortcuts()[0]->key(), QKeySequence(QStringLiteral("A")));
    EXPECT_EQ(window.shortcuts()[0]->entries, (QList<dj::KeyboardShorcut>{playA, syncA}));
    EXPECT_EQ(window.shortcuts()[1]->entries, (QList<dj::KeyboardShorcut>{cueB}));
    for (const dj::view::SkinShortcut* shortcut : window.shortcuts()) {
        EXPECT_EQ(shortcut->parent(), &window);
        EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
        EXPECT_FALSE(shortcut->autoRepeat());
        EXPECT_FALSE(shortcut->pressed);
    }

    QTest::keyPress(&window, Qt::Key_A);
    expectSent({{playA, true}, {syncA, true}});
    EXPECT_TRUE(window.shortcuts()[0]->pressed);
    EXPECT_FALSE(window.shortcuts()[1]->pressed);
    // Both reach the engine's command entry, in order, pressed.
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].action, dj::ACTION_play_pause);
    EXPECT_EQ(commands[0].channel, 1);
    EXPECT_TRUE(commands[0].value.pressed);
    EXPECT_EQ(commands[1].action, dj::ACTION_sync);
    EXPECT_EQ(commands[1].channel, 2);
    EXPECT_TRUE(commands[1].value.pressed);
}

// A release without modifiers releases every pressed shortcut, whichever
// key it is; only temporary bindings send it.
TEST_F(KeyboardShortcuts, TemporaryBindingsSendAgainOnReleasePlainOnesOnPressOnly)
{
    const dj::KeyboardShorcut plainA = binding(dj::ACTION_play_pause, 1, QStringLiteral("A"));
    const dj::KeyboardShorcut heldA = binding(dj::ACTION_cue_play, 1, QStringLiteral("A"), true);
    const dj::KeyboardShorcut heldB = binding(dj::ACTION_cue_play, 2, QStringLiteral("B"), true, 2);
    bind({plainA, heldA, heldB});

    QTest::keyPress(&window, Qt::Key_A);
    expectSent({{plainA, true}, {heldA, true}});
    QTest::keyRelease(&window, Qt::Key_A);
    expectSent({{heldA, false}});
    EXPECT_FALSE(window.shortcuts()[0]->pressed);
    QTest::keyRelease(&window, Qt::Key_A);
    expectSent({});

    QTest::keyPress(&window, Qt::Key_A);
    QTest::keyPress(&window, Qt::Key_B);
    expectSent({{plainA, true}, {heldA, true}, {heldB, true}});
    QTest::keyRelease(&window, Qt::Key_C);
    expectSent({{heldA, false}, {heldB, false}});
}

TEST_F(KeyboardShortcuts, HoldingAKeySendsOnceAndAutoRepeatedReleasesAreIgnored)
{
    const dj::KeyboardShorcut held = binding(dj::ACTION_cue_play, 1, QStringLiteral("A"), true);
    bind({held});

    QTest::keyPress(&window, Qt::Key_A);
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(&window, false, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QTest::simulateEvent(&window, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    }
    expectSent({{held, true}});
    EXPECT_TRUE(window.shortcuts()[0]->pressed);
    QTest::keyRelease(&window, Qt::Key_A);
    expectSent({{held, false}});
}

// The release of the key while a modifier is held forms a two-step
// sequence, which matches no shortcut of one key combination; the release
// that leaves no modifier held (the last modifier's own) releases it. As the
// keyboard reports them, a modifier key's release still carries its own
// modifier in the event's state, which QKeyEvent::modifiers() takes away.
TEST_F(KeyboardShortcuts, AReleaseWithAModifierHeldReleasesNothing)
{
    using Release = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    const struct {
        const char* key;
        Qt::KeyboardModifiers pressed;
        std::vector<Release> releasingNothing;
        Release releasing;
    } rows[] = {
        {"A", Qt::NoModifier, {{Qt::Key_A, Qt::ShiftModifier}}, {Qt::Key_Shift, Qt::ShiftModifier}},
        {"Ctrl+A", Qt::ControlModifier, {{Qt::Key_A, Qt::ControlModifier}}, {Qt::Key_Control, Qt::ControlModifier}},
        {"Ctrl+A",
         Qt::ControlModifier,
         {{Qt::Key_A, Qt::ControlModifier | Qt::AltModifier}, {Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier}},
         {Qt::Key_Control, Qt::ControlModifier}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const dj::KeyboardShorcut held = binding(dj::ACTION_cue_play, 1, QString::fromLatin1(row.key), true);
        bind({held});
        QTest::keyPress(&window, Qt::Key_A, row.pressed);
        expectSent({{held, true}});
        // One release event each (keyRelease would release the modifiers too).
        for (const auto& [key, state] : row.releasingNothing)
            QTest::simulateEvent(&window, false, key, state, QString(), false);
        expectSent({});
        EXPECT_TRUE(window.shortcuts()[0]->pressed);
        QTest::simulateEvent(&window, false, row.releasing.first, row.releasing.second, QString(), false);
        expectSent({{held, false}});
    }
}

// Window actions bound to keys go to the engine as they are: maximize does
// not switch the window to full screen and close asks nothing.
TEST_F(KeyboardShortcuts, BoundWindowActionsGoStraightToTheEngine)
{
    const dj::KeyboardShorcut maximize = binding(dj::ACTION_maximize, 0, QStringLiteral("F11"));
    const dj::KeyboardShorcut close = binding(dj::ACTION_close, 0, QStringLiteral("Ctrl+Q"), false, 1);
    bind({maximize, close});
    orvane::test::ModalAnswerer answerer([](QWidget* modal) { modal->close(); });

    QTest::keyPress(&window, Qt::Key_F11);
    expectSent({{maximize, true}});
    EXPECT_TRUE(engine.commands().empty()) << "the engine ignores maximize";
    EXPECT_FALSE(window.isFullscreenMac());
    EXPECT_FALSE(window.isFullScreen());

    QTest::keyPress(&window, Qt::Key_Q, Qt::ControlModifier);
    expectSent({{close, true}});
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_close);
    EXPECT_EQ(commands[0].value, sentValue(close, true));
    EXPECT_EQ(answerer.answered(), 0) << "no quit question";
    EXPECT_FALSE(window.closeRequested());
    EXPECT_TRUE(window.isVisible());
}

// The hub's list is read when the keyboard category is announced, not
// before; other categories leave the shortcuts and their pressed state.
TEST_F(KeyboardShortcuts, OnlyAKeyboardChangeRebuildsTheShortcuts)
{
    const dj::KeyboardShorcut held = binding(dj::ACTION_cue_play, 1, QStringLiteral("A"), true);
    bind({held});
    QTest::keyPress(&window, Qt::Key_A);
    expectSent({{held, true}});
    const QPointer<dj::view::SkinShortcut> before = window.shortcuts()[0];

    dj::global_settings.keyboard_shortcuts.set({});
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    ASSERT_EQ(window.shortcuts().size(), 1);
    EXPECT_EQ(window.shortcuts()[0], before.data());
    EXPECT_TRUE(before->pressed);

    dj::global_settings.keyboard_shortcuts.set({held});
    emit dj::global_settings.settings_changed(dj::SETTINGS_keyboard);
    EXPECT_TRUE(before.isNull());
    ASSERT_EQ(window.shortcuts().size(), 1);
    EXPECT_FALSE(window.shortcuts()[0]->pressed);
    QTest::keyRelease(&window, Qt::Key_A);
    expectSent({});

    bind({});
    EXPECT_TRUE(window.shortcuts().isEmpty());
    QTest::keyPress(&window, Qt::Key_A);
    expectSent({});
}

}  // namespace
