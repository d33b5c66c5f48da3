/*
 * Implements a slider with three markers over one float range: a minimum, a maximum and a value
 * marker kept between them, drawn over a band showing the swept range. Each marker is a
 * CustomSlider on an integer scale of 0..10000, or on the range's own integers in int mode. Moves
 * of the min or max marker go through rangeMarkerChanged and moves of the value marker through
 * setPopUpVal. Both record bits in _changeMask (1 value, 2 min, 4 max) and emit signalChangeValue.
 * One SinglePopUp, shared by every instance, shows the held marker's name and value. setValues
 * fills all markers without reporting the fill.
 */
#include "audio/effects/editor/float_triple_slider.h"

#include "ui_float_triple_slider.h"

#include "app/base/settings_manager.h"
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/single_pop_up.h"

#include <QtCore/QSignalMapper>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace {

// The handle of every marker; groove and pages are transparent, so the band
// painted by the triple slider shows behind the handles.
const char* const kMarkerStyle =
    "QSlider::handle:horizontal {  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #d4d4d4, stop:1 "
    "#afafaf); border: 1px solid #5c5c5c;  width: 18px;  margin: -2px 0; border-radius: 3px; "
    "}QSlider::groove:horizontal {border: 0px solid #999999;background: transparent;margin: 0px "
    "0;}QSlider::add-page:horizontal {  background: transparent; border: 0px solid "
    "#999999;}QSlider::handle:horizontal:disabled {  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 "
    "#b4b4b4, stop:1 #8f8f8f); border: 1px solid #5c5c5c;  width: 18px;  margin: -2px 0; border-radius: 3px; "
    "}QSlider::add-page:horizontal:disabled {  background: transparent; border: 0px solid "
    "#999999;}QSlider::sub-page:horizontal:disabled {  background: transparent; border: 0px solid #999999;}";

// Three copies of one sheet, one per marker.
const QString sliderMaxStyle = QString::fromLatin1(kMarkerStyle);
const QString sliderMinStyle = QString::fromLatin1(kMarkerStyle);
const QString sliderValStyle = QString::fromLatin1(kMarkerStyle);

const QColor kTripleSliderBackground(0x59, 0x59, 0x59);
// Band colour when the min marker lies left of the max marker; kReversedBand is used when they
// have crossed.
const QColor kBand(144, 238, 144);
const QColor kReversedBand(142, 229, 183);

// Names shown in the pop-up and kept in _popUpName to tell which marker it is already showing.
const QString kMinName = QStringLiteral("Min");
const QString kMaxName = QStringLiteral("Max");
const QString kCenterName = QStringLiteral("Center");

}  // namespace

FloatTripleSlider::FloatTripleSlider(QWidget* parent)
    : QWidget(parent)
    , _ui(new Ui_FloatTripleSlider)
{
    _ui->setupUi(this);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The pop-up follows the marker it is open for (see followMarker).
    connect(this, &FloatTripleSlider::signalChangeThePopUp, this,
            [this](float value, float minValue, float maxValue) {
                // Only looks the pop-up up (create false), and moves it only when it is open for
                // this slider's value marker.
                SinglePopUp* popUp = sharedPopUp(false);
                if (popUp && popUp->target() == valSlider())
                    popUp->updateCursor(value, minValue, maxValue);
            });
    // A pop-up aimed at the min or max marker follows that marker's value.
    connect(minSlider(), &CustomSlider::floatValueChanged, this, [this](float v) { followMarker(minSlider(), v); });
    connect(maxSlider(), &CustomSlider::floatValueChanged, this, [this](float v) { followMarker(maxSlider(), v); });
    // The value marker's limits are set directly (limitsFollowMarkers), so
    // they follow the markers even while an owner blocks this slider's
    // signals; updateValLimit only tells others.
    valSlider()->_limited = true;

    for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()})
        slider->setRange(0, 10000);
    minSlider()->setStyleSheet(sliderMinStyle);
    maxSlider()->setStyleSheet(sliderMaxStyle);
    valSlider()->setStyleSheet(sliderValStyle);

    connect(minSlider(), &CustomSlider::floatValueChanged, this, &FloatTripleSlider::setPopUpMin);
    connect(maxSlider(), &CustomSlider::floatValueChanged, this, &FloatTripleSlider::setPopUpMax);
    connect(valSlider(), &CustomSlider::floatValueChanged, this, &FloatTripleSlider::setPopUpVal);

    // Maps each marker's sliderPressed to popUpOn with its index: 0 min, 1 max, 2 value, matching
    // popUpOn's switch.
    _signalMapper = new QSignalMapper(this);
    const CustomSlider* const markers[] = {minSlider(), maxSlider(), valSlider()};
    for (int i = 0; i < 3; ++i) {
        // setMapping takes a non-const object pointer.
        _signalMapper->setMapping(const_cast<CustomSlider*>(markers[i]), i);
        connect(markers[i], &QAbstractSlider::sliderPressed, _signalMapper, qOverload<>(&QSignalMapper::map));
    }
    connect(_signalMapper, &QSignalMapper::mappedInt, this, &FloatTripleSlider::popUpOn);
}

FloatTripleSlider::~FloatTripleSlider()
{
    // _ui is a raw pointer owned by this slider and freed only here.
    delete _ui;
}

CustomSlider* FloatTripleSlider::minSlider() const
{
    return _ui->_minFloatSlider;
}

CustomSlider* FloatTripleSlider::maxSlider() const
{
    return _ui->_maxFloatSlider;
}

CustomSlider* FloatTripleSlider::valSlider() const
{
    return _ui->_valFloatSlider;
}

bool FloatTripleSlider::anySliderDown() const
{
    return minSlider()->isSliderDown() || maxSlider()->isSliderDown() || valSlider()->isSliderDown();
}

float FloatTripleSlider::lowerMarker() const
{
    // The min and max markers may cross, so the value's bounds are the smaller and the larger of
    // the two. Example: min 5, max 2 gives bounds 2..5.
    return std::min(minSlider()->getValue(), maxSlider()->getValue());
}

float FloatTripleSlider::upperMarker() const
{
    return std::max(minSlider()->getValue(), maxSlider()->getValue());
}

void FloatTripleSlider::setValues(float lowest, float highest, float min, float max, float value)
{
    // In int mode the integer scale becomes the range itself. Example: lowest 20, highest 200
    // gives steps 20..200. In float mode the 0..10000 scale stays.
    if (_intMode) {
        for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()})
            slider->setRange(int(lowest), int(highest));
    }
    for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()})
        slider->setFloatRange(lowest, highest);
    // The float range is set on every marker before any marker is placed in it.
    placeMarkers(min, max, value);
    // What changed while blocked was never signalled; the next signal
    // reports only the changes after this fill.
    _changeMask = 0;
    _blocked = false;
}

void FloatTripleSlider::placeMarkers(float min, float max, float value)
{
    // Min and max first, so the value marker's limits can be taken from their final positions.
    minSlider()->setNewValue(min);
    maxSlider()->setNewValue(max);
    // A marker that kept its value signalled no change, and the other
    // marker's value may have been a passing one (a new float range starts
    // at its lower end): the value marker is placed within the final ones.
    limitsFollowMarkers();
    valSlider()->setNewValue(value);
}

void FloatTripleSlider::limitsFollowMarkers()
{
    // Passes the markers' integer positions and their float values, so the value marker is bounded
    // on both scales.
    valSlider()->setLimit(float(minSlider()->value()), float(maxSlider()->value()), minSlider()->getValue(),
                          maxSlider()->getValue());
}

void FloatTripleSlider::returnInt(bool on)
{
    // Leaving int mode restores the 0..10000 scale and a page step of 10; the marker values are
    // not placed again here.
    _intMode = on;
    if (!on) {
        for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()}) {
            slider->_integer = false;
            slider->setRange(0, 10000);
            slider->setPageStep(10);
        }
        return;
    }
    CustomSlider* centre = valSlider();
    // The scale is rebuilt only when it differs from the float range, e.g. range 0..1 on the
    // 0..10000 scale. Marker values are truncated first, so 2.7 becomes 2, then placed on the new
    // scale.
    if (centre->minRangeValue() != float(centre->minimum()) || centre->maxRangeValue() != float(centre->maximum())) {
        const float min = std::trunc(minSlider()->getValue());
        const float max = std::trunc(maxSlider()->getValue());
        const float value = std::trunc(centre->getValue());
        const int lowest = int(centre->minRangeValue());
        const int highest = int(centre->maxRangeValue());
        for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()})
            slider->setRange(lowest, highest);
        placeMarkers(min, max, value);
    }
    // Integer stepping with single-unit page steps on every marker, whether or not the scale was
    // rebuilt.
    for (CustomSlider* slider : {minSlider(), maxSlider(), valSlider()}) {
        slider->_integer = true;
        slider->setPageStep(1);
    }
}

void FloatTripleSlider::enableMinMax(bool on)
{
    minSlider()->setEnabled(on);
    maxSlider()->setEnabled(on);
}

void FloatTripleSlider::emitChange(float value)
{
    // Reports the value with both range markers and every change bit gathered since the last
    // report.
    emit signalChangeValue(value, minSlider()->getValue(), maxSlider()->getValue(), _changeMask);
}

void FloatTripleSlider::setPopUpMin(float v)
{
    rangeMarkerChanged(minSlider(), _lastMin, 2, kMinName, v);
}

void FloatTripleSlider::setPopUpMax(float v)
{
    rangeMarkerChanged(maxSlider(), _lastMax, 4, kMaxName, v);
}

void FloatTripleSlider::rangeMarkerChanged(CustomSlider* slider, float& last, int bit, const QString& name, float v)
{
    // A repeated value leaves the mask, limits and signals alone; the pop-up is still placed and
    // shown.
    if (v != last) {
        last = v;
        _changeMask |= bit;
        // The limits first: the value marker may be pushed to the new one.
        limitsFollowMarkers();
        // May move the value marker to the new bound before anything is reported.
        setLimitCursorValue(valSlider()->getValue());
        emit updateValLimit(float(minSlider()->value()), float(maxSlider()->value()), minSlider()->getValue(),
                            maxSlider()->getValue());
    }
    placePopUp(slider, v);
    showPopUpWhileHeld(slider, name, v);
}

void FloatTripleSlider::setLimitCursorValue(float c)
{
    _cursorValue = c;
    // lowerMarker and upperMarker put the bounds in order, as std::clamp needs low ≤ high even
    // after the markers cross. Example: markers 2 and 5, c 7: r is 5, the value marker is set to
    // 5, and this call emits nothing.
    const float r = std::clamp(c, lowerMarker(), upperMarker());
    if (r != c) {
        valSlider()->setNewValue(r);
        return;
    }
    if (_blocked)
        return;
    // Reports the range change, then clears only the min and max bits so the next report does not
    // repeat them.
    emitChange(r);
    _changeMask &= ~(2 | 4);
}

void FloatTripleSlider::setPopUpVal(float v)
{
    float x = v;
    // A value outside the markers is pulled to the nearer one and the marker is moved there.
    if (v < lowerMarker() || v > upperMarker()) {
        x = v < lowerMarker() ? lowerMarker() : upperMarker();
        valSlider()->setNewValue(x);
    }
    // Emits only a real change and never while blocked. Bit 1 belongs to this report alone, and
    // the whole mask is cleared after it.
    if (x != _cursorValue && !_blocked) {
        _changeMask |= 1;
        emitChange(x);
        _changeMask = 0;
    }
    // While the min or max marker is held, the pop-up stays with that marker.
    if (maxSlider()->isSliderDown() || minSlider()->isSliderDown())
        return;
    if (x == _cursorValue)
        return;
    emit signalChangeThePopUp(x, minSlider()->getValue(), maxSlider()->getValue());
    // _cursorValue changes only after the emission above, which compared against the old value.
    _cursorValue = x;
    placePopUp(valSlider(), x);
    showPopUpWhileHeld(valSlider(), kCenterName, x);
}

void FloatTripleSlider::setCursorValue(float c)
{
    // Programmatic placement ignores _blocked and emits whenever the clamped value differs from
    // the last one.
    const float r = std::clamp(c, lowerMarker(), upperMarker());
    if (r == _cursorValue)
        return;
    // Stored before the marker is moved, so a later setPopUpVal with the same value finds no
    // change and does not emit again.
    _cursorValue = r;
    _changeMask |= 1;
    emitChange(r);
    _changeMask = 0;
    valSlider()->setNewValue(r);
}

void FloatTripleSlider::popUpOn(int i)
{
    // A press creates the shared pop-up if none exists yet, so the cases below can place and show
    // it.
    sharedPopUp(true);
    switch (i) {
    case 0:
        setPopUpMin(minSlider()->getValue());
        break;
    case 1:
        setPopUpMax(maxSlider()->getValue());
        break;
    case 2:
        showPopUpVal(valSlider()->getValue());
        break;
    default:
        break;
    }
}

void FloatTripleSlider::showPopUpVal(float v)
{
    placePopUp(valSlider(), v);
    showPopUpWhileHeld(valSlider(), kCenterName, v);
}

void FloatTripleSlider::showPopUpWhileHeld(CustomSlider* marker, const QString& name, float v)
{
    SinglePopUp* popUp = sharedPopUp(false);
    // Nothing to do when the pop-up already shows this marker's name.
    if (popUp && popUp->isVisible() && _popUpName == name)
        return;
    // Shows only while a marker is held and outside a fill, so setValues never opens the pop-up.
    if (_blocked || !anySliderDown())
        return;
    popUp = sharedPopUp(true);
    _popUpName = name;
    popUp->showPopUp(marker, name, v, _intMode);
    popUp->raise();
}

SinglePopUp* FloatTripleSlider::sharedPopUp(bool create)
{
    // Created lazily as a shared instance, parented to the settings window or else this slider's
    // top-level window. The first slider that needs it decides the parent for every slider.
    if (!SinglePopUp::_instance && create) {
        QWidget* parent = dj::settings_manager::instance()->settings_window();
        SinglePopUp::_instance = new SinglePopUp(parent ? parent : window());
    }
    _popUp = SinglePopUp::_instance;
    _popUpParent = _popUp ? _popUp->parentWidget() : nullptr;
    return _popUp;
}

void FloatTripleSlider::placePopUp(CustomSlider* marker, float v)
{
    SinglePopUp* popUp = sharedPopUp(false);
    if (!popUp || !_popUpParent)
        return;
    // This slider's top-left corner in the pop-up parent's coordinates.
    const QPoint corner = _popUpParent->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    const float lo = marker->minRangeValue();
    const float hi = marker->maxRangeValue();
    // The pop-up sits above the marker's share of the width, shifted 20 pixels left. Example:
    // corner x 100, width 200, range 0..10, v 2.5 gives 100 + 50 − 20 = 130. An empty range avoids
    // division by zero.
    const int x = lo == hi ? corner.x() - 20
                           : int(float(corner.x()) + float(marker->width()) * (v - lo) / (hi - lo) - 20.0f);
    popUp->move(x, corner.y() - popUp->height());
}

void FloatTripleSlider::followMarker(CustomSlider* marker, float v)
{
    SinglePopUp* popUp = sharedPopUp(false);
    if (popUp && popUp->target() == marker)
        popUp->updateVal(v);
}

void FloatTripleSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kTripleSliderBackground);
    const auto pixel = [this](const CustomSlider* s) {
        // Uses the integer positions, so the band matches the handles in both scales.
        return QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), s->value(), width());
    };
    const int min = pixel(minSlider());
    const int max = pixel(maxSlider());
    // Fills between the two range markers, in the reversed colour when the min marker lies right
    // of the max marker.
    if (min <= max)
        painter.fillRect(QRect(min, 0, max - min, height()), kBand);
    else
        painter.fillRect(QRect(max, 0, min - max, height()), kReversedBand);
}

#include "moc_float_triple_slider.cpp"
