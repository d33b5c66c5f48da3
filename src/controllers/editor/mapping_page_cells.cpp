/*
 * Paints the parts shared by the cells of both mapping tables, drawn under each cell's content,
 * and builds the top-left text layout the cells draw with; paintCellFrame hands the painter back
 * with its pen unchanged.
 */
#include "controllers/editor/mapping_page_cells.h"

#include <QtGui/QColor>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QStyle>

namespace dj::mapping_page_cells {

void paintCellFrame(QPainter* painter, const QStyleOptionViewItem& option, int column)
{
    const QRect& cell = option.rect;
    if (option.state & QStyle::State_Selected) {
        // In ObjectBoundingMode the coordinates are fractions of the filled rectangle, so (0,1) to
        // (1,1) runs from the left edge to the right edge of a cell of any size.
        QLinearGradient shade(0, 1, 1, 1);
        shade.setCoordinateMode(QGradient::ObjectBoundingMode);
        shade.setColorAt(0, QColor(QStringLiteral("#1f1c1e")));
        shade.setColorAt(1, QColor(QStringLiteral("#b3b3b3")));
        painter->fillRect(cell, shade);
    }
    if (column == 0) {
        // The caller's pen is saved and put back so that drawing the 2-pixel divider does not
        // change the colour of the text drawn after it.
        const QPen previous = painter->pen();
        painter->setPen(QPen(QColor(QStringLiteral("#698198")), 2));
        painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter->setPen(previous);
    }
}

QTextOption textOption(QTextOption::WrapMode wrap)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap);
    return option;
}

}  // namespace dj::mapping_page_cells
