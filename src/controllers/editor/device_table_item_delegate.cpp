#include "controllers/editor/device_table_item_delegate.h"

namespace dj {

device_table_item_delegate::device_table_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

device_table_item_delegate::~device_table_item_delegate() = default;

}  // namespace dj
