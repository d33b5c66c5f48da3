/*
 * Draws each item through the styled delegate using a copy of the option with the focus state
 * cleared, and reports the base width together with the fixed row height.
 */
#include "ui/browser/no_focus_delegate.h"

namespace dj::view {

NoFocusDelegate::NoFocusDelegate(int rowHeight) : m_rowHeight(rowHeight) {}

NoFocusDelegate::~NoFocusDelegate() = default;

void NoFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A copy is needed because option is const; the caller's option is left unchanged.
    QStyleOptionViewItem unfocused(option);
    unfocused.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, unfocused, index);
}

QSize NoFocusDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight};
}

}  // namespace dj::view
