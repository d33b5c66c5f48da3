#pragma once
// What both tables of the mapping files page draw under a cell's own
// content: a selected cell's dark-to-grey gradient and, in column 0, the
// divider along the cell's right edge.
#include <QtGui/QTextOption>
#include <QtWidgets/QStyleOptionViewItem>

class QPainter;

namespace dj::mapping_page_cells {

void paintCellFrame(QPainter* painter, const QStyleOptionViewItem& option, int column);
// Text laid out from the top left with `wrap`.
QTextOption textOption(QTextOption::WrapMode wrap);

}  // namespace dj::mapping_page_cells
