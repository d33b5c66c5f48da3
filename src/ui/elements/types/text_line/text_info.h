#pragma once
// One text line of a text zone or a button caption: its template, font,
// colour and alignment, the flags that decide how it scrolls, restarts its
// stopwatch and shows capitals, and for a caption its offset and width.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace dj {

struct text_info {
    QString text;  // template, with %-placeholders; a caption exists when it is not empty
    QFont font;
    QColor color;
    int align = 2;              // a row of UITextAligns: 0 left, 1 right, 2 center
    bool scroll = true;         // a line wider than its zone scrolls
    bool reset_counter = true;  // the stopwatch restarts on a click
    bool capitals = false;      // the line is shown in capital letters
    int dx = 0;                 // a caption's offset from its button's position
    int dy = 0;
    int width = 0;  // the widest a caption may be
};

}  // namespace dj
