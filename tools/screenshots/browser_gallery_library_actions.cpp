#include "browser_gallery_library_actions.h"

#include "gallery_grab.h"
#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/skin/elements/skin_fonts.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <memory>

namespace orvane::gallery {

namespace {

// The window ("resizable_skin") holding one browser, shown.
struct LibraryActionsWindow {
    QWidget window;
    dj::view::browser_view* browser = nullptr;

    LibraryActionsWindow()
    {
        dj::view::install_skin_font_substitutes();
        dj::global_settings.browser.update([](dj::cfg_browser& options) {
            options.show_explorer = options.show_sound_lib = options.show_playlists = true;
            options.show_recordings = options.show_itunes = options.show_history = true;
        });
        window.setObjectName(QStringLiteral("resizable_skin"));
        window.resize(1280, 300);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new dj::view::browser_view(&window, QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000"));
        layout->addWidget(browser);
        window.show();
        QApplication::processEvents();
    }
};

}  // namespace

QPixmap checkPanelScene()
{
    LibraryActionsWindow shown;
    shown.browser->checkLib();
    auto* panel = shown.browser->findChild<dj::view::CheckLibWidget*>();
    // The count's numbers show once its end has reached the panel.
    QLabel* total = panel ? panel->findChild<QLabel*>(QStringLiteral("label_33")) : nullptr;
    if (total)
        waitFor([total] { return total->isVisible(); }, 300000);
    QApplication::processEvents();
    return shown.window.grab();
}

QPixmap analyzeQuestionScene()
{
    LibraryActionsWindow shown;
    // The box closes unanswered, which declines.
    return grabModalOver(
        &shown.window, [&] { shown.browser->analyze(); }, [](QWidget* box) { box->close(); });
}

QPixmap playlistButtonMenuScene()
{
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Peak time.m3u"));
    if (file.open(QIODevice::WriteOnly))
        file.write("#EXTM3U\n");
    file.close();
    LibraryActionsWindow shown;
    dj::view::ExplorerTreeView* tree = shown.browser->tree();
    tree->AddPlaylist(file.fileName(), false);
    QApplication::processEvents();
    IconButton* button = shown.browser->button(dj::view::browser_view::PlaylistManagement);
    button->show();
    QApplication::processEvents();
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    return grabModalOver(
        &shown.window,
        [&] {
            button->click();
            waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000);
        },
        [](QWidget* menu) { menu->close(); });
}

}  // namespace orvane::gallery
