/*
 * Paints the mapping file table from its own _mappings list instead of from the model's data; the
 * model index supplies only the row and column. paint and createEditor both range-check the row
 * against _mappings, so model rows beyond the list stay blank and cannot be edited. The owner must
 * keep _mappings and _in_use_row in step with the model's rows. Whether a file is writable both
 * shows its path and allows editing in place.
 */
#include "controllers/editor/mapping_table_item_delegate.h"

#include "controllers/editor/mapping_page_cells.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

namespace dj {

namespace {

constexpr int kRowHeight = 40;
constexpr int kTextInset = 10;
constexpr int kPathTop = 13;      // the path line below the description
constexpr int kPathFontStep = 3;  // points smaller than the description

}  // namespace

mapping_table_item_delegate::mapping_table_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

mapping_table_item_delegate::~mapping_table_item_delegate() = default;

void mapping_table_item_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const int row = index.row();
    // A row outside _mappings is left unpainted, not even the selection frame.
    if (row < 0 || row >= _mappings.size())
        return;
    const QStyleOptionViewItem cell(option);
    const QRect& r = cell.rect;
    const ConsoleMapping& header = _mappings.at(row);
    // save and restore bracket the pen and font changes below, so they never carry over into the
    // next cell's painting.
    painter->save();
    mapping_page_cells::paintCellFrame(painter, cell, index.column());
    painter->setPen(row == _in_use_row ? QColor(QStringLiteral("#499eb5")) : QColor(Qt::white));
    if (index.column() == 0) {
        painter->drawText(QRectF(kTextInset, r.top(), r.width() - 2 * kTextInset, r.height()), header.mapName,
                          mapping_page_cells::textOption(QTextOption::WrapAtWordBoundaryOrAnywhere));
    } else if (index.column() == 1) {
        const QString description =
            header.description.isEmpty() ? tr("Midi mapping for current device") : header.description;
        painter->drawText(QRectF(r.adjusted(kTextInset, 0, -kTextInset, 0)), description,
                          mapping_page_cells::textOption(QTextOption::NoWrap));
        // The same writability test decides in createEditor whether the row can be edited, so the
        // path line appears exactly on the editable rows.
        if (QFileInfo(header.filePath).isWritable()) {
            QFont small = painter->font();
            // Shrinking only above 3 points keeps the size positive: a 9-point font becomes 6, and
            // a 3-point font stays 3.
            if (small.pointSizeF() > kPathFontStep)
                small.setPointSizeF(small.pointSizeF() - kPathFontStep);
            painter->setFont(small);
            painter->setPen(QColor(QStringLiteral("#707070")));
            // The path starts 13 pixels below the cell's top, under the description within the
            // 40-pixel row. It is one inset narrower than the description's area.
            painter->drawText(QRectF(r.left() + kTextInset, r.top() + kPathTop, r.width() - 3 * kTextInset,
                                     r.height() - kPathTop),
                              header.filePath, mapping_page_cells::textOption(QTextOption::NoWrap));
        }
    }
    painter->restore();
}

QSize mapping_table_item_delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // The height is fixed whatever the content, so a name wrapped onto more lines than fit is cut
    // off at 40 pixels.
    hint.setHeight(kRowHeight);
    return hint;
}

QWidget* mapping_table_item_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    const int row = index.row();
    // Returning no editor stops the edit before it starts, so a read-only file's name and
    // description cannot change in place.
    if (row < 0 || row >= _mappings.size() || !QFileInfo(_mappings.at(row).filePath).isWritable())
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

}  // namespace dj

#include "moc_mapping_table_item_delegate.cpp"
