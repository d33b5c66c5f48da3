#pragma once
// One text line of a text zone: its template, font, colour, alignment and
// the flags that decide how it scrolls and restarts its stopwatch.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

namespace dj {

struct text_info {
    QString text;  // template, with %-placeholders
    QFont font;
    QColor color;
    int align = 2;              // a row of UITextAligns: 0 left, 1 right, 2 center
    bool scroll = true;         // a line wider than its zone scrolls
    bool reset_counter = true;  // the stopwatch restarts on a click
    bool capitals = false;      // read only by skins built from a model record
    int spare1 = 0;
    int spare2 = 0;
    int spare3 = 0;
};

}  // namespace dj
