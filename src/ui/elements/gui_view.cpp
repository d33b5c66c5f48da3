/*
 * Implements the main window's base. It handles some skin actions itself and routes every other
 * one to the engine, and it re-emits engine properties and errors after reacting to them. It also
 * keeps the panel registry, the deck play flags and the keyboard shortcuts. Panel views enter the
 * registry through registerPanel, and updatePanels sends a copy of it; the visible list is read
 * from the skin settings in the constructor and written back in the destructor. Key bindings are
 * grouped by key into SkinShortcut objects whose presses and releases become engine actions, and
 * the two dialog hooks are process-wide function objects shared by every window.
 */
#include "ui/elements/gui_view.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/panel_expression.h"
#include "app/core/splash_screen.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/skin_shortcut.h"
#include "ui/elements/types/virtual_panel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <algorithm>

namespace dj::view {

namespace {

// Skin setting holding the visible panel names, each one followed by ';'.
const QString kVisiblePanelsKey = QStringLiteral("visible-panels");
// Upper bound of the window's maximum size, kept unless the primary screen is at least this large
// in both directions.
constexpr int kLargestWidth = 2560;
constexpr int kLargestHeight = 1440;

// Function-local statics hold the hooks, so every GUIView shares one of each, and a setter called
// before any window exists still takes effect.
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

// Only channels 1 and 2 are decks; they index m_deckPlaying as channel - 1.
bool isDeckChannel(int channel) { return channel == 1 || channel == 2; }

const QString kQuestionButtonPicture = QStringLiteral(":/closeDialog/res/btn_normal.png");
const QString kQuestionButtonStyle =
    QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                   "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                   "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}");
const QString kQuestionStyle = QStringLiteral("QMessageBox{ font-weight=bold;border-width: 4px;background:#000000;}"
                                              "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}");

// Creates a button without a parent; addButton on the message box later makes the box its owner.
// Its minimum size is the size of the normal-state picture used as its border image.
QPushButton* questionButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setStyleSheet(kQuestionButtonStyle);
    button->setMinimumSize(loadPicture(kQuestionButtonPicture).size());
    return button;
}

// Integer division toward zero, as the placement is defined.
int middle(int first, int size) { return (first + (first + size - 1)) / 2; }

}  // namespace

// Replaces the shared hook; an empty function turns off the save question for every window.
void GUIView::setRecordSaveChoice(RecordSaveChoice choice) { recordSaveChoice() = std::move(choice); }

void GUIView::setUploadDialogMaker(UploadDialogMaker maker) { uploadDialogMaker() = std::move(maker); }

QString GUIView::aboutMessage() { return QStringLiteral("Version: %1 \n").arg(QStringLiteral("2.0.99 build 4563")); }

GUIView::GUIView(QWidget* parent) : QMainWindow(parent)
{
    // Frameless, so minimising, full screen and closing reach the window as actions from the skin
    // through receive_action.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("ORVANE 40"));
    // Example: a 1920 x 1080 screen keeps the 2560 x 1440 cap, while a 3840 x 2160 screen raises
    // it to 3840 x 2160; a smaller screen never lowers it.
    QSize largest(kLargestWidth, kLargestHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize screenSize = screen->geometry().size();
        if (screenSize.width() >= kLargestWidth && screenSize.height() >= kLargestHeight)
            largest = screenSize;
    }
    setMaximumSize(largest);
    // Initial windowed size, replaced each time full screen is entered.
    m_windowedSize = size();
    setStatusBar(new QStatusBar(this));
    restoreVisiblePanels();
    setAttribute(Qt::WA_MouseTracking);
    connect(&global_settings, &app_settings::settings_changed, this, &GUIView::app_settings_changed);
    // Direct calls, since no change signal has arrived yet; only the keyboard category acts,
    // building the first set of shortcuts.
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
    // Writes the visible list back to the skin settings, where the next window's
    // restoreVisiblePanels reads it.
    storeVisiblePanels();
    // The QPointer is null once the dialog was deleted elsewhere, and deleting null does nothing.
    delete m_uploadDialog.data();
}

void GUIView::registerPanel(Virtual_panel* panel)
{
    // Registering the same view twice lists it twice, and each widget of a name adds that name to
    // its group's list again, so group lists may hold duplicates.
    const QString name = panel->get_id();
    m_panels[name].append(panel);
    m_panelGroups[panel->get_group_id()].append(name);
}

void GUIView::updatePanels()
{
    // Unlike the show_panel relayed by receive_action, the name stays empty here and the registry
    // fields carry copies of the visible list and both tables.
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
    // Example: "a;b;" splits into a, b and an empty last entry, which is kept here and skipped by
    // storeVisiblePanels. An empty or absent setting splits into one empty name and leaves the
    // list unchanged.
    const QStringList names = stored.split(QLatin1Char(';'));
    if (!names.isEmpty() && !names.first().isEmpty())
        m_visiblePanels = names;
}

void GUIView::storeVisiblePanels()
{
    QString text;
    // Each non-empty name gets a trailing ';', so [a, b] is stored as "a;b;" and an empty list as
    // an empty string.
    for (const QString& name : std::as_const(m_visiblePanels)) {
        if (!name.isEmpty())
            text += name + QLatin1Char(';');
    }
    settings_manager::instance()->set_property(SETTINGS_skin, kVisiblePanelsKey, text);
}

void GUIView::toggleFullscreenMac()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The size is saved before full screen changes size().
    if (!m_fullscreen) {
        m_windowedSize = size();
        // The screen's size also where no window manager applies full screen.
        if (screen)
            setGeometry(screen->geometry());
        showFullScreen();
        m_fullscreen = true;
        // The grip is off while full screen and on again when windowed.
        statusBar()->setSizeGripEnabled(false);
        return;
    }
    // showNormal comes first, so the resize applies to the normal window.
    showNormal();
    resize(m_windowedSize);
    // Centred on the screen, then moved down by the height the top of the
    // available area leaves (a menu bar or panel). Under Wayland the
    // compositor may ignore the move; the size still comes back.
    if (screen) {
        const QRect area = screen->geometry();
        // Example: for a 1920 x 1080 screen at 0,0, a 1280 x 720 window and an available-area top
        // of 25, x = 959 - 639 = 320 and y = 539 - 359 + 25 = 205.
        move(middle(area.left(), area.width()) - (width() - 1) / 2,
             middle(area.top(), area.height()) - (height() - 1) / 2 + screen->availableGeometry().top());
    }
    m_fullscreen = false;
    statusBar()->setSizeGripEnabled(true);
}

void GUIView::minimizeMac()
{
    // A full-screen window ignores the request; the grip is switched on either way.
    if (!m_fullscreen)
        showMinimized();
    statusBar()->setSizeGripEnabled(true);
}

void GUIView::receive_action(UIActionEnum action, int channel, control_value value)
{
    switch (action) {
    case ACTION_nothing: return;
    case ACTION_close: {
        // Marks a close that came from the skin; closeEvent reads it to choose the value 1.0.
        m_closeRequested = true;
        QCloseEvent event;
        // A direct call with a local event: it asks and may send the close action, but this call
        // does not close the window itself.
        closeEvent(&event);
        return;
    }
    case ACTION_minimize: minimizeMac(); return;
    case ACTION_maximize: toggleFullscreenMac(); return;
    case ACTION_about: showAboutScreen(); return;
    case ACTION_settings: settings_manager::instance()->show_settings_window(true); return;
    // Zoom goes only to the views, never to the engine.
    case ACTION_zoom: emit send_private_ui_action(action, channel, value); return;
    case ACTION_show_panel: {
        Panel_info info;
        // The relayed action's extra is replaced by a Panel_info that carries only the panel name
        // from value.text.
        info.name = value.text;
        value.extra = QVariant::fromValue(info);
        emit send_ui_action(action, channel, value);
        return;
    }
    case ACTION_hide_panel: hidePanel(value); return;
    // Any action not handled above goes to the engine unchanged.
    default: emit send_ui_action(action, channel, value);
    }
}

void GUIView::hidePanel(const control_value& value)
{
    // An unknown name gives an empty list, so nothing is hidden and nothing is sent.
    const QList<QWidget*> widgets = m_panels.value(value.text);
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        widget->setVisible(false);
        // removeOne drops only the first matching name. A widget that is not a Virtual_panel is
        // hidden but leaves the list as it is.
        if (auto* panel = qobject_cast<Virtual_panel*>(widget))
            m_visiblePanels.removeOne(panel->get_id());
        // Sent once for each non-null widget of the panel, with the original value.
        emit send_private_ui_action(ACTION_hide_panel, 0, value);
    }
}

void GUIView::showAboutScreen()
{
    m_about->setWindowModality(Qt::ApplicationModal);
    m_about->setVisible(true);
    m_about->showMessage(aboutMessage(), Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    // Lets the splash paint its message before control returns to the caller.
    QCoreApplication::processEvents();
}

void GUIView::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    if (property == AUDIO_panel) {
        // The engine's panel change replaces the whole visible list with what operate_panels
        // computes from it and from the registry.
        m_visiblePanels =
            operate_panels(m_visiblePanels, value.value<Panel_info>().name, m_panels, m_panelGroups, true);
    } else if (channel >= 0 && channel <= 2) {
        switch (property) {
        case AUDIO_track_loaded:
        case AUDIO_pause:
        case AUDIO_stop:
        case AUDIO_track_unloaded:
        case AUDIO_play:
            // Play sets the deck's flag and the other four events clear it; channel 0 changes no
            // flag.
            if (isDeckChannel(channel))
                m_deckPlaying[channel - 1] = property == AUDIO_play;
            break;
        case AUDIO_zoom: emit send_private_ui_action(ACTION_zoom, channel, value.value<control_value>()); break;
        case AUDIO_record_stopped: askRecordSaveChoice(channel); break;
        case AUDIO_encode_finished: openUploadDialog(value); break;
        default: break;
        }
    }
    // Reached on every path, after the window's own reaction.
    emit send_audio_property_changed(property, channel, value);
}

void GUIView::askRecordSaveChoice(int channel)
{
    const RecordSaveChoice& choice = recordSaveChoice();
    if (!choice)
        return;
    // Answers 0, 2 and 3 go on as the encode_start extra on the recording's channel; 1 and any
    // other answer send nothing.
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
    // The maker may return null, and the QPointer then holds nothing.
    m_uploadDialog = maker(path.toString(), this);
}

void GUIView::received_error(DJErrorEnum property, int channel, QVariant value)
{
    emit send_error(property, channel, value);
}

// Only the keyboard category changes the window; a rebuild drops any
// pressed state.
void GUIView::app_settings_changed(SettingsCategory_enum category)
{
    if (category == SETTINGS_keyboard)
        rebuildShortcuts();
}

void GUIView::rebuildShortcuts()
{
    // The old shortcuts are destroyed, so a key held during the rebuild gets no release actions.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    const QList<KeyboardShorcut> bindings = global_settings.keyboard_shortcuts.get();
    for (const KeyboardShorcut& binding : bindings) {
        // Example: two bindings on the same key give one SkinShortcut with two entries, so a
        // single press sends both actions.
        auto found = std::find_if(m_shortcuts.cbegin(), m_shortcuts.cend(),
                                  [&](const SkinShortcut* shortcut) { return shortcut->key() == binding.key; });
        SkinShortcut* shortcut = found != m_shortcuts.cend() ? *found : nullptr;
        if (!shortcut) {
            shortcut = new SkinShortcut(binding.key, this);
            m_shortcuts.append(shortcut);
            // Connected once per new shortcut, however many entries it gets afterwards.
            connect(shortcut, &QShortcut::activated, this, &GUIView::receive_keyboard_shortcut_press);
        }
        shortcut->entries.append(binding);
    }
}

void GUIView::receive_keyboard_shortcut_press()
{
    // The cast gives null when the slot is called directly or by a sender of another type.
    auto* shortcut = qobject_cast<SkinShortcut*>(sender());
    if (!shortcut)
        return;
    // Marks the shortcut so that keyReleaseEvent sends its releases.
    shortcut->pressed = true;
    // The loop walks a copy, which stays stable even if a receiver rebuilds the shortcuts.
    const QList<KeyboardShorcut> entries = shortcut->entries;
    for (const KeyboardShorcut& entry : entries) {
        control_value value = entry.value;
        value.pressed = true;
        emit send_ui_action(entry.action, entry.channel, value);
    }
}

// The released key with the modifiers still held: without modifiers the
// sequence is empty and matches every pressed shortcut in part; with one it
// has two steps and matches no shortcut of one key combination.
void GUIView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases arrive while the key is still held and would end a press too early.
    if (event->isAutoRepeat())
        return;
    const QKeySequence released(int(event->modifiers()), event->key());
    // The loop walks a copy of the shortcut list.
    const QList<SkinShortcut*> shortcuts = m_shortcuts;
    for (SkinShortcut* shortcut : shortcuts) {
        if (!shortcut->pressed || released.matches(shortcut->key()) == QKeySequence::NoMatch)
            continue;
        shortcut->pressed = false;
        const QList<KeyboardShorcut> entries = shortcut->entries;
        for (const KeyboardShorcut& entry : entries) {
            // Only temporary values get a release; the others act on the press alone.
            if (!entry.value.temporary)
                continue;
            control_value value = entry.value;
            value.pressed = false;
            emit send_ui_action(entry.action, entry.channel, value);
        }
    }
}

void GUIView::closeEvent(QCloseEvent* event)
{
    // A null event does nothing: no question is asked and no action is sent.
    if (!event)
        return;
    if (!askToQuit()) {
        event->ignore();
        return;
    }
    control_value value;
    // 1.0 when the close came through the close action, -1.0 when it came from the window system.
    value.value = m_closeRequested ? 1.0 : -1.0;
    emit send_ui_action(ACTION_close, 0, value);
}

// Only Ok quits: Cancel, Escape, and a box that ends without an answer (its
// loop left by a shut-down, or the window gone meanwhile) keep the window.
bool GUIView::askToQuit()
{
    // Either deck playing selects the two-line warning text.
    const bool decksPlaying = m_deckPlaying[0] || m_deckPlaying[1];
    QPushButton* ok = questionButton(tr("Ok"));
    QPushButton* cancel = questionButton(tr("Cancel"));
    // The QPointer guards the box across exec, whose nested event loop may delete the box or this
    // window.
    QPointer<QMessageBox> box = new QMessageBox(this);
    box->setWindowTitle(tr("ORVANE"));
    box->setTextFormat(Qt::RichText);
    if (decksPlaying) {
        box->setText(tr("<center style =\"font-weight: bold;color : #E6E6E6 \">Decks are playing</center>"));
        box->setInformativeText(
            tr("<center style =\"font-weight: bold;color : #E6E6E6 \">Do you want to quit ORVANE?</center>"));
    } else {
        box->setText(tr("<center style =\"font-weight: bold;color : #E6E6E6 \">Do you want to quit ORVANE?</center>"));
    }
    // addButton makes the box the owner of both buttons, so deleting the box below deletes them
    // too.
    box->addButton(ok, QMessageBox::AcceptRole);
    box->addButton(cancel, QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel);
    box->setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    box->setStyleSheet(kQuestionStyle);
    QPointer<GUIView> self(this);
    box->exec();
    // Without the window or the box there is no answer to read, so it counts as not quitting.
    if (!self || !box)
        return false;
    // Compared by pointer: only the Ok button created above confirms.
    const bool confirmed = box->clickedButton() == ok;
    delete box.data();
    return confirmed;
}

}  // namespace dj::view

#include "moc_gui_view.cpp"
