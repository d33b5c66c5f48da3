// orvane_browser_gallery <scene> <out.png>: a picture of the library
// browser's widgets over a generated library of 100,000 tracks in a
// temporary HOME, saved with grab() (run on a display such as Xvfb).
//   table        the track table showing All Songs, sorted by Artist
//   table-menu   the same with the header's column menu open over it
//   itunes-cut   the iTunes node over a library file cut in a playlist
//   tree         the source tree: Explorer open over HOME with a folder
//                reading "(Loading)", Sound Libraries with its artists,
//                Playlists
//   buttons, dialogs, playlist-view   see browser_gallery_panels.h
//   browser      the browser frame, see browser_gallery_frame.h
//   tree-menu, history-menu, delete-question   see browser_gallery_tree_menus.h
//   check-panel, analyze-question, playlist-menu   see browser_gallery_library_actions.h
//   automix-menu, party-refused   see browser_gallery_automix.h
//   menu-*, focus-tree, focus-table   see browser_gallery_menus.h
//   mapping-mode see browser_gallery_reactions.h
//   search       a search for "love", see browser_gallery_search.h
//   file-info, track-delete-question   see browser_gallery_track_ops.h
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include "browser_gallery_frame.h"
#include "browser_gallery_library_actions.h"
#include "browser_gallery_panels.h"
#include "browser_gallery_reactions.h"
#include "gallery_wait.h"
#include "browser_gallery_tree_menus.h"
#include "browser_gallery_track_ops.h"
#include "browser_gallery_window.h"
#include "browser_gallery_automix.h"
#include "browser_gallery_menus.h"
#include "browser_gallery_search.h"

#include "generated_library_loaded.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/listing/dir_thread.h"
#include "library/models/search_table_model.h"

#include "app/base/file_utils.h"
#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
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

using orvane::gallery::waitFor;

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
    orvane::gallery::loadAllSongs(table.get());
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

// The tree as the browser shows it, over folders and playlists made in the
// temporary HOME; the listing of "Crates" is held back while an expansion
// of it waits, so that it reads "(Loading)".
QPixmap treeScene()
{
    using namespace dj::dbase;
    const QString home = QDir::homePath();
    for (const char* folder : {"Crates/House", "Crates/Techno", "Music/Albums", "Music/Singles", "Sets/2026"})
        QDir(home).mkpath(QString::fromLatin1(folder));
    const QString playlists = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(playlists);
    for (const char* name : {"Warm up.m3u", "Peak time.m3u", "Closing.pls"}) {
        QFile file(playlists + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("#EXTM3U\n");
    }
    auto tree = orvane::gallery::makeSourceTree(QSize(320, 760));
    BrowserModel* model = tree->browserModel();
    const QString held = home + QStringLiteral("/Crates");
    QList<BrowserTreeInfoPtr> heldBack;
    DirThread* lister = HPlaylistDatabase::getInstance()->dirThread();
    QObject::disconnect(lister, &DirThread::itemReady, model, &BrowserModel::DirReady);
    QObject relay;
    QObject::connect(lister, &DirThread::itemReady, &relay, [&](BrowserTreeInfoPtr info) {
        if (info->path == held)
            heldBack.append(info);
        else
            model->DirReady(info);
    });
    tree->show();
    const auto childNamed = [model](const QModelIndex& parent, const QString& name) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            if (model->name(model->index(row, 0, parent)) == name)
                return model->index(row, 0, parent);
        }
        return QModelIndex();
    };
    const QModelIndex explorer = model->index(model->GetRowForNodeName(QStringLiteral("Explorer")), 0);
    tree->expand(explorer);
    waitFor([&] { return childNamed(explorer, QDir(home).dirName()).isValid(); });
    const QModelIndex homeNode = childNamed(explorer, QDir(home).dirName());
    tree->expand(homeNode);
    waitFor([&] { return heldBack.size() == 1 && childNamed(homeNode, QStringLiteral("Sets")).isValid(); });
    tree->addIndexToBeExpanded(childNamed(homeNode, QStringLiteral("Crates")));
    const QModelIndex music = childNamed(homeNode, QStringLiteral("Music"));
    tree->expand(music);
    waitFor([&] { return model->rowCount(music) == 2; });
    const QModelIndex sound = model->index(model->GetRowForNodeName(QStringLiteral("Sound Libraries")), 0);
    tree->expand(sound);
    const QModelIndex artists = model->index(0, 0, sound);
    tree->expand(artists);
    tree->expand(model->index(model->GetRowForNodeName(QStringLiteral("Playlists")), 0));
    waitFor([&] { return model->rowCount(artists) > 0; });
    tree->selectionModel()->setCurrentIndex(model->index(1, 0, artists), QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    return tree->grab();
}

// The iTunes node over a library file cut in the middle of its second
// playlist: the first playlist whole, the second with the tracks read
// before the cut.
QPixmap itunesCutScene()
{
    using namespace dj::dbase;
    const QString folder = FileUtils::getMusicDir() + QStringLiteral("/iTunes");
    QDir().mkpath(folder);
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>Tracks</key>\n<dict>\n";
    for (int id = 1; id <= 4; ++id)
        xml += QStringLiteral("<key>%1</key><dict><key>Track ID</key><integer>%1</integer>"
                              "<key>Name</key><string>Song %1</string>"
                              "<key>Location</key><string>file://localhost/Music/song%1.mp3</string></dict>\n")
                   .arg(id)
                   .toUtf8();
    xml += "</dict>\n<key>Playlists</key>\n<array>\n"
           "<dict><key>Name</key><string>Warm-up</string><key>Playlist Items</key><array>"
           "<dict><key>Track ID</key><integer>1</integer></dict></array></dict>\n"
           "<dict><key>Name</key><string>Peak time</string><key>Playlist Items</key><array>"
           "<dict><key>Track ID</key><integer>2</integer></dict>"
           "<dict><key>Track ID</key><integer>3</integer></dict>"
           "<dict><key>Track ID</key><integer>4";
    QFile file(folder + QStringLiteral("/iTunes Library.xml"));
    if (file.open(QIODevice::WriteOnly))
        file.write(xml);
    file.close();
    auto tree = orvane::gallery::makeSourceTree(QSize(320, 360));
    BrowserModel* model = tree->browserModel();
    tree->show();
    const QModelIndex itunes = model->index(model->GetRowForNodeName(QStringLiteral("iTunes")), 0);
    tree->expand(itunes);
    waitFor([&] { return model->rowCount(itunes) == 2; });
    const QModelIndex cut = model->index(1, 0, itunes);
    tree->selectionModel()->setCurrentIndex(cut, QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    return tree->grab();
}

const std::map<std::string, std::function<QPixmap()>>& scenes()
{
    static const std::map<std::string, std::function<QPixmap()>> table = {
        {"table", tableScene},
        {"table-menu", tableMenuScene},
        {"buttons", orvane::gallery::buttonsScene},
        {"dialogs", orvane::gallery::dialogsScene},
        {"playlist-view", orvane::gallery::playlistViewScene},
        {"tree", treeScene},
        {"itunes-cut", itunesCutScene},
        {"browser", orvane::gallery::browserFrameScene},
        {"tree-menu", orvane::gallery::treeMenuScene},
        {"history-menu", orvane::gallery::historyMenuScene},
        {"delete-question", orvane::gallery::deleteQuestionScene},
        {"check-panel", orvane::gallery::checkPanelScene}, {"analyze-question", orvane::gallery::analyzeQuestionScene}, {"playlist-menu", orvane::gallery::playlistButtonMenuScene},
        {"automix-menu", orvane::gallery::automixMenuScene}, {"party-refused", orvane::gallery::partyRefusedScene},
        {"menu-tracks", orvane::gallery::tracksMenuScene}, {"menu-search", orvane::gallery::searchMenuScene}, {"menu-playlist", orvane::gallery::playlistMenuScene}, {"menu-party", orvane::gallery::partyMenuScene}, {"menu-favorite", orvane::gallery::favoriteMenuScene}, {"menu-library", orvane::gallery::libraryMenuScene}, {"focus-tree", orvane::gallery::treeFocusScene}, {"focus-table", orvane::gallery::tableFocusScene},
        {"mapping-mode", orvane::gallery::mappingModeScene},
        {"search", orvane::gallery::searchScene},
        {"file-info", orvane::gallery::fileInfoScene}, {"track-delete-question", orvane::gallery::trackDeleteQuestionScene},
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
