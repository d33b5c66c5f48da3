// Scenes of orvane_browser_gallery for the automix and party actions (see
// browser_gallery_automix.h).
#include "browser_gallery_automix.h"

#include "browser_gallery_window.h"
#include "gallery_wait.h"

#include "ui/browser/browser_view.h"

#include "library/db/playlist_database.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>
#include <utility>
#include <vector>

namespace orvane::gallery {

namespace {

// The browser's menu holding an entry with this text.
QMenu* menuWith(dj::view::browser_view* browser, const QString& text)
{
    // findChildren searches every descendant menu, not only direct ones, and returns the first
    // menu holding an entry whose text matches exactly; mnemonic ampersands count as part of the
    // text.
    for (QMenu* menu : browser->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return menu;
        }
    }
    return nullptr;
}

// The window's picture with the given pictures drawn at their window
// positions, grown to hold them all.
QPixmap compose(QWidget* window, const std::vector<std::pair<QPoint, QPixmap>>& fronts)
{
    // The area starts as the window's own rectangle and grows to take in each picture at its
    // window position; for example, a 200 x 320 menu at (60, 40) over a 1280 x 300 window grows
    // the area to 1280 x 360.
    const QPixmap back = window->grab();
    QRect area(QPoint(0, 0), back.size());
    for (const auto& [at, front] : fronts)
        area = area.united(QRect(at, front.size()));
    QPixmap picture(area.size());
    // Black shows wherever the grown area reaches past the window's own picture.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Everything is shifted by the area's top-left corner, which is (0, 0) or negative, so a
    // picture placed left of or above the window still lands inside the result.
    painter.drawPixmap(-area.topLeft(), back);
    for (const auto& [at, front] : fronts)
        painter.drawPixmap(at - area.topLeft(), front);
    return picture;
}

}  // namespace

QPixmap automixMenuScene()
{
    BrowserWindow frame;
    QApplication::processEvents();
    // The engine's report that automix runs.
    frame.browser->received_audio_property_changed(dj::AUDIO_automix, 0, 1);
    // The lookup uses the "Stop Automix" entry text, so it depends on the report above having been
    // delivered first; without the report no menu matches and the scene is an empty pixmap.
    QMenu* menu = menuWith(frame.browser, frame.browser->tr("Stop Automix"));
    if (!menu)
        return QPixmap();
    // The loop does not stop early, so fade is the last entry that owns a submenu, or null when no
    // entry has one.
    QAction* fade = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            fade = action;
    }
    // The same window-local point (60, 40) is used for the popup and in fronts, so the grabbed
    // menu is drawn back where it appeared.
    const QPoint at = frame.window.mapToGlobal(QPoint(60, 40));
    menu->popup(at);
    waitFor([menu] { return menu->isVisible(); }, 5000);
    std::vector<std::pair<QPoint, QPixmap>> fronts{{QPoint(60, 40), menu->grab()}};
    if (fade) {
        menu->setActiveAction(fade);
        QMenu* submenu = fade->menu();
        // The submenu opens just past the right edge of the fade entry's row, level with the row's
        // top.
        const QRect row = menu->actionGeometry(fade);
        submenu->popup(menu->mapToGlobal(QPoint(row.right() + 1, row.top())));
        waitFor([submenu] { return submenu->isVisible(); }, 5000);
        // The submenu's global top-left is mapped back into window coordinates, because compose
        // places every picture in window coordinates.
        fronts.emplace_back(frame.window.mapFromGlobal(submenu->mapToGlobal(QPoint(0, 0))), submenu->grab());
        submenu->hide();
    }
    // The menus are hidden only after their pictures are taken; compose works from the pictures
    // alone.
    menu->hide();
    return compose(&frame.window, fronts);
}

QPixmap partyRefusedScene()
{
    BrowserWindow frame;
    QApplication::processEvents();
    // Track list 0 is emptied, so the party the upload looks at holds no tracks.
    dj::dbase::HPlaylistDatabase::getInstance()->setTrackList(0, {});
    QApplication::processEvents();
    std::vector<std::pair<QPoint, QPixmap>> fronts;
    QTimer watch;
    // The timer fires inside whatever event loop runs while the upload call is in progress. It
    // catches the modal box once it is visible, grabs it and closes it, and closing the box ends
    // the wait so the call can return.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        watch.stop();
        // Pending events are processed so the box is fully laid out and painted before its grab.
        QApplication::processEvents();
        // The box is drawn centred on the window rather than at its real screen position; a 400 x
        // 120 box over a 1280 x 300 window lands at (440, 90).
        const QPoint at((frame.window.width() - box->width()) / 2, (frame.window.height() - box->height()) / 2);
        fronts.emplace_back(at, box->grab());
        box->close();
    });
    watch.start(20);
    frame.browser->UploadPartyToServer();
    // If no box ever appeared, fronts stays empty and compose returns just the window's picture.
    watch.stop();
    return compose(&frame.window, fronts);
}

}  // namespace orvane::gallery
