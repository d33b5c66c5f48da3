#pragma once
// A horizontal slider over a floating-point range: the handle still moves in
// whole steps of the slider's integer range, and the float value follows it
// (or, when set from outside with setNewValue, keeps the exact number given).
// In limited mode the handle stays between two positions; at either of them
// the value is the exact float that belongs to that position. The three
// markers of a FloatTripleSlider are such sliders.
#include <QtWidgets/QSlider>

class CustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget* parent = nullptr);

    float getValue() const { return _floatValue; }
    float minRangeValue() const { return _rangeMin; }
    float maxRangeValue() const { return _rangeMax; }

    bool _limited = false;   // the handle stays within [_limitMin, _limitMax]
    bool _integer = false;   // values are rounded to whole numbers

signals:
    void floatValueChanged(float value);

public slots:
    // Moves the handle to `v` (rounded in whole-number mode, clamped to the
    // float range) and signals the value.
    void setNewValue(float v);
    // The handler of the slider's own valueChanged(int).
    void newValue(int p);
    // The float range from two ends in either order; the value becomes the
    // lower end, without moving the handle and without a signal.
    void setFloatRange(float a, float b);
    // The positions the handle may take in limited mode and their values.
    void setLimit(float min, float max, float minFloat, float maxFloat);
    void sliderChange(QAbstractSlider::SliderChange change) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The float value of handle position `p` over the float range.
    float valueAt(int p) const;
    // The handle position of float value `v`.
    int positionOf(float v) const;

    float _floatValue;
    float _position = 0.0f;
    float _rangeMin;
    float _rangeMax;
    float _limitMin;
    float _limitMax;
    float _limitMinFloat = 0.0f;
    float _limitMaxFloat = 0.0f;
    bool _settingValue = false;
};
