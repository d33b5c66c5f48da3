#pragma once
// The item delegate of the mapping files page's controller table; it holds
// the table's rows: one controller identity and one picture per row (a null
// image when the controller has none). Drawn with the default look.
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

    QList<console_id> _ids;
    QList<QImage> _pictures;
};

}  // namespace dj
