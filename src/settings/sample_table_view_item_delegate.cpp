/*
 * Paints each preview-table cell's background and right-hand separator, then lets the standard
 * delegate draw the cell's text on top. Colour and intensity are read again at every paint.
 */
#include "settings/sample_table_view_item_delegate.h"

#include "settings/types/odd_row_colours.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace dj {

namespace {

// Below the cell: later rows paint over it, so under the last row the line
// runs on through the table's empty part.
constexpr int kSeparatorOverhang = 1000;

} // namespace

sampleTableViewItemDelegate::sampleTableViewItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void sampleTableViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    painter->save();
    const QStyleOptionViewItem copied(option);
    const QColor highlight = QColor::fromString(m_color);
    // Row 0 is flat, row 1 gets the gradient, and so on alternately.
    if (index.row() % 2 == 1) {
        const OddRowColours colours = oddRowColours(highlight, m_intensity);
        QLinearGradient gradient(0, 0.5, 1, 0.5);
        // ObjectMode makes (0,0.5)-(1,0.5) a left-to-right span of the filled rect, so each cell
        // carries the whole gradient.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, colours.left);
        gradient.setColorAt(1, colours.right);
        painter->fillRect(copied.rect, gradient);
    } else {
        painter->fillRect(copied.rect, highlight);
    }
    // The pen is restored so the base paint draws its text with the style's pen.
    const QPen previous = painter->pen();
    painter->setPen(QPen(separatorColor(), 1));
    const int x = copied.rect.right();
    painter->drawLine(x, copied.rect.top(), x, copied.rect.bottom() + kSeparatorOverhang);
    painter->setPen(previous);
    QStyledItemDelegate::paint(painter, copied, index);
    painter->restore();
}

QSize sampleTableViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

}  // namespace dj

#include "moc_sample_table_view_item_delegate.cpp"
