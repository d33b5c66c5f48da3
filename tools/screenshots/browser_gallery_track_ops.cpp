// Scenes of orvane_browser_gallery for the track menu's file actions (see
// browser_gallery_track_ops.h).
#include "browser_gallery_track_ops.h"

#include "browser_gallery_window.h"
#include "gallery_grab.h"
#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"

#include "app/base/app_settings.h"
#include "app/base/file_utils.h"
#include "app/core/gui_services.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/widgets/file_infos_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace orvane::gallery {

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

// A cover of our own: a night sky over two hills and a round moon.
QImage drawnCover()
{
    // A 400 by 400 picture. The two hill ellipses are centred below the bottom edge, so only their
    // tops show.
    QImage cover(400, 400, QImage::Format_RGB32);
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(QStringLiteral("#12104A")));
    sky.setColorAt(1, QColor(QStringLiteral("#D9487A")));
    painter.fillRect(cover.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#F6E7A1")));
    painter.drawEllipse(QPointF(270, 130), 60, 60);
    painter.setBrush(QColor(QStringLiteral("#1C1A1E")));
    painter.drawEllipse(QPointF(80, 430), 220, 150);
    painter.setBrush(QColor(QStringLiteral("#2B2740")));
    painter.drawEllipse(QPointF(340, 450), 200, 130);
    return cover;
}

// A track of the library for a small file in HOME/music.
TrackPtr sceneTrack(const QString& name, const QList<std::pair<int, QString>>& columns)
{
    // Each name gives its own file HOME/music/<name>.wav, and the library entry is keyed by that
    // path.
    const QString path = QDir::homePath() + QStringLiteral("/music/") + name + QStringLiteral(".wav");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // If the file cannot be written, the track is still made and inserted.
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(1024, '\0'));
    auto track = TrackPtr::create(QFileInfo(path), false, false);
    track->setColumns(columns);
    HPlaylistDatabase::getInstance()->m_allTracksInsert(path, track);
    return track;
}

// The browser in a window showing the tracks, rows selected.
std::unique_ptr<BrowserWindow> sceneWith(const dj::dbase::TrackList& tracks, const QList<int>& selected)
{
    // The window is 1100 by 420 pixels, wider and taller than BrowserWindow's default size.
    auto scene = std::make_unique<BrowserWindow>(QSize(1100, 420));
    // The tree's first source fills the table once after its delay; the
    // scene's rows come after that.
    QElapsedTimer settle;
    settle.start();
    // A fixed wait of two seconds. Setting the list earlier would let the tree's first delayed
    // fill replace the scene's rows.
    waitFor([&settle] { return settle.elapsed() > 2000; });
    HPlaylistDatabase::getInstance()->setTrackList(0, tracks);
    dj::view::TrackListView* table = scene->browser->table();
    // Rows are only selected once the table shows exactly the given tracks, so the row numbers
    // refer to them.
    waitFor([&] { return table->model()->rowCount() == tracks.size(); });
    for (const int row : selected)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The first selected row becomes current without changing the selection. An empty selection
    // leaves the current index alone.
    if (!selected.isEmpty())
        table->selectionModel()->setCurrentIndex(table->model()->index(selected.first(), 0),
                                                 QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    return scene;
}

}  // namespace

QPixmap fileInfoScene()
{
    const TrackPtr track = sceneTrack(
        QStringLiteral("Moonrise"),
        {{dj::dbase::COLUMN_title, QStringLiteral("Moonrise")}, {dj::dbase::COLUMN_artist, QStringLiteral("Nightline")},
         {dj::dbase::COLUMN_composer, QStringLiteral("A. Ravel")}, {dj::dbase::COLUMN_album, QStringLiteral("Low Skies")},
         {dj::dbase::COLUMN_genre, QStringLiteral("House")}, {dj::dbase::COLUMN_year, QStringLiteral("2026")},
         {dj::dbase::COLUMN_bpm, QStringLiteral("122.5")},
         {dj::dbase::COLUMN_comment, QStringLiteral("Opens the second hour.")}});
    // The cover in the cover cache at the dialog's picture size.
    const QSize size = dj::dbase::FileInfosDialog(track, true, nullptr).GetCoverArtSize();
    dj::CoverImageManager::getInstance()->addImage(track->column(dj::dbase::COLUMN_absolute_path), size, drawnCover(),
                                                   false);
    // Editable: the tags are written.
    dj::global_settings.browser.update([](dj::cfg_browser& options) { options.write_tags = true; });
    auto scene = sceneWith({track}, {0});
    // FileInfos opens the dialog modally; grabModalOver draws it over the window and then closes
    // it.
    return grabModalOver(&scene->window, [&] { scene->browser->FileInfos(); },
                         [](QWidget* dialog) { dialog->close(); });
}

QPixmap trackDeleteQuestionScene()
{
    // Installed before the delete question can be asked.
    dj::install_message_boxes();
    dj::dbase::TrackList tracks;
    for (const char* name : {"Warm Up", "Peak", "Afterglow"})
        tracks.append(sceneTrack(QString::fromLatin1(name), {{dj::dbase::COLUMN_title, QString::fromLatin1(name)},
                                                             {dj::dbase::COLUMN_artist, QStringLiteral("Nightline")}}));
    // Rows 0 and 2, "Warm Up" and "Afterglow", are selected, so the one question covers two files.
    auto scene = sceneWith(tracks, {0, 2});
    return grabModalOver(&scene->window, [&] { scene->browser->DeleteFile(); },
                         [](QWidget* box) {
                             // Answering No leaves the scene's files on disk; any other modal
                             // window is just closed.
                             if (auto* question = qobject_cast<QMessageBox*>(box))
                                 question->button(QMessageBox::No)->click();
                             else
                                 box->close();
                         });
}

}  // namespace orvane::gallery
