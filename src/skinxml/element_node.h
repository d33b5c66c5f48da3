#pragma once
// A node of a skin document's element tree: its kind (a row of
// dj::UIElements), one counted reference to its element (none for a nested
// <skin> or a kind without element class), its parent and its children.
//
// Nodes live on the heap and never move: a parent owns its children through
// pointers, so references to nodes stay valid while the tree changes around
// them. Copies are deep and made at once (clone()).
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

namespace dj::model {

class control;

class element_node {
public:
    element_node() = default;
    // A node of `kind` holding the reference that `element` (may be null)
    // came with.
    element_node(int kind, control* element);
    // Gives the element reference back and destroys the subtree.
    ~element_node();
    element_node(const element_node&) = delete;
    element_node& operator=(const element_node&) = delete;

    // A deep copy without parent: the same kind and root flag, a copy of the
    // element (its copy()), and copies of every child, whose parents are the
    // copied nodes.
    std::unique_ptr<element_node> clone() const;

    element_node* parent() const { return m_parent; }
    int kind() const { return m_kind; }
    bool is_root() const { return m_root; }
    void set_root(bool root) { m_root = root; }
    control* element() const { return m_element; }

    int child_count() const { return int(m_children.size()); }
    element_node& child(int index) const { return *m_children[std::size_t(index)]; }
    // The index of `node` among the children, -1 when it is none of them.
    int index_of(const element_node* node) const;
    // True when `node` is this node or lies in its subtree.
    bool holds(const element_node* node) const;

    // Puts `node` at `index` (clamped to 0..child_count()) and becomes its parent.
    element_node& insert_child(int index, std::unique_ptr<element_node> node);
    element_node& append_child(std::unique_ptr<element_node> node);
    // Removes the child at `index`; its parent becomes null.
    std::unique_ptr<element_node> take_child(int index);
    void clear_children();

private:
    element_node* m_parent = nullptr;
    std::vector<std::unique_ptr<element_node>> m_children;
    bool m_root = false;
    int m_kind = -1;
    control* m_element = nullptr;
};

}  // namespace dj::model
