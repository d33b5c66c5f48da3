#pragma once
// The one value pop-up of all triple sliders: a small frame with the name of
// a marker ("Min", "Max" or "Center") above a spin box with its value. It is
// shown for one marker at a time (its target); the user may type a value
// there: Return or Enter, or a click anywhere outside the pop-up, sends a
// changed value to the target, Escape or a deactivated window closes it
// without sending. It watches every event of the program for that.
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QDoubleSpinBox;
class QLabel;

class SinglePopUp : public QFrame {
    Q_OBJECT
public:
    explicit SinglePopUp(QWidget* parent);

    // The shared instance; empty until the first one is made, and again
    // after its parent window is gone.
    static QPointer<SinglePopUp> _instance;

    // Shows the pop-up for the marker slider `target`: "Center" sends typed
    // values to the target's triple slider, "Min" and "Max" to the slider.
    void showPopUp(QWidget* target, QString name, float value, bool integer);
    // Hides it, sending the spin box value first when the user changed it.
    void hidePopUp();
    void unchangedHidePopUp();

    // The marker slider the pop-up was last opened for.
    QWidget* target() const { return _target; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sendUpdate(float value);

public slots:
    // Shows `value` as the value of the target marker.
    void updateVal(float value);
    void updateCursor(float value, float minValue, float maxValue);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the spin box shows something else than the value it was given.
    bool edited() const;
    void writeDarkOnTheWhiteField();
    void showValue(float value);
    void dropTarget();

    QDoubleSpinBox* _spinBox;
    QLabel* _label;
    float _shownValue = 0.0f;
    // The spin box value that stood for _shownValue (rounded to its decimals).
    double _shownSpinValue = 0.0;
    QPointer<QWidget> _target;
};
