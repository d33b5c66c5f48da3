#include "skinxml/elements/panel.h"
#include "skinxml/skin.h"
#include "skinxml/skin_file_reader.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace dj::model {

namespace {

using panel_info = element_node_panel_info;

// How deep the regrouping may put a node (the root's children are at depth
// 1): deep enough for any skin, and shallow enough that the tree written back
// stays within the reader's nesting limit, each element's own child elements
// (sizes, pictures, texts) included.
constexpr int kMaximumRegroupedDepth = kMaximumSkinDepth - 8;

// A record whose node carries an element has a rectangle; a nested <skin>
// has none.
bool hasRectangle(const panel_info& record)
{
    return record.node && record.node->element();
}

QRect rectangleOf(const panel_info& record)
{
    return record.node->element()->get_geometry();
}

// The edges may coincide.
bool holdsRectangle(const QRect& outer, const QRect& inner)
{
    return outer.left() <= inner.left() && outer.top() <= inner.top() && outer.right() >= inner.right() &&
           outer.bottom() >= inner.bottom();
}

int depthOf(const element_node& node)
{
    int depth = 0;
    for (const element_node* above = node.parent(); above; above = above->parent())
        ++depth;
    return depth;
}

// The levels of `node`'s subtree, 1 for a node without children.
int levelsOf(const element_node& node)
{
    int deepest = 0;
    for (int i = 0; i < node.child_count(); ++i)
        deepest = std::max(deepest, levelsOf(node.child(i)));
    return deepest + 1;
}

// Whether `node` can end `extra_levels` below `target`'s children: never
// inside its own subtree, never beyond the depth limit.
bool fitsBelow(const element_node& node, const element_node& target, int extra_levels)
{
    return !node.holds(&target) && depthOf(target) + extra_levels + levelsOf(node) <= kMaximumRegroupedDepth;
}

void reportImportError(const panel_info& record)
{
    const int kind = record.node ? record.node->kind() : -1;
    const QString tag = kind >= 0 && kind < int(UIElements.size())
                            ? QLatin1String(UIElements[std::size_t(kind)].keyword)
                            : QString();
    qDebug().noquote() << QStringLiteral("Import error at: id= \"%1\" group= \"%2\" panel= \"%3\" type= %4")
                              .arg(record.id, record.group, record.panel, tag);
}

// One run of the regrouping over the records of one flat load.
class flat_regrouping {
public:
    flat_regrouping(skin& document, skin::panel_records& groups, const skin::panel_records& panels)
        : m_document(document), m_groups(groups), m_panels(panels)
    {
        for (const auto& record : m_panels)
            m_panels_by_id[record->id].push_back(record.get());
        for (const auto& record : m_groups) {
            if (record->node && !m_groups_by_name.contains(record->id))
                m_groups_by_name.insert(record->id, record.get());
        }
    }

    void run()
    {
        std::vector<panel_info*> pending;
        for (const auto& record : m_panels) {
            if (!record->node || (record->group.isEmpty() && record->panel.isEmpty()))
                continue;
            if (!hasRectangle(*record))
                reportImportError(*record);
            else if (!record->group.isEmpty())
                place_in_group(*record);
            else if (!place_in_panel(*record, true))
                pending.push_back(record.get());
        }
        for (panel_info* record : pending)
            place_in_panel(*record, false);
    }

private:
    // An element naming its group (and maybe the panel the group lies in).
    void place_in_group(panel_info& record)
    {
        element_node* parent = &m_document.root_node();
        if (!record.panel.isEmpty()) {
            const panel_info* holder = holding_panel(record);
            if (!holder) {
                reportImportError(record);
                return;
            }
            parent = holder->node;
        }
        element_node* group = group_named(record.group);
        if (!group) {
            if (!fitsBelow(*record.node, *parent, 1)) {
                reportImportError(record);
                return;
            }
            group = make_group(record.group, *parent);
        }
        move_into(record, *group);
    }

    // An element naming only its panel. False when it waits for its group.
    bool place_in_panel(panel_info& record, bool first_pass)
    {
        const panel_info* named = nullptr;
        for (const panel_info* candidate : panels_named(record.panel)) {
            if (!hasRectangle(*candidate))
                continue;
            if (holdsRectangle(rectangleOf(*candidate), rectangleOf(record))) {
                move_into(record, *candidate->node);
                return true;
            }
            named = candidate;
        }
        if (!named || named->group.isEmpty()) {
            reportImportError(record);
            return true;
        }
        element_node* group = group_named(named->group);
        if (!group)
            return !first_pass;
        make_panel_for(record, *named, *group);
        return true;
    }

    // The first record of the panel's name whose element holds the record's.
    const panel_info* holding_panel(const panel_info& record) const
    {
        for (const panel_info* candidate : panels_named(record.panel)) {
            if (hasRectangle(*candidate) && holdsRectangle(rectangleOf(*candidate), rectangleOf(record)))
                return candidate;
        }
        return nullptr;
    }

    // The records of the panel list that bear `name` as their id, in order.
    const std::vector<panel_info*>& panels_named(const QString& name) const
    {
        static const std::vector<panel_info*> none;
        const auto found = m_panels_by_id.constFind(name);
        return found == m_panels_by_id.constEnd() ? none : *found;
    }

    element_node* group_named(const QString& name) const
    {
        const panel_info* record = m_groups_by_name.value(name);
        return record ? record->node : nullptr;
    }

    element_node* make_group(const QString& name, element_node& parent)
    {
        element_node* node = m_document.add_control(ELEMENT_group, &parent);
        node->element()->set_atribute(QStringLiteral("id"), name);
        auto record = std::make_unique<panel_info>();
        record->id = name;
        record->node = node;
        m_groups_by_name.insert(name, record.get());
        m_groups.push_back(std::move(record));
        return node;
    }

    // A panel of the record's panel name, with the record's geometry and the
    // visibility of the panel of that name, at the front of `group`.
    void make_panel_for(panel_info& record, const panel_info& named, element_node& group)
    {
        if (!fitsBelow(*record.node, group, 1)) {
            reportImportError(record);
            return;
        }
        const QRect rectangle = rectangleOf(record);
        const auto* namedPanel = dynamic_cast<const panel*>(named.node->element());
        element_node* node = m_document.add_control(ELEMENT_panel, &group);
        control* made = node->element();
        made->set_atribute(QStringLiteral("id"), record.panel);
        made->set_atribute(QStringLiteral("size"), rectangle.size());
        made->set_atribute(QStringLiteral("pos"), rectangle.topLeft());
        made->set_atribute(QStringLiteral("visible"), namedPanel ? namedPanel->visible() : true);
        move_into(record, *node);
    }

    // Moves the record's node to the end of `target`'s children (the record
    // follows it); reported instead when it cannot go there.
    void move_into(panel_info& record, element_node& target)
    {
        if (!fitsBelow(*record.node, target, 0)) {
            reportImportError(record);
            return;
        }
        m_document.move_node(*record.node, target, true);
    }

    skin& m_document;
    skin::panel_records& m_groups;
    const skin::panel_records& m_panels;
    QHash<QString, std::vector<panel_info*>> m_panels_by_id;
    QHash<QString, panel_info*> m_groups_by_name;
};

}  // namespace

void skin::VDJ_import()
{
    flat_regrouping(*this, m_group_list, m_panel_list).run();
}

}  // namespace dj::model
