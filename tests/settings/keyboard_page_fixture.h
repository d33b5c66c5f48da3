#pragma once
// The keyboard shortcut page under test: a fresh settings store, no shortcut
// file unless the test writes one, and the page registered as the start-up
// does, shown in the real settings window.
#include "settings/keyboard_map.h"
#include "settings/keyboard_shortcut_item_delegate.h"
#include "settings/keyboard_shortcut_widget.h"
#include "settings/settings_keyboard_control.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "support/scripted_modals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

namespace keyboard_page_test {

using orvane::test::ScriptedModals;
using Shortcuts = QList<dj::KeyboardShorcut>;

constexpr int kWait = 120000;

// The portable texts of the shortcuts' keys, in list order.
inline QStringList keyTexts(const Shortcuts& shortcuts)
{
    QStringList texts;
    for (const dj::KeyboardShorcut& s : shortcuts)
        texts << s.key.toString(QKeySequence::PortableText);
    return texts;
}

// The fourteen built-in shortcuts' keys as the merge puts them into an empty
// list: each goes to the front, so the last merged comes first.
inline const QStringList kBuiltInKeys = {QStringLiteral("S"),    QStringLiteral("8"),     QStringLiteral("7"),
                                         QStringLiteral("6"),    QStringLiteral("5"),     QStringLiteral("4"),
                                         QStringLiteral("3"),    QStringLiteral("2"),     QStringLiteral("1"),
                                         QStringLiteral("Right"), QStringLiteral("Left"), QStringLiteral("Down"),
                                         QStringLiteral("Up"),   QStringLiteral("Space")};

inline QByteArray shortcutFile(const QByteArray& maps)
{
    return "<!DOCTYPE KeyboardML>\n<keyboard>\n" + maps + "</keyboard>\n";
}

inline const QByteArray kTwoMaps = shortcutFile(
    R"(<map name="Ctrl+P" action="chann=1  action=play value=&quot;1&quot;"/>)"
    "\n"
    R"(<map name="F9" action="chann=2  action=stop value=&quot;0&quot;"/>)"
    "\n");

// A file dialog step that types `path` into the name field and accepts it.
inline ScriptedModals::Step chooseFile(const QString& path)
{
    return {"QFileDialog", [path](QWidget* modal) {
                auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                name->setText(path);
                QMetaObject::invokeMethod(modal, "accept");
            }};
}

class KeyboardPageTest : public orvane::test::SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        userFile = dj::get_keyboard_map_path(true);
        removeUserFile();
        dj::global_settings.keyboard_shortcuts.set({});
        dj::global_settings.learn_mode = false;
        dj::install_settings_window();
    }
    void TearDown() override
    {
        page = nullptr;
        dropStore();
        dj::settings_manager::set_window_factory({});
        dj::global_settings.keyboard_shortcuts.set({});
        dj::global_settings.learn_mode = false;
        removeUserFile();
        SettingsStoreTest::TearDown();
    }
    void removeUserFile() const
    {
        if (QFileInfo(userFile).isDir())
            QDir(userFile).removeRecursively();
        else
            QFile::remove(userFile);
    }

    // Makes the page, registers it and shows the window on it.
    void openPage()
    {
        page = new dj::settings_keyboard_control();
        dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_keyboard, page);
        show();
    }
    void show()
    {
        dj::settings_manager::instance()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
        ASSERT_TRUE(window);
        window->enableWindow(page);
    }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QTableWidget* table() const { return child<QTableWidget>("_keyboard_table_widget"); }
    void click(const char* buttonName) const
    {
        QPushButton* button = child<QPushButton>(buttonName);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void press(QPushButton* button)
    {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    static Shortcuts list() { return dj::global_settings.keyboard_shortcuts.get(); }
    bool fileExists() const { return QFileInfo::exists(userFile); }
    QByteArray fileBytes() const { return orvane::test::readAll(userFile); }
    void writeUserFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(userFile).absolutePath());
        orvane::test::writeAll(userFile, bytes);
    }
    // The table's cells equal the list: one row per entry, the key in native
    // text and the action string.
    void expectTableShowsList() const
    {
        const Shortcuts shortcuts = list();
        ASSERT_EQ(table()->rowCount(), shortcuts.size());
        for (int row = 0; row < shortcuts.size(); ++row) {
            EXPECT_EQ(table()->item(row, 0)->text(), shortcuts.at(row).key.toString(QKeySequence::NativeText));
            EXPECT_EQ(table()->item(row, 1)->text(), dj::get_keyboard_action_string(row));
        }
    }

    QString userFile;
    dj::settings_keyboard_control* page = nullptr;  // owned by the store
    dj::settings_window* window = nullptr;
};

}  // namespace keyboard_page_test
