/*
 * Paints every cell of the binding table from the binding at the cell's row: column 0 gets the
 * picture of the control's kind, columns 1 to 4 get text from the mapping text helpers, and each
 * cell ends with a right and a bottom grid line. The table holds no items of its own, so a
 * binding's change shows as soon as the view repaints.
 */
#include "controllers/editor/midi_mapping_item_delegate.h"

#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/types/mapping_data.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>
#include <QtGui/QTextOption>

namespace dj {

// The pictures are indexed by control type; a resource that fails to load leaves a null image,
// which paintPicture then skips.
MIDIMappingItemDelegate::MIDIMappingItemDelegate(MappingData* data_, QObject* parent)
    : QStyledItemDelegate(parent), data(data_)
{
    pictures[MAPPING_CONTROL_button] = QImage(QStringLiteral(":/midi/mapping/btn.png"));
    pictures[MAPPING_CONTROL_knob] = QImage(QStringLiteral(":/midi/mapping/slider.png"));
    pictures[MAPPING_CONTROL_encoder] = QImage(QStringLiteral(":/midi/mapping/wheel.png"));
    pictures[MAPPING_CONTROL_output] = QImage(QStringLiteral(":/midi/mapping/led.png"));
}

QString MIDIMappingItemDelegate::cellText(int row, int column) const
{
    // A row past the binding list, or no mapping at all, gives an empty text, so extra table rows
    // paint blank.
    if (!data || row < 0 || row >= data->actions.size())
        return QString();
    const ConsoleAction& binding = data->actions.at(row);
    switch (column) {
    case 1:
        return mappingControlText(binding.control);
    case 2:
        return mappingCategoryText(binding);
    case 3:
        return mappingDeckText(binding.channel);
    case 4:
        return mappingActionText(binding);
    default:
        return QString();
    }
}

void MIDIMappingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const QRect cell = option.rect;
    // The selection fill is drawn first so that the picture or the text lands on top of it.
    if (option.state & QStyle::State_Selected) {
        QLinearGradient fill(0, 0, 1, 0);
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        fill.setColorAt(0, QColor(0x77, 0x77, 0x77));
        fill.setColorAt(1, QColor(0x77, 0x77, 0x77));
        painter->fillRect(cell, fill);
    }
    // Only the picture column needs this check here; cellText checks the row itself for the text
    // columns.
    const bool known = data && row >= 0 && row < data->actions.size();
    if (column == 0 && known)
        paintPicture(painter, cell, getMappingControlType(data->actions.at(row).control));
    else if (column >= 1 && column <= 4)
        paintText(painter, cell, column, cellText(row, column));
    // The pen is saved and put back so the grid pen does not carry into whatever is painted next.
    const QPen entry = painter->pen();
    painter->setPen(QPen(QColor(0x69, 0x81, 0x98), 2));
    // Each cell draws only its right and bottom edges; the cells to its left and above supply the
    // other two.
    painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    painter->setPen(entry);
}

void MIDIMappingItemDelegate::paintPicture(QPainter* painter, const QRect& cell, int controlType) const
{
    // controlType must be 0 to 3, the size of pictures.
    const QImage& picture = pictures[size_t(controlType)];
    if (picture.isNull())
        return;
    // Every picture is drawn in the button picture's box so all rows line up. With a 62-pixel cell
    // and a 40-pixel box, left is cell.left() + 30 - 20, that is 10 pixels in.
    const QSize size = pictures[MAPPING_CONTROL_button].isNull() ? picture.size()
                                                                  : pictures[MAPPING_CONTROL_button].size();
    const int left = cell.left() + (cell.width() - 1) / 2 - size.width() / 2;
    painter->drawImage(QRect(left, cell.top(), size.width() + 1, size.height() + 1), picture);
}

void MIDIMappingItemDelegate::paintText(QPainter* painter, const QRect& cell, int column, const QString& text) const
{
    painter->setPen(Qt::white);
    QTextOption layout;
    layout.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The Control and Category columns are centred; Deck and Action start at the left.
    layout.setAlignment(column == 1 || column == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    QStaticText staticText(text);
    staticText.setTextOption(layout);
    staticText.setTextWidth(cell.width() - 30);
    // AutoText lets markup in the mapping texts render as rich text, while plain texts stay plain.
    staticText.setTextFormat(Qt::AutoText);
    // The clip keeps 10 pixels free on each side, so wrapped text never runs over the grid lines.
    painter->setClipRect(cell.adjusted(10, 0, -10, 0));
    painter->drawStaticText(cell.left() + 10, cell.top(), staticText);
    // Clipping is switched off again so the grid lines drawn after this are not cut to the text
    // area.
    painter->setClipping(false);
}

QWidget* MIDIMappingItemDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // With no editor, the table's edit triggers open nothing.
    return nullptr;
}

bool MIDIMappingItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace dj

#include "moc_midi_mapping_item_delegate.cpp"
