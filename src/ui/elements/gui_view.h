#pragma once
// The base of the main window, between the skin's element views and the
// engine. Views find it by the object name "resizable_skin" (the subclass
// sets it) and connect their do_action to receive_action; the window handles
// its own actions (close, minimise, full screen, about, settings, zoom, show
// and hide panel) and sends every other one unchanged to the engine
// (send_ui_action). Every engine property is re-emitted unchanged to the
// views (send_audio_property_changed) after the window's own reaction, and
// every error report goes on as send_error.
//
// The user's keyboard bindings (the hub's keyboard_shortcuts, rebuilt on
// every change of the keyboard category) become shortcuts of the window;
// their actions go straight to the engine, on the key's press and, for
// temporary values, again on its release. Closing the window, from the
// window system or by the close action, asks whether to quit.
//
// The window keeps the panel registry that its subclass fills with the panel
// views it holds: the widgets by panel name, the panel names by group and
// the visible list, stored in the skin setting "visible-panels".
//
// Two dialogs live in targets above this one; the start-up installs them as
// hooks (setRecordSaveChoice, setUploadDialogMaker). Without a hook a
// stopped recording sends nothing and a finished encoding opens nothing.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QMainWindow>

#include <functional>

namespace dj {
class Virtual_panel;
}
namespace dj::common {
class SplashScreen;
}

namespace dj::view {

class SkinShortcut;

class GUIView : public QMainWindow {
    Q_OBJECT
public:
    // The modal save choice after a stopped recording: 0 "Cancel", 1 "Save",
    // 2 "Save Compressed", 3 "Save And Share".
    using RecordSaveChoice = std::function<int()>;
    // Makes the sharing dialog of an encoded file (the path) with the window
    // as parent; the dialog shows itself.
    using UploadDialogMaker = std::function<QWidget*(const QString& path, QWidget* parent)>;

    static void setRecordSaveChoice(RecordSaveChoice choice);
    static void setUploadDialogMaker(UploadDialogMaker maker);

    // The about screen's message.
    static QString aboutMessage();

    explicit GUIView(QWidget* parent = nullptr);
    ~GUIView() override;

    // Sends the panel registry to the engine: show_panel on channel 0 with a
    // Panel_info holding an empty name, the visible list and both tables.
    virtual void updatePanels();

    // Switches between full screen (the size grip off) and the windowed size
    // the window had before (the grip on); the windowed size comes back
    // centred on the screen and moved down by the top of the available area.
    void toggleFullscreenMac();
    // Minimises the window unless it is full screen; the size grip goes on.
    void minimizeMac();
    // True while the window is full screen through toggleFullscreenMac() or
    // a placement that sets it.
    bool isFullscreenMac() const { return m_fullscreen; }
    void setFullscreenMac(bool fullscreen) { m_fullscreen = fullscreen; }

    // What the panel routing and the tests read.
    const QStringList& visiblePanels() const { return m_visiblePanels; }
    const QHash<QString, QList<QWidget*>>& panelWidgets() const { return m_panels; }
    const QHash<int, QList<QString>>& panelGroups() const { return m_panelGroups; }
    bool deckPlaying(int deck) const { return deck >= 1 && deck <= 2 && m_deckPlaying[deck - 1]; }
    bool closeRequested() const { return m_closeRequested; }
    common::SplashScreen* aboutScreen() const { return m_about; }
    QWidget* uploadDialog() const { return m_uploadDialog; }
    const QList<SkinShortcut*>& shortcuts() const { return m_shortcuts; }

signals:
    void send_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_private_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    virtual void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    virtual void received_error(dj::DJErrorEnum property, int channel, QVariant value);
    virtual void receive_action(dj::UIActionEnum action, int channel, dj::control_value value);
    virtual void app_settings_changed(dj::SettingsCategory_enum category);
    // A shortcut's key went down: sends each of its bindings, pressed.
    void receive_keyboard_shortcut_press();

protected:
    // Asks whether to quit. On Ok the close action goes out on channel 0
    // (number 1.0 after the close action, -1.0 for a close from the window
    // system) and the event stays accepted; otherwise the event is ignored.
    void closeEvent(QCloseEvent* event) override;
    // A key came up: releases the pressed shortcuts it matches.
    void keyReleaseEvent(QKeyEvent* event) override;

    // Enters a panel view into the registry: the view under its get_id(),
    // its name under its get_group_id(). The subclass calls it for every
    // panel view it holds, after building its forms.
    void registerPanel(dj::Virtual_panel* panel);

    QHash<QString, QList<QWidget*>> m_panels;  // widgets by panel name
    QHash<int, QList<QString>> m_panelGroups;  // panel names by group id
    QStringList m_visiblePanels;

private:
    void restoreVisiblePanels();
    void storeVisiblePanels();
    void hidePanel(const control_value& value);
    void showAboutScreen();
    void askRecordSaveChoice(int channel);
    void openUploadDialog(const QVariant& path);
    void rebuildShortcuts();
    bool askToQuit();

    bool m_fullscreen = false;
    QSize m_windowedSize;
    common::SplashScreen* m_about = nullptr;
    QPointer<QWidget> m_uploadDialog;
    bool m_deckPlaying[2] = {false, false};
    bool m_closeRequested = false;
    QList<SkinShortcut*> m_shortcuts;
};

}  // namespace dj::view
