// The browser settings page over a fresh settings store and a real library in
// the test's HOME: what a first start writes and publishes, stored values good
// and bad, the older genre form, the database the library is pointed at,
// Ok, Cancel and Default in the real settings window.
#include "settings/settings_browser.h"

#include "settings/browser_page_fixture.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"
#include "settings/genre_widget.h"

#include "library/db/library_db_test_support.h"
#include "library/db/table_track.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace browser_page_test;

TEST_F(BrowserPage, FirstStartStoresAndPublishesEveryDefault)
{
    // The spy is set up before build, so a signal sent during the first start would be counted.
    // None is, even though every default is stored and published.
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    build();
    // The stored text for each key after a first start; colour intensity is stored as the text
    // "0.15".
    const Map expected = {
        {"database-path", dj::get_user_directory() + QStringLiteral("/ORVANE.db")},
        {"show-explorer", "1"},
        {"show-sound-lib", "1"},
        {"show-playlists", "1"},
        {"show-recordings", "1"},
        {"show-itunes", "1"},
        {"show-history", "1"},
        {"write-tags", "1"},
        {"track-cover", "2"},
        {"highlight-color", "#1F1F1F"},
        {"color-intensity", "0.15"},
        {"pre-listen-time", "10"},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(browserSetting(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(storedGenres(), kDefaultGenres);
    EXPECT_EQ(changes.count(), 0);

    // The published settings match what was stored: cover mode 2, prelisten time 10 and intensity
    // 0.15.
    const dj::cfg_browser published = dj::global_settings.browser.get();
    EXPECT_TRUE(published.show_explorer && published.show_history && published.write_tags);
    EXPECT_EQ(published.track_cover, 2);
    EXPECT_EQ(published.genres, kDefaultGenres);
    EXPECT_EQ(published.prelisten_time, 10u);
    EXPECT_FLOAT_EQ(published.color_intensity, 0.15f);
    EXPECT_EQ(published.database_path, expected.value("database-path"));
    EXPECT_EQ(control<QComboBox>("comboPreListenTime")->currentText(), QStringLiteral("10s"));
    // The slider shows the intensity times 100: 0.15 becomes 15.
    EXPECT_EQ(control<QSlider>("horizontalIntensitySlider")->value(), 15);
    EXPECT_TRUE(control<QRadioButton>("radioCoverNothing")->isChecked());
    EXPECT_FALSE(control<QPushButton>("btnReset")->isVisibleTo(built.get()));
    // The library was pointed at the main database.
    EXPECT_EQ(HPlaylistDatabase::getInstance()->loadedDatabasePath(), expected.value("database-path"));
}

TEST_F(BrowserPage, StoredValuesAreReadByTheKeyRules)
{
    build();
    struct Case {
        const char* key;
        QString stored;
        QString writtenBack;  // the stored text after opening
        std::function<void()> check;
    };
    const QString defaultPath = dj::get_user_directory() + QStringLiteral("/ORVANE.db");
    // "7" is kept as stored but reads as yes, while "yes" is rewritten as "1". Text that is not a
    // number or not a colour falls back to its default. A database path that does not exist, or an
    // empty one, is replaced by the default path.
    const Case cases[] = {
        {"show-history", "0", "0", [&] { EXPECT_TRUE(control<QRadioButton>("radioShowHistoryNo")->isChecked()); }},
        {"show-history", "7", "7", [&] { EXPECT_TRUE(control<QRadioButton>("radioShowHistoryYes")->isChecked()); }},
        {"show-history", "yes", "1", [&] { EXPECT_TRUE(built->current_settings().show_history); }},
        {"color-intensity", "abc", "0.15",
         [&] {
             EXPECT_FLOAT_EQ(built->current_settings().color_intensity, 0.15f);
             EXPECT_EQ(control<QSlider>("horizontalIntensitySlider")->value(), 15);
         }},
        {"color-intensity", "0.5", "0.5",
         [&] { EXPECT_EQ(control<QSlider>("horizontalIntensitySlider")->value(), 50); }},
        {"highlight-color", "no colour", "#1F1F1F",
         [&] { EXPECT_EQ(built->current_settings().highlight_color, QStringLiteral("#1F1F1F")); }},
        {"track-cover", "1", "1", [&] { EXPECT_TRUE(control<QRadioButton>("radioCoverDownload")->isChecked()); }},
        {"database-path", "/nowhere/at/all.db", defaultPath,
         [&] { EXPECT_EQ(built->current_settings().database_path, defaultPath); }},
        {"database-path", "", defaultPath, [] {}},
    };
    // All cases reopen the same page in turn, each after storing a single value.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toStdString());
        storeBrowser(QString::fromLatin1(c.key), c.stored);
        built->open_settings();
        // Opening the page writes back what it read, so the stored text can differ from the text
        // stored before.
        EXPECT_EQ(browserSetting(QString::fromLatin1(c.key)), c.writtenBack);
        c.check();
    }
}

TEST_F(BrowserPage, AnUnlistedPrelistenTimeShowsTheFirstEntryAndIsStoredFromIt)
{
    // 7 is not one of the combo's entries. The page shows the first entry, 2s, then stores and
    // publishes 2 from it.
    storeBrowser(QStringLiteral("pre-listen-time"), QStringLiteral("7"));
    build();
    EXPECT_EQ(control<QComboBox>("comboPreListenTime")->currentText(), QStringLiteral("2s"));
    EXPECT_EQ(browserSetting(QStringLiteral("pre-listen-time")), QStringLiteral("2"));
    EXPECT_EQ(dj::global_settings.browser.get().prelisten_time, 2u);
}

TEST_F(BrowserPage, OlderGenreNamesAreDecoded)
{
    // The pairs show the rule: a dash or colon followed by two hex digits stands for that
    // character, so -26 gives "&" and -27 an apostrophe. A dash not followed by hex digits stays,
    // and "Hip--Hop" decodes to empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Drum-20-26-20Bass", "Drum & Bass"}, {":20Rock", " Rock"}, {"Hip-Hop", "Hip-Hop"},
        {"Hip--Hop", ""},                     {"R-26B", "R&B"},     {"80-27s", "80's"},
    };
    for (const auto& [name, genre] : cases)
        EXPECT_EQ(settings_browser::decodeOlderGenreName(QString::fromUtf8(name)), QString::fromUtf8(genre)) << name;
}

TEST_F(BrowserPage, TheOlderFormWinsOverTheListAndIsReplacedByIt)
{
    // The older map in the advanced property wins over the list form stored next. "Listed" is
    // dropped, and "Hip--Hop", which decodes to empty, is dropped too.
    dj::settings_manager::instance()->set_advanced_property(
        dj::SETTINGS_browser, QStringLiteral("genre-color"),
        Map{{"Drum-20-26-20Bass", "#112233"}, {"Hip-Hop", "#445566"}, {"Hip--Hop", "#778899"}, {"Rock", "#ff0000"}});
    storeGenres({{"Listed", "#123456"}});
    build();
    Map expected = kDefaultGenres;
    expected.insert("Drum & Bass", "#112233");
    expected.insert("Hip-Hop", "#445566");
    expected.insert("Rock", "#ff0000");
    EXPECT_EQ(built->current_settings().genres, expected);
    // The constructor's store already wrote the list form.
    EXPECT_EQ(storedGenres(), expected);
    // After reading it, the page empties the older form.
    EXPECT_TRUE(dj::settings_manager::instance()
                    ->get_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color"))
                    .isEmpty());
    ok();
    EXPECT_EQ(storedGenres(), expected);
}

TEST_F(BrowserPage, AStoredEmptyListShowsTheDefaults)
{
    storeGenres({});
    build();
    // An empty list counts as no list: the four defaults are shown.
    EXPECT_EQ(built->current_settings().genres, kDefaultGenres);
    EXPECT_EQ(built->genreTable()->genreModel()->rowCount(), 4);
}

// The stored path names a file whose name holds a backslash: the library is
// asked for the path with universal separators.
TEST_F(BrowserPage, OpeningPointsTheLibraryAtTheStoredFileAndTakesItsGenres)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file name holds a backslash. The stored text keeps it, while the library is pointed at
    // the path with forward slashes.
    const QString stored = folder.path() + QStringLiteral("/second\\ORVANE.db");
    const QString universal = folder.path() + QStringLiteral("/second/ORVANE.db");
    {
        QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
        second.setDatabaseName(stored);
        ASSERT_TRUE(second.open());
        // A table is created so that the file exists as a real SQLite database.
        ASSERT_TRUE(library_db_test::run(&second, QStringLiteral("CREATE TABLE t (x)")));
        second.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
    storeBrowser(QStringLiteral("database-path"), stored);
    storeGenres({{"Rock", "#0000ff"}});
    // Rock is both stored and in the library, and the stored blue wins. Dub is known only to the
    // library, so it is added with QColor(1, 2, 3), which becomes "#010203".
    HPlaylistDatabase::getInstance()->setGenreColors({{"Dub", QColor(1, 2, 3)}, {"Rock", QColor(9, 9, 9)}});

    build();
    EXPECT_EQ(HPlaylistDatabase::getInstance()->loadedDatabasePath(), universal);
    EXPECT_EQ(browserSetting(QStringLiteral("database-path")), stored);
    EXPECT_EQ(built->current_settings().genres, (Map{{"Dub", "#010203"}, {"Rock", "#0000ff"}}));
    EXPECT_EQ(built->genreTable()->genreModel()->genreAt(0), QStringLiteral("Dub"));
}
TEST_F(BrowserPageInWindow, OkStoresPublishesAndAnnouncesOnceCancelNothing)
{
    // global_search is set outside the page. The Ok below must publish it unchanged.
    dj::global_settings.browser.update([](dj::cfg_browser& b) { b.global_search = true; });
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    QTest::mouseClick(pageControl<QRadioButton>("radioShowHistoryNo"), Qt::LeftButton);
    EXPECT_EQ(browserSetting(QStringLiteral("show-history")), QStringLiteral("1"));  // nothing before Ok
    // Cancel leaves both the stored text and the published value, and sends no settings_changed.
    press(window->cancel_button());
    EXPECT_EQ(browserSetting(QStringLiteral("show-history")), QStringLiteral("1"));
    EXPECT_TRUE(dj::global_settings.browser.get().show_history);
    EXPECT_EQ(changes.count(), 0);

    show();
    // Showing the window again reloads the stored value, so the No clicked before Cancel is gone.
    EXPECT_TRUE(pageControl<QRadioButton>("radioShowHistoryYes")->isChecked());  // reloaded
    QTest::mouseClick(pageControl<QRadioButton>("radioShowHistoryNo"), Qt::LeftButton);
    press(window->ok_button());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(browserSetting(QStringLiteral("show-history")), QStringLiteral("0"));
    const dj::cfg_browser published = dj::global_settings.browser.get();
    EXPECT_FALSE(published.show_history);
    EXPECT_TRUE(published.global_search);  // never the page's
    // Ok sends a single settings_changed, and its argument is the browser category.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<dj::SettingsCategory_enum>(), dj::SETTINGS_browser);
}

TEST_F(BrowserPageInWindow, DefaultThenCancelKeepsTheUserAndLibraryColours)
{
    // The added tracks bring in Dub and House, which Default adds to the default genres below.
    addTracks();
    const QMap<QString, QColor> libraryColours = {{"House", QColor(1, 1, 1)}, {"Old", QColor(2, 2, 2)}};
    HPlaylistDatabase::getInstance()->setGenreColors(libraryColours);
    const Map user = {{"Funk", "#abcdef"}};
    storeGenres(user);
    show();

    press(pageControl<QPushButton>("btnDefault"));
    // Default shows the defaults (as colour names until the table stores
    // them) with the tracks' genres in their library colours.
    Map shown = {{"Jazz", "black"}, {"Rap", "yellow"}, {"Rock", "blue"}, {"Techno", "green"}};
    // House takes the colour from genreColorFor, not the QColor(1, 1, 1) held in the library.
    shown.insert("Dub", HPlaylistDatabase::genreColorFor("Dub").name());
    shown.insert("House", HPlaylistDatabase::genreColorFor("House").name());
    EXPECT_EQ(page->current_settings().genres, shown);
    EXPECT_EQ(page->genreTable()->genreModel()->rowCount(), shown.size());
    EXPECT_EQ(pageControl<QComboBox>("comboPreListenTime")->currentText(), QStringLiteral("10s"));

    press(window->cancel_button());
    // Cancel restores both the user's stored list and the library's colours, including Old.
    EXPECT_EQ(storedGenres(), user);
    EXPECT_EQ(HPlaylistDatabase::getInstance()->genreColors(), libraryColours);
}

TEST_F(BrowserPageInWindow, DefaultThenOkStoresTheDefaultsAndRecoloursTheLibrary)
{
    addTracks();
    HPlaylistDatabase::getInstance()->setGenreColors({{"House", QColor(1, 1, 1)}, {"Old", QColor(2, 2, 2)}});
    storeBrowser(QStringLiteral("show-history"), QStringLiteral("0"));
    storeGenres({{"Funk", "#abcdef"}});
    show();
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);

    press(pageControl<QPushButton>("btnDefault"));
    press(window->ok_button());
    // Ok replaces the library's colours with those of the tracks' genres, so Old and the earlier
    // House colour are gone.
    const QMap<QString, QColor> recoloured = {{"Dub", HPlaylistDatabase::genreColorFor("Dub")},
                                             {"House", HPlaylistDatabase::genreColorFor("House")}};
    EXPECT_EQ(HPlaylistDatabase::getInstance()->genreColors(), recoloured);
    Map stored = kDefaultGenres;
    stored.insert("Dub", recoloured.value("Dub").name());
    stored.insert("House", recoloured.value("House").name());
    EXPECT_EQ(storedGenres(), stored);
    // Default also resets the other controls: show-history goes back from 0 to 1.
    EXPECT_EQ(browserSetting(QStringLiteral("show-history")), QStringLiteral("1"));
    EXPECT_EQ(dj::global_settings.browser.get().genres, stored);
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
