#pragma once
// The base of the main window: the window sends every action it does not
// handle itself to the engine (send_ui_action) and receives the engine's
// properties and errors. So far it holds only the frame the start-up wires:
// the element views, shortcuts and dialogs join it as they are built.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace dj::view {

class GUIView : public QWidget {
    Q_OBJECT
public:
    explicit GUIView(QWidget* parent = nullptr);
    ~GUIView() override;

    // Sends the visible panels (show_panel on channel 0 with a Panel_info).
    virtual void updatePanels();

    // Switches between full screen and the windowed size the window had
    // before; the windowed size comes back centred on the screen.
    void toggleFullscreenMac();
    // True while the window is full screen through toggleFullscreenMac() or
    // a placement that sets it.
    bool isFullscreenMac() const { return m_fullscreen; }
    void setFullscreenMac(bool fullscreen) { m_fullscreen = fullscreen; }

signals:
    void send_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);

public slots:
    virtual void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    virtual void received_error(dj::DJErrorEnum property, int channel, QVariant value);
    virtual void app_settings_changed(dj::SettingsCategory_enum category);

protected:
    // Asks the application to close (action close on channel 0); the window
    // itself stays until the shut-down deletes it.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_fullscreen = false;
    QSize m_windowedSize;
};

} // namespace dj::view
