#pragma once
// The source tree's item delegate: items are drawn without the keyboard-focus
// frame, and every item is one fixed height.
#include <QtWidgets/QStyledItemDelegate>

namespace dj::view {

class NoFocusDelegate : public QStyledItemDelegate {
public:
    explicit NoFocusDelegate(int rowHeight);
    ~NoFocusDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The base width, the row height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_rowHeight;
};

}  // namespace dj::view
