// orvane_browser_gallery <scene> <out.png>: a picture of the library
// browser's widgets over a generated library of 100,000 tracks in a
// temporary HOME, saved with grab() (run on a display such as Xvfb).
//   table        the track table showing All Songs, sorted by Artist
//   table-menu   the same with the header's column menu open over it
//   buttons, dialogs, playlist-view   see browser_gallery_panels.h
#include "ui/browser/track_list_view.h"

#include "browser_gallery_panels.h"

#include "generated_library_loaded.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using dj::dbase::HPlaylistDatabase;

constexpr int kTracks = 100000;

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The generated library, loaded into the library object.
bool generateLibrary()
{
    if (!orvane::bench::generateAndLoadLibrary(kTracks))
        return false;
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    for (const char* genre : {"House", "Techno", "Trance", "Drum & Bass", "Disco", "Ambient"})
        library->SetGenreColor(QString::fromUtf8(genre));
    return true;
}

// The table as the browser shows it: All Songs, sorted by Artist, a few
// more columns than the defaults, row 3 selected.
std::unique_ptr<dj::view::TrackListView> allSongsByArtist()
{
    using namespace dj::dbase;
    auto table = std::make_unique<dj::view::TrackListView>(nullptr, 0, false);
    table->horizontalHeader()->setSectionsMovable(true);
    table->setStyleSheet(QStringLiteral(
        "QTableView { background: #000000; color: #E0E0E0; border: none;"
        " selection-background-color: #3A5F8F; selection-color: white; }"
        "QHeaderView { background: #1B1B1B; }"
        "QHeaderView::section { background: transparent; color: white; border: none; padding: 4px;"
        " font-weight: bold; }"));
    table->resize(1600, 600);
    const QList<std::pair<int, int>> widths = {{COLUMN_title, 300}, {COLUMN_artist, 220}, {COLUMN_bpm, 70},
                                               {COLUMN_length, 80}, {COLUMN_genre, 130}, {COLUMN_match, 80},
                                               {COLUMN_album, 260}, {COLUMN_rating, 100}};
    for (const auto& [column, width] : widths)
        table->setColumnWidth(column, width);
    bool loaded = false;
    QObject::connect(table.get(), &dj::view::TrackListView::updateTotalTime, [&loaded] { loaded = true; });
    table->UpdateView(QString(), CATEGORY_all_songs, QVariant());
    if (!waitFor([&loaded] { return loaded; }))
        std::fputs("All Songs did not arrive\n", stderr);
    table->horizontalHeader()->setSortIndicator(COLUMN_artist, Qt::AscendingOrder);
    table->sortByColumn(COLUMN_artist);
    table->selectRow(3);
    return table;
}

QPixmap tableScene()
{
    auto table = allSongsByArtist();
    table->show();
    QApplication::processEvents();
    return table->grab();
}

QPixmap tableMenuScene()
{
    auto table = allSongsByArtist();
    // Tall enough for the whole menu below the header.
    QMenu* menu = table->headerMenu();
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(dj::dbase::COLUMN_genre) + 20, header->height() + 10);
    table->resize(table->width(), std::max(table->height(), at.y() + menu->sizeHint().height() + 10));
    table->show();
    QApplication::processEvents();
    QPixmap picture = table->grab();
    menu->popup(table->mapToGlobal(at));
    QApplication::processEvents();
    const QPixmap shown = menu->grab();
    menu->hide();
    QPainter painter(&picture);
    painter.drawPixmap(at, shown);
    return picture;
}

const std::map<std::string, std::function<QPixmap()>>& scenes()
{
    static const std::map<std::string, std::function<QPixmap()>> table = {
        {"table", tableScene},
        {"table-menu", tableMenuScene},
        {"buttons", orvane::gallery::buttonsScene},
        {"dialogs", orvane::gallery::dialogsScene},
        {"playlist-view", orvane::gallery::playlistViewScene},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !scenes().count(argv[1])) {
        std::fputs("usage: orvane_browser_gallery <scene> <out.png>\nscenes:", stderr);
        for (const auto& scene : scenes())
            std::fprintf(stderr, " %s", scene.first.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return 1;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (!generateLibrary()) {
        std::fputs("cannot generate the library\n", stderr);
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        return 1;
    }
    const QPixmap picture = scenes().at(argv[1])();
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
