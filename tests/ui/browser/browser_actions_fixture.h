#pragma once
// Browsers in the skin's test window over a real library in the test's
// HOME, for the tests of the browser's menu actions: what reached the
// window, the tree's playlist nodes, playlists written in the user folder's
// "Playlist" folder, and modal windows answered as a user does.
#include "ui/browser/browser_view.h"

#include "browser_in_window_fixture.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "library/models/browser_model.h"
#include "library/playlists/m3u_playlist.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/support/skin_test_window.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <vector>

namespace browser_test {

class BrowserActionsTest : public BrowserWindowTest {
protected:
    void SetUp() override
    {
        BrowserWindowTest::SetUp();
        QDir().mkpath(playlistFolder());
    }
    void afterWindowClosed() override { QDir(playlistFolder()).removeRecursively(); }

    static QString playlistFolder() { return dj::get_user_directory() + QStringLiteral("/Playlist"); }

    // A browser of the window (channel 0 unless told), shown at 1200 x 500;
    // the tree's pending table update is dropped, so the table shows what
    // the test puts there.
    dj::view::browser_view* makeBrowser(const QString& channel = QStringLiteral("default"))
    {
        auto* browser = BrowserWindowTest::makeBrowser(channel);
        EXPECT_TRUE(showTestBrowserAt(window.get(), browser, 1200, 500));
        return browser;
    }

    // A registered M3U playlist of the playlist folder holding these tracks.
    static QString savePlaylist(const QString& name, const TrackList& tracks)
    {
        constexpr int kScratchKey = 78;
        library()->setTrackList(kScratchKey, tracks);
        const QString path = library()->SavePlaylist(0, name, kScratchKey, false);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        return path;
    }
    // The entries of a playlist file, read by the library's M3U reader.
    static QStringList entries(const QString& path) { return dj::dbase::M3UPlaylist(QFileInfo(path)).GetTracksPaths(); }
    static QStringList paths(const TrackList& tracks)
    {
        QStringList list;
        for (const TrackPtr& track : tracks)
            list.append(track->column(COLUMN_absolute_path));
        return list;
    }
    static QStringList paths(const QModelIndexList& rows)
    {
        QStringList list;
        for (const QModelIndex& row : rows)
            list.append(row.data(SearchTableModel::TrackRole).value<TrackPtr>()->column(COLUMN_absolute_path));
        return list;
    }

    // The playlist node of this file under "Playlists" (invalid when none).
    static QModelIndex playlistNode(dj::view::browser_view* browser, const QString& path)
    {
        dj::dbase::BrowserModel* model = browser->tree()->browserModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex root = model->index(row, 0);
            if (root.data(dj::dbase::BrowserModel::CategoryRole).toInt() != dj::dbase::CATEGORY_playlists)
                continue;
            for (int child = 0; child < model->rowCount(root); ++child) {
                const QModelIndex node = model->index(child, 0, root);
                if (node.data(dj::dbase::BrowserModel::FilePathRole).toString() == path)
                    return node;
            }
        }
        return QModelIndex();
    }
    // Makes the node the tree's current and only selected one, its table
    // update dropped.
    static void selectNode(dj::view::browser_view* browser, const QModelIndex& node)
    {
        browser->tree()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
        browser->tree()->updateTimer()->stop();
    }

    // The menu that `action` pops up, closed unanswered: the texts of its
    // entries (empty when none opened).
    static QStringList poppedMenu(const std::function<void()>& action)
    {
        action();
        QStringList texts;
        // A popup shows before popup() returns.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* entry : menu->actions())
                texts.append(entry->text());
            menu->close();
        }
        return texts;
    }

    // Clicks the playlist-management button (shown for the test) and
    // chooses `entry` of the menu it opens (ampersands ignored), the menu
    // closed first; false when no menu opened or it has no such entry.
    static bool chooseFromButtonMenu(dj::view::browser_view* browser, const QString& entry)
    {
        IconButton* button = browser->button(dj::view::browser_view::PlaylistManagement);
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (QString(action->text()).remove(QLatin1Char('&')) == QString(entry).remove(QLatin1Char('&')))
                chosen = action;
        menu->close();
        if (chosen)
            chosen->trigger();
        return chosen != nullptr;
    }
    // The entry of the browser's menus with this text.
    static QAction* menuEntry(dj::view::browser_view* browser, const QString& text)
    {
        for (QMenu* menu : browser->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
        return nullptr;
    }

    static bool waitUntil(const std::function<bool()>& done, int ms = 120000) { return QTest::qWaitFor(done, ms); }
};

}  // namespace browser_test
