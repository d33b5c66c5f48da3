#pragma once
// The three-marker slider with which a filter pane sets one parameter: the
// maximum of its swept range (top bar), its value (middle bar) and the
// minimum of its swept range (bottom bar), over the band between the two
// range markers. The value always stays between the markers. Every change
// made by the user, by a typed value or by a later setValues reaches the
// owner as signalChangeValue(value, min, max, mask) with the mask bits
// 1 value, 2 minimum, 4 maximum. Pressing a handle shows the shared value
// pop-up (SinglePopUp) above that marker.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class CustomSlider;
class QSignalMapper;
class SinglePopUp;
class Ui_FloatTripleSlider;

class FloatTripleSlider : public QWidget {
    Q_OBJECT
public:
    explicit FloatTripleSlider(QWidget* parent = nullptr);
    ~FloatTripleSlider() override;

    // The full range, the ends of the swept range and the value. The first
    // call signals nothing; later calls signal the changes they cause.
    void setValues(float lowest, float highest, float min, float max, float value);
    // Whole-number mode on or off.
    void returnInt(bool on);
    // The range markers on or off; the value marker stays enabled.
    void enableMinMax(bool on);
    // Places the pop-up above the value marker and shows it there while a
    // handle is held; signals nothing.
    void showPopUpVal(float v);

signals:
    void signalChangeValue(float value, float minValue, float maxValue, int mask);
    void signalChangeThePopUp(float value, float minValue, float maxValue);
    // The value marker's new limits after a range marker changed (already
    // applied to it).
    void updateValLimit(float minPosition, float maxPosition, float minValue, float maxValue);

public slots:
    void setPopUpMin(float v);
    void setPopUpMax(float v);
    void setPopUpVal(float v);
    void popUpOn(int i);
    // A value for the value marker from outside (the pop-up); clamped
    // between the markers.
    void setCursorValue(float c);
    // Keeps the value between the markers.
    void setLimitCursorValue(float c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CustomSlider* minSlider() const;
    CustomSlider* maxSlider() const;
    CustomSlider* valSlider() const;
    bool anySliderDown() const;
    // The lower and upper of the two range-marker values.
    float lowerMarker() const;
    float upperMarker() const;
    // Sets the three markers in this order (the value marker last, between
    // the range markers).
    void placeMarkers(float min, float max, float value);
    // The value marker's limits: the range markers' positions and values.
    void limitsFollowMarkers();
    // A change of the minimum (bit 2) or maximum (bit 4) marker.
    void rangeMarkerChanged(CustomSlider* slider, float& last, int bit, const QString& name, float v);
    // The shared pop-up; made (when `create`) under the settings window, or
    // under this slider's window while the program has none.
    SinglePopUp* sharedPopUp(bool create);
    void placePopUp(CustomSlider* marker, float v);
    // Shows the pop-up for `marker` while one of the handles is held, unless
    // it is open for that marker already or the slider is still blocked.
    void showPopUpWhileHeld(CustomSlider* marker, const QString& name, float v);
    // The pop-up shows `v` when it is open for `marker`.
    void followMarker(CustomSlider* marker, float v);
    void emitChange(float value);

    QPointer<QWidget> _popUpParent;
    QString _popUpName;
    QPointer<SinglePopUp> _popUp;
    float _cursorValue = 0.0f;
    float _lastMin = 999999.0f;
    float _lastMax = -999999.0f;
    QSignalMapper* _signalMapper;
    int _changeMask = 0;
    bool _blocked = true;
    bool _intMode = false;
    Ui_FloatTripleSlider* _ui;
};
