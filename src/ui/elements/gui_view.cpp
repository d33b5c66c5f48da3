#include "ui/elements/gui_view.h"

#include "audio/engine/types/panel_info.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace dj::view {

GUIView::GUIView(QWidget* parent)
    : QWidget(parent)
{
}

GUIView::~GUIView() = default;

void GUIView::updatePanels()
{
    control_value value;
    value.extra = QVariant::fromValue(Panel_info{});
    emit send_ui_action(ACTION_show_panel, 0, value);
}

void GUIView::toggleFullscreenMac()
{
    if (!m_fullscreen) {
        m_windowedSize = size();
        // The screen's size also where no window manager applies full screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->geometry());
        showFullScreen();
        m_fullscreen = true;
        return;
    }
    showNormal();
    resize(m_windowedSize);
    // Under Wayland the compositor may ignore the move.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    m_fullscreen = false;
}

void GUIView::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    Q_UNUSED(value);
}

void GUIView::received_error(DJErrorEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    Q_UNUSED(value);
}

void GUIView::app_settings_changed(SettingsCategory_enum category)
{
    Q_UNUSED(category);
}

void GUIView::closeEvent(QCloseEvent* event)
{
    emit send_ui_action(ACTION_close, 0, control_value());
    event->ignore();
}

} // namespace dj::view
