#pragma once
// The popup rows of the audio page's sample-rate box: every row has the
// given height (the width hint is 1, so the list takes the box's width).
#include <QtWidgets/QItemDelegate>

namespace dj::audio {

class RowHeightDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit RowHeightDelegate(int height, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_height;
};

}  // namespace dj::audio
