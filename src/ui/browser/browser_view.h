#pragma once
// The library browser: the tree of sources, the track table, the search row
// and their menus, built as one widget inside the main window.
//
// So far the view only reads its descriptor of three ";"-separated fields
// (missing fields read as empty) and paints its area black:
//   0 channel name ("default" is the application channel 0, "active" -1,
//     otherwise a number)   1 font in QFont's text form   2 colour name
// A font text that QFont cannot read leaves the default font; a colour name
// that is not one leaves an invalid colour.
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

namespace dj::view {

class browser_view : public QWidget {
    Q_OBJECT
public:
    browser_view(QWidget* parent, const QString& descriptor);
    ~browser_view() override;

    int channel() const { return m_channel; }
    QFont textFont() const { return m_font; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_channel = 0;
    QFont m_font;
    QColor m_colour;
};

}  // namespace dj::view
