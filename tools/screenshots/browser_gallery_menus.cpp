// Scenes of orvane_browser_gallery for the browser's menus and focus looks
// (see browser_gallery_menus.h).
#include "browser_gallery_menus.h"

#include "browser_gallery_window.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"

#include "app/base/app_settings.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>
#include <utility>
#include <vector>

namespace orvane::gallery {

namespace {

// The browser window with every source on and the menus' highlight, All
// Songs in the table, row 2 selected.
std::unique_ptr<BrowserWindow> menuWindow()
{
    // The settings are changed before the window is built, so the browser starts with every source
    // on and with the menus' highlight colour at an intensity of 0.15.
    dj::global_settings.browser.update([](dj::cfg_browser& options) {
        switchSourcesOn(options);
        options.highlight_color = QStringLiteral("#2A6E8C");
        options.color_intensity = 0.15f;
    });
    auto scene = std::make_unique<BrowserWindow>();
    dj::view::TrackListView* table = scene->browser->table();
    loadAllSongs(table);
    table->selectRow(2);
    QApplication::processEvents();
    return scene;
}

// The browser's own menu holding an entry with this text.
QMenu* menuHolding(dj::view::browser_view* browser, const QString& entry)
{
    // Only direct children are searched, so only menus parented straight to the browser are found;
    // the first one holding an entry with exactly this text, ampersand included, is returned.
    for (QMenu* menu : browser->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                return menu;
    return nullptr;
}

// A menu shown at `at` (window coordinates) and its picture there.
struct ShownMenu {
    QMenu* menu;
    QPoint at;
    QPixmap picture;
};

// The position stays in window coordinates for compose, while the popup needs a global point.
// Processing events lets the menu show and lay itself out before it is grabbed.
ShownMenu show(QWidget* window, QMenu* menu, QPoint at)
{
    menu->popup(window->mapToGlobal(at));
    QApplication::processEvents();
    ShownMenu shown{menu, at, menu->grab()};
    return shown;
}

// The submenu of `entry` of a shown menu, opened beside the entry.
ShownMenu showSubmenu(QWidget* window, const ShownMenu& parent, const QString& entry)
{
    for (QAction* action : parent.menu->actions()) {
        if (action->text() == entry && action->menu()) {
            parent.menu->setActiveAction(action);
            const QRect row = parent.menu->actionGeometry(action);
            // The submenu is placed at the parent's right edge, overlapping it by 4 pixels, level
            // with the entry's row; a 220-wide parent at (420, 60) with the row top at 48 puts it
            // at (636, 108).
            return show(window, action->menu(), parent.at + QPoint(parent.picture.width() - 4, row.top()));
        }
    }
    // With no matching entry that owns a submenu, the result holds a null menu and an empty
    // picture; compose then draws nothing for it and skips hiding it.
    return {nullptr, QPoint(), QPixmap()};
}

// The window's picture, tall and wide enough for the menus, with them drawn
// over it.
QPixmap compose(QWidget* window, const std::vector<ShownMenu>& menus)
{
    // Pictures are drawn at their positions with no shift, so the area only ever grows right and
    // down from the window; every position used here is positive.
    const QPixmap back = window->grab();
    QRect area(QPoint(0, 0), back.size());
    for (const ShownMenu& shown : menus)
        area = area.united(QRect(shown.at, shown.picture.size()));
    QPixmap picture(area.size());
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, back);
    for (const ShownMenu& shown : menus)
        painter.drawPixmap(shown.at, shown.picture);
    // Every menu is hidden after drawing, so no popup stays open once a scene's picture is done.
    for (const ShownMenu& shown : menus)
        if (shown.menu)
            shown.menu->hide();
    return picture;
}

QPixmap oneMenu(const char* entry, QPoint at)
{
    const auto scene = menuWindow();
    QMenu* menu = menuHolding(scene->browser, QString::fromUtf8(entry));
    return compose(&scene->window, {show(&scene->window, menu, at)});
}

}  // namespace

QPixmap tracksMenuScene()
{
    const auto scene = menuWindow();
    QMenu* menu = menuHolding(scene->browser, QStringLiteral("&Pre-listen Track"));
    // The same track menu is shown twice. The first showing and its BPM submenu are grabbed and
    // then hidden, so the menu can pop up again at x 820 with File Operations open; the vector
    // keeps the earlier pictures.
    const ShownMenu first = show(&scene->window, menu, QPoint(420, 60));
    const ShownMenu bpm = showSubmenu(&scene->window, first, QStringLiteral("BPM"));
    std::vector<ShownMenu> shown{first, bpm};
    bpm.menu->hide();
    menu->hide();
    const ShownMenu second = show(&scene->window, menu, QPoint(820, 60));
    shown.push_back(second);
    shown.push_back(showSubmenu(&scene->window, second, QStringLiteral("File Operations")));
    return compose(&scene->window, shown);
}

QPixmap searchMenuScene()
{
    // The search options menu comes from the browser's accessor rather than from an entry search,
    // and is placed at x 1120 near the window's right side.
    const auto scene = menuWindow();
    // Under the search-options button, as the button opens it.
    return compose(&scene->window, {show(&scene->window, scene->browser->searchOptionsMenu(), QPoint(1120, 40))});
}

QPixmap playlistMenuScene()
{
    const auto scene = menuWindow();
    // The menu is looked up by its "&Start Automix" text, the entry it carries while automix is
    // not running.
    QMenu* automix = menuHolding(scene->browser, QStringLiteral("&Start Automix"));
    const ShownMenu menu = show(&scene->window, automix, QPoint(60, 60));
    return compose(&scene->window, {menu, showSubmenu(&scene->window, menu, QStringLiteral("Fade Length"))});
}

QPixmap partyMenuScene() { return oneMenu("&Create a party", QPoint(60, 120)); }
QPixmap favoriteMenuScene() { return oneMenu("Refresh Favorite Folder", QPoint(60, 60)); }
QPixmap libraryMenuScene() { return oneMenu("Check Library", QPoint(60, 200)); }

QPixmap treeFocusScene()
{
    const auto scene = menuWindow();
    scene->browser->FocusChanged(true);
    QApplication::processEvents();
    return scene->window.grab();
}

QPixmap tableFocusScene()
{
    const auto scene = menuWindow();
    scene->browser->FocusChanged(false);
    QApplication::processEvents();
    return scene->window.grab();
}

}  // namespace orvane::gallery
