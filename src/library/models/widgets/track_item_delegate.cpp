/*
 * Paints the track table cells in layers: row background, selection, column separator, and then
 * either the model's TrackItemPainter or Qt's own painting inside an inset rectangle. The odd-row
 * gradients are kept as images keyed by size, pixel ratio and end colours. They are reused only
 * while the painter moves by whole pixels. Rating edits run through createEditor, setEditorData,
 * the editor's editingFinished, commitAndCloseEditor (commitData then closeEditor) and
 * setModelData.
 */
#include "library/models/widgets/track_item_delegate.h"

#include "library/db/track/track.h"
#include "library/models/track_item_painter.h"
#include "library/models/widgets/track_item_editor.h"
#include "library/models/widgets/track_table_separators.h"

#include "app/vocabulary/vocabulary.h"
#include "settings/types/odd_row_colours.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>
#include <optional>
#include <utility>

namespace dj::dbase {

namespace {

// The row's own track record (the table model's TrackRole).
constexpr int kTrackRole = Qt::UserRole;
// The cells are painted this far in from each side.
constexpr int kCellInset = 5;
// The last row's separator runs this far below its cell, down the empty
// part of the table.
constexpr int kSeparatorOverhang = 1000;
// Odd row pictures kept at most (a table has a few cell sizes).
constexpr std::size_t kKeptOddRowPictures = 64;

// The metatype must match exactly, so plain text, numbers or an empty variant give nullopt and no
// conversion is tried.
std::optional<TrackItemPainter> painterOf(const QModelIndex& index, int role)
{
    const QVariant value = index.data(role);
    if (value.metaType() != QMetaType::fromType<TrackItemPainter>())
        return std::nullopt;
    return value.value<TrackItemPainter>();
}

// The painter of a drawn cell and its mode.
std::optional<std::pair<TrackItemPainter, TrackItemPainter::EditMode>> drawnCell(const QModelIndex& index)
{
    // Pairs the painter found under `role` with `mode`; a cell of a listed column without a
    // painter falls through to Qt's painting.
    const auto with = [&index](int role, TrackItemPainter::EditMode mode)
        -> std::optional<std::pair<TrackItemPainter, TrackItemPainter::EditMode>> {
        if (auto painter = painterOf(index, role))
            return std::pair(*painter, mode);
        return std::nullopt;
    };
    switch (index.column()) {
    case COLUMN_match: return with(Qt::DisplayRole, TrackItemPainter::Match);
    case COLUMN_coverimage: return with(Qt::DisplayRole, TrackItemPainter::Picture);
    case COLUMN_rating: return with(Qt::DisplayRole, TrackItemPainter::Stars);
    // Genre reads its painter from DecorationRole; when one is there, the badge alone is painted
    // and the display text is not drawn.
    case COLUMN_genre: return with(Qt::DecorationRole, TrackItemPainter::Badge);
    default: return std::nullopt;
    }
}

// A horizontal gradient across `rect` from `left` to `right`.
void fillGradient(QPainter* painter, const QRectF& rect, const QColor& left, const QColor& right)
{
    // In ObjectBoundingMode the coordinates are fractions of the filled rectangle, so (0, 0.5) to
    // (1, 0.5) spans its full width wherever the rectangle sits.
    QLinearGradient gradient(0, 0.5, 1, 0.5);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, left);
    gradient.setColorAt(1, right);
    painter->fillRect(rect, gradient);
}

// Whether the painter moves by whole pixels only: a picture drawn there
// lands on the pixels that painting in place would give.
bool movesByWholePixels(const QPainter* painter)
{
    // Only identity or pure translation pass, and only with integral offsets: dx 3.0 passes, dx
    // 3.5 fails, and any scale or rotation fails.
    const QTransform& transform = painter->transform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::trunc(transform.dx()) &&
           transform.dy() == std::trunc(transform.dy());
}

}  // namespace

TrackItemDelegate::TrackItemDelegate(QWidget* parent, int highlightedRow, QColor highlightColour, int playlistKey,
                                     bool plain)
    : QStyledItemDelegate(parent),
      m_highlightedRow(highlightedRow),
      m_highlightColour(highlightColour),
      m_playlistKey(playlistKey),
      m_plain(plain)
{
    registerTrackItemPainter();
}

void TrackItemDelegate::setupAlternateGradient(QString colourName, float factor)
{
    m_alternateColourName = colourName;
    m_alternateFactor = factor;
    // The ends are recomputed at once; kept pictures are keyed by the end colours, so pictures of
    // the old colours simply stop matching.
    m_alternateColours = oddRowColours(QColor(m_alternateColourName), m_alternateFactor);
}

const QImage& TrackItemDelegate::oddRowPicture(const QSize& size, qreal pixelRatio, const QColor& left,
                                               const QColor& right) const
{
    // A linear search matching exact size, pixel ratio and RGBA of both ends.
    for (const OddRowPicture& kept : m_oddRowPictures) {
        if (kept.size == size && kept.pixelRatio == pixelRatio && kept.left == left.rgba() &&
            kept.right == right.rgba())
            return kept.picture;
    }
    // At 64 pictures the whole set is dropped rather than one. The returned reference stays valid
    // only until the next call that adds a picture, since push_back or clear invalidates it.
    if (m_oddRowPictures.size() >= kKeptOddRowPictures)
        m_oddRowPictures.clear();
    // Between two opaque ends every pixel is opaque: a picture without alpha
    // is copied onto the cell instead of blended.
    const bool opaque = left.alpha() == 255 && right.alpha() == 255;
    // The image is sized in device pixels. For example, a 120×24 cell at ratio 2 gives 240×48, and
    // the device pixel ratio makes drawImage place it over 120×24 logical pixels.
    QImage picture((QSizeF(size) * pixelRatio).toSize(),
                   opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    // Starting from transparent lets translucent ends keep their alpha in the premultiplied
    // picture.
    picture.fill(Qt::transparent);
    {
        QPainter onPicture(&picture);
        fillGradient(&onPicture, QRectF(QPointF(0, 0), QSizeF(size)), left, right);
    }
    m_oddRowPictures.push_back({size, pixelRatio, left.rgba(), right.rgba(), std::move(picture)});
    return m_oddRowPictures.back().picture;
}

void TrackItemDelegate::paintRowBackground(QPainter* painter, const QRect& rect, int row) const
{
    // Rows 0, 2, 4… are even. With the alternate gradient on, nothing is painted and the view's
    // background shows; with it off, they are black.
    if ((row & 1) == 0) {
        if (!m_alternateGradient)
            painter->fillRect(rect, QColor(Qt::black));
        return;
    }
    static const OddRowColours fixed{QColor(0x28, 0x23, 0x2A), QColor(0x0F, 0x0D, 0x1E)};
    const OddRowColours& colours = m_alternateGradient ? m_alternateColours : fixed;
    const QColor& left = colours.left;
    const QColor& right = colours.right;
    // A painter without a device is treated as ratio 1.
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // An empty rectangle, or a scaled, rotated or fractionally moved painter, gets the gradient
    // filled directly, because a kept picture would not land on the same pixels.
    if (rect.isEmpty() || !movesByWholePixels(painter)) {
        fillGradient(painter, rect, left, right);
        return;
    }
    painter->drawImage(rect.topLeft(), oddRowPicture(rect.size(), pixelRatio, left, right));
}

void TrackItemDelegate::paintSeparator(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The last row among its siblings extends its separator 1000 pixels further down; without a
    // model no row counts as last.
    const bool lastRow = index.model() && index.row() == index.model()->rowCount(index.parent()) - 1;
    const int bottom = rect.bottom() + (lastRow ? kSeparatorOverhang : 0);
    // Antialiasing or a non-integral transform needs the real pen line, since a filled rectangle
    // would not match its coverage.
    if (!movesByWholePixels(painter) || painter->testRenderHint(QPainter::Antialiasing)) {
        const QPen previous = painter->pen();
        painter->setPen(trackSeparatorPen(m_plain));
        painter->drawLine(rect.right(), rect.top(), rect.right(), bottom);
        painter->setPen(previous);
        return;
    }
    // A one pixel wide line between whole pixels covers the pixels of its
    // column from its first point to its last: filled as a rectangle, with
    // no change of pen.
    painter->fillRect(QRect(rect.right(), rect.top(), 1, bottom - rect.top() + 1), trackSeparatorPen(m_plain).color());
}

void TrackItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The whole cell is painted between save and restore, so fills, pens and the base painting
    // leave no state for the next cell.
    painter->save();
    QStyleOptionViewItem cell(option);
    if (!m_plain)
        paintRowBackground(painter, cell.rect, index.row());
    // The selection is drawn after the background so it covers the gradient, and before the
    // separator so the separator stays visible on selected rows.
    if (cell.state & QStyle::State_Selected)
        painter->fillRect(cell.rect, cell.palette.brush(QPalette::Highlight));
    if (hasTrackSeparator(index.column()))
        paintSeparator(painter, cell.rect, index);
    // Clearing the focus flag keeps Qt's painting from drawing a focus frame.
    cell.state &= ~QStyle::State_HasFocus;
    // A 100-pixel-wide cell leaves 90 pixels for its content, from x + 5 to x + 94.
    cell.rect.adjust(kCellInset, 0, -kCellInset, 0);
    if (const auto drawn = drawnCell(index)) {
        drawn->first.paint(painter, cell.rect, cell.palette, drawn->second);
    } else {
        // The highlight fills only cells that Qt paints, inside the inset; cells painted by a
        // TrackItemPainter are not highlighted.
        if (index.row() == m_highlightedRow)
            painter->fillRect(cell.rect, m_highlightColour);
        QStyledItemDelegate::paint(painter, cell, index);
    }
    painter->restore();
}

QSize TrackItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the Match and Rating painters give the size. Cover and genre cells are sized by Qt even
    // when they hold a painter.
    if (index.column() == COLUMN_match || index.column() == COLUMN_rating) {
        if (const auto painter = painterOf(index, Qt::DisplayRole))
            return painter->sizeHint();
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

QWidget* TrackItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (index.column() != COLUMN_rating)
        return nullptr;
    if (!painterOf(index, Qt::DisplayRole))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new TrackItemEditor(parent, index);
    // A finished edit is routed back through the delegate, so the commit and close go out with the
    // editor as their widget.
    connect(editor, &TrackItemEditor::editingFinished, this, &TrackItemDelegate::commitAndCloseEditor);
    return editor;
}

void TrackItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* stars = qobject_cast<TrackItemEditor*>(editor);
    const auto painter = painterOf(index, Qt::DisplayRole);
    if (!stars || !painter) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A copy is changed, so the painter held by the model is untouched until setModelData.
    TrackItemPainter shown = *painter;
    shown.setStars(shown.shownStars());
    stars->setTrackItemPainter(shown);
}

void TrackItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* stars = qobject_cast<TrackItemEditor*>(editor);
    if (!stars || !painterOf(index, Qt::DisplayRole)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const TrackItemPainter chosen = stars->trackItemPainter();
    // The record is read before the model is told, which may reorder rows.
    const TrackPtr track = index.data(kTrackRole).value<TrackPtr>();
    model->setData(index, QVariant::fromValue(chosen), Qt::EditRole);
    // The record is written after the model, and only when the row has one.
    if (track)
        track->setColumn(COLUMN_rating, QString::number(chosen.stars()));
}

void TrackItemDelegate::commitAndCloseEditor()
{
    // sender() is set only when this runs from a signal; a direct call, or a sender of another
    // type, does nothing.
    auto* editor = qobject_cast<TrackItemEditor*>(sender());
    if (!editor)
        return;
    // commitData comes first, so the view calls setModelData while the editor still exists;
    // closeEditor then ends the edit.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace dj::dbase

#include "moc_track_item_delegate.cpp"
