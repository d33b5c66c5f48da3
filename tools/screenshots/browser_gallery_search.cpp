#include "browser_gallery_search.h"

#include "gallery_wait.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"
#include "ui/skin/elements/skin_fonts.h"

#include "app/base/app_settings.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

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
    for (int ring = 5; ring > 0; --ring) {
        painter.setPen(QPen(QColor(255, 220, 160, 40 * ring), 2));
        painter.setBrush(Qt::NoBrush);
        const double radius = ring * size.width() / 12.0;
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD2, 0x7F));
    painter.drawEllipse(centre, size.width() / 10.0, size.width() / 10.0);
    return image;
}

// Every 997th track of the library gets "Love" into its title.
void addLoveSongs()
{
    const QStringList words = {QStringLiteral("Love Signal"), QStringLiteral("Glove Box"),
                               QStringLiteral("Lovers Rain"), QStringLiteral("Endless Love")};
    const TrackList tracks = HPlaylistDatabase::getInstance()->m_allTracksValues();
    for (qsizetype n = 0, made = 0; n < tracks.size(); n += 997, ++made)
        tracks[n]->setColumn(COLUMN_title, words[made % words.size()] + QStringLiteral(" (%1 Mix)").arg(made + 1));
}

}  // namespace

QPixmap searchScene()
{
    dj::view::install_skin_font_substitutes();
    addLoveSongs();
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
    table->UpdateView(QString(), CATEGORY_all_songs, QVariant());
    waitFor([&loaded] { return loaded; });

    QTest::keyClicks(browser->searchEdit(), QStringLiteral("love"));
    waitFor([browser] { return !browser->searchPause()->isActive(); });
    const QModelIndex chosen = table->model()->index(std::min(1, table->model()->rowCount() - 1), COLUMN_title);
    const TrackPtr track = chosen.data(SearchTableModel::TrackRole).value<TrackPtr>();
    if (track)
        dj::CoverImageManager::getInstance()->addImage(track->column(COLUMN_absolute_path),
                                                       browser->coverLabel()->size(),
                                                       drawnCover(QSize(240, 240)), false);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(chosen).center());
    QApplication::processEvents();
    return window.grab();
}

}  // namespace orvane::gallery
