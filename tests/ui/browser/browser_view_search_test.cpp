// Choosing a source in the tree and searching, from the browser in the test
// window: the buttons a source offers, what reaches the engine and the window,
// and the rows a typed search leaves in the table (the shown list or the
// whole library).
#include "browser_in_window_fixture.h"

#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "library/models/widgets/track_header_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "library/models/browser_model.h"
#include "ui/browser/icon_button.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace browser_test {
namespace {

using dj::view::browser_view;

// Gathers the title column of every row's track, read through TrackRole, so each row must carry a
// track under that role; the list is sorted, so the expected lists below are written in sorted
// order and do not depend on how the table sorts its rows.
QStringList titlesOf(const QAbstractItemModel* model)
{
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles.append(model->index(row, 0).data(SearchTableModel::TrackRole).value<TrackPtr>()->column(COLUMN_title));
    titles.sort();
    return titles;
}

// Fixture with a fixed library: every test starts from the three shown tracks, with one more track
// that only the library knows, so a test can tell a search of the shown list from a search of the
// whole library.
class BrowserSearchTest : public BrowserInWindowTest {
protected:
    // Shown: "Love Song", "Glove", "Other"; known to the library only:
    // "Lovely".
    void SetUp() override
    {
        BrowserInWindowTest::SetUp();
        // All four tracks get a length of 180, read as seconds by the count text (two tracks of
        // 150 give "5:00" further down).
        const QList<std::pair<int, QString>> length{{COLUMN_length, QStringLiteral("180")}};
        shown = {knownTrack(QStringLiteral("Love Song"), length), knownTrack(QStringLiteral("Glove"), length),
                 knownTrack(QStringLiteral("Other"), length)};
        // "Lovely" contains "lov" but is never shown, so it shows up in the table only when the
        // whole library is searched.
        knownTrack(QStringLiteral("Lovely"), length);
        show(shown);
    }
    void setGlobalSearch(bool on)
    {
        dj::global_settings.browser.update([on](dj::cfg_browser& options) { options.global_search = on; });
    }
    // Builds and shows the browser for the channel, turns global search off, fills its table, and
    // then empties what the window received, so each test's expectations see only what the test
    // itself causes.
    browser_view* shownBrowser(int channel = 0)
    {
        browser_view* browser = makeBrowser(channel);
        showAt(browser);
        setGlobalSearch(false);
        browser->table()->UpdateData();
        allSent();
        window->received.clear();
        return browser;
    }

    // The three shown tracks, kept so tests can show them again or take a path from them.
    TrackList shown;
};

TEST_F(BrowserSearchTest, ChoosingASourceSetsUpTheBrowserForItsKind)
{
    // A real folder on disk for the folder cases; it is removed when the test ends.
    QTemporaryDir folder;
    const QString playlist = QDir::homePath() + QStringLiteral("/list.m3u");
    struct Case {
        dj::dbase::CATEGORY category;
        QString info;
        browser_view::Button button;  // ButtonCount: none
        const char* tip;
    };
    // For each kind of source, the single source button that should be visible and its tooltip; a
    // case with ButtonCount expects all four buttons hidden, since none of them equals
    // ButtonCount.
    const Case cases[] = {
        {dj::dbase::CATEGORY_playlist_file, playlist, browser_view::PlaylistManagement, "Playlist Management"},
        {dj::dbase::CATEGORY_folder, folder.path(), browser_view::Favorite, "Add as favorite folder"},
        {dj::dbase::CATEGORY_favourite_folder, folder.path(), browser_view::PlaylistManagement,
         "Favorite Folder Management"},
        {dj::dbase::CATEGORY_my_party, dj::get_party_playlist_path(), browser_view::Party, "Party Management"},
        {dj::dbase::CATEGORY_all_songs, QString(), browser_view::ButtonCount, ""},
        {dj::dbase::CATEGORY_one_artist, QStringLiteral("Aurora"), browser_view::ButtonCount, ""},
        {dj::dbase::CATEGORY_history, QString(), browser_view::ButtonCount, ""},
    };
    // The buttons a source decides on; the create-playlist and clear-search buttons are left out
    // of this list.
    const browser_view::Button sourceButtons[] = {browser_view::PlaylistManagement, browser_view::Party,
                                                  browser_view::Favorite, browser_view::Automix};
    browser_view* browser = shownBrowser();
    QLabel* cover = browser->coverLabel();
    QHeaderView* header = browser->table()->horizontalHeader();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.category));
        // What the previous source and the user left behind.
        for (browser_view::Button which : sourceButtons)
            browser->button(which)->show();
        // Search text, a sort indicator and a cover: each must be reset by choosing the source.
        browser->searchEdit()->setText(QStringLiteral("lov"));
        header->setSortIndicatorShown(true);
        cover->setPixmap(QPixmap(8, 8));
        window->received.clear();

        // The extra value 7 is arbitrary and only checks that the tree's extra argument reaches
        // the engine unchanged.
        emit browser->tree()->updateTracksTable(c.info, c.category, QVariant(7));

        for (browser_view::Button which : sourceButtons) {
            // Exactly the case's button is visible; for ButtonCount cases this means no button at
            // all.
            EXPECT_EQ(browser->button(which)->isVisible(), which == c.button) << int(which);
            if (which == c.button) {
                EXPECT_EQ(browser->button(which)->toolTip(), QLatin1String(c.tip));
            }
        }
        EXPECT_TRUE(browser->searchEdit()->text().isEmpty());
        EXPECT_FALSE(header->isSortIndicatorShown());
        EXPECT_TRUE(cover->pixmap().isNull());
        // The update for the other browsers, then the count and length, at
        // the window.
        std::vector<orvane::test::views::SkinTestWindow::Received> actions = window->received;
        window->received.clear();
        // Other actions may come in between; only the two kinds this test cares about are kept.
        std::erase_if(actions, [](const auto& r) {
            return r.action != dj::ACTION_update_all_tracks_tables &&
                   r.action != dj::ACTION_browser_displayTracks_number_duration;
        });
        // The last two kept actions are checked, so whatever came earlier does not matter, but the
        // update must come before the count.
        ASSERT_GE(actions.size(), 2u);
        const auto& update = actions[actions.size() - 2];
        EXPECT_EQ(update.action, dj::ACTION_update_all_tracks_tables);
        EXPECT_EQ(update.channel, 0);
        // The category travels as a number in value.value, the source's info in value.text.
        EXPECT_EQ(update.value.value, double(c.category));
        EXPECT_EQ(update.value.text, c.info);
        EXPECT_EQ(update.value.extra, QVariant(7));
        EXPECT_EQ(actions.back().action, dj::ACTION_browser_displayTracks_number_duration);
        EXPECT_EQ(actions.back().channel, 0);
        // The count text sent is whatever the table's model reports as its total time string.
        EXPECT_EQ(actions.back().value.text, browser->table()->trackModel()->GetTotalTimeString());
    }

    // In learn mode the update is taught, the count still goes out.
    {
        // The braces end Learning's lifetime before the checks on what the window received.
        Learning learning;
        emit browser->tree()->updateTracksTable(QString(), dj::dbase::CATEGORY_all_songs, QVariant());
        EXPECT_EQ(learning.actions(), std::vector{dj::ACTION_update_all_tracks_tables});
    }
    // The taught update does not reach the window, yet the count does.
    EXPECT_TRUE(received(dj::ACTION_update_all_tracks_tables).empty());
    EXPECT_FALSE(received(dj::ACTION_browser_displayTracks_number_duration).empty());
}

// Checks that the create-playlist button is shown only when a row is selected and the browser is
// tall: 400 pixels qualifies, 150 does not.
TEST_F(BrowserSearchTest, ChoosingASourceOffersCreatePlaylistForASelectionOnATallBrowser)
{
    struct Case {
        const char* name;
        bool selectRow;
        int height;
        bool shown;
    };
    browser_view* browser = shownBrowser();
    IconButton* create = browser->button(browser_view::CreatePlaylistButton);
    for (const Case& c : {Case{"selected, tall", true, 400, true}, Case{"selected, short", true, 150, false},
                          Case{"nothing selected", false, 400, false}}) {
        SCOPED_TRACE(c.name);
        browser->resize(1000, c.height);
        browser->table()->clearSelection();
        if (c.selectRow)
            browser->table()->selectRow(1);
        // Each case starts the button in the opposite state, so a source choice that did nothing
        // would fail the check.
        create->setVisible(!c.shown);
        // A node whose kind leaves the rows (and the selection) as they are.
        emit browser->tree()->updateTracksTable(QString(), dj::dbase::CATEGORY_my_documents, QVariant());
        EXPECT_EQ(create->isVisible(), c.shown);
    }
}

// With "lov" matched anywhere and ignoring case, "Glove" and "Love Song" pass, "Other" does not,
// and "Lovely" passes only in the library-wide search.
TEST_F(BrowserSearchTest, TypingSearchesTheShownListOrTheWholeLibrary)
{
    browser_view* browser = shownBrowser();
    QAbstractItemModel* rows = browser->table()->model();

    typeSearch(browser, QStringLiteral("lov"));
    EXPECT_EQ(titlesOf(rows), QStringList({QStringLiteral("Glove"), QStringLiteral("Love Song")}));
    const auto counts = received(dj::ACTION_browser_displayTracks_number_duration);
    ASSERT_FALSE(counts.empty());
    // Only the "2 songs, " prefix is checked; the duration after it is not compared.
    EXPECT_TRUE(counts.back().value.text.startsWith(QLatin1String("2 songs, ")))
        << counts.back().value.text.toStdString();

    // The clear button ends the search: the whole shown list again.
    QTest::mouseClick(browser->button(browser_view::ClearSearch), Qt::LeftButton);
    EXPECT_TRUE(browser->searchEdit()->text().isEmpty());
    EXPECT_EQ(titlesOf(rows), QStringList({QStringLiteral("Glove"), QStringLiteral("Love Song"), QStringLiteral("Other")}));

    setGlobalSearch(true);
    // The library-wide search adds "Lovely" and still leaves out "Other".
    typeSearch(browser, QStringLiteral("lov"));
    EXPECT_EQ(titlesOf(rows),
              QStringList({QStringLiteral("Glove"), QStringLiteral("Love Song"), QStringLiteral("Lovely")}));
    QTest::mouseClick(browser->button(browser_view::ClearSearch), Qt::LeftButton);
    // Back to the three shown rows, not the four library tracks: an empty field restores the shown
    // list even with global search on.
    EXPECT_EQ(rows->rowCount(), 3);
}

TEST_F(BrowserSearchTest, ATypedTextIsSearchedOnceAfterThePauseAndAnEmptiedFieldAtOnce)
{
    browser_view* browser = shownBrowser();
    // A short pause keeps the wait below quick.
    browser->searchPause()->setInterval(150);
    QAbstractItemModel* rows = browser->table()->model();
    const QStringList all{QStringLiteral("Glove"), QStringLiteral("Love Song"), QStringLiteral("Other")};

    QTest::keyClicks(browser->searchEdit(), QStringLiteral("lov"));
    // While the pause runs, the rows are still unfiltered and no count has gone out.
    EXPECT_TRUE(browser->searchPause()->isActive());
    EXPECT_EQ(titlesOf(rows), all);
    EXPECT_TRUE(received(dj::ACTION_browser_displayTracks_number_duration).empty());
    // Fails the test if the pause never ends within the wait's timeout.
    ASSERT_TRUE(QTest::qWaitFor([browser] { return !browser->searchPause()->isActive(); }));
    EXPECT_EQ(titlesOf(rows), QStringList({QStringLiteral("Glove"), QStringLiteral("Love Song")}));
    // Three keystrokes give one search and one count.
    EXPECT_EQ(received(dj::ACTION_browser_displayTracks_number_duration).size(), 1u);

    // Emptying the field does not wait.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(browser->searchEdit(), Qt::Key_Backspace);
    // Nothing is pending, and all rows are already back.
    EXPECT_FALSE(browser->searchPause()->isActive());
    EXPECT_EQ(titlesOf(rows), all);

    // Nor does a source chosen while a search waits: it is called off.
    QTest::keyClicks(browser->searchEdit(), QStringLiteral("lov"));
    ASSERT_TRUE(browser->searchPause()->isActive());
    // Choosing a source while a search waits clears the field and stops the pending search.
    emit browser->tree()->updateTracksTable(QString(), dj::dbase::CATEGORY_my_documents, QVariant());
    EXPECT_TRUE(browser->searchEdit()->text().isEmpty());
    EXPECT_FALSE(browser->searchPause()->isActive());
    EXPECT_EQ(titlesOf(rows), all);
}

// For each case: whether the list is empty, whether the scan has finished, and whether a count is
// expected; the count goes out only for a finished scan over a non-empty list.
TEST_F(BrowserSearchTest, ALibraryRefreshSendsTheCountOnlyWhenTheScanFinishedOverShownTracks)
{
    browser_view* browser = shownBrowser();
    struct Case {
        const char* name;
        bool emptyList;
        bool finished;
        bool counted;
    };
    for (const Case& c : {Case{"scan running", false, false, false}, Case{"scan finished", false, true, true},
                          Case{"nothing shown", true, true, false}}) {
        SCOPED_TRACE(c.name);
        // Re-shown for each case, so one case's rows do not carry over.
        show(c.emptyList ? TrackList() : shown);
        window->received.clear();
        emit library()->updateTracksTable(path(shown[0]), c.finished);
        // A refresh keeps the rows that are shown: three, or none for the empty list.
        EXPECT_EQ(browser->table()->model()->rowCount(), c.emptyList ? 0 : 3);
        EXPECT_EQ(received(dj::ACTION_browser_displayTracks_number_duration).size(), c.counted ? 1u : 0u);
    }
}

// A new user's folder is listed before its tags are read: the count sent at
// the end of the tag scan includes the lengths read since.
TEST_F(BrowserSearchTest, TheCountAtTheScanEndHoldsTheLengthsReadAfterTheListing)
{
    browser_view* browser = shownBrowser();
    const TrackList fresh = {knownTrack(QStringLiteral("Fresh One")), knownTrack(QStringLiteral("Fresh Two"))};
    show(fresh);
    // No length has been read yet, so the total time string is empty.
    EXPECT_TRUE(browser->table()->trackModel()->GetTotalTimeString().isEmpty()) << "no length read yet";
    TrackList read;
    for (const TrackPtr& track : fresh) {
        // Each track now gets 150 seconds, and a copy of it goes into the refresh list.
        track->setColumn(COLUMN_length, QStringLiteral("150"));
        read.append(TrackPtr::create(*track));
    }
    window->received.clear();
    // Lengths read while the scan is still running give no count yet.
    emit library()->updateTracksTable(read, false);
    EXPECT_TRUE(received(dj::ACTION_browser_displayTracks_number_duration).empty()) << "only at the scan end";
    emit library()->updateTracksTable(QString(), true);
    const auto counts = received(dj::ACTION_browser_displayTracks_number_duration);
    ASSERT_EQ(counts.size(), 1u);
    // 2 tracks × 150 s = 300 s, shown as "5:00".
    EXPECT_EQ(counts[0].value.text, QStringLiteral("2 songs, 5:00"));
}

TEST_F(BrowserSearchTest, TheGlobalSearchOptionIsStoredAtOnce)
{
    auto* settings = dj::settings_manager::instance();
    browser_view* browser = shownBrowser();
    for (bool on : {true, false}) {
        // The option must reach both the in-memory setting and the stored "global-search" property
        // as "1" or "0" right away, without any other call.
        browser->global_search_option_changed(on);
        EXPECT_EQ(dj::global_settings.browser.get().global_search, on);
        EXPECT_EQ(settings->get_property(dj::SETTINGS_browser, QStringLiteral("global-search")),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
    }
}


// The entry of the search options menu with this text (ampersands ignored).
QAction* searchEntry(const browser_view* browser, const QString& text)
{
    for (QAction* entry : browser->searchOptionsMenu()->actions())
        if (entry->text().remove(QLatin1Char('&')) == text)
            return entry;
    return nullptr;
}

TEST_F(BrowserSearchTest, TheSearchFollowsTheCheckedFields)
{
    // Found only through their other fields.
    knownTrack(QStringLiteral("A"), {{COLUMN_artist, QStringLiteral("Glover")}});
    knownTrack(QStringLiteral("B"), {{COLUMN_album, QStringLiteral("Lovelace")}});
    knownTrack(QStringLiteral("C"), {{COLUMN_genre, QStringLiteral("Lovers Rock")}});
    // Everything the library knows is shown, so "Lovely" and A, B and C are all in the list.
    show(library()->m_allTracksValues());
    browser_view* browser = shownBrowser();
    QAbstractItemModel* rows = browser->table()->model();
    // The eleven field entries of the search options menu; every case sets each one.
    const QStringList fields = {"Title", "Artist", "File Name", "Album", "Genre", "Year",
                                "BPM", "Comment", "Album Artist", "Track Number", "Key"};
    struct Case {
        QStringList checked;
        QStringList found;
    };
    // With Title, Artist and Album checked, A and B join the titles, while C's genre is not
    // searched.
    const Case cases[] = {
        {{"Title"}, {"Glove", "Love Song", "Lovely"}},
        {{"Artist"}, {"A"}},
        {{"Album", "Genre"}, {"B", "C"}},
        {{"Title", "Artist", "Album"}, {"A", "B", "Glove", "Love Song", "Lovely"}},
        // None: Title is checked again.
        {{}, {"Glove", "Love Song", "Lovely"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked.join(QLatin1Char(',')).toStdString());
        for (const QString& field : fields) {
            QAction* entry = searchEntry(browser, field);
            ASSERT_TRUE(entry) << field.toStdString();
            // Checks exactly the case's fields and unchecks all the others.
            entry->setChecked(c.checked.contains(field));
        }
        // Cleared first, so the typed text starts a fresh search.
        browser->searchEdit()->clear();
        typeSearch(browser, QStringLiteral("lov"));
        EXPECT_EQ(titlesOf(rows), c.found);
        // Title ends up checked when the case checked it, or when the case checked nothing at all.
        EXPECT_EQ(searchEntry(browser, QStringLiteral("Title"))->isChecked(),
                  c.checked.isEmpty() || c.checked.contains(QStringLiteral("Title")));
    }
}

// Toggling "All Songs" stores the setting but does not search again: the rows stay as they were.
TEST_F(BrowserSearchTest, TogglingAllSongsStoresTheSettingAndSearchesNothing)
{
    auto* settings = dj::settings_manager::instance();
    browser_view* browser = shownBrowser();
    QAction* allSongs = searchEntry(browser, QStringLiteral("All Songs"));
    ASSERT_TRUE(allSongs);
    // Turned off first, so the search below runs over the shown list only.
    allSongs->setChecked(false);
    typeSearch(browser, QStringLiteral("lov"));
    const QStringList before = titlesOf(browser->table()->model());
    ASSERT_EQ(before, QStringList({QStringLiteral("Glove"), QStringLiteral("Love Song")}));
    engine->commands();
    // On, off, on: each step is a real change from the one before.
    for (bool on : {true, false, true}) {
        allSongs->setChecked(on);
        EXPECT_EQ(dj::global_settings.browser.get().global_search, on);
        EXPECT_EQ(settings->get_property(dj::SETTINGS_browser, QStringLiteral("global-search")),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
        // Even with global search on, "Lovely" does not appear until a new search runs.
        EXPECT_EQ(titlesOf(browser->table()->model()), before);
    }
    EXPECT_TRUE(sent(dj::ACTION_browser_displayTracks_number_duration).empty());
}

// What the track menu offered when it opened.
struct MenuLook {
    bool opened = false;
    bool fileInfos = false;
    bool mixNowShown = false, mixNowEnabled = false;
    bool removeShown = false, removeEnabled = false;
};

// Asks for the track menu as a right click on the table does, first with
// no row selected, then with `rows` rows selected; notes what it offered and
// closes it.
MenuLook askForTrackMenu(browser_view* browser, int rows)
{
    MenuLook look;
    // The callback handles the next modal widget; it captures `look` by reference and runs while
    // the request below is being handled.
    orvane::test::views::answerNextModal([&look](QWidget* box) {
        look.opened = true;
        for (QAction* entry : box->actions()) {
            const QString text = entry->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("File Infos"))
                look.fileInfos = entry->isVisible();
            if (text == QLatin1String("Mix now"))
                look.mixNowShown = entry->isVisible(), look.mixNowEnabled = entry->isEnabled();
            if (text == QLatin1String("Remove From Playlist"))
                look.removeShown = entry->isVisible(), look.removeEnabled = entry->isEnabled();
        }
        // Closing the menu lets the request return.
        box->close();
    });
    dj::view::TrackListView* table = browser->table();
    table->clearSelection();
    emit table->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(look.opened) << "a menu without a selected row";
    // Whole rows, starting from the top.
    for (int row = 0; row < rows; ++row)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit table->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(look.opened);
    return look;
}

TEST_F(BrowserSearchTest, TheTrackMenuOffersWhatTheSelectionAndTheSourceAllow)
{
    // A playlist file for the tree's Playlists node.
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(folder);
    QFile playlist(folder + QStringLiteral("/set.m3u"));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n");
    playlist.close();

    struct Case {
        const char* name;
        int channel;
        int category;  // of the tree's current node
        int rows;      // selected
        bool fileInfos, playlistEntriesShown, playlistEntriesEnabled;
    };
    // With All Songs the playlist entries are shown but disabled; a playlist file and My Party
    // enable them; on channel 1 they are hidden. File Infos appears only when one row is selected.
    const Case cases[] = {
        {"one row, All Songs", 0, dj::dbase::CATEGORY_all_songs, 1, true, true, false},
        {"two rows, All Songs", 0, dj::dbase::CATEGORY_all_songs, 2, false, true, false},
        {"a playlist file", 0, dj::dbase::CATEGORY_playlist_file, 1, true, true, true},
        {"My Party, two rows", 0, dj::dbase::CATEGORY_my_party, 2, false, true, true},
        {"channel 1, My Party", 1, dj::dbase::CATEGORY_my_party, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser_view* browser = shownBrowser(c.channel);
        dj::view::ExplorerTreeView* tree = browser->tree();
        // The tree's node is set here; the table keeps its rows.
        QObject::disconnect(tree, &dj::view::ExplorerTreeView::updateTracksTable, browser, nullptr);
        // Finds the first node of the case's category anywhere in the tree; the assertion needs
        // exactly one such node.
        const QModelIndexList nodes = tree->model()->match(
            tree->model()->index(0, 0), dj::dbase::BrowserModel::CategoryRole, c.category, 1, Qt::MatchRecursive);
        ASSERT_EQ(nodes.size(), 1);
        tree->setCurrentIndex(nodes[0]);

        const MenuLook look = askForTrackMenu(browser, c.rows);
        EXPECT_EQ(look.fileInfos, c.fileInfos);
        EXPECT_EQ(look.mixNowShown, c.playlistEntriesShown);
        EXPECT_EQ(look.removeShown, c.playlistEntriesShown);
        EXPECT_EQ(look.mixNowEnabled, c.playlistEntriesEnabled);
        EXPECT_EQ(look.removeEnabled, c.playlistEntriesEnabled);
        // Each case builds its own browser, so this one is deleted before the next case.
        delete browser;
    }
}

TEST_F(BrowserSearchTest, PreListenInTheTrackMenuSendsTheCurrentRow)
{
    browser_view* browser = shownBrowser();
    dj::view::TrackListView* table = browser->table();
    // The current row is row 1; nothing is selected.
    table->setCurrentIndex(table->model()->index(1, 0));
    orvane::test::views::answerNextModal([](QWidget* box) {
        // pressButton must find and press the entry, or the expectation fails.
        EXPECT_TRUE(orvane::test::views::pressButton(box, QStringLiteral("&Pre-listen Track")));
    });
    emit table->customContextMenuRequested(QPoint(5, 5));
    const auto sentCommands = sent(dj::ACTION_file_prelisten);
    ASSERT_EQ(sentCommands.size(), 1u);
    // The command carries row 1's path, read through PathRole.
    EXPECT_EQ(sentCommands[0].value.text, table->model()->index(1, 0).data(SearchTableModel::PathRole).toString());
}

}  // namespace
}  // namespace browser_test
