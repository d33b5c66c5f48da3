/*
 * Renders three scenes, each over a browser window built with every source already switched on.
 * The check scene starts the library check and grabs once the panel's count label shows. The other
 * two hand grabModalOver an action that opens a box or popup and a callback that closes it, so the
 * action's wait ends. The playlist scene first writes a playlist file and adds it to the tree, so
 * the management button's menu has a playlist node to act on.
 */
#include "browser_gallery_library_actions.h"

#include "browser_gallery_window.h"
#include "gallery_grab.h"
#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"

#include "app/base/folders.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>

namespace orvane::gallery {

namespace {

// The browser window with every source on, shown and drawn.
std::unique_ptr<BrowserWindow> shownWindow()
{
    // Sources go on before the window is constructed, so the browser is built with every root
    // already present.
    switchSourcesOn();
    auto shown = std::make_unique<BrowserWindow>();
    QApplication::processEvents();
    return shown;
}

}  // namespace

QPixmap checkPanelScene()
{
    const auto shown = shownWindow();
    shown->browser->checkLib();
    auto* panel = shown->browser->findChild<dj::view::CheckLibWidget*>();
    // The count's numbers show once its end has reached the panel.
    QLabel* total = panel ? panel->findChild<QLabel*>(QStringLiteral("label_33")) : nullptr;
    // If the panel or its label cannot be found, the grab happens at once without waiting; the
    // 300000 limit leaves room for a long count over a large library.
    if (total)
        waitFor([total] { return total->isVisible(); }, 300000);
    QApplication::processEvents();
    return shown->window.grab();
}

QPixmap analyzeQuestionScene()
{
    const auto shown = shownWindow();
    // The box closes unanswered, which declines.
    return grabModalOver(
        &shown->window, [&] { shown->browser->analyze(); }, [](QWidget* box) { box->close(); });
}

QPixmap playlistButtonMenuScene()
{
    // A minimal file holding only the "#EXTM3U" header gives the tree a playlist node; the path is
    // added to the tree even if the write failed.
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Peak time.m3u"));
    if (file.open(QIODevice::WriteOnly))
        file.write("#EXTM3U\n");
    file.close();
    const auto shown = shownWindow();
    dj::view::ExplorerTreeView* tree = shown->browser->tree();
    tree->AddPlaylist(file.fileName(), false);
    QApplication::processEvents();
    IconButton* button = shown->browser->button(dj::view::browser_view::PlaylistManagement);
    button->show();
    QApplication::processEvents();
    // The cursor is placed over the button's centre, so the button is drawn in its hovered state
    // when it is grabbed.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    return grabModalOver(
        &shown->window,
        [&] {
            button->click();
            // The action returns only once no popup is active, so the menu stays open while
            // grabModalOver captures it and then closes it through the callback.
            waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000);
        },
        [](QWidget* menu) { menu->close(); });
}

}  // namespace orvane::gallery
