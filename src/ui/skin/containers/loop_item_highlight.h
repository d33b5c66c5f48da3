#pragma once
// The frame around one loop-length button of the loop row: the button sits
// inside it at 1, 1. While checked it draws a one-pixel outline in the
// loop colour over its outermost pixels; otherwise it draws nothing. It
// relays its button's toggled(bool) as send_value_checked without changing
// its own state.
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace dj::view {

class loop_item_highlight : public QWidget {
    Q_OBJECT
public:
    explicit loop_item_highlight(QWidget* parent);
    ~loop_item_highlight() override;

    // The outline colour, rgb(142, 10, 141).
    static QColor outlineColour();

    bool isChecked() const { return m_checked; }
    // Stores the state, repaints at once and emits send_value_checked.
    void setChecked(bool state);

signals:
    void send_value_checked(bool state);

public slots:
    void child_checked(bool state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked = false;
};

}  // namespace dj::view
