/*
 * Shows or hides the panel when the engine reports its channel's deck mode, through the audio
 * property signal of the enclosing GUIView.
 */
#include "ui/skin/containers/show_hide_panel.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "ui/elements/gui_view.h"

namespace dj::view {

namespace {
constexpr int kExternalSource = 3;
}

show_hide_panel::show_hide_panel(QWidget* parent, int channel) : QWidget(parent), m_channel(channel)
{
    // If no GUIView ancestor is found at construction, nothing is connected and the panel never
    // changes its visibility.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connect(window, &GUIView::send_audio_property_changed, this, &show_hide_panel::received_audio_property_changed);
}

show_hide_panel::~show_hide_panel() = default;

void show_hide_panel::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (property != AUDIO_deck_mode || channel != m_channel)
        return;
    const bool external = value.toInt() == kExternalSource;
    // Direct mode is read at each report, so a change to it takes effect only at the next
    // deck-mode report.
    setVisible(!external || global_settings.record.get().direct_mode);
}

}  // namespace dj::view

#include "moc_show_hide_panel.cpp"
