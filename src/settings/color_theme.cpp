/*
 * Reads waveform colour themes from an XML file in stages: open it as a regular file, reject it by
 * size, read at most maxBytes, check the XML shape with a depth limit and no doctype, then parse
 * it with QDomDocument and walk two levels of children. Any failure along the way returns an empty
 * list and logs the path through qDebug.
 */
#include "settings/color_theme.h"

#include "app/base/outside_input.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

namespace dj {

namespace {
// Themes, theme, colour: anything deeper is not a theme file.
constexpr int kMaxDepth = 16;
}  // namespace

QList<color_theme> read_color_themes(const QString& path, qint64 maxBytes)
{
    QList<color_theme> themes;
    QFile file;
    QString error;
    if (openRegularFile(path, file, error) != OutsideOpen::Opened)
        return themes;
    if (file.size() > maxBytes) {
        qDebug() << "colour themes: file too large, ignored:" << path;
        return themes;
    }
    QByteArray data;
    // fits reports whether the data read stayed within maxBytes; it is checked together with the
    // shape and parse results below.
    const bool fits = readAtMost(file, maxBytes, data);
    QDomDocument document;
    const XmlShapeFault fault = checkXmlShape(data, kMaxDepth, XmlDoctype::Refused);
    if (!fits || fault.found() || !document.setContent(data)) {
        qDebug() << "colour themes: unreadable file ignored:" << path << fault.error;
        return themes;
    }
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString name = node.toElement().attribute(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        color_theme theme{name, {}};
        for (QDomNode entry = node.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
            const QString text = entry.toElement().attribute(QStringLiteral("colorRGB"));
            // An entry with no colorRGB, or with text QColor cannot parse, still takes its slot as
            // an invalid QColor, so later colours keep their index.
            theme.colors.append(text.isEmpty() ? QColor() : QColor::fromString(text));
        }
        if (!theme.colors.isEmpty())
            themes.append(theme);
    }
    return themes;
}

QList<unsigned int> color_theme_words(const QList<QColor>& colors)
{
    QList<unsigned int> words;
    words.reserve(colors.size());
    for (const QColor& color : colors)
        words.append(color.isValid() ? static_cast<unsigned int>(color.rgba()) : 0xFF000000u);
    return words;
}

}  // namespace dj
