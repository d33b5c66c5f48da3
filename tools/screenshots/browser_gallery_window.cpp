/*
 * Builds the browser as the scenes use it, one browser_view filling a "resizable_skin" window
 * without margins. It also provides the helpers that switch every tree source on and that load All
 * Songs into a table and wait for it.
 */
#include "browser_gallery_window.h"

#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"
#include "ui/skin/elements/skin_fonts.h"

#include "app/base/app_settings.h"
#include "library/models/search_table_model.h"

#include <QtWidgets/QBoxLayout>

#include <cstdio>

namespace orvane::gallery {

void switchSourcesOn(dj::cfg_browser& options)
{
    options.show_explorer = options.show_sound_lib = options.show_playlists = true;
    options.show_recordings = options.show_itunes = options.show_history = true;
}

void switchSourcesOn()
{
    dj::global_settings.browser.update([](dj::cfg_browser& options) { switchSourcesOn(options); });
}

bool loadAllSongs(dj::view::TrackListView* table)
{
    bool loaded = false;
    // Connected before UpdateView so that an early report is not missed. It is disconnected
    // afterwards because the lambda refers to the local flag.
    const QMetaObject::Connection done =
        QObject::connect(table, &dj::view::TrackListView::updateTotalTime, [&loaded] { loaded = true; });
    table->UpdateView(QString(), dj::dbase::CATEGORY_all_songs, QVariant());
    const bool arrived = waitFor([&loaded] { return loaded; });
    QObject::disconnect(done);
    if (!arrived)
        std::fputs("All Songs did not arrive\n", stderr);
    return arrived;
}

BrowserWindow::BrowserWindow(QSize size)
{
    // The font substitutes are installed before the browser is built, so its fonts resolve through
    // them.
    dj::view::install_skin_font_substitutes();
    window.setObjectName(QStringLiteral("resizable_skin"));
    window.resize(size);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new dj::view::browser_view(&window, QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000"));
    layout->addWidget(browser);
    window.show();
}

}  // namespace orvane::gallery
