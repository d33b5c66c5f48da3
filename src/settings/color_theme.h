#pragma once
// One waveform colour theme of the theme file "colors.xml": its name and its
// colours in file order (an unparsable colour stays invalid and reaches the
// waveform-peak scanner as opaque black).
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace dj {

struct color_theme {
    QString name;
    QList<QColor> colors;
};

// The themes of the file at `path`, in file order: every child of the
// document element with a non-empty "name" attribute and at least one child
// node, each child node giving one colour from its "colorRGB" attribute. A
// file that is not a regular readable file, is larger than `maxBytes`, is not
// well-formed XML or declares a document type gives no theme.
QList<color_theme> read_color_themes(const QString& path, qint64 maxBytes = 1 << 20);

// The scanner's colour words (alpha, red, green, blue from the top byte
// down); an invalid colour gives opaque black.
QList<unsigned int> color_theme_words(const QList<QColor>& colors);

}  // namespace dj
