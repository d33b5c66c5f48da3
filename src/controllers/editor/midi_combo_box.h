#pragma once
// The control-name chooser of a binding table cell: a combo box that leaves
// the mouse wheel to the table, so that scrolling over an open editor scrolls
// the table and never changes the chosen control.
#include <QtWidgets/QComboBox>

class QWheelEvent;

namespace dj {

class MidiComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit MidiComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace dj
