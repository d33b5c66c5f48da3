#pragma once
// The item delegate of the mapping files page's file table; it holds the
// table's rows (the header of one mapping file per row, and the row of the
// file that the controller uses, -1 when none is listed) and paints them:
// the name in column "Name", the description in column "Description" (a
// default text when it is empty) with the file's path below it when the file
// is writable; the row in use in another colour. Only the cells of writable
// files are edited in place, from the items' own texts.
#include "controllers/types/console_mapping.h"

#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace dj {

class mapping_table_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit mapping_table_item_delegate(QObject* parent = nullptr);
    ~mapping_table_item_delegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The base hint, 40 pixels high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The base editor for a writable file's row; none otherwise.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QList<ConsoleMapping> _mappings;
    int _in_use_row = -1;
};

}  // namespace dj
