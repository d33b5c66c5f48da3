#include "browser_gallery_frame.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"
#include "ui/skin/elements/skin_fonts.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

namespace orvane::gallery {

QPixmap browserFrameScene()
{
    dj::view::install_skin_font_substitutes();
    dj::global_settings.browser.update([](dj::cfg_browser& options) {
        options.show_explorer = options.show_sound_lib = options.show_playlists = true;
        options.show_recordings = options.show_itunes = options.show_history = true;
    });
    QWidget window;
    window.setObjectName(QStringLiteral("resizable_skin"));
    window.resize(1280, 300);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new dj::view::browser_view(&window, QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000"));
    layout->addWidget(browser);
    window.show();
    dj::view::TrackListView* table = browser->table();
    bool loaded = false;
    QObject::connect(table, &dj::view::TrackListView::updateTotalTime, [&loaded] { loaded = true; });
    table->UpdateView(QString(), dj::dbase::CATEGORY_all_songs, QVariant());
    QElapsedTimer clock;
    clock.start();
    while (!loaded && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    table->selectRow(2);
    QApplication::processEvents();
    return window.grab();
}

}  // namespace orvane::gallery
