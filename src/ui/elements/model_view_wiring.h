#pragma once
// The wiring of a view built from the skin model: the views of the window's
// own skin connect themselves to the window "resizable_skin" when they are
// built; a view built from the skin model does not, and whoever builds a
// window from a skin file connects each view here.
class QWidget;

namespace dj::view {

class GUIView;

// Makes for `view` the connections to `window` that the view's descriptor
// form makes: a button, slider, text zone, drop zone or visual (a button's
// caption zone too), song position or rhythm view; panels and logos have
// none. Any other widget is left as it is.
void connectModelView(QWidget* view, GUIView* window);

}  // namespace dj::view
