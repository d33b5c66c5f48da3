#pragma once
// What an element read from a skin file says of where it belongs: its "id",
// its "group" and its "pannel", with the tree node that holds it. In the
// group list: a group's name and node. A record whose node was released
// names no node (null).
#include <QtCore/QString>

namespace dj::model {

class element_node;

struct element_node_panel_info {
    QString id;
    QString group;
    QString panel;
    element_node* node = nullptr;
};

}  // namespace dj::model
