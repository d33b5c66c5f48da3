#pragma once
// A window of the views' bench built from a skin file: the views of the skin
// model's elements, each made from its model form and connected to the
// window, at the root's size with the root's deck colours.
//
//   dj::model::skin document;
//   document.load_xml(path, false, nullptr, nullptr, nullptr, false);
//   orvane::test::views::TestWindow window;
//   orvane::test::views::SkinModelWindow built(document, window);
//   built.rescale(1.5f, 1.5f);                  // every view, as the window resizes
//
// Browsers, grab zones, two-dimensional sliders and scratch zones have no
// view: each is passed over with one debug line and listed with its
// rectangle (unbuilt()).
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

class QWidget;

namespace dj::model {
class element_node;
class skin;
}  // namespace dj::model

namespace orvane::test::views {

class TestWindow;

// An element that no view stands for: its tag and its rectangle.
struct UnbuiltElement {
    QString tag;
    QRect rect;
};

struct ModelViews {
    // In document order; a panel comes before the views it holds.
    std::vector<QWidget*> views;
    std::vector<UnbuiltElement> unbuilt;
};

// One view per element below `top`, built under `parent` from its model form,
// in document order: a panel's elements inside its view, a panel in a group
// numbered by that group's place among the groups below `top` (-1 outside a
// group). The views are not connected.
ModelViews buildModelViews(const dj::model::element_node& top, QWidget* parent, QImage* texture);

// Why a skin file is not shown, and where (the line and column of the
// reader's fault, else of the top element).
struct SkinRefusal {
    QString reason;
    int line = 0;
    int column = 0;
};

// Reads the skin file at `path` into `document` for a window: false, with
// `refusal` filled, when the skin model's reader refuses the file, when its
// root's size lies outside 1 to 16384, or when its texture is missing or does
// not read as an image.
bool readSkinForWindow(const QString& path, dj::model::skin& document, SkinRefusal& refusal);

// The document's deck colours become the change hub's.
void publishDeckColours(const dj::model::skin& document);

class SkinModelWindow {
public:
    // Publishes the document's deck colours, sizes `window` to the root's
    // size (kept within 1 to 16384), builds the views of the whole tree on
    // it, connects each to it and registers its panels.
    SkinModelWindow(const dj::model::skin& document, TestWindow& window);

    const std::vector<QWidget*>& views() const { return m_built.views; }
    const std::vector<UnbuiltElement>& unbuilt() const { return m_built.unbuilt; }
    // The root's size as the window took it.
    QSize rootSize() const { return m_rootSize; }

    // Hands the zoom factors to every view that takes them.
    void rescale(float zoomX, float zoomY) const;

private:
    QImage m_texture;
    QSize m_rootSize;
    ModelViews m_built;
};

// The sample skin file, beside its rendered texture in the build tree.
QString sampleSkinFile();

}  // namespace orvane::test::views
