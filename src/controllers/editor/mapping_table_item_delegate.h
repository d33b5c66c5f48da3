#pragma once
// The item delegate of the mapping files page's file table; it holds the
// table's rows: the header of one mapping file per row (its name in column
// "Name", its description in column "Description") and the row of the file
// that the controller uses (-1 when none is listed). Drawn with the default
// look.
#include "controllers/types/console_mapping.h"

#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace dj {

class mapping_table_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit mapping_table_item_delegate(QObject* parent = nullptr);
    ~mapping_table_item_delegate() override;

    QList<ConsoleMapping> _mappings;
    int _in_use_row = -1;
};

}  // namespace dj
