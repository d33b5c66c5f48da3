/*
 * Prepares the generated library so that a few titles contain "love" and draw in the picture's
 * font. It then opens the browser over All Songs, types "love" into the search field and waits for
 * the search delay to run out. Next it puts a drawn cover into the cover cache for the second
 * found row and clicks that row, so that the search column shows its cover. drawnCover and
 * addLoveSongs are the helpers that searchScene runs first.
 */
#include "browser_gallery_search.h"

#include "browser_gallery_window.h"
#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvane::gallery {

namespace {

using namespace dj::dbase;

// A cover of our own: rings on a dusk gradient.
QImage drawnCover(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x2B, 0x1B, 0x4A));
    sky.setColorAt(1, QColor(0xE0, 0x6C, 0x4C));
    painter.fillRect(image.rect(), sky);
    const QPointF centre(size.width() / 2.0, size.height() * 0.55);
    // Rings are drawn from the largest down, so smaller, fainter rings lie on top. For 240 pixels,
    // ring 5 has radius 100 and alpha 200, and ring 1 has radius 20 and alpha 40.
    for (int ring = 5; ring > 0; --ring) {
        painter.setPen(QPen(QColor(255, 220, 160, 40 * ring), 2));
        painter.setBrush(Qt::NoBrush);
        const double radius = ring * size.width() / 12.0;
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD2, 0x7F));
    // A filled disc of radius width/10 (24 pixels for 240) at the same centre, which sits at 55 %
    // of the height.
    painter.drawEllipse(centre, size.width() / 10.0, size.width() / 10.0);
    return image;
}

// Every 997th track of the library gets "Love" into its title, and an artist
// whose name the picture's font (DejaVu Sans) draws: the generated library
// also has names in scripts it lacks, which would show as empty boxes.
void addLoveSongs()
{
    const QStringList words = {QStringLiteral("Love Signal"), QStringLiteral("Glove Box"),
                               QStringLiteral("Lovers Rain"), QStringLiteral("Endless Love")};
    const QStringList artists = {QStringLiteral("Sigur Rós"),  QStringLiteral("Nina Kraviz"),
                                 QStringLiteral("Мумий Тролль"), QStringLiteral("Solomun"),
                                 QStringLiteral("Amélie Lens"), QStringLiteral("Ólafur Arnalds"),
                                 QStringLiteral("Röyksopp"),    QStringLiteral("Carl Cox")};
    const TrackList tracks = HPlaylistDatabase::getInstance()->m_allTracksValues();
    // n steps by 997 while made counts the changed tracks. For example, n 997 gives made 1, the
    // title "Glove Box (2 Mix)" and artist index 3, "Solomun". An empty library changes nothing.
    for (qsizetype n = 0, made = 0; n < tracks.size(); n += 997, ++made) {
        // Every word contains "love", even "Glove Box", so each changed title matches the search.
        tracks[n]->setColumn(COLUMN_title, words[made % words.size()] + QStringLiteral(" (%1 Mix)").arg(made + 1));
        tracks[n]->setColumn(COLUMN_artist, artists[(made * 3) % artists.size()]);
    }
}

}  // namespace

QPixmap searchScene()
{
    // The titles are changed and the sources switched on before the browser is built, so the new
    // browser reads both.
    addLoveSongs();
    switchSourcesOn();
    BrowserWindow scene;
    dj::view::browser_view* browser = scene.browser;
    dj::view::TrackListView* table = browser->table();
    loadAllSongs(table);

    QTest::keyClicks(browser->searchEdit(), QStringLiteral("love"));
    // Waits until the search pause timer has stopped, that is, until the typed text has been
    // searched.
    waitFor([browser] { return !browser->searchPause()->isActive(); });
    // Takes the second row, or the first if only one row was found. With no rows the index is
    // invalid, no track is found and no cover is added.
    const QModelIndex chosen = table->model()->index(std::min(1, table->model()->rowCount() - 1), COLUMN_title);
    const TrackPtr track = chosen.data(SearchTableModel::TrackRole).value<TrackPtr>();
    // The cover is cached under the track's path at the cover label's size before the click, so
    // the selection finds it there.
    if (track)
        dj::CoverImageManager::getInstance()->addImage(track->column(COLUMN_absolute_path),
                                                       browser->coverLabel()->size(),
                                                       drawnCover(QSize(240, 240)), false);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(chosen).center());
    QApplication::processEvents();
    return scene.window.grab();
}

}  // namespace orvane::gallery
