/*
 * Builds a skinned push button from a ';'-separated descriptor holding pictures, channel, action,
 * value and an optional caption text zone, then connects it to the enclosing resizable skin
 * window. The constructor order matters: decideCheckability reads the pictures that readDescriptor
 * loads, and finishSetup reads the bindings. Painting picks one of seven pictures from checked,
 * pressed, hover and step-highlight state, drawn over an optional deck-tinted layer and under a
 * learn-mode wash. Settings changes rebuild that layer or resend the line-input panel.
 * resize_received scales the geometry, the mask and the caption.
 */
#include "ui/elements/button_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace dj::view {

namespace {

// Reads the field as a base-10 integer; a missing or non-numeric field reads 0.
int integerField(const QStringList& fields, int index)
{
    bool ok = false;
    const int number = fields.value(index).toInt(&ok, 10);
    return ok ? number : 0;
}

const QColor kButtonLearnWash(255, 255, 0, 100);

const char* const kSampleMenuStyle =
    "QMenu {background:#1f1c1e;color:#c5c5c5;font: 28px \"OSP-DIN\";}QMenu::item{background:#1f1c1e;color:#c5c5c5;}"
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 "
    "#b3b3b3);}QMenu::item:disabled{background:gray;}";

// The picture suffixes in loading order, and the picture a missing one falls
// back to (-1: stays empty).
struct PictureFile {
    const char* suffix;
    int fallback;
};
// Entries follow the loading order, so each fallback is already loaded when copied. Hover falls
// back to normal, pressed to hover, and so to normal when both are missing; selected hover and
// selected pressed fall back to selected.
const PictureFile kPictureFiles[button_view::PictureCount] = {
    {"_normal.png", -1},
    {"_hover.png", button_view::normal},
    {"_pressed.png", button_view::hover},
    {"_selected.png", -1},
    {"_selected_hover.png", button_view::selected},
    {"_selected_pressed.png", button_view::selected},
    {"_custom.png", -1},
};

}  // namespace

bool isUnlearnable(UIActionEnum action)
{
    // The scan ends at the first entry equal to 212; later entries are never matched.
    for (int listed : unlearnableButton) {
        if (listed == 212)
            break;
        if (listed == action)
            return true;
    }
    return false;
}

// flags must point to at least two bools.
bool isPlaying(bool* flags) { return flags[0] || flags[1]; }

button_view::button_view(QWidget* parent, const QString& descriptor) : QPushButton(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    // With fewer than four fields nothing is read, and the bindings keep their defaults and no
    // pictures load.
    if (fields.size() >= 4)
        readDescriptor(fields);
    decideCheckability();
    makeCaption(fields);
    finishSetup();
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
    makeSampleMenuWhenChoosing();
}

// Tool tip, settings, timers, zoom factor and panel channel: the same in both
// forms.
void button_view::finishSetup()
{
    const UIActionEnum help = m_leftClickBinding.action;
    // Sets a tool tip only for an action inside the action table.
    if (help >= 0 && help < UIActionCount)
        setToolTip(QCoreApplication::translate("ActionString", UIActions[help].description));
    connect(&global_settings, &app_settings::settings_changed, this, &button_view::app_settings_changed);
    m_pitchTimer = new QTimer(this);
    m_pitchTimer->setInterval(100);
    connect(m_pitchTimer, &QTimer::timeout, this, &button_view::pitch_timer_timedout);
    if (m_defaultBinding.action == ACTION_midi_signal) {
        m_signalTimer = new QTimer(this);
        m_signalTimer->setSingleShot(true);
        m_signalTimer->setInterval(100);
        connect(m_signalTimer, &QTimer::timeout, this, &button_view::midi_signal_timer_timedout);
    }
    // With zoom at 1.0, moveGrid sends the default step unscaled.
    m_zoomFactor = 1.0;
    // For a nonzero channel this matches none of the multiplied panel channels, so
    // resendLineInputPanel does nothing until a panel report sets it.
    m_currentPanelChannel = m_defaultBinding.channel;
}

void button_view::makeSampleMenuWhenChoosing()
{
    // Only popup-sample buttons own m_sampleMenu, which popUpSampleMenu and loadSample use.
    if (m_defaultBinding.action == ACTION_show_popup_sample_select ||
        m_defaultBinding.action == ACTION_show_popup_sample_load)
        makeSampleMenu();
}

button_view::~button_view() = default;

void button_view::readDescriptor(const QStringList& fields)
{
    m_defaultBinding.channel = get_channel_id_by_name(fields.at(1));
    m_defaultBinding.action = get_action_id_by_name(fields.at(2));
    m_defaultBinding.value = get_value_by_string_value(fields.at(3));
    // ';' separates descriptor fields, so panel expressions are written with apostrophes and
    // restored here.
    if (m_defaultBinding.action == ACTION_panel_select_menu)
        m_defaultBinding.value.text.replace(QLatin1Char('\''), QLatin1Char(';'));
    loadPictures(fields.at(0));
    // The button keeps the fixed size of its normal picture.
    setMinimumSize(m_pictures[normal].size());
    setMaximumSize(m_pictures[normal].size());
    m_leftClickBinding = m_defaultBinding;
    m_rightClickBinding = m_defaultBinding;
    m_doubleClickBinding = m_defaultBinding;
}

void button_view::loadPictures(const QString& name)
{
    for (int state = 0; state < PictureCount; ++state) {
        const PictureFile& file = kPictureFiles[state];
        m_pictures[state] = loadPicture(skinPicturePath(name, QLatin1String(file.suffix)));
        if (m_pictures[state].isNull() && file.fallback >= 0)
            m_pictures[state] = m_pictures[file.fallback];
    }
}

void button_view::decideCheckability()
{
    // Checkable when any selected picture exists. Then settings buttons are never checkable, while
    // close, first-beat and tap-listen buttons always are; first-beat also starts with both decks
    // marked stopped.
    setCheckable(!m_pictures[selected].isNull() || !m_pictures[selected_hover].isNull() ||
                 !m_pictures[selected_pressed].isNull());
    switch (m_defaultBinding.action) {
    case ACTION_settings: setCheckable(false); break;
    case ACTION_close:
    case ACTION_reset_first_beat_notPlaying:
        setCheckable(true);
        m_deckPlaying[0] = m_deckPlaying[1] = false;
        break;
    case ACTION_BPM_tap_listen_toggle: setCheckable(true); break;
    default: break;
    }
}

// The caption's text zone: no BPM edit, the channel as written, capitals,
// scrolling and counter reset on, no brief display, no name edit.
void button_view::makeCaption(const QStringList& fields)
{
    const QString caption = fields.value(4);
    if (caption.isEmpty())
        return;
    // Builds a text zone descriptor from fields 1, 4, 5, 6, 11, 7 and 8 with fixed flags between
    // them. Fields 9 and 10 place the caption and fields 7 and 8 size it.
    m_captionDescriptor = QStringLiteral("0;") + fields.value(1) + QStringLiteral(";1;") + caption + QLatin1Char(';') +
                          fields.value(5) + QLatin1Char(';') + fields.value(6) + QLatin1Char(';') +
                          QStringLiteral("1;1;") + fields.value(11) + QLatin1Char(';') + fields.value(7) +
                          QLatin1Char(';') + fields.value(8) + QLatin1Char(';') + QStringLiteral("0") +
                          QStringLiteral(";0");
    m_caption = new textzone_view(this, m_captionDescriptor);
    m_caption->setGeometry(integerField(fields, 9), integerField(fields, 10), integerField(fields, 7),
                           integerField(fields, 8));
    m_caption->show();
}

void button_view::connectWindow(GUIView* window)
{
    connect(this, &button_view::do_action, window, &GUIView::receive_action);
    connect(window, &GUIView::send_private_ui_action, this, &button_view::received_private_ui_action);
    connect(window, &GUIView::send_audio_property_changed, this, &button_view::received_audio_property_changed);
    connect(this, &button_view::send_error, window, &GUIView::received_error);
}

void button_view::makeSampleMenu()
{
    m_sampleMenu = new QMenu(this);
    m_sampleMenu->setStyleSheet(QLatin1String(kSampleMenuStyle));
    connect(m_sampleMenu, &QMenu::triggered, this, &button_view::loadSample);
}

const QImage& button_view::currentPicture() const
{
    // A step highlight with a custom picture wins. Otherwise a checked or unchecked picture is
    // chosen, preferring held over hovered over plain.
    if (m_stepHighlight && !m_pictures[custom].isNull())
        return m_pictures[custom];
    const bool down = isDown() || m_pressed;
    if (isChecked())
        return m_pictures[down ? selected_pressed : underMouse() ? selected_hover : selected];
    return m_pictures[down ? pressed : underMouse() ? hover : normal];
}

void button_view::paintEvent(QPaintEvent*)
{
    const QImage& picture = currentPicture();
    // Paints nothing, not even the deck layer, when the picture is missing.
    if (picture.isNull() || picture.width() == 0)
        return;
    QPainter painter(this);
    if (!m_deckLayer.isNull())
        painter.drawImage(rect(), m_deckLayer);
    painter.drawImage(rect(), picture);
    // In learn mode every learnable button gets the wash.
    if (global_settings.learn_mode && !isUnlearnable(m_defaultBinding.action))
        painter.fillRect(rect(), kButtonLearnWash);
}

void button_view::enterEvent(QEnterEvent*)
{
    setCursor(Qt::ArrowCursor);
    update();
}

// A press that leaves the widget is abandoned: its release does nothing.
void button_view::leaveEvent(QEvent*)
{
    m_pressed = false;
    update();
}

void button_view::app_settings_changed(SettingsCategory_enum cat)
{
    if (cat == SETTINGS_skin)
        rebuildDeckLayer();
    else if (cat == SETTINGS_record)
        resendLineInputPanel();
}

void button_view::rebuildDeckLayer()
{
    if (m_deckMask.isNull())
        return;
    m_deckLayer = deckTintedMask(m_deckMask, size(), m_defaultBinding.channel);
    repaint();
}

// The deck shows its line-input panel: the record settings may have changed
// its input, so the fourth panel expression goes out again.
void button_view::resendLineInputPanel()
{
    const int channel = m_defaultBinding.channel;
    // Acts only while the fourth panel, at channel × 100000, is shown; a missing fourth part sends
    // an empty string.
    if (m_defaultBinding.action != ACTION_panel_select_menu || m_currentPanelChannel != 100000 * channel)
        return;
    const QStringList parts = m_defaultBinding.value.text.split(QLatin1Char('|'));
    control_value value;
    value.kind = VALUE_string;
    value.text = parts.size() > 3 ? parts.at(3) : QString();
    emit do_action(ACTION_show_panel, 100000 * channel, value);
}

void button_view::resize_received(float zoom_x, float zoom_y)
{
    // Scales the design geometry, then scales the shape mask to the new size. The skin call
    // rebuilds the deck layer at that size.
    setGeometry(zoomedGeometry(designGeometry(), zoom_x, zoom_y));
    if (!m_shapeMask.isNull()) {
        const QBitmap mask = scaledBitmap(m_shapeMask, size());
        if (!mask.isNull())
            setMask(mask);
    }
    if (m_caption)
        m_caption->resize_received(zoom_x, zoom_y);
    app_settings_changed(SETTINGS_skin);
}

// The button's input lives beside this file: presses, releases, touch and
// learn mode in button_input.cpp, the menus and dialogs a press opens in
// button_menus.cpp.
}  // namespace dj::view

#include "moc_button_view.cpp"
