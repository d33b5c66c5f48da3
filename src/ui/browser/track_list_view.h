#pragma once
// The track table of the library browser: a table over the browser's track
// model (the list under the table's key of the library's track lists),
// painted by the track delegate under the track header.
//
// Each column's visibility, header position and width live in the
// library's options ("SHOWCOL%1", group "BROWSER", "visible position
// width"); they are read once by the constructor and written back at every
// move, resize or show/hide from the header's menu. The library's
// column-position list mirrors the header positions (the model, delegate
// and header paint by it).
//
// The table loads the rows of a tree node (UpdateView), sorts by a clicked
// header section, moves rows dragged inside it, drags the selected tracks'
// files out (offered as Copy only, so no file manager moves a library file
// away), saves star ratings edited in the Rating column and answers the
// browser's questions about rows. GUI thread only.
#include "library/db/track/track.h"
#include "library/models/types/browser_category.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QTableView>

#include <memory>

class QMenu;
class QMimeData;

namespace dj::dbase {
class SearchTableModel;
class TrackHeaderView;
class TrackItemDelegate;
}  // namespace dj::dbase

namespace dj::view {

class TrackListView : public QTableView {
    Q_OBJECT
public:
    TrackListView(QWidget* parent, int channel, bool plainStyle);
    ~TrackListView() override;

    TrackListView(const TrackListView&) = delete;
    TrackListView& operator=(const TrackListView&) = delete;

    dj::dbase::SearchTableModel* trackModel() const { return m_model; }
    dj::dbase::TrackHeaderView* trackHeader() const { return m_header; }
    QMenu* headerMenu() const { return m_headerMenu.get(); }
    dj::dbase::TrackItemDelegate* GetTrackItemDelagate() const { return m_delegate; }
    // With an empty path, replaces the delegate by a new one that highlights
    // no row; a named track is not highlighted. Nothing calls it yet.
    void HighlightPlayingTrack(QString path);
    int channel() const { return m_channel; }
    bool lastKeyWasControl() const { return m_lastKeyControl; }

    // Loads the rows of a tree node of kind `category`.
    void UpdateView(QString path, dj::dbase::CATEGORY category, QVariant data);

    // Loads, each the model's call followed by showhideAllcolumns() (except
    // filterDir, whose callers re-apply the columns).
    void ReplaceTracks(dj::dbase::TrackList& tracks);
    void filterDir(QString folder);
    void filterArtists(QString artist);
    void filterGenres(QString genre);
    void filterAllSongs();
    void filterAllSamples();
    void filterRecordings();
    void filterLoopSamples();
    void filterHistory(QString period);
    void filterRecentlyAdded();
    void filterMostPlayed();
    void filterTopRated();
    void LoadPlaylist(QString path);
    void filterPlaylist(QString id);
    void updateTableView();

    // The model's layout refresh, and the refresh of the given tracks' rows.
    void UpdateData();
    void UpdateData(dj::dbase::TrackList tracks);
    // Shows or hides every column by its flag, then clears all cell spans.
    void showhideAllcolumns();

    void SearchTrack(QString text, int mask);
    // A search is coming: the model readies the shown list's search fields.
    void prepareSearch();
    void SmartAdvise(QString const& path, dj::UIChannelIdEnum deck);

    // The selected rows' numbers in selection order, and their column-0
    // indexes.
    QList<int> selectedRows() const;
    QModelIndexList GetSelectedIndexes() const;
    // The column-0 index of every row that is not hidden, in row order.
    QModelIndexList GetVisibleIndexes() const;
    // With `best`, the model's best track to mix after `deck` (invalid when
    // there is none); else the current index.
    QModelIndex GetSongToMixIndex(dj::UIChannelIdEnum deck, bool best);
    // The nearest row that is not hidden before (after) `row`; the column-0
    // index of `row` itself at either end, backwards from a hidden or
    // absent row and in an empty table; forwards from a hidden or absent
    // row the first row that is not hidden.
    QModelIndex GetTargetIndex(int row, bool backwards) const;
    // Makes the lowest selected row (at most the last row) the only
    // selected and current one; nothing without a selection.
    void removeSelection();

    QString createPlaylist(QString name, int format, bool allVisible);
    void RemoveItem();
    void RemoveAllItems();
    void RemoveDuplicateItems();
    void shuffle();
    void clearPlaylist();
    void renamePlaylist(QString oldName, QString newName);
    void deletePlaylist(QString path);

    // The data a drag of the selected rows carries (the caller owns it).
    QMimeData* selectionDragData() const;

    using QTableView::sortByColumn;

signals:
    void updateTotalTime();

public slots:
    void OnClickHeader(QPoint position);
    void showhidecolumn();
    void sortByColumn(int column);
    void commitItemDelegateData(QWidget* editor);
    void OnHeaderSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void OnHeaderSectionResized(int logicalIndex, int oldSize, int newSize);
    void updateRowsCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int sizeHintForRow(int row) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // Puts in `delegate` in place of the current one, which it deletes.
    void useDelegate(dj::dbase::TrackItemDelegate* delegate);
    void loadColumnState();
    void buildHeaderMenu();
    void storeColumn(int column);
    // The drag carries at least one URL.
    static bool carriesFiles(const QDropEvent* event);
    bool startedHere(const QDropEvent* event) const;
    // Moves the dropped tracks of `urls` to the main-list position of the
    // row at `dropPoint` (the end of the list below the last row).
    void reorderDropped(const QList<QUrl>& urls, const QPoint& dropPoint);
    // The main-list position of the shown row (a search row maps to its
    // track's first entry); -1 when the row is not in the main list.
    int mainListPosition(int row, const dj::dbase::TrackList& mainList) const;

    dj::dbase::SearchTableModel* m_model = nullptr;
    bool m_lastKeyControl = false;
    int m_channel = 0;
    bool m_plainStyle = false;
    dj::dbase::TrackHeaderView* m_header = nullptr;
    std::unique_ptr<QMenu> m_headerMenu;
    QList<int> m_columnVisibility;
    // The last width of each column while it was shown.
    QList<int> m_columnWidths;
    QPoint m_pressPosition;
    dj::dbase::TrackItemDelegate* m_delegate = nullptr;
    // Names this table's drags (kTrackTableDragMark).
    QByteArray m_dragMark;
};

}  // namespace dj::view
