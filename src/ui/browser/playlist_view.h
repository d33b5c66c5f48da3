#pragma once
// The table of a temporary playlist panel over its own PlaylistTableModel:
// files are dropped into it, its rows are reordered by dragging, sorted by a
// clicked header section, shuffled and thinned out, and the double-clicked
// row is drawn as the playing one. No window places it yet.
//
// Which columns show is stored per column in the library's options
// ("SHOWTMPCOL%1", group "BROWSER", "1" or "0"); a missing or unreadable
// value hides the column, and with none visible the Absolute Path shows.
// Drops end as copies and its own drags offer Copy only, so a file manager
// never removes a file because of this table. Keys do nothing. GUI thread
// only.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtWidgets/QTableView>

#include <memory>

class QMenu;
class QMimeData;

namespace dj::dbase {
class PlaylistTableModel;
class TrackItemDelegate;
}  // namespace dj::dbase

namespace dj::view {

class PlaylistView : public QTableView {
    Q_OBJECT
public:
    explicit PlaylistView(QWidget* parent);
    ~PlaylistView() override;

    PlaylistView(const PlaylistView&) = delete;
    PlaylistView& operator=(const PlaylistView&) = delete;

    dj::dbase::PlaylistTableModel* playlistModel() const { return m_model; }
    QMenu* headerMenu() const { return m_headerMenu.get(); }
    // One flag per library column, non-zero for a visible column.
    const QList<int>& columnVisibility() const { return m_columnVisibility; }
    // The row drawn as playing; -1 for none.
    int playingRow() const { return m_playingRow; }
    bool lastKeyWasControl() const { return m_lastKeyControl; }

    // Shows each column by its flag; with no flag set, the Absolute Path.
    void showhideAllcolumns();
    void shuffle();
    void clear();
    // Removes the selected rows (with the last key Control, each of them;
    // otherwise as many rows as selected from the first selected row on,
    // as the model takes them).
    void RemoveItem();
    void RemoveDuplicateItems();
    void RemovedPlayedItems();
    // The current index of the selection model.
    QModelIndex GetSongToMixIndex() const;
    // With an empty path, replaces the delegate by a new one that highlights
    // no row (no row is then drawn as playing); a named track is not
    // highlighted. Nothing calls it yet.
    void HighlightPlayingTrack(QString path);
    // The files of the selected rows, in selection order, as a URL list
    // with the table's mark (the caller owns the data).
    QMimeData* selectionDragData() const;

public slots:
    // Opens the column menu near the mouse cursor.
    void OnClickHeader(QPoint pos);
    // Turns the column of the triggering menu action on or off and stores
    // it; the last visible column stays.
    void showhidecolumn();
    void sortByColumn(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The point size of the table's font plus 2 pixels.
    int sizeHintForRow(int row) const override;

private:
    void buildHeaderMenu();
    // Draws `row` (-1 for none) in `colour` through a new delegate; the
    // previous one goes.
    void drawAsPlaying(int row, const QColor& colour);
    QList<int> selectedRows() const;
    // The drag came from this table: by its source, or by its mark when it
    // comes back from elsewhere.
    bool startedHere(const QDropEvent* event) const;

    dj::dbase::PlaylistTableModel* m_model = nullptr;
    std::unique_ptr<QMenu> m_headerMenu;
    QList<int> m_columnVisibility;
    QPoint m_pressPosition;
    bool m_lastKeyControl = false;
    std::unique_ptr<dj::dbase::TrackItemDelegate> m_delegate;
    int m_playingRow = -1;
    QByteArray m_dragMark;
};

}  // namespace dj::view
