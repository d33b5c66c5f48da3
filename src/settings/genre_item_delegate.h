#pragma once
// Paints the genre table's cells and lets the user pick a genre's colour:
// rows alternate black and a horizontal dark gradient across the whole
// viewport, the name column is drawn as usual, the colour column as a flat
// 16 x 16 swatch button. A press or release on a colour cell opens the colour
// dialog; an accepted colour goes straight into the GenreTableModel.
#include <QtWidgets/QStyledItemDelegate>

namespace dj {

class GenreItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GenreItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The two ends of the odd rows' gradient, left and right.
    static QColor oddRowLeft() { return QColor(0x2B, 0x29, 0x2A); }
    static QColor oddRowRight() { return QColor(0x0D, 0x0F, 0x0E); }
};

}  // namespace dj
