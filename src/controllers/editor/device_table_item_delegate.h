#pragma once
// The item delegate of the mapping files page's controller table; it holds
// the table's rows (one controller identity and one picture per row, a null
// image when the controller has none) and paints them: the controller's
// name with " (HID)" or " (MIDI)" in column 0, its picture centred at the
// top of column 1. The table is not edited in place.
#include "controllers/types/console_id.h"

#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

namespace dj {

class device_table_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit device_table_item_delegate(QObject* parent = nullptr);
    ~device_table_item_delegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The base hint, 70 pixels wide in the picture column.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QList<console_id> _ids;
    QList<QImage> _pictures;
};

}  // namespace dj
