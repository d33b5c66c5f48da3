/*
 * Paints the controller table's cells from the delegate's own row lists, not from the model's
 * data. Every cell first gets the shared frame. Column 0 then gets the text and column 1 the
 * picture, but only when the row index falls inside the matching list. The caller fills _ids and
 * _pictures to match the table's rows; a row outside a list gets only its frame.
 */
#include "controllers/editor/device_table_item_delegate.h"

#include "controllers/editor/mapping_page_cells.h"

#include <QtGui/QPainter>

namespace dj {

namespace {

constexpr int kPictureColumnWidth = 70;

}  // namespace

device_table_item_delegate::device_table_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

device_table_item_delegate::~device_table_item_delegate() = default;

void device_table_item_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const QStyleOptionViewItem cell(option);
    painter->save();
    mapping_page_cells::paintCellFrame(painter, cell, index.column());
    const int row = index.row();
    const QRect& r = cell.rect;
    // The bounds check lets _ids be shorter than the table without reading past its end.
    if (index.column() == 0 && row >= 0 && row < _ids.size()) {
        const console_id& id = _ids.at(row);
        const QString text = id.names.value(0) + (id.hid ? QStringLiteral(" (HID)") : QStringLiteral(" (MIDI)"));
        // Example: a cell with top 20 and bottom 39 gives middle 20 + 20/2 = 30, so the text box
        // starts 4 pixels above the middle.
        const int middle = r.top() + (r.bottom() - r.top() + 1) / 2;
        painter->setPen(Qt::white);
        painter->drawText(QRectF(5, middle - 4, r.right() - 4, r.bottom() - middle + 5), text,
                          mapping_page_cells::textOption(QTextOption::WrapAtWordBoundaryOrAnywhere));
    }
    if (index.column() == 1 && row >= 0 && row < _pictures.size() && !_pictures.at(row).isNull()) {
        const QImage& picture = _pictures.at(row);
        // Centres the picture horizontally: a cell with left 100 and right 169 and a 40-pixel
        // picture give 100 + 34 - 20 = 114.
        const int left = r.left() + (r.right() - r.left()) / 2 - picture.width() / 2;
        painter->drawImage(QRect(left, r.top(), picture.width() + 1, picture.height() + 1), picture);
    }
    painter->restore();
}

QSize device_table_item_delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == 1)
        hint.setWidth(kPictureColumnWidth);
    return hint;
}

}  // namespace dj

#include "moc_device_table_item_delegate.cpp"
