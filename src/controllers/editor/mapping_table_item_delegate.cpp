#include "controllers/editor/mapping_table_item_delegate.h"

namespace dj {

mapping_table_item_delegate::mapping_table_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

mapping_table_item_delegate::~mapping_table_item_delegate() = default;

}  // namespace dj
