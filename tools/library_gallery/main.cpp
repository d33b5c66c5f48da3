// Saves a picture of one library widget scene:
//
//   orvane_library_gallery <scene> <output.png>
//
// Each scene makes a generated track (a short tone written as a WAV file,
// with tags and a drawn cover) in a temporary folder, shows its widget and
// saves it with grab(); the "tree" scene shows the browser's source tree over
// a generated library (artists, genres, playlists and a favourite folder)
// with Sound Libraries > Artist and the favourite folder expanded; "table"
// shows the track table (the track delegate and header over the table
// model) of a generated library with covers in the cover cache, Match
// scores against the first track and one selected row; "rating" shows a
// smaller table with the star editor open on one Rating cell, the pointer
// over its fourth star. The scenes are the names of the table below. HOME and
// the XDG folders point into the temporary folder, so nothing of the user's
// is read or written. Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_library_gallery file-infos fi.png
#include "library/db/playlist_database.h"
#include "library/db/track/track.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "library/models/widgets/edit_bpm_dialog.h"
#include "library/models/widgets/file_infos_dialog.h"
#include "library/models/widgets/track_header_view.h"
#include "library/models/widgets/track_item_delegate.h"
#include "library/models/widgets/track_item_editor.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include "app/base/folders.h"
#include "track_table_columns.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using dj::dbase::TrackPtr;

// One second of a 440 Hz tone, 16-bit mono at 44.1 kHz.
bool writeTone(const QString& path)
{
    constexpr int kRate = 44100;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = kRate * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < kRate; ++i)
        out << qint16(std::lrint(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate)));
    return out.status() == QDataStream::Ok;
}

QImage drawnCover()
{
    QImage cover(300, 300, QImage::Format_RGB32);
    QPainter painter(&cover);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(0xE0, 0x40, 0x30));
    gradient.setColorAt(1, QColor(0x20, 0x30, 0x90));
    painter.fillRect(cover.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
    painter.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("NIGHT\nDRIVE"));
    return cover;
}

TrackPtr generatedTrack(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Night Drive.wav");
    if (!writeTone(path))
        return {};
    auto track = TrackPtr::create(QFileInfo(path), false, false);
    track->setColumns({{dj::dbase::COLUMN_title, QStringLiteral("Night Drive (Extended Mix)")},
                       {dj::dbase::COLUMN_artist, QStringLiteral("The Generated Ensemble")},
                       {dj::dbase::COLUMN_composer, QStringLiteral("A. Composer")},
                       {dj::dbase::COLUMN_album, QStringLiteral("Test Tones, Vol. 1")},
                       {dj::dbase::COLUMN_genre, QStringLiteral("House")},
                       {dj::dbase::COLUMN_year, QStringLiteral("2024")},
                       {dj::dbase::COLUMN_bpm, QStringLiteral("124.5")},
                       {dj::dbase::COLUMN_comment, QStringLiteral("A one-second tone made by the gallery.")}});
    return track;
}

// The library behind the "tree" scene: tracks by a dozen artists, a few
// playlists and a favourite folder of crates, all in the temporary HOME.
void generateLibrary(const QString& home)
{
    using namespace dj::dbase;
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->CheckDatabase(dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
    const char* artists[] = {"Aurora Lane", "Bassline Unit", "Cold Harbour", "Deep Tide", "Echo Park",
                             "Fader Kings", "Golden Hour", "Hollow Sun", "Ivory Coast", "Jade Motel",
                             "Kilo Delta", "Luna Verde"};
    const char* genres[] = {"House", "Techno", "Disco", "Ambient"};
    int n = 0;
    for (const char* artist : artists) {
        for (int k = 0; k < 3; ++k, ++n) {
            const QString path = home + QStringLiteral("/Music/track %1.mp3").arg(n);
            TrackPtr track(new Track(QFileInfo(path), false, false));
            track->setColumn(COLUMN_artist, QLatin1String(artist));
            track->setColumn(COLUMN_genre, QLatin1String(genres[n % 4]));
            db->m_allTracksInsert(path, track);
        }
    }
    const QString playlists = dj::get_user_directory() + QStringLiteral("/Playlist");
    QDir().mkpath(playlists);
    for (const char* name : {"Friday warm up.m3u", "Peak time.m3u", "Sunday morning.m3u"}) {
        QFile file(playlists + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("#EXTM3U\n");
    }
    for (const char* crate : {"Crates/Acid", "Crates/Balearic", "Crates/Detroit", "Crates/Edits"})
        QDir(home).mkpath(QLatin1String(crate));
    db->AddFavoriteFolder(home + QStringLiteral("/Crates"), QStringLiteral("Crates"));
}

// Runs the event loop until `done` holds (ten seconds at most).
void waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

std::unique_ptr<QWidget> browserTree()
{
    generateLibrary(QDir::homePath());
    auto view = std::make_unique<QTreeView>();
    auto* model = new dj::dbase::BrowserModel(view.get(), 0);
    view->setModel(model);
    view->setStyleSheet(QStringLiteral("QTreeView { background: #1F1F1D; color: #E0E0E0; border: none; }"
                                       "QTreeView::item:selected { background: #3A5F8F; }"
                                       "QHeaderView::section { background: #2B2B29; color: white; border: none;"
                                       " padding: 4px; font-weight: bold; }"));
    view->resize(360, 620);
    view->show();
    const QModelIndex sound = model->index(model->GetRowForNodeName(QStringLiteral("Sound Libraries")), 0);
    view->expand(sound);
    view->expand(model->index(0, 0, sound));
    const QModelIndex crates = model->index(model->rowCount() - 1, 0);
    view->expand(crates);
    waitFor([&] { return model->rowCount(crates) == 4; });
    view->setCurrentIndex(model->index(3, 0, model->index(0, 0, sound)));
    return view;
}

// The track table's library: tracks with titles, artists, albums, genres
// (each with its colour), tempos, keys, lengths and ratings, a drawn cover
// in the cover cache for every track, shown under key 0.
dj::dbase::TrackList generateTableLibrary(const QString& home, int count)
{
    using namespace dj::dbase;
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->LoadDatabase(dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
    const char* titles[] = {"Night Drive", "Glass Harbour", "Paper Moons", "Velvet Signal", "Low Orbit",
                            "Salt & Neon", "After Hours", "Blue Static", "Cinder Bloom", "Quiet Engines",
                            "Tidal Lines", "Amber Grid", "Hollow Light", "Northern Loop", "Soft Machines"};
    const char* artists[] = {"Aurora Lane", "Bassline Unit", "Cold Harbour", "Deep Tide", "Echo Park",
                             "Fader Kings", "Golden Hour"};
    const char* albums[] = {"Test Tones, Vol. 1", "Late Signals", "Harbour Sessions", "Orbit EP"};
    const char* genres[] = {"House", "Techno", "Disco", "Ambient", "Deep House"};
    const QColor coverColours[] = {QColor(0xE0, 0x40, 0x30), QColor(0x30, 0x90, 0xE0), QColor(0x40, 0xC0, 0x70),
                                   QColor(0xD0, 0xA0, 0x20), QColor(0x90, 0x40, 0xD0)};
    for (const char* genre : genres)
        db->SetGenreColor(QLatin1String(genre));
    TrackList tracks;
    for (int n = 0; n < count; ++n) {
        const QString path = home + QStringLiteral("/Music/track %1.mp3").arg(n, 2, 10, QLatin1Char('0'));
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        track->setColumns({{COLUMN_title, QStringLiteral("%1 (Mix %2)").arg(QLatin1String(titles[n % 15])).arg(n / 15 + 1)},
                           {COLUMN_artist, QLatin1String(artists[n % 7])},
                           {COLUMN_album, QLatin1String(albums[n % 4])},
                           {COLUMN_genre, QLatin1String(genres[(n * 3) % 5])},
                           {COLUMN_bpm, QString::number(118 + (n * 7) % 14) + QStringLiteral(".0")},
                           {COLUMN_key, QString::number((n * 5) % 24)},
                           {COLUMN_length, QString::number(180 + (n * 37) % 240)},
                           {COLUMN_rating, QString::number((n * 5) % 6)}});
        db->m_allTracksInsert(path, track);
        QImage cover(100, 20, QImage::Format_RGB32);
        QPainter painter(&cover);
        QLinearGradient gradient(0, 0, 100, 0);
        gradient.setColorAt(0, coverColours[n % 5]);
        gradient.setColorAt(1, coverColours[(n + 2) % 5].darker(160));
        painter.fillRect(cover.rect(), gradient);
        painter.end();
        dj::CoverImageManager::getInstance()->addImage(path, SearchTableModel::CoverSize, cover, false);
        tracks.append(track);
    }
    db->setTrackList(0, tracks);
    return tracks;
}

// The track table as the browser shows it: the default columns and Key,
// Cover and Rating, in the table's dark look.
std::unique_ptr<QTableView> trackTable(int rows, const QSize& size)
{
    using namespace dj::dbase;
    const TrackList tracks = generateTableLibrary(QDir::homePath(), rows);
    const QList<int> shown = {COLUMN_title, COLUMN_artist, COLUMN_bpm,        COLUMN_length, COLUMN_genre,
                              COLUMN_match, COLUMN_key,    COLUMN_album,      COLUMN_coverimage, COLUMN_rating};
    const QList<int> widths = {220, 150, 70, 70, 120, 80, 50, 160, 115, 100};
    if (!orvane::bench::storeTrackTableColumns(orvane::bench::trackTableColumnsInOrder(), shown))
        std::fputs("the library did not take the table's columns\n", stderr);
    auto view = std::make_unique<QTableView>();
    auto* header = new TrackHeaderView(Qt::Horizontal, view.get());
    view->setHorizontalHeader(header);
    view->setItemDelegate(new TrackItemDelegate(view.get(), -1, QColor(Qt::transparent), 0, false));
    auto* model = new SearchTableModel(view.get(), 0);
    view->setModel(model);
    for (int column = 0; column < ColumnCount; ++column)
        view->setColumnHidden(column, !shown.contains(column));
    for (qsizetype k = 0; k < shown.size(); ++k)
        view->setColumnWidth(shown.at(k), widths.at(k));
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->setShowGrid(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QTableView { background: #000000; color: #E0E0E0; border: none;"
                                       " selection-background-color: #3A5F8F; selection-color: white; }"
                                       "QHeaderView { background: #1B1B1B; }"
                                       "QHeaderView::section { background: transparent; color: white; border: none;"
                                       " padding: 4px; font-weight: bold; }"));
    view->resize(size);
    model->SmartAdvise(tracks.front()->column(COLUMN_absolute_path), dj::CHANNEL_deck1);
    return view;
}

std::unique_ptr<QWidget> tableScene()
{
    auto view = trackTable(34, QSize(1140, 850));
    view->selectRow(3);
    return view;
}

std::unique_ptr<QWidget> ratingScene()
{
    auto view = trackTable(12, QSize(1140, 320));
    view->show();
    QApplication::processEvents();
    const QModelIndex cell = view->model()->index(5, dj::dbase::COLUMN_rating);
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->edit(cell);
    if (auto* editor = qobject_cast<dj::dbase::TrackItemEditor*>(view->indexWidget(cell))) {
        const QPointF over(16 * 3 + 8, 4);  // the fourth star
        QMouseEvent move(QEvent::MouseMove, over, editor->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
    }
    return view;
}

// A scene shows its widget for the track and returns it.
using Scene = std::function<std::unique_ptr<QWidget>(const TrackPtr& track)>;

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> table = {
        {"file-infos",
         [](const TrackPtr& track) {
             auto dialog = std::make_unique<dj::dbase::FileInfosDialog>(track, true, nullptr);
             dialog->SetCoverArt(drawnCover().scaled(dialog->GetCoverArtSize()));
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"edit-bpm",
         [](const TrackPtr& track) {
             return std::unique_ptr<QWidget>(std::make_unique<dj::dbase::EditBPMDialog>(track, nullptr));
         }},
        {"tree", [](const TrackPtr&) { return browserTree(); }},
        {"table", [](const TrackPtr&) { return tableScene(); }},
        {"rating", [](const TrackPtr&) { return ratingScene(); }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !scenes().count(argv[1])) {
        std::fputs("usage: orvane_library_gallery <scene> <output.png>\nscenes:", stderr);
        for (const auto& scene : scenes())
            std::fprintf(stderr, " %s", scene.first.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fputs("cannot make a temporary folder\n", stderr);
        return 1;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, folder.path().toLocal8Bit());
    QApplication app(argc, argv);

    const TrackPtr track = generatedTrack(folder.path());
    if (!track) {
        std::fputs("cannot write the generated track\n", stderr);
        return 1;
    }
    std::unique_ptr<QWidget> shown = scenes().at(argv[1])(track);
    shown->show();
    QApplication::processEvents();
    const QPixmap picture = shown->grab();
    shown.reset();
    dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
