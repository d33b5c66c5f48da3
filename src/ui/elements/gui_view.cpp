#include "ui/elements/gui_view.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/panel_expression.h"
#include "app/core/splash_screen.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/types/virtual_panel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QStatusBar>

namespace dj::view {

namespace {

const QString kVisiblePanelsKey = QStringLiteral("visible-panels");
constexpr int kLargestWidth = 2560;
constexpr int kLargestHeight = 1440;

GUIView::RecordSaveChoice& recordSaveChoice()
{
    static GUIView::RecordSaveChoice choice;
    return choice;
}

GUIView::UploadDialogMaker& uploadDialogMaker()
{
    static GUIView::UploadDialogMaker maker;
    return maker;
}

bool isDeckChannel(int channel) { return channel == 1 || channel == 2; }

}  // namespace

void GUIView::setRecordSaveChoice(RecordSaveChoice choice) { recordSaveChoice() = std::move(choice); }

void GUIView::setUploadDialogMaker(UploadDialogMaker maker) { uploadDialogMaker() = std::move(maker); }

QString GUIView::aboutMessage() { return QStringLiteral("Version: %1 \n").arg(QStringLiteral("2.0.99 build 4563")); }

GUIView::GUIView(QWidget* parent) : QMainWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("ORVANE 40"));
    QSize largest(kLargestWidth, kLargestHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize screenSize = screen->geometry().size();
        if (screenSize.width() >= kLargestWidth && screenSize.height() >= kLargestHeight)
            largest = screenSize;
    }
    setMaximumSize(largest);
    m_windowedSize = size();
    setStatusBar(new QStatusBar(this));
    restoreVisiblePanels();
    setAttribute(Qt::WA_MouseTracking);
    connect(&global_settings, &app_settings::settings_changed, this, &GUIView::app_settings_changed);
    app_settings_changed(SETTINGS_midi);
    app_settings_changed(SETTINGS_keyboard);
    m_about = new common::SplashScreen(this, QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
    // Takes over from the window registered before: a skin change builds the
    // new window while the old one still lives.
    settings_manager* settings = settings_manager::instance();
    settings->set_main_window(settings->main_window(), this);
    setFocusPolicy(Qt::ClickFocus);
}

// The store keeps a newer main window that already took over.
GUIView::~GUIView()
{
    settings_manager::instance()->set_main_window(this, nullptr);
    storeVisiblePanels();
    delete m_uploadDialog.data();
}

void GUIView::registerPanel(Virtual_panel* panel)
{
    const QString name = panel->get_id();
    m_panels[name].append(panel);
    m_panelGroups[panel->get_group_id()].append(name);
}

void GUIView::updatePanels()
{
    Panel_info info;
    info.visible = m_visiblePanels;
    info.widgets = m_panels;
    info.groups = m_panelGroups;
    control_value value;
    value.extra = QVariant::fromValue(info);
    emit send_ui_action(ACTION_show_panel, 0, value);
}

// The list is taken as stored. Announcing it here would reach no receiver
// and no registered panel yet, so nothing is announced.
void GUIView::restoreVisiblePanels()
{
    const QString stored = settings_manager::instance()->get_property(SETTINGS_skin, kVisiblePanelsKey);
    const QStringList names = stored.split(QLatin1Char(';'));
    if (!names.isEmpty() && !names.first().isEmpty())
        m_visiblePanels = names;
}

void GUIView::storeVisiblePanels()
{
    QString text;
    for (const QString& name : std::as_const(m_visiblePanels)) {
        if (!name.isEmpty())
            text += name + QLatin1Char(';');
    }
    settings_manager::instance()->set_property(SETTINGS_skin, kVisiblePanelsKey, text);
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

void GUIView::minimizeMac()
{
    if (!m_fullscreen)
        showMinimized();
    statusBar()->setSizeGripEnabled(true);
}

void GUIView::receive_action(UIActionEnum action, int channel, control_value value)
{
    switch (action) {
    case ACTION_nothing: return;
    case ACTION_close: {
        m_closeRequested = true;
        QCloseEvent event;
        closeEvent(&event);
        return;
    }
    case ACTION_minimize: minimizeMac(); return;
    case ACTION_maximize: toggleFullscreenMac(); return;
    case ACTION_about: showAboutScreen(); return;
    case ACTION_settings: settings_manager::instance()->show_settings_window(true); return;
    case ACTION_zoom: emit send_private_ui_action(action, channel, value); return;
    case ACTION_show_panel: {
        Panel_info info;
        info.name = value.text;
        value.extra = QVariant::fromValue(info);
        emit send_ui_action(action, channel, value);
        return;
    }
    case ACTION_hide_panel: hidePanel(value); return;
    default: emit send_ui_action(action, channel, value);
    }
}

void GUIView::hidePanel(const control_value& value)
{
    const QList<QWidget*> widgets = m_panels.value(value.text);
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        widget->setVisible(false);
        if (auto* panel = qobject_cast<Virtual_panel*>(widget))
            m_visiblePanels.removeOne(panel->get_id());
        emit send_private_ui_action(ACTION_hide_panel, 0, value);
    }
}

void GUIView::showAboutScreen()
{
    m_about->setWindowModality(Qt::ApplicationModal);
    m_about->setVisible(true);
    m_about->showMessage(aboutMessage(), Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    QCoreApplication::processEvents();
}

void GUIView::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    if (property == AUDIO_panel) {
        m_visiblePanels =
            operate_panels(m_visiblePanels, value.value<Panel_info>().name, m_panels, m_panelGroups, true);
    } else if (channel >= 0 && channel <= 2) {
        switch (property) {
        case AUDIO_track_loaded:
        case AUDIO_pause:
        case AUDIO_stop:
        case AUDIO_track_unloaded:
        case AUDIO_play:
            if (isDeckChannel(channel))
                m_deckPlaying[channel - 1] = property == AUDIO_play;
            break;
        case AUDIO_zoom: emit send_private_ui_action(ACTION_zoom, channel, value.value<control_value>()); break;
        case AUDIO_record_stopped: askRecordSaveChoice(channel); break;
        case AUDIO_encode_finished: openUploadDialog(value); break;
        default: break;
        }
    }
    emit send_audio_property_changed(property, channel, value);
}

void GUIView::askRecordSaveChoice(int channel)
{
    const RecordSaveChoice& choice = recordSaveChoice();
    if (!choice)
        return;
    const int answer = choice();
    if (answer != 0 && answer != 2 && answer != 3)
        return;
    control_value value;
    value.extra = answer;
    emit send_ui_action(ACTION_encode_start, channel, value);
}

// The previous dialog may still run its own event loop, so it goes later.
void GUIView::openUploadDialog(const QVariant& path)
{
    const UploadDialogMaker& maker = uploadDialogMaker();
    if (!maker)
        return;
    if (m_uploadDialog) {
        m_uploadDialog->close();
        m_uploadDialog->deleteLater();
    }
    m_uploadDialog = maker(path.toString(), this);
}

void GUIView::received_error(DJErrorEnum property, int channel, QVariant value)
{
    emit send_error(property, channel, value);
}

// The midi and keyboard categories bring nothing yet: the keyboard
// shortcuts join the window with their own change.
void GUIView::app_settings_changed(SettingsCategory_enum category) { Q_UNUSED(category); }

void GUIView::closeEvent(QCloseEvent* event)
{
    emit send_ui_action(ACTION_close, 0, control_value());
    event->ignore();
}

}  // namespace dj::view
