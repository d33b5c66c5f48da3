/*
 * Turns a skin model into the bench's views in two steps: readSkinForWindow loads and checks a
 * file, then SkinModelWindow sizes the window, publishes the deck colours, builds the views and
 * connects each to the window. The build is one depth-first walk (ViewWalk) that numbers groups as
 * it meets them, puts a panel's children inside the panel's view, and lists elements with no view
 * in `unbuilt` while still walking their children. rescale later forwards zoom factors to the
 * built views that have a matching slot.
 */
#include "ui/support/skin_model_window.h"

#include "app/base/app_settings.h"
#include "app/vocabulary/vocabulary.h"
#include "skinxml/control.h"
#include "skinxml/element_node.h"
#include "skinxml/elements/button.h"
#include "skinxml/elements/dropzone.h"
#include "skinxml/elements/logo.h"
#include "skinxml/elements/panel.h"
#include "skinxml/elements/rhythm.h"
#include "skinxml/elements/slider.h"
#include "skinxml/elements/songpos.h"
#include "skinxml/elements/textzone.h"
#include "skinxml/elements/visual.h"
#include "skinxml/skin.h"
#include "ui/elements/button_view.h"
#include "ui/elements/dropzone_view.h"
#include "ui/elements/logo_view.h"
#include "ui/elements/model_view_wiring.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/rhythm_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/songpos_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/elements/visual_view.h"
#include "ui/support/views_bench.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtXml/QDomElement>

#include <algorithm>

namespace orvane::test::views {

namespace {

// Bounds both sides of the root: readSkinForWindow refuses a width of 20000, while the constructor
// would clamp it to 16384.
constexpr int kLargestSide = 16384;

bool hasNoView(int kind)
{
    return kind == dj::ELEMENT_browser || kind == dj::ELEMENT_grabzone || kind == dj::ELEMENT_slider2d ||
           kind == dj::ELEMENT_scratch;
}

// Linear search of the element table; an unknown kind falls back to its number as text, so every
// unbuilt entry still gets a tag.
QString tagOf(int kind)
{
    for (const dj::UIElementRow& row : dj::UIElements) {
        if (row.id == kind)
            return QString::fromLatin1(row.keyword);
    }
    return QString::number(kind);
}

// The view of one element, made from its model form; null for an element
// without one.
QWidget* viewOf(const dj::model::control* element, QWidget* parent, QImage* texture, int group)
{
    // Casts are tried in this order and the first match wins; only the panel view receives the
    // group number.
    if (auto* panel = dynamic_cast<const dj::model::panel*>(element))
        return new dj::view::panel_view(parent, panel, texture, group);
    if (auto* button = dynamic_cast<const dj::model::button*>(element))
        return new dj::view::button_view(parent, button, texture);
    if (auto* slider = dynamic_cast<const dj::model::slider*>(element))
        return new dj::view::slider_view(parent, slider, texture);
    if (auto* zone = dynamic_cast<const dj::model::textzone*>(element))
        return new dj::view::textzone_view(parent, zone, texture);
    if (auto* drop = dynamic_cast<const dj::model::dropzone*>(element))
        return new dj::view::dropzone_view(parent, drop, texture);
    if (auto* logo = dynamic_cast<const dj::model::logo*>(element))
        return new dj::view::logo_view(parent, logo, texture);
    if (auto* visual = dynamic_cast<const dj::model::visual*>(element))
        return new dj::view::visual_view(parent, visual, texture);
    if (auto* songpos = dynamic_cast<const dj::model::songpos*>(element))
        return new dj::view::songpos_view(parent, songpos, texture);
    if (auto* rhythm = dynamic_cast<const dj::model::rhythm*>(element))
        return new dj::view::rhythm_view(parent, rhythm, texture);
    // Null makes buildNode create nothing and walk the node's children under the same parent.
    return nullptr;
}

// Walks the tree in document order, numbering the groups as it meets them.
class ViewWalk {
public:
    // `into` is held by reference, so the ModelViews must outlive the walk.
    ViewWalk(QImage* texture, ModelViews& into) : m_texture(texture), m_into(into) {}

    void buildChildren(const dj::model::element_node& node, QWidget* parent, int group)
    {
        for (int i = 0; i < node.child_count(); ++i)
            buildNode(node.child(i), parent, group);
    }

private:
    void buildNode(const dj::model::element_node& node, QWidget* parent, int group)
    {
        // A group builds no widget; its children get the next number, post-incremented, so for top
        // > [group, group > [group]] the groups are numbered 0, 1, 2 in order of meeting.
        if (node.kind() == dj::ELEMENT_group) {
            buildChildren(node, parent, m_groups++);
            return;
        }
        if (hasNoView(node.kind())) {
            // A node without an element object is listed with an empty rectangle.
            const QRect rect = node.element() ? node.element()->get_geometry() : QRect();
            qDebug() << "no view for a skin element:" << tagOf(node.kind()) << rect;
            m_into.unbuilt.push_back({tagOf(node.kind()), rect});
            buildChildren(node, parent, group);
            return;
        }
        // A node without an element object, or whose model type matches no view, yields no view.
        QWidget* view = node.element() ? viewOf(node.element(), parent, m_texture, group) : nullptr;
        if (view)
            m_into.views.push_back(view);
        // Only a panel's view becomes the parent of its children; children of any other view go
        // under that view's own parent.
        const bool holds = view && node.kind() == dj::ELEMENT_panel;
        buildChildren(node, holds ? view : parent, group);
    }

    QImage* m_texture;
    ModelViews& m_into;
    int m_groups = 0;
};

}  // namespace

ModelViews buildModelViews(const dj::model::element_node& top, QWidget* parent, QImage* texture)
{
    ModelViews built;
    // The top node itself is never built, only its children; -1 marks elements outside every
    // group, and numbering restarts at 0 on each call.
    ViewWalk(texture, built).buildChildren(top, parent, -1);
    return built;
}

bool readSkinForWindow(const QString& path, dj::model::skin& document, SkinRefusal& refusal)
{
    // Reset first so a reader failure reports only the reader's own reason, line and column.
    refusal = {};
    if (!document.load_xml(path, false, &refusal.reason, &refusal.line, &refusal.column, false)) {
        if (refusal.reason.isEmpty())
            refusal.reason = QStringLiteral("the file cannot be read");
        return false;
    }
    // From here on a refusal points at the top element's line and column.
    const QDomElement top = document.dom_document().documentElement();
    refusal.line = top.lineNumber();
    refusal.column = top.columnNumber();
    // Rejects zero and negative sides as well as those above kLargestSide.
    const auto outside = [](int side) { return side < 1 || side > kLargestSide; };
    if (outside(document.width()) || outside(document.height())) {
        refusal.reason = QStringLiteral("the skin's size %1 x %2 is outside 1 to %3")
                             .arg(document.width())
                             .arg(document.height())
                             .arg(kLargestSide);
        return false;
    }
    if (document.texture_file_path().isEmpty()) {
        refusal.reason = QStringLiteral("the texture \"%1\" is not beside the skin file").arg(document.texture());
        return false;
    }
    // Checked after the path, so a texture that is found but unreadable gets this second message.
    if (!document.texture_image() || document.texture_image()->isNull()) {
        refusal.reason = QStringLiteral("the texture \"%1\" does not read as an image").arg(document.texture());
        return false;
    }
    // Cleared again so a successful read leaves no line or column behind.
    refusal = {};
    return true;
}

void publishDeckColours(const dj::model::skin& document)
{
    // Deck index 0 goes to deck1_color and 1 to deck2_color in the global settings shared by every
    // view.
    dj::global_settings.deck1_color = document.deck_color(0);
    dj::global_settings.deck2_color = document.deck_color(1);
}

SkinModelWindow::SkinModelWindow(const dj::model::skin& document, TestWindow& window)
    : m_rootSize(std::clamp(document.width(), 1, kLargestSide), std::clamp(document.height(), 1, kLargestSide))
{
    if (const QImage* texture = document.texture_image())
        m_texture = *texture;
    publishDeckColours(document);
    window.resize(m_rootSize);
    m_built = buildModelViews(document.root_node(), &window, m_texture.isNull() ? nullptr : &m_texture);
    for (QWidget* view : m_built.views)
        dj::view::connectModelView(view, &window);
    // Runs after the build so findChildren sees the new panel views.
    window.registerPanels();
}

void SkinModelWindow::rescale(float zoomX, float zoomY) const
{
    for (QWidget* view : m_built.views) {
        // Views are matched by slot signature; the call runs at once in the caller's thread, and
        // views without the slot are skipped silently.
        if (view->metaObject()->indexOfSlot("resize_received(float,float)") >= 0)
            QMetaObject::invokeMethod(view, "resize_received", Qt::DirectConnection, Q_ARG(float, zoomX),
                                      Q_ARG(float, zoomY));
    }
}

// The path comes from the ORVANE_SAMPLE_SKIN_FILE macro.
QString sampleSkinFile() { return QStringLiteral(ORVANE_SAMPLE_SKIN_FILE); }

}  // namespace orvane::test::views
