/*
 * Connects a view built from the skin model to the main window: it finds the view's type with
 * qobject_cast and calls that type's connectWindow.
 */
#include "ui/elements/model_view_wiring.h"

#include "ui/elements/button_view.h"
#include "ui/elements/dropzone_view.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/rhythm_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/songpos_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/elements/visual_view.h"

namespace dj::view {

void connectModelView(QWidget* view, GUIView* window)
{
    // A null view or window makes no connection.
    if (!view || !window)
        return;
    if (auto* button = qobject_cast<button_view*>(view)) {
        button->connectWindow(window);
        if (textzone_view* caption = button->captionZone())
            caption->connectWindow(window);
    } else if (auto* slider = qobject_cast<slider_view*>(view)) {
        slider->connectWindow(window);
    } else if (auto* zone = qobject_cast<textzone_view*>(view)) {
        zone->connectWindow(window);
    } else if (auto* drop = qobject_cast<dropzone_view*>(view)) {
        drop->connectWindow(window);
    } else if (auto* visual = qobject_cast<visual_view*>(view)) {
        visual->connectWindow(window);
    }
    // Checked separately from the chain above, so a view matching a type there and song position
    // or rhythm here gets both sets of connections.
    if (auto* songpos = qobject_cast<songpos_view*>(view))
        songpos->connectWindow(window);
    else if (auto* rhythm = qobject_cast<rhythm_view*>(view))
        rhythm->connectWindow(window);
}

}  // namespace dj::view
