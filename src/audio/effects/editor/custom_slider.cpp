/*
 * Maps a QSlider's integer positions onto a float range and back, keeping an exact float value
 * beside the handle. Outside changes enter through setNewValue, which converts the value to a
 * position and marks the move with _settingValue. Handle moves come back through newValue, which
 * either keeps that float or derives one from the position. newValue then pins the value at the
 * limit positions and emits floatValueChanged.
 */
#include "audio/effects/editor/custom_slider.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

// The float range starts equal to the integer range, so values equal positions until setFloatRange
// is called.
CustomSlider::CustomSlider(QWidget* parent)
    : QSlider(parent)
    , _floatValue(float(value()))
    , _rangeMin(float(minimum()))
    , _rangeMax(float(maximum()))
    , _limitMin(float(minimum()))
    , _limitMax(float(maximum()))
{
    connect(this, &QAbstractSlider::valueChanged, this, &CustomSlider::newValue);
}

float CustomSlider::valueAt(int p) const
{
    if (maximum() == minimum())
        return _rangeMin;
    // A linear map: with positions 0..100 over the range -1..1, p=25 gives 2*25/100-1 = -0.5.
    return (_rangeMax - _rangeMin) * float(p - minimum()) / float(maximum() - minimum()) + _rangeMin;
}

int CustomSlider::positionOf(float v) const
{
    if (_rangeMin == _rangeMax)
        return minimum();
    const float span = float(maximum() - minimum());
    // Rounds to the nearest position: -0.5 over -1..1 on positions 0..100 gives 25 + 0.5, which
    // floors to 25.
    return int(std::floor(float(minimum()) + span * (v - _rangeMin) / (_rangeMax - _rangeMin) + 0.5f));
}

void CustomSlider::setNewValue(float v)
{
    if (_integer)
        v = std::floor(v + 0.5f);
    // Guards std::clamp, which needs its bounds in order.
    if (_rangeMin <= _rangeMax)
        v = std::clamp(v, _rangeMin, _rangeMax);
    const int p = positionOf(v);
    _position = float(p);
    _floatValue = v;
    // setValue on the current position emits no valueChanged, so the signal is sent here instead.
    if (value() == p) {
        emit floatValueChanged(v);
        return;
    }
    _settingValue = true;
    setValue(p);
    // A handle held back by its limits never reached newValue with the flag.
    _settingValue = false;
}

void CustomSlider::newValue(int p)
{
    if (_limited && float(p) < _limitMin) {
        // The corrected setValue re-enters newValue with an allowed position; returning here keeps
        // the out-of-range position from being signalled.
        setValue(int(_limitMin));
        return;
    }
    if (_limited && float(p) > _limitMax) {
        setValue(int(_limitMax));
        return;
    }
    _position = float(p);
    // A move started by setNewValue keeps the exact float it was given; any other move takes the
    // float of its position.
    if (_settingValue)
        _settingValue = false;
    else
        _floatValue = valueAt(p);
    if (_limited && float(p) == _limitMin)
        _floatValue = _limitMinFloat;
    else if (_limited && float(p) == _limitMax)
        _floatValue = _limitMaxFloat;
    if (QWidget* owner = parentWidget())
        owner->repaint();
    emit floatValueChanged(_floatValue);
}

void CustomSlider::setFloatRange(float a, float b)
{
    _rangeMin = std::min(a, b);
    _rangeMax = std::max(a, b);
    _floatValue = _rangeMin;
}

void CustomSlider::setLimit(float min, float max, float minFloat, float maxFloat)
{
    _limitMin = std::min(min, max);
    _limitMax = std::max(min, max);
    _limitMinFloat = std::min(minFloat, maxFloat);
    _limitMaxFloat = std::max(minFloat, maxFloat);
    repaint();
}

void CustomSlider::sliderChange(QAbstractSlider::SliderChange change)
{
    if (change != QAbstractSlider::SliderValueChange || !_limited) {
        QSlider::sliderChange(change);
        return;
    }
    if (float(sliderPosition()) < _limitMin)
        setSliderPosition(int(_limitMin));
    else if (float(sliderPosition()) > _limitMax)
        setSliderPosition(int(_limitMax));
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (isSliderDown()) {
        // Read before the base handler moves the handle, so this is the position left by the
        // previous move.
        const float p = float(sliderPosition());
        bool atEnd = true;
        if (_limited && p == _limitMin)
            _floatValue = _limitMinFloat;
        else if (_limited && p == _limitMax)
            _floatValue = _limitMaxFloat;
        else if (!_limited && p == float(minimum()))
            _floatValue = _rangeMin;
        else if (!_limited && p == float(maximum()))
            _floatValue = _rangeMax;
        else
            atEnd = false;
        if (atEnd)
            emit floatValueChanged(_floatValue);
    }
    QSlider::mouseMoveEvent(event);
}

#include "moc_custom_slider.cpp"
