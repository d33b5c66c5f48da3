// Saves a picture of one library widget scene:
//
//   orvane_library_gallery <scene> <output.png>
//
// Each scene makes a generated track (a short tone written as a WAV file,
// with tags and a drawn cover) in a temporary folder, shows its widget and
// saves it with grab(); the "tree" scene shows the browser's source tree over
// a generated library (artists, genres, playlists and a favourite folder)
// with Sound Libraries > Artist and the favourite folder expanded. The
// scenes are the names of the table below. HOME and
// the XDG folders point into the temporary folder, so nothing of the user's
// is read or written. Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_library_gallery file-infos fi.png
#include "library/db/playlist_database.h"
#include "library/db/track/track.h"
#include "library/models/browser_model.h"
#include "library/models/widgets/edit_bpm_dialog.h"
#include "library/models/widgets/file_infos_dialog.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

#include "app/base/folders.h"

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
