/*
 * Builds the slider view from a ";"-separated skin descriptor, keeps it in step with engine
 * reports, and paints it. The constructor reads orientation and direction first, loads either a
 * knob's frame strip or a fader's pictures, then reads the bindings, and calls finishSetup last
 * because that step copies binding values and places the thumbs. handle_audio_prop moves the view
 * under the echo guard, so the valueChanged path it triggers sends nothing back. paintEvent picks
 * a painter by orientation; the fader, two-thumb and knob painters read the rectangles and values
 * that the update and move steps leave behind.
 */
#include "ui/elements/slider_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/slider_geometry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace dj::view {

namespace {

// The dimmed copy of a knob frame from the picture cache, made once per
// picture: the skin's knobs share their frame pictures, and every knob made
// its own copies of all of them at start (GUI thread).
QImage dimmedKnobFrame(const QImage& frame)
{
    // One cache for every knob, keyed by QImage::cacheKey and kept for the rest of the program; it
    // has no lock, so it is only used from the GUI thread.
    static QHash<qint64, QImage> made;
    if (frame.isNull())
        return dimmedSliderFrame(frame);
    auto found = made.constFind(frame.cacheKey());
    if (found == made.constEnd())
        found = made.insert(frame.cacheKey(), dimmedSliderFrame(frame));
    return *found;
}

// The click binding of a descriptor field: the default binding's action and
// channel with the field's value, or the default binding itself when empty.
slider_view::Binding clickBinding(const slider_view::Binding& defaultBinding, const QString& text)
{
    slider_view::Binding binding = defaultBinding;
    // Only the value is replaced; the action and channel always come from the default binding.
    if (!text.isEmpty())
        binding.value = get_value_by_string_value(text);
    return binding;
}

// Actions whose descriptor number picks an effect, a limit or a sample slot:
// the number is kept in the value's extra, since positions overwrite it.
bool keepsDescriptorNumber(UIActionEnum action)
{
    // This range test relies on the enum order from ACTION_set_effect_param1 to
    // ACTION_set_limits_param2.
    return action == ACTION_sample_volume || (action >= ACTION_set_effect_param1 && action <= ACTION_set_limits_param2);
}

QString actionHelp(UIActionEnum action)
{
    // An index outside the UIActions table gives an empty tool tip.
    if (action < 0 || action >= UIActionCount)
        return {};
    return QCoreApplication::translate("ActionString", UIActions[action].description);
}

// Yellow at alpha 100, painted over the whole view in learn mode.
const QColor kLearnWash(255, 255, 0, 100);

}  // namespace

slider_view::slider_view(QWidget* parent, const QString& descriptor) : QAbstractSlider(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    m_orientation = sliderOrientationByName(fields.value(8));
    m_direction = sliderDirectionByName(fields.value(3));
    if (m_orientation == SLIDER_round) {
        bool ok = false;
        const int count = fields.value(1).toInt(&ok, 10);
        // A bad or empty field 1 leaves the knob without frames, range, bindings and connections,
        // so paintKnob finds no valid index and paints its fallback.
        if (!ok)
            return;  // no frames, no bindings, no wiring: paints its fallback
        loadKnobFrames(fields.value(0), count);
    } else {
        loadFaderPictures(fields.value(0), fields.value(1));
    }
    setRange(0, kSliderMaximum);

    bool ok = false;
    const float sensibility = fields.value(2).toFloat(&ok);
    ok = ok && std::isfinite(sensibility);  // "nan" and "inf" are no numbers of a skin
    // For example, "400" gives (400 + 100) / 100 = 5.0, and "-100" gives 0. A zero, negative or
    // failed factor is replaced by 1 further down, after the bindings are read.
    m_sensibilityFactor = ok ? (sensibility + 100.0f) / 100.0f : 0.0f;
    if (!ok)
        qDebug() << "error converting thumb sensibility(slider_view)";

    readBindings(fields);
    // The starting point of the first relative step, cut towards zero.
    m_lastValue = sliderWholePart(m_defaultBinding.value.value);
    // If field 7 is missing or not a number, m_relative keeps its default of false.
    const int relative = fields.value(7).toInt(&ok, 10);
    if (ok)
        m_relative = relative != 0;
    if (m_sensibilityFactor <= 0.0f)
        m_sensibilityFactor = 1.0f;
    // This must come before finishSetup, because update_thumb_rect reads invertedAppearance.
    setInvertedAppearance(sliderDirectionInverts(m_direction));
    finishSetup();
    // Without such an ancestor nothing is connected, and do_action reaches no window.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
}

// The value extras, mouse tracking, thumbs, value wiring, tool tip and
// settings: the same in both forms.
void slider_view::finishSetup()
{
    // This runs after readBindings: each binding's descriptor number is saved in extra before any
    // position overwrites value.
    if (keepsDescriptorNumber(m_defaultBinding.action)) {
        for (Binding* binding : {&m_defaultBinding, &m_leftClickBinding, &m_rightClickBinding, &m_doubleClickBinding})
            binding->value.extra = QVariant(binding->value.value);
    }
    setMouseTracking(true);
    // Places the thumbs before the valueChanged connection exists, so the initial setup sends
    // nothing.
    update_thumb_rect();
    connect(this, &QAbstractSlider::valueChanged, this, &slider_view::receive_value_changed);
    setToolTip(actionHelp(m_leftClickBinding.action));
    connect(&global_settings, &app_settings::settings_changed, this, &slider_view::app_settings_changed);
}

slider_view::~slider_view()
{
    showCursor();  // a view that goes away in a drag gives the cursor back
}

void slider_view::loadKnobFrames(const QString& picture, int count)
{
    for (int i = 1; i <= count; ++i) {
        // The number is padded to two digits: i = 3 gives "_03.png" and i = 12 gives "_12.png".
        const QString number = (i < 10 ? QStringLiteral("_0") : QStringLiteral("_")) + QString::number(i);
        const QImage frame = loadPicture(skinPicturePath(picture, number + QStringLiteral(".png")));
        m_frames.append(frame);
        m_dimmedFrames.append(dimmedKnobFrame(frame));
    }
    if (m_frames.size() != count)
        qDebug() << "Incorrect number of images for slider(or not enough images)";
    if (!m_frames.isEmpty()) {
        // Every frame is drawn over the whole widget, which takes the size of the first frame.
        m_designWidth = m_frames.first().width();
        m_designHeight = m_frames.first().height();
        setFixedSize(m_designWidth, m_designHeight);
    }
}

void slider_view::loadFaderPictures(const QString& picture, const QString& thumb)
{
    // The normal background fixes the widget's size; a missing picture gives a 0 by 0 widget.
    m_background = loadPicture(skinPicturePath(picture, QStringLiteral("_normal.png")));
    m_designWidth = m_background.width();
    m_designHeight = m_background.height();
    setFixedSize(m_designWidth, m_designHeight);
    m_selectedBackground = loadPicture(skinPicturePath(picture, QStringLiteral("_selected.png")));
    m_thumbNormalPicture = loadPicture(skinPicturePath(thumb, QStringLiteral("_normal.png")));
    // The shadow is made only from the normal thumb, so it looks the same when the thumb is
    // hovered or pressed.
    m_shadowThumb = shadowSliderThumb(m_thumbNormalPicture);
    m_thumbHoverPicture = loadPicture(skinPicturePath(thumb, QStringLiteral("_hover.png")));
    // The hover and pressed pictures fall back to the normal one, so thumbPicture never gives a
    // null while the normal picture exists.
    if (m_thumbHoverPicture.isNull())
        m_thumbHoverPicture = m_thumbNormalPicture;
    m_thumbPressedPicture = loadPicture(skinPicturePath(thumb, QStringLiteral("_pressed.png")));
    if (m_thumbPressedPicture.isNull())
        m_thumbPressedPicture = m_thumbNormalPicture;
    m_thumbSize = m_thumbNormalPicture.size();
    // The thumb sits at the origin until update_thumb_rect places it.
    m_thumbRect = QRect(QPoint(0, 0), m_thumbSize);
}

void slider_view::readBindings(const QStringList& fields)
{
    // Fields 4 to 6 form the default binding; fields 9 to 11 then change only the value of copies
    // of it.
    m_defaultBinding.action = get_action_id_by_name(fields.value(4));
    m_defaultBinding.channel = get_channel_id_by_name(fields.value(5));
    m_defaultBinding.value = get_value_by_string_value(fields.value(6));
    m_leftClickBinding = clickBinding(m_defaultBinding, fields.value(9));
    m_rightClickBinding = clickBinding(m_defaultBinding, fields.value(10));
    m_doubleClickBinding = clickBinding(m_defaultBinding, fields.value(11));
}

void slider_view::connectWindow(GUIView* window)
{
    connect(this, &slider_view::do_action, window, &GUIView::receive_action);
    connect(window, &GUIView::send_private_ui_action, this, &slider_view::received_private_ui_action);
    connect(window, &GUIView::send_audio_property_changed, this, &slider_view::received_audio_property_changed);
}

void slider_view::handle_audio_prop(int value, bool shadow)
{
    // With a shadow report, `value` is replaced by the current shown value, so the thumb stays
    // where it is and only the shadow rectangle moves.
    if (shadow) {
        m_shadowValue = value;
        value = m_shownValue;
        update_shadow_thumb_rect();
    } else {
        // -1 stops the shadow thumb or dimmed frame from being drawn.
        m_shadowValue = -1;
    }
    // Stored so that the next relative or learn step is measured from the reported position.
    m_defaultBinding.value.value = value;
    // setValue emits valueChanged only when the value differs. In that case receive_value_changed
    // runs inside the guard and returns before sending.
    m_echoGuard = true;
    if (m_orientation == SLIDER_horizontal_double) {
        if (m_activeThumb == ActiveThumb::low)
            m_lowValue = value;
        else if (m_activeThumb == ActiveThumb::high)
            m_highValue = value;
        // A two-thumb view does not use the slider value. Calling this directly re-places both
        // thumbs; with no active thumb, neither limit changes.
        receive_value_changed(value);
    } else {
        setValue(value);
    }
    m_shownValue = value;
    update();
    m_echoGuard = false;
}

void slider_view::update_thumb_rect()
{
    switch (m_orientation) {
    case SLIDER_horizontal:
    case SLIDER_vertical:
        // Fader thumbs follow value(), while the selected part follows m_shownValue.
        m_thumbRect = faderThumbRect(m_orientation, invertedAppearance(), size(), m_thumbSize, value());
        break;
    case SLIDER_horizontal_double: {
        const TwoThumbRects thumbs = twoThumbRects(invertedAppearance(), size(), m_thumbSize, m_lowValue, m_highValue);
        m_thumbRect = thumbs.low;
        m_highThumbRect = thumbs.high;
        break;
    }
    // Circle, knob and any other row cover the whole widget.
    default: m_thumbRect = rect(); break;
    }
}

void slider_view::update_shadow_thumb_rect()
{
    if (m_shadowValue == -1)
        return;
    // Only faders get a shadow rectangle; a knob shows its shadow through the dimmed frames.
    if (m_orientation == SLIDER_horizontal || m_orientation == SLIDER_vertical)
        m_shadowThumbRect = faderThumbRect(m_orientation, invertedAppearance(), size(), m_thumbSize, m_shadowValue);
}

// ---------------------------------------------------------------- painting

void slider_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    sendZoomOnce();
    QPainter painter(this);
    switch (m_orientation) {
    case SLIDER_horizontal:
    case SLIDER_vertical: paintFader(painter); break;
    case SLIDER_circle: paintCircle(painter); break;
    case SLIDER_round: paintKnob(painter); break;
    case SLIDER_horizontal_double: paintTwoThumbs(painter); break;
    default: break;
    }
    // Painted last, so the wash covers every picture.
    if (global_settings.learn_mode)
        painter.fillRect(rect(), kLearnWash);
}

// The window learns a zoom slider's value at its first paint. The default
// number is lowered so that the window's echo of that value counts as a
// change.
void slider_view::sendZoomOnce()
{
    if (m_zoomSent || m_defaultBinding.action != ACTION_zoom)
        return;
    m_zoomSent = true;
    // The window gets the original number, while the stored one is one lower; for example, 100 is
    // sent and 99 is kept. The channel is always 0.
    const control_value sent = m_defaultBinding.value;
    m_defaultBinding.value.value -= 1.0;
    emit do_action(ACTION_zoom, 0, sent);
}

const QImage& slider_view::thumbPicture() const
{
    // Pressed takes priority over hover.
    if (m_thumbPressed)
        return m_thumbPressedPicture;
    return m_thumbHover ? m_thumbHoverPicture : m_thumbNormalPicture;
}

void slider_view::paintUnderlay(QPainter& painter, const QImage& picture)
{
    // The deck overlay goes underneath, and both pictures are stretched over the whole widget.
    if (!m_deckOverlay.isNull())
        painter.drawImage(rect(), m_deckOverlay);
    painter.drawImage(rect(), picture);
}

void slider_view::paintFader(QPainter& painter)
{
    if (!m_background.isNull())
        paintUnderlay(painter, m_background);
    const int length = m_orientation == SLIDER_vertical ? height() : width();
    const int thumb = m_orientation == SLIDER_vertical ? m_thumbSize.height() : m_thumbSize.width();
    // Measured in the track's own direction: height and thumb height for vertical, width and thumb
    // width otherwise.
    const int centre = sliderThumbCentre(m_shownValue, length, thumb);
    if (!m_selectedBackground.isNull()) {
        painter.save();
        painter.setClipRect(faderSelectedPart(m_orientation, invertedAppearance(), size(), centre));
        paintUnderlay(painter, m_selectedBackground);
        painter.restore();
    }
    // The shadow is drawn below the real thumb.
    if (m_shadowValue >= 0)
        painter.drawImage(m_shadowThumbRect, m_shadowThumb);
    painter.drawImage(m_thumbRect, thumbPicture());
}

void slider_view::paintTwoThumbs(QPainter& painter)
{
    if (!m_background.isNull())
        paintUnderlay(painter, m_background);
    // An inverted range slider never shows the selected background. Both thumbs use the same
    // picture state.
    if (!invertedAppearance() && !m_selectedBackground.isNull())
        paintUnderlay(painter, m_selectedBackground);
    const QImage& thumb = thumbPicture();
    painter.drawImage(m_thumbRect, thumb);
    painter.drawImage(m_highThumbRect, thumb);
}

void slider_view::paintCircle(QPainter& painter)
{
    // A circle shows hover by underMouse and has no pressed picture.
    const QImage& thumb = underMouse() ? m_thumbHoverPicture : m_thumbNormalPicture;
    if (thumb.isNull())
        return;
    const float w = float(thumb.width());
    const float h = float(thumb.height());
    const float span = float(maximum() - minimum());
    // The angle is linear in the shown value. For example, with angles 0 to 270 and a shown value
    // of 16383 on 0..32766, the angle is 135 degrees.
    const float angle =
        float(m_angleMinimum) + float(m_angleMaximum - m_angleMinimum) * float(m_shownValue - minimum()) / span;
    // The thumb is turned inside a transparent buffer of its own size, so corners that turn
    // outside are cut off; the result is then stretched over the widget.
    QImage turned(thumb.size(), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    {
        QPainter turning(&turned);
        turning.translate(w * 0.5f + 0.5f, h * 0.5f + 0.5f);
        turning.rotate(angle);
        turning.translate(0.5f - w * 0.5f, 0.5f - h * 0.5f);
        turning.drawImage(0, 0, thumb);
    }
    paintUnderlay(painter, turned);
}

void slider_view::paintKnob(QPainter& painter)
{
    // Hover frames are used only when there are any.
    const QList<QImage>& frames = underMouse() && !m_hoverFrames.isEmpty() ? m_hoverFrames : m_frames;
    const int index = knobFrameIndex(int(frames.size()), m_shownValue, m_centreSnap);
    // This also catches an empty strip, where no index is valid.
    if (index < 0 || index >= frames.size()) {
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::green);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No skin found for this ROUND slider"));
        return;
    }
    paintUnderlay(painter, frames.at(index));
    if (m_shadowValue < 0)
        return;
    // The shadow frame is chosen without centre snap, and always from the dimmed copies of the
    // normal frames.
    const int dimmed = knobFrameIndex(int(m_dimmedFrames.size()), m_shadowValue, false);
    if (dimmed >= 0 && dimmed < m_dimmedFrames.size())
        painter.drawImage(rect(), m_dimmedFrames.at(dimmed));
}

}  // namespace dj::view

#include "moc_slider_view.cpp"
