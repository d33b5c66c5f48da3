// The keyboard step of the window run: the settings window opened through the
// main window's settings button, its "keyboard" tab picked, a new shortcut
// learned from deck 1's play button, given the key F7 in the table and kept
// with Ok; F7 pressed in the main window must reach the engine's command
// entry as the learned action on deck 1.
#include "window_run.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "settings/keyboard_map.h"
#include "settings/keyboard_shortcut_widget.h"
#include "settings/settings_keyboard_control.h"
#include "ui/elements/button_view.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

namespace orvane::e2e {

namespace {

constexpr int kKeyboardReplyMs = 10000;
constexpr int kDeckReportMs = 60000;  // the engine's play report on a loaded machine

QTableWidget* tableOf(dj::settings_keyboard_control* page)
{
    return page->findChild<QTableWidget*>(QStringLiteral("_keyboard_table_widget"));
}

}  // namespace

bool WindowRun::learnShortcut()
{
    // A restart in the same home already has the first run's F7: a second
    // one would toggle deck 1 twice.
    if (m_options.connect == RunOptions::Connect::stillConnected)
        return true;
    beginStep(14, QStringLiteral("a keyboard shortcut learned"));
    auto* page = qobject_cast<dj::settings_keyboard_control*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_keyboard));
    if (!page)
        return fail(QStringLiteral("the program registered no keyboard page"));
    // F7 toggles deck 1 as its play button does; the run goes on with the
    // deck playing.
    return openKeyboardTab(page) && learnFromPlay(page) && giveKeyF7(page) && pressF7() && setDeck1Playing(true);
}

bool WindowRun::openKeyboardTab(dj::settings_keyboard_control* page)
{
    if (!openSettingsTab(page, QStringLiteral("keyboard")))
        return false;
    log(QStringLiteral("the keyboard page shows %1 rows").arg(tableOf(page)->rowCount()));
    return true;
}

bool WindowRun::learnFromPlay(dj::settings_keyboard_control* page)
{
    QTableWidget* table = tableOf(page);
    dj::settings_window* window = settingsWindowOf(page);
    auto* play = qobject_cast<dj::view::button_view*>(find("Deck1_subwidget", "play_button_deck1"));
    if (!table || !window || !play)
        return fail(QStringLiteral("no table, settings window or deck 1 play button"));
    table->clearSelection();  // a new row, not a changed one
    const int rows = table->rowCount();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("_learnKeyboardMapPushButton")), Qt::LeftButton);
    if (!waitFor([&] { return !window->isVisible() && dj::global_settings.learn_mode; }, kKeyboardReplyMs))
        return fail(QStringLiteral("\"Keyboard Learn\" did not hide the settings window in learn mode"));
    QTest::mouseClick(play, Qt::LeftButton);
    if (!waitFor([&] { return window->isVisible() && table->rowCount() == rows + 1; }, kKeyboardReplyMs))
        return fail(QStringLiteral("the click on deck 1's play button learned no row (%1 rows, %2 before)")
                        .arg(table->rowCount())
                        .arg(rows));
    if (dj::global_settings.learn_mode)
        return fail(QStringLiteral("learn mode is still on after the learned click"));
    const dj::KeyboardShorcut learned = dj::global_settings.keyboard_shortcuts.get().last();
    m_learnedAction = learned.action;
    log(QStringLiteral("\"Keyboard Learn\" hid the window; deck 1's play button gave row %1: \"%2\"")
            .arg(rows + 1)
            .arg(dj::get_keyboard_action_string(rows)));
    if (learned.channel != 1)
        return fail(QStringLiteral("the learned row is on channel %1, not deck 1").arg(learned.channel));
    return true;
}

bool WindowRun::giveKeyF7(dj::settings_keyboard_control* page)
{
    QTableWidget* table = tableOf(page);
    dj::settings_window* window = settingsWindowOf(page);
    const int row = table->rowCount() - 1;
    const QModelIndex keyCell = table->model()->index(row, 0);
    table->scrollToBottom();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(keyCell).center());
    dj::KeyboardShortcutWidget* editor = nullptr;
    const auto editorOpen = [&] {
        return (editor = qobject_cast<dj::KeyboardShortcutWidget*>(table->indexWidget(keyCell))) != nullptr;
    };
    if (!waitFor(editorOpen, 3000)) {
        // Without a window manager the settings window may not be the active
        // one, and the editor closes when it does not get the focus.
        log(QStringLiteral("the double click left no key editor open; opened as the view opens it"));
        table->setCurrentIndex(keyCell);
        table->edit(keyCell);
        if (!waitFor(editorOpen, kKeyboardReplyMs))
            return fail(QStringLiteral("the new row's Key cell opened no key editor"));
    }
    QTest::keyPress(editor, Qt::Key_F7);
    QTest::keyRelease(editor, Qt::Key_F7);
    const QKeySequence f7(Qt::Key_F7);
    if (!waitFor([&] { return !table->indexWidget(keyCell) && table->item(row, 0)->text() == f7.toString(QKeySequence::NativeText); },
                 kKeyboardReplyMs))
        return fail(QStringLiteral("F7 pressed in the key editor did not end the edit with F7 in the cell (\"%1\")")
                        .arg(table->item(row, 0)->text()));
    if (!m_options.screenshot.isEmpty() && !saveWindow(keyboardShotPath()))
        return false;
    QTest::mousePress(window->ok_button(), Qt::LeftButton);
    QTest::mouseRelease(window->ok_button(), Qt::LeftButton);
    if (!waitFor([&] { return !window->isVisible(); }, kKeyboardReplyMs))
        return fail(QStringLiteral("Ok did not close the settings window"));
    if (!QFileInfo::exists(dj::get_keyboard_map_path(true)))
        return fail(QStringLiteral("Ok wrote no shortcut file"));
    log(QStringLiteral("F7 recorded in the new row; Ok wrote \"%1\"")
            .arg(QDir::toNativeSeparators(dj::get_keyboard_map_path(true))));
    return true;
}

bool WindowRun::pressF7()
{
    auto* play = qobject_cast<dj::view::button_view*>(find("Deck1_subwidget", "play_button_deck1"));
    if (!play)
        return false;
    const bool wasPlaying = play->isChecked();
    const std::size_t mark = commandMark();
    QTest::keyPress(m_window, Qt::Key_F7);
    QTest::keyRelease(m_window, Qt::Key_F7);
    if (!waitFor([&] { return reached(mark, m_learnedAction, 1); }, kKeyboardReplyMs))
        return fail(QStringLiteral("F7 in the main window did not reach the engine as action %1 on deck 1")
                        .arg(m_learnedAction));
    log(QStringLiteral("F7 in the main window reached the engine as \"%1\" on deck 1")
            .arg(dj::get_keyboard_action_string(int(dj::global_settings.keyboard_shortcuts.get().size()) - 1)));
    // The shortcut toggles deck 1 as its play button does; the step ends by
    // starting the deck again (learnShortcut), once its report came.
    if (!waitFor([&] { return play->isChecked() != wasPlaying; }, kDeckReportMs))
        return fail(QStringLiteral("deck 1's play button did not follow the shortcut"));
    log(wasPlaying ? QStringLiteral("the shortcut stopped deck 1") : QStringLiteral("the shortcut started deck 1"));
    return true;
}

// Beside the final screenshot: "<name>-keyboard.png".
QString WindowRun::keyboardShotPath() const
{
    const QFileInfo final(m_options.screenshot);
    return final.dir().filePath(final.completeBaseName() + QStringLiteral("-keyboard.png"));
}

}  // namespace orvane::e2e
