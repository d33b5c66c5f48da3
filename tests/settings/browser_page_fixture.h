/*
 * Shared fixtures for the browser settings page tests. The free helpers read and write the page's
 * stored properties and its genre map through the settings manager. BrowserPage gives each test an
 * empty library and default published browser settings, and removes both again afterwards. build()
 * creates the page only when a test asks, so each test controls when the page first reads the
 * store. BrowserPageInWindow also installs the settings window, registers a page the store takes
 * over, and shows it; tests call show() again whenever they want the window's next showing.
 */
#pragma once
// The browser settings page under test: a fresh settings store and a real
// library in the test's HOME (BrowserPage), or the page registered as the
// start-up does and shown in the real settings window (BrowserPageInWindow).
#include "settings/settings_browser.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"

#include "library/db/library_db_test_support.h"
#include "library/db/table_track.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace browser_page_test {

using dj::settings_browser;
using dj::dbase::HPlaylistDatabase;
using Map = QMap<QString, QString>;

inline QString browserSetting(const QString& key) { return dj::settings_manager::instance()->get_property(dj::SETTINGS_browser, key); }

inline void storeBrowser(const QString& key, const QString& value)
{
    dj::settings_manager::instance()->set_property(dj::SETTINGS_browser, key, value);
}

// The genre map is stored as an advanced property "genres", with each entry keyed by "style" and
// holding a "color".
inline Map storedGenres()
{
    return dj::settings_manager::instance()->get_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"),
                                                                    true, QStringLiteral("style"),
                                                                    QStringLiteral("color"));
}

inline void storeGenres(const Map& genres)
{
    dj::settings_manager::instance()->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), genres,
                                                            true, QStringLiteral("style"), QStringLiteral("color"));
}

// The four genres a fresh store is expected to hold, each mapped to its colour text.
inline const Map kDefaultGenres = {{"Jazz", "#000000"}, {"Rap", "#ffff00"}, {"Rock", "#0000ff"}, {"Techno", "#008000"}};

class BrowserPage : public orvane::test::SettingsPageTest<settings_browser> {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        // The library is dropped before the test as well as after it, so files left by an earlier
        // run never show up in this test.
        dropLibrary();
        dj::global_settings.browser.set(dj::cfg_browser{});
    }
    void TearDown() override
    {
        // The page is destroyed before the library is dropped, so it no longer uses the database
        // when its files are removed.
        built.reset();
        dropLibrary();
        SettingsStoreTest::TearDown();
        dj::global_settings.browser.set(dj::cfg_browser{});
    }
    static void dropLibrary()
    {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        library_db_test::removeDatabaseFiles(library_db_test::mainFile());
    }
    settings_browser& build()
    {
        built = std::make_unique<settings_browser>();
        return *built;
    }
};

// The page registered as the start-up does, in the real settings window.
class BrowserPageInWindow : public BrowserPage {
protected:
    void SetUp() override
    {
        BrowserPage::SetUp();
        dj::install_settings_window();
        page = new settings_browser();
        dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_browser, page);
        show();
    }
    void TearDown() override
    {
        BrowserPage::TearDown();
        // Clears the window factory set up by install_settings_window(), so the next test starts
        // without a settings window.
        dj::settings_manager::set_window_factory({});
    }
    void show()
    {
        dj::settings_manager::instance()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
        ASSERT_TRUE(window);
        window->enableWindow(page);
    }
    template <typename T>
    T* pageControl(const char* name) const
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static void press(QPushButton* button)
    {
        // Sends a real press and release through Qt's event delivery, the way a user would click,
        // rather than calling click() on the button.
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    // Three tracks in the library's table, two genres.
    static void addTracks()
    {
        // Gives two tracks the genre "House" and one the genre "Dub".
        library_db_test::tableTrack(QStringLiteral("/music/a.mp3"), {{dj::dbase::COLUMN_genre, QStringLiteral("House")}});
        library_db_test::tableTrack(QStringLiteral("/music/b.mp3"), {{dj::dbase::COLUMN_genre, QStringLiteral("Dub")}});
        library_db_test::tableTrack(QStringLiteral("/music/c.mp3"), {{dj::dbase::COLUMN_genre, QStringLiteral("House")}});
    }

    settings_browser* page = nullptr;  // owned by the store
    dj::settings_window* window = nullptr;
};

}  // namespace browser_page_test
