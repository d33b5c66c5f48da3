// The source tree: construction, root visibility, the current node's
// questions and the delayed table update of a selection.
#include "ui/browser/explorer_tree_view.h"

#include "ui/browser/no_focus_delegate.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_watcher.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"

#include <QtCore/QDebug>
#include <QtCore/QStandardPaths>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <utility>

namespace dj::view {

namespace {

using dbase::BrowserModel;
using dbase::BrowserTreeItem;

// The user's desktop folder, used for the Computer and Desktop nodes.
QString treeDesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

// One of the four looks: black or grey, with or without background colours.
QString treeStyleSheet(bool grey, bool withBackground)
{
    const QString back = grey ? QStringLiteral("#1F1F1D") : QStringLiteral("#000000");
    const QString selection = grey ? QStringLiteral("stop:0 #396068, stop:0.5 #6A6A69, stop:1 #396068")
                                   : QStringLiteral("stop:0 #1c1a1e, stop:1 #499eb5");
    // Without background colours the branch-arrow rules carry only their images. The grey or black
    // choice then changes only the selection gradient.
    const QString branchBack = withBackground ? QStringLiteral("background: ") + back + QStringLiteral(";") : QString();
    QString sheet = withBackground
                        ? QStringLiteral("QTreeView {border:0px solid transparent; background:") + back + QStringLiteral(" ;}")
                        : QStringLiteral("QTreeView {border:0px solid transparent;}");
    sheet += QStringLiteral("QTreeView::item {height: 16; margin-top: 2px;margin-right: 0px}"
                            "QTreeView::item:selected {background:qradialgradient(cx:0, cy:1, radius:0.5, ")
             + selection + QStringLiteral(") ; border:1px solid transparent;}");
    if (withBackground)
        sheet += QStringLiteral("QTreeView::branch:!has-children {background :") + back + QStringLiteral(";}");
    sheet += QStringLiteral("QTreeView::branch:has-children:!has-siblings:closed, "
                            "QTreeView::branch:closed:has-children:has-siblings {")
             + branchBack + QStringLiteral(" border-image: none;image: url(:/sampler/arrow_closed.png);}");
    sheet += QStringLiteral("QTreeView::branch:open:has-children:!has-siblings, "
                            "QTreeView::branch:open:has-children:has-siblings {")
             + branchBack + QStringLiteral(" border-image: none;image: url(:/sampler/arrow_open.png);}");
    sheet += QStringLiteral("QHeaderView::section {border-image:url(:/sampler/header_bgnd.png)repeat;padding-left:4px;}"
                            "QHeaderView{border-image:url(:/sampler/header_bgnd.png);}");
    return sheet;
}

}  // namespace

ExplorerTreeView::ExplorerTreeView(QFont font, QWidget* parent, dj::UIChannelIdEnum channel, bool look)
    : QTreeView(parent), m_channel(channel), m_look(look)
{
    // The watcher is parented to the tree, so it is deleted with it.
    m_volumeWatcher = new dbase::VolumeWatcher(this);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setFont(font);
    header()->setFont(font);

    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(treeStyleSheet(look, channel == 0));

    // The model's removal, reset and layout signals are connected before setModel, so the
    // expansion and check entries are dropped on every change from the start.
    m_model = new BrowserModel(this, channel);
    connect(m_model, &BrowserModel::selectIndex, this, &ExplorerTreeView::SelectIndex);
    connect(m_model, &BrowserModel::expandIndex, this, &ExplorerTreeView::expandIndex);
    connect(this, &QTreeView::expanded, this, &ExplorerTreeView::itemExpanded);
    connect(this, &QTreeView::collapsed, this, &ExplorerTreeView::itemCollapsed);
    // Entries of nodes about to go are dropped before the nodes are deleted.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ExplorerTreeView::dropRemovedEntries);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ExplorerTreeView::dropAllEntries);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ExplorerTreeView::dropStaleEntries);

    setModel(m_model);
    setAnimated(false);
    setIndentation(20);
    setSortingEnabled(true);
    setUniformRowHeights(true);

    // Each root row the model has at this point starts as visible.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_rootVisibility.insert(row, true);

    header()->hide();
    // Only column 0 stays, since sections 1 to 4 are hidden when the header has them.
    for (int section = 1; section <= 4 && section < header()->count(); ++section)
        header()->hideSection(section);
    header()->setSortIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);

    const int lineHeight = QFontMetrics(font).height();
    // The row height is 1.3 times the font's line height, truncated. For example, 16 px gives
    // int(20.8), which is 20.
    m_delegate = new NoFocusDelegate(int(lineHeight + 0.3 * lineHeight));
    setItemDelegate(m_delegate);

    horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ExplorerTreeView::treeContextMenu);
    connect(m_model, &BrowserModel::showSavePlaylistDlg, this, &ExplorerTreeView::SavePlaylist);

    connect(this, &QTreeView::collapsed, this, &ExplorerTreeView::SelectBrowserRowOnCollapse);
    // These connections come after setModel because setModel installs a new selection model; a
    // connection made earlier would go to the replaced one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            qOverload<QModelIndex>(&ExplorerTreeView::SelectBrowserRow));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            qOverload<QModelIndex, QModelIndex>(&ExplorerTreeView::SelectBrowserRow));

    horizontalScrollBar()->setMaximum(width());

    connect(m_volumeWatcher, &dbase::VolumeWatcher::volumesChanged, this, &ExplorerTreeView::MacVolumesChanged);
    connect(&m_checkWatcher, &QFutureWatcher<FutureResult>::resultReadyAt, this, &ExplorerTreeView::result_ready);

    // This timer has no parent, so the destructor deletes it. It calls updateGenresArtists every
    // kListIntervalMs.
    m_listTimer = new QTimer();
    connect(m_listTimer, &QTimer::timeout, this, &ExplorerTreeView::updateGenresArtists);
    m_listTimer->start(kListIntervalMs);

    // The timer is single-shot, so delayUpdateTracksTable's restart makes it fire once, 250 ms
    // after the last selection.
    m_updateTimer.setInterval(kUpdateDelayMs);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &ExplorerTreeView::timerUpdateTrackList);
}

// A running folder check is not waited for: it touches nothing of the tree,
// and the watcher that would deliver its result goes with the tree.
ExplorerTreeView::~ExplorerTreeView()
{
    // The delegate is detached before it is freed, so the view never draws with a deleted
    // delegate.
    setItemDelegate(nullptr);
    delete m_delegate;
    m_delegate = nullptr;
    dropAllEntries();
    // The model's signals are cut before the model is deleted, so the drop handlers never run on
    // its destruction.
    disconnect(m_model, nullptr, this, nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_listTimer;
    m_listTimer = nullptr;
}

// ---- Root rows ---------------------------------------------------------

void ExplorerTreeView::UpdateSettings()
{
    // Each of the six names is looked up in the model, and a name the model lacks is skipped. Root
    // rows without a switch are never changed here.
    const cfg_browser settings = global_settings.browser.get();
    const std::pair<const char*, bool> switches[] = {
        {"Explorer", settings.show_explorer},   {"Sound Libraries", settings.show_sound_lib},
        {"Playlists", settings.show_playlists}, {"Recordings", settings.show_recordings},
        {"iTunes", settings.show_itunes},       {"History", settings.show_history},
    };
    for (const auto& [name, shown] : switches) {
        const int row = m_model->GetRowForNodeName(QString::fromLatin1(name));
        if (row < 0)
            continue;
        setRowHidden(row, rootIndex(), !shown);
        m_rootVisibility.insert(row, shown);
    }
}

// Up scans from row-1 down to 0; down scans from row+1 to the last key of m_rootVisibility. For
// example, with {0:true, 1:false, 2:true}, going down from 0 gives 2, going up from 2 gives 0, and
// going up from 0 gives -1.
int ExplorerTreeView::GetNextVisibleIndex(int row, bool up) const
{
    const int rows = m_model->rowCount(rootIndex());
    // A row at or past the model's root row count counts as hidden, even if the map marks it true.
    const auto visible = [&](int r) { return r < rows && m_rootVisibility.value(r, false); };
    if (up) {
        for (int r = row - 1; r >= 0; --r) {
            if (visible(r))
                return r;
        }
        return -1;
    }
    for (int r = row + 1; r < int(m_rootVisibility.size()); ++r) {
        if (visible(r))
            return r;
    }
    return -1;
}

// The index in column 0 under the root, invalid when the row is out of range.
QModelIndex ExplorerTreeView::GetIndexForRow(int row) const { return m_model->index(row, 0, rootIndex()); }

// ---- The current node ------------------------------------------------------

int ExplorerTreeView::GetCurrentCategory() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.data(BrowserModel::CategoryRole).toInt() : 0;
}

QString ExplorerTreeView::GetCurrentInfo(dbase::CATEGORY kind) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    switch (int(kind)) {
    case dbase::CATEGORY_computer:
    case dbase::CATEGORY_itunes_playlist: return QString();
    case dbase::CATEGORY_desktop: return treeDesktopFolder();
    case dbase::CATEGORY_playlist_file:
    case dbase::CATEGORY_folder:
    case dbase::CATEGORY_favourite_folder:
    // Kind 13 is read like the folder kinds.
    case 13: return current.data(BrowserModel::FilePathRole).toString();
    case dbase::CATEGORY_one_genre:
    case dbase::CATEGORY_history_period:
    case dbase::CATEGORY_one_artist: return current.data(BrowserModel::FileNameRole).toString();
    // Any other kind is logged and gives an empty string.
    default: qDebug() << "unhandeled category" << int(kind); return QString();
    }
}

QString ExplorerTreeView::GetItemPath() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    // For My Party the node's own path is not used; the party playlist path is returned instead.
    if (current.data(BrowserModel::CategoryRole).toInt() == dbase::CATEGORY_my_party)
        return get_party_playlist_path();
    return current.data(BrowserModel::FilePathRole).toString();
}

// ---- Selection to the track table --------------------------------------------

void ExplorerTreeView::SelectBrowserRow(QModelIndex current, QModelIndex)
{
    // This overload, connected to currentChanged, only scrolls the view to the item's left edge
    // and never updates the table.
    horizontalScrollBar()->setValue(visualRect(current).left());
}

void ExplorerTreeView::SelectBrowserRow(QModelIndex idx)
{
    if (!idx.isValid())
        return;
    horizontalScrollBar()->setValue(visualRect(idx).left());
    // The library's selected playlist is cleared first. Only a playlist file or My Party sets it
    // again below.
    dbase::HPlaylistDatabase::getInstance()->SetPlaylist(QString(), false);
    const auto kind = dbase::CATEGORY(idx.data(BrowserModel::CategoryRole).toInt());
    QString info;
    QVariant value;
    switch (int(kind)) {
    case dbase::CATEGORY_computer:
    // Computer and Desktop both list the desktop folder.
    case dbase::CATEGORY_desktop: info = treeDesktopFolder(); break;
    case dbase::CATEGORY_itunes_playlist: {
        dbase::TrackList tracks;
        m_model->GetCurrentItunesTrackList(idx, tracks);
        // An iTunes playlist gives no info string: its tracks travel in the value instead.
        value = QVariant::fromValue(tracks);
        break;
    }
    case dbase::CATEGORY_playlist_file:
        info = idx.data(BrowserModel::FilePathRole).toString();
        dbase::HPlaylistDatabase::getInstance()->SetPlaylist(info, true);
        break;
    case dbase::CATEGORY_folder:
    case dbase::CATEGORY_favourite_folder:
    case 13: info = idx.data(BrowserModel::FilePathRole).toString(); break;
    case dbase::CATEGORY_one_genre:
    case dbase::CATEGORY_history_period:
    case dbase::CATEGORY_one_artist: info = idx.data(BrowserModel::FileNameRole).toString(); break;
    case dbase::CATEGORY_my_party:
        // The node's own path is its name under the working folder, not a
        // file: the table gets the party playlist's.
        info = get_party_playlist_path();
        dbase::HPlaylistDatabase::getInstance()->SetPlaylist(info, true);
        break;
    // An unknown category still arms the timer, with an empty info string.
    default: qDebug() << "unhandeled category" << int(kind); break;
    }
    delayUpdateTracksTable(info, kind, value);
}

void ExplorerTreeView::SelectIndex(QModelIndex index, bool)
{
    // Setting the current index fires currentRowChanged when the row changes, and SelectBrowserRow
    // is then called directly. The table therefore also refreshes when the row is the same. A
    // double call restarts the timer, so only one update follows.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SelectBrowserRow(index);
}

void ExplorerTreeView::SelectBrowserRowOnCollapse(QModelIndex collapsedIdx)
{
    // With nothing selected, collapsing changes nothing. Otherwise the collapsed node becomes
    // current in place of a child the collapse hid.
    if (selectionModel()->selection().isEmpty())
        return;
    selectionModel()->setCurrentIndex(collapsedIdx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ExplorerTreeView::delayUpdateTracksTable(QString info, dbase::CATEGORY category, QVariant val)
{
    // Each call overwrites the previous one's values. For example, three selections 100 ms apart
    // give one emission, 250 ms after the third, carrying the third's values.
    m_pendingInfo = std::move(info);
    m_pendingCategory = category;
    m_pendingValue = std::move(val);
    m_updateTimer.stop();
    m_updateTimer.start();
}

void ExplorerTreeView::timerUpdateTrackList()
{
    // The stored values are not cleared after the emission.
    emit updateTracksTable(m_pendingInfo, m_pendingCategory, m_pendingValue);
}

}  // namespace dj::view

#include "moc_explorer_tree_view.cpp"
