/*
 * Keeps the skin element tree: each node owns its children and one reference to its element. Clone
 * copies a subtree deeply and gives the copies new parents. Insert and take keep each child's
 * parent pointer in step with the list that holds it. Destruction empties the children before the
 * node's own element is released.
 */
#include "skinxml/element_node.h"

#include "skinxml/control.h"

#include <algorithm>

namespace dj::model {

element_node::element_node(int kind, control* element) : m_kind(kind), m_element(element) {}

element_node::~element_node()
{
    // Children first, so that an element goes after the elements inside it.
    clear_children();
    if (m_element)
        m_element->release();
}

std::unique_ptr<element_node> element_node::clone() const
{
    // copy() may give null, and then the cloned node holds no element.
    auto copy = std::make_unique<element_node>(m_kind, m_element ? m_element->copy() : nullptr);
    copy->m_root = m_root;
    for (const auto& child : m_children)
        copy->append_child(child->clone());
    return copy;
}

int element_node::index_of(const element_node* node) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == node)
            return int(i);
    }
    return -1;
}

bool element_node::holds(const element_node* node) const
{
    // Walks up from `node` through its parents, so the cost grows with the depth of `node`.
    for (; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

element_node& element_node::insert_child(int index, std::unique_ptr<element_node> node)
{
    // Out-of-range indices are clamped, so -5 inserts first and any index past the end appends.
    index = std::clamp(index, 0, child_count());
    node->m_parent = this;
    return **m_children.insert(m_children.begin() + index, std::move(node));
}

element_node& element_node::append_child(std::unique_ptr<element_node> node)
{
    return insert_child(child_count(), std::move(node));
}

std::unique_ptr<element_node> element_node::take_child(int index)
{
    // `index` must lie within 0..child_count()-1; it is not clamped here.
    std::unique_ptr<element_node> node = std::move(m_children[std::size_t(index)]);
    m_children.erase(m_children.begin() + index);
    node->m_parent = nullptr;
    return node;
}

void element_node::clear_children()
{
    // Released from the last child on, one at a time, so that no child sees
    // a half-destroyed list.
    while (!m_children.empty()) {
        std::unique_ptr<element_node> last = std::move(m_children.back());
        // `last` is destroyed at the end of each pass, after it has already left the list.
        m_children.pop_back();
    }
}

}  // namespace dj::model
