/*
 * Gives every item of the view it is set on the same height, whatever the item's style or content.
 */
#include "audio/engine/pages/row_height_delegate.h"

namespace dj::audio {

RowHeightDelegate::RowHeightDelegate(int height, QObject* parent) : QItemDelegate(parent), m_height(height) {}

QSize RowHeightDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(1, m_height); }

}  // namespace dj::audio

#include "moc_row_height_delegate.cpp"
