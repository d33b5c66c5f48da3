/*
 * A floating value editor: a framed label above a spin box, shown over one marker slider at a
 * time. showPopUp connects sendUpdate either to that slider or, for the "Center" marker, to its
 * parent triple slider. An event filter on the whole application closes the pop-up. A press
 * outside it, Return or Enter go through hidePopUp, which emits the typed value only when it
 * differs from what was shown. Escape or a deactivated window hide it without emitting. Every open
 * and close first disconnects all receivers of sendUpdate, so only the connection made by the
 * latest showPopUp remains.
 */
#include "audio/effects/editor/single_pop_up.h"

#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/float_triple_slider.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>

// A QPointer reads null once the widget is destroyed, so holders of the shared instance never see
// a dangling pointer.
QPointer<SinglePopUp> SinglePopUp::_instance;

namespace {

const char* const kPopUpStyle = "background-color:#595959;";
const char* const kSpinBoxStyle =
    "background-color:white; up-arrow: {image: url(:/sampler/vscroll_up_arrow.png); width: 7px; height: "
    "7px;}down-arrow:vertical {image: url(:/sampler/vscroll_down_arrow.png); width: 7px; height: 7px;}";
const QColor kPopUpBackground(0x59, 0x59, 0x59);
const QColor kFieldText(0x12, 0x12, 0x12);

}  // namespace

SinglePopUp::SinglePopUp(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Raised);
    resize(100, 45);
    // Qt may skip clearing the background because paintEvent fills the whole rect() itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QString::fromLatin1(kPopUpStyle));

    _spinBox = new QDoubleSpinBox(this);
    // The range is wide enough for any marker value; the decimals are set again on each open by
    // showPopUp.
    _spinBox->setRange(-90000.0, 90000.0);
    _spinBox->setDecimals(4);
    // The label takes the strip from y 5 to 20 and the spin box sits below it, both inside the 100
    // by 45 frame.
    _spinBox->setGeometry(5, 20, 90, 20);
    _spinBox->setStyleSheet(QString::fromLatin1(kSpinBoxStyle));
    writeDarkOnTheWhiteField();

    _label = new QLabel(this);
    // As the buddy, a mnemonic in the label text moves focus to the spin box.
    _label->setBuddy(_spinBox);
    _label->setGeometry(5, 5, 40, 15);

    hide();
    // A filter on qApp sees events for every object, so presses and keys anywhere reach
    // eventFilter even when the pop-up has no focus.
    qApp->installEventFilter(this);
}

// The program's dark look writes light text and arrows; on the white field
// of the spin box its number and arrows are written dark.
void SinglePopUp::writeDarkOnTheWhiteField()
{
    QPalette palette = _spinBox->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, kFieldText);
    _spinBox->setPalette(palette);
}

void SinglePopUp::showValue(float value)
{
    // The spin box rounds to its decimals, so its value is read back: with 0 decimals, 2.6 shows
    // as 3 and _shownSpinValue is 3. Comparing 3 with 3 later keeps edited() false.
    _spinBox->setValue(double(value));
    _shownValue = value;
    _shownSpinValue = _spinBox->value();
}

bool SinglePopUp::edited() const
{
    // An exact compare is sound because both sides are values the spin box itself produced after
    // rounding.
    return _spinBox->value() != _shownSpinValue;
}

void SinglePopUp::dropTarget()
{
    // Removes every receiver of sendUpdate, whichever slot it was connected to.
    disconnect(this, &SinglePopUp::sendUpdate, nullptr, nullptr);
}

void SinglePopUp::showPopUp(QWidget* target, QString name, float value, bool integer)
{
    // The decimals are set before showValue so the value is rounded with the new precision.
    _spinBox->setDecimals(integer ? 0 : 4);
    // The previous target's connection goes before a new one is made.
    dropTarget();
    _target = target;
    _label->setText(name);
    showValue(value);
    // "Center" values go to the marker's parent FloatTripleSlider; other names connect only when
    // the target is a CustomSlider. Otherwise nothing receives sendUpdate.
    if (name == QLatin1String("Center")) {
        if (auto* owner = qobject_cast<FloatTripleSlider*>(target->parentWidget()))
            connect(this, &SinglePopUp::sendUpdate, owner, &FloatTripleSlider::setCursorValue);
    } else if (auto* slider = qobject_cast<CustomSlider*>(target)) {
        connect(this, &SinglePopUp::sendUpdate, slider, &CustomSlider::setNewValue);
    }
    setVisible(true);
}

void SinglePopUp::hidePopUp()
{
    // The value is emitted before unchangedHidePopUp drops the connection; after it there would be
    // no receiver.
    if (edited())
        emit sendUpdate(float(_spinBox->value()));
    unchangedHidePopUp();
}

void SinglePopUp::unchangedHidePopUp()
{
    dropTarget();
    hide();
}

void SinglePopUp::updateVal(float value)
{
    showValue(value);
}

void SinglePopUp::updateCursor(float value, float, float)
{
    showValue(value);
}

bool SinglePopUp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isVisible()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Both rectangles are in screen coordinates, so a press on the spin box arrows lies
            // inside and leaves the pop-up open.
            if (!QRect(mapToGlobal(QPoint(0, 0)), size()).contains(at))
                hidePopUp();
        }
        break;
    case QEvent::WindowDeactivate:
        if (isVisible())
            unchangedHidePopUp();
        break;
    case QEvent::KeyPress: {
        if (!isVisible())
            break;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            unchangedHidePopUp();
            // Returning true consumes the key, so neither the spin box nor any other widget also
            // handles it.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            hidePopUp();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Every other event continues to its receiver.
    return QFrame::eventFilter(watched, event);
}

void SinglePopUp::paintEvent(QPaintEvent* event)
{
    {
        // The painter is scoped so it ends before QFrame::paintEvent draws the box frame over the
        // fill.
        QPainter painter(this);
        painter.fillRect(rect(), kPopUpBackground);
    }
    QFrame::paintEvent(event);
}

#include "moc_single_pop_up.cpp"
