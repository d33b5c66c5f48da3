// Scenes of orvane_browser_gallery for the source tree's context menus and
// its delete question (see browser_gallery_tree_menus.h).
#include "browser_gallery_tree_menus.h"

#include "gallery_grab.h"
#include "gallery_wait.h"

#include "ui/browser/explorer_tree_view.h"

#include "library/models/browser_model.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <memory>

namespace orvane::gallery {

std::unique_ptr<dj::view::ExplorerTreeView> makeSourceTree(QSize size)
{
    // Text is drawn in DejaVu Sans at 12 pixels with light text; makeTree adds the size and shows
    // the tree.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    auto tree = std::make_unique<dj::view::ExplorerTreeView>(font, nullptr, dj::UIChannelIdEnum(0), false);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Text, QColor(QStringLiteral("#E6E6E6")));
    tree->setPalette(palette);
    tree->resize(size);
    return tree;
}

namespace {

using dj::dbase::BrowserModel;

using orvane::gallery::waitFor;

std::unique_ptr<dj::view::ExplorerTreeView> makeTree()
{
    auto tree = makeSourceTree(QSize(360, 420));
    tree->show();
    return tree;
}

QModelIndex childNamed(const BrowserModel* model, const QModelIndex& parent, const QString& name)
{
    // Scans the children of parent in order and returns the first one at column 0 whose name
    // matches. It returns an invalid index when none matches, including when there are no
    // children.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (model->name(model->index(row, 0, parent)) == name)
            return model->index(row, 0, parent);
    }
    return QModelIndex();
}

// The next modal window (menu or box) drawn over the tree's picture at its
// place, then closed.
QPixmap grabOverTree(QWidget* tree, const std::function<void()>& open)
{
    return grabModalOver(tree, open, [](QWidget* shown) { shown->close(); });
}

// A right click on `node` with the cursor there: its context menu.
QPixmap menuOf(dj::view::ExplorerTreeView* tree, const QModelIndex& node)
{
    // Scrolled into view first so that visualRect gives a point inside the viewport.
    tree->scrollTo(node);
    // The point is 20 pixels right of the node's centre and is used for the cursor, the press and
    // the menu request.
    const QPoint at = tree->visualRect(node).center() + QPoint(20, 0);
    QCursor::setPos(tree->viewport()->mapToGlobal(at));
    return grabOverTree(tree, [&] {
        // A right-button press is sent, then a context-menu request at the same point, both to the
        // viewport.
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &request);
    });
}

}  // namespace

QPixmap treeMenuScene()
{
    const QString home = QDir::homePath();
    // These folders give the home node a "Music" child, which also has children of its own.
    for (const char* folder : {"Music/Albums", "Music/Singles", "Sets"})
        QDir(home).mkpath(QString::fromLatin1(folder));
    auto tree = makeTree();
    BrowserModel* model = tree->browserModel();
    const QModelIndex explorer = model->index(model->GetRowForNodeName(QStringLiteral("Explorer")), 0);
    tree->expand(explorer);
    // The Explorer children appear only after expanding, so the scene waits for the home folder's
    // node before using it.
    waitFor([&] { return childNamed(model, explorer, QDir(home).dirName()).isValid(); });
    const QModelIndex homeNode = childNamed(model, explorer, QDir(home).dirName());
    tree->expand(homeNode);
    // The same wait, one level down, for the Music folder under the home node.
    waitFor([&] { return childNamed(model, homeNode, QStringLiteral("Music")).isValid(); });
    return menuOf(tree.get(), childNamed(model, homeNode, QStringLiteral("Music")));
}

QPixmap historyMenuScene()
{
    auto tree = makeTree();
    BrowserModel* model = tree->browserModel();
    // The History node is used without any expanding or waiting.
    return menuOf(tree.get(), model->index(model->GetRowForNodeName(QStringLiteral("History")), 0));
}

QPixmap deleteQuestionScene()
{
    auto tree = makeTree();
    return grabOverTree(tree.get(), [&] {
        // The warning box is opened directly with its text, title and two button captions, without
        // selecting a playlist first.
        tree->ShowWarningMessageBox(QStringLiteral("Are you sure you want to delete the selected playlist?"),
                                    QStringLiteral("ORVANE"), QStringLiteral("Delete"), QStringLiteral("Cancel"));
    });
}

}  // namespace orvane::gallery
