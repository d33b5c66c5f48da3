/*
 * Loads a skin from an XML file into the skin object's tree of element nodes. load_xml sets the
 * loading and header-only flags around read_file. read_file has readSkinFile check and parse the
 * file, keeps the DOM and path, and passes the top element to load. It then empties the root and
 * the panel and group lists and, unless header-only, walks the elements through parse_skin_xml and
 * add_control. While m_loading is set, add_control emits no changed signal, so a whole load
 * announces itself once at its end.
 */
#include "skinxml/skin.h"

#include "app/base/settings_manager.h"
#include "skinxml/elements/element_factory.h"
#include "skinxml/skin_file_reader.h"

#include <QtCore/QDebug>

namespace dj::model {

namespace {

// The kind of a tag of a skin file ("pannel" is a panel); ELEMENT_none for
// an unknown tag.
dj::UIElementsEnum kindOfTag(QString tag)
{
    // A "pannel" tag is looked up as "panel", so both spellings give the same kind.
    if (tag == QLatin1String("pannel"))
        tag = QStringLiteral("panel");
    // Linear search of UIElements: the first row whose keyword equals the tag wins, so a later row
    // with the same keyword is never reached.
    for (const UIElementRow& row : UIElements) {
        if (tag == QLatin1String(row.keyword))
            return dj::UIElementsEnum(row.id);
    }
    return ELEMENT_none;
}

// A null out-pointer means the caller did not ask for that value.
template <typename T>
void setIfGiven(T* target, const T& value)
{
    if (target)
        *target = value;
}

}  // namespace

bool skin::load_xml(const QString& path, bool flat_skin, QString* error_text, int* error_line, int* error_column,
                    bool header_only)
{
    // m_loading stays set for the whole read; m_header_only is also read by load_image.
    m_loading = true;
    m_header_only = header_only;
    const bool result = read_file(path, flat_skin, error_text, error_line, error_column);
    // Reset whatever read_file returns, so later add_control calls emit changed again.
    m_loading = false;
    return result;
}

bool skin::read_file(const QString& path, bool flat_skin, QString* error_text, int* error_line, int* error_column)
{
    // Parsing into a local document means a refused file leaves m_dom and the current tree
    // untouched.
    QDomDocument parsed;
    SkinFileFault fault;
    if (!readSkinFile(path, parsed, fault)) {
        // Line and column stay 0 when the refusal has no position, as for a file too large or one
        // that cannot be opened.
        qDebug().noquote() << "Skin file not read:" << path << fault.text << "line" << fault.line << "column"
                           << fault.column;
        setIfGiven(error_text, fault.text);
        setIfGiven(error_line, fault.line);
        setIfGiven(error_column, fault.column);
        return false;
    }
    m_dom = parsed;
    m_skin_file_path = path;
    const QDomElement top = m_dom.documentElement();
    // In header-only mode the result is whether m_texture_file_path is non-empty after this call,
    // so what load sets there decides success.
    load(top);
    // The old tree and both lists are emptied so they hold only this file's contents;
    // note_panel_names refills m_panel_list as nodes are added.
    m_root.clear_children();
    m_panel_list.clear();
    m_group_list.clear();
    // Header-only: no element tree is built and no changed signal is sent.
    if (m_header_only)
        return !m_texture_file_path.isEmpty();
    parse_skin_xml(&m_root, top);
    if (flat_skin)
        VDJ_import();
    else
        store_skin_settings(path);
    // One changed signal for the whole load, since add_control stayed silent while m_loading was
    // set.
    emit changed();
    return true;
}

// Another skin file than the last one: its panels start hidden.
void skin::store_skin_settings(const QString& path)
{
    settings_manager* settings = settings_manager::instance();
    // Paths are compared as plain strings, so the same file named by another spelling of its path
    // counts as another skin.
    if (settings->get_property(SETTINGS_skin, QStringLiteral("last-skin-xml")) == path)
        return;
    settings->set_property(SETTINGS_skin, QStringLiteral("last-skin-xml"), path);
    settings->set_property(SETTINGS_skin, QStringLiteral("visible-panels"), QString());
}

void skin::parse_skin_xml(element_node* parent, const QDomElement& element)
{
    // Depth-first in document order; an unknown tag is skipped together with its whole subtree,
    // even known elements inside it. Depth is bounded because readSkinFile refuses files nested
    // deeper than kMaximumSkinDepth.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const dj::UIElementsEnum kind = kindOfTag(child.tagName());
        if (kind == ELEMENT_none)
            continue;
        element_node* node = add_control(kind, parent, child);
        // hasChildNodes counts text too, so a text-only element recurses once and finds no child
        // element.
        if (child.hasChildNodes())
            parse_skin_xml(node, child);
    }
}

// The other overloads allow make_element to return null.
control* skin::add_control(dj::UIElementsEnum kind)
{
    return make_element(kind);
}

// Appends at the end, so children keep their document order; the node is created even when no
// control was made.
element_node* skin::add_control(dj::UIElementsEnum kind, element_node* parent, const QDomElement& element)
{
    control* made = add_control(kind);
    if (made)
        made->load(element);
    element_node& node = parent->append_child(std::make_unique<element_node>(kind, made));
    note_panel_names(element, &node);
    // During a load read_file emits once at the end instead.
    if (made && !m_loading)
        emit changed();
    return &node;
}

void skin::note_panel_names(const QDomElement& element, element_node* node)
{
    // Records only elements with an id, group or pannel attribute; the node pointer is later kept
    // up to date by retarget_records.
    auto record = std::make_unique<element_node_panel_info>();
    record->id = element.attribute(QStringLiteral("id"));
    record->group = element.attribute(QStringLiteral("group"));
    record->panel = element.attribute(QStringLiteral("pannel"));
    record->node = node;
    if (!record->id.isEmpty() || !record->group.isEmpty() || !record->panel.isEmpty())
        m_panel_list.push_back(std::move(record));
}

element_node* skin::add_control(dj::UIElementsEnum kind, element_node* parent)
{
    // Inserts at index 0, so a control added this way comes first among its parent's children,
    // unlike loading, which appends; nothing is loaded into it.
    element_node& node = parent->insert_child(0, std::make_unique<element_node>(kind, add_control(kind)));
    if (!m_loading)
        emit changed();
    return &node;
}

}  // namespace dj::model
