/*
 * Moves, copies and deletes nodes of the skin's element tree while keeping the panel and group
 * records pointing at live nodes. A move clones the subtree into the new parent, maps each record
 * into the clone by its path of child indexes, and only then removes the original. A delete sets
 * to null every record inside the removed subtree.
 */
#include "skinxml/skin.h"

#include <QtCore/QDebug>

namespace dj::model {

namespace {

// The child indexes that lead from `top` down to `node` (which `top` holds).
std::vector<int> pathBelow(const element_node& top, const element_node* node)
{
    std::vector<int> path;
    // Walks up and inserts each index at the front, so the path reads from the top down; e.g. the
    // second child of top's first child gives {0, 1}. top must hold node, as retarget_records
    // checks with holds.
    for (; node != &top; node = node->parent())
        path.insert(path.begin(), node->parent()->index_of(node));
    return path;
}

element_node* nodeAt(element_node* top, const std::vector<int>& path)
{
    for (const int index : path) {
        // Null when top is null (the delete case) or when an index no longer fits.
        if (!top || index < 0 || index >= top->child_count())
            return nullptr;
        top = &top->child(index);
    }
    return top;
}

}  // namespace

element_node& skin::move_node(element_node& node, element_node& new_parent, bool at_end)
{
    element_node* old_parent = node.parent();
    if (!old_parent || node.holds(&new_parent)) {
        qDebug() << "Skin node not moved: the root, or into its own subtree";
        return node;
    }
    // The clone is inserted before the original is taken out, so records can be mapped while both
    // subtrees exist; at_end puts it last, otherwise first.
    element_node& moved =
        new_parent.insert_child(at_end ? new_parent.child_count() : 0, node.clone());
    retarget_records(node, &moved);
    old_parent->take_child(old_parent->index_of(&node));
    return moved;
}

void skin::copy_node(const element_node& source_node, element_node& target_parent)
{
    // The copy gets no panel records.
    target_parent.insert_child(0, source_node.clone());
}

void skin::delete_node(element_node& node)
{
    element_node* parent = node.parent();
    if (!parent)
        return;
    retarget_records(node, nullptr);
    parent->take_child(parent->index_of(&node));
}

void skin::retarget_records(const element_node& old_top, element_node* new_top)
{
    for (panel_records* list : {&m_panel_list, &m_group_list}) {
        for (const auto& record : *list) {
            if (record->node && old_top.holds(record->node))
                record->node = nodeAt(new_top, pathBelow(old_top, record->node));
        }
    }
}

}  // namespace dj::model
