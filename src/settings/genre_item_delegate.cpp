/*
 * Paints each genre table cell in layers on a saved painter: the row background, then the
 * selection highlight if the cell is selected, then either the default item drawing or, for column
 * 1, a framed colour swatch drawn by the application style as a flat push button. A mouse press or
 * release on column 1 runs a modal colour dialog, writes an accepted colour through
 * GenreTableModel::setRowColor, and then passes the event on to the base class.
 */
#include "settings/genre_item_delegate.h"

#include "settings/genre_table_model.h"

#include <QtGui/QIcon>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

namespace dj {

namespace {

constexpr int kSwatch = 16;
constexpr int kSwatchOffset = 5;
// Framed, so that a colour equal to the row's own background (black) shows.
const QColor kSwatchFrame(0x80, 0x80, 0x80);

QBrush rowBackground(int row)
{
    // Even rows (0, 2, 4, ...) are solid black; odd rows take the gradient.
    if (row % 2 == 0)
        return QBrush(QColor(0x00, 0x00, 0x00));
    QLinearGradient gradient(0, 1, 1, 1);
    // Coordinates are fractions of the painted device: (0,1) to (1,1) spans its full width at a
    // constant y, so neighbouring cells continue one gradient.
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setColorAt(0, GenreItemDelegate::oddRowLeft());
    gradient.setColorAt(1, GenreItemDelegate::oddRowRight());
    return QBrush(gradient);
}

void paintSwatch(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QVariant stored = index.data(GenreTableModel::GenreColorRole);
    // A missing value, or one that is not a colour, becomes an invalid QColor instead of failing.
    const QColor color = stored.canConvert<QColor>() ? stored.value<QColor>() : QColor();
    QPixmap swatch(kSwatch, kSwatch);
    swatch.fill(color);
    QPainter frame(&swatch);
    frame.setPen(kSwatchFrame);
    // The rectangle is drawn at size minus one because a 1 px pen on an integer rect also covers
    // its right and bottom edge pixels; 0..15 keeps the frame inside the 16 px pixmap.
    frame.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
    frame.end();
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled;
    button.features = QStyleOptionButton::Flat;
    button.icon = QIcon(swatch);
    button.iconSize = QSize(kSwatch, kSwatch);
    button.rect = QRect(option.rect.topLeft() + QPoint(kSwatchOffset, kSwatchOffset), QSize(kSwatch, kSwatch));
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

}  // namespace

GenreItemDelegate::GenreItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GenreItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // save and restore around the fills return the painter to the state the view passed in, ready
    // for the next cell.
    painter->save();
    painter->fillRect(option.rect, rowBackground(index.row()));
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    if (index.column() == 1)
        paintSwatch(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
    painter->restore();
}

// (-1,-1) states no size preference, so row heights and column widths come from the view;
// GenreWidget::applyRowHeights sets the heights itself.
QSize GenreItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(-1, -1); }

// The dialog starts at red whatever the genre's colour (a press or a release
// opens it; under a real mouse the release falls into the open dialog).
bool GenreItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (index.column() == 1 && mouse) {
        QColorDialog dialog{QColor(Qt::red)};
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted) {
            if (auto* genres = qobject_cast<GenreTableModel*>(model))
                genres->setRowColor(index.row(), dialog.selectedColor());
        }
    }
    // The base handler runs after the dialog in every case, and its return value decides whether
    // the event counts as handled.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace dj

#include "moc_genre_item_delegate.cpp"
