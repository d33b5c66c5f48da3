/*
 * Converts colours, fonts, yes/no flags and keywords between attribute text, editor values and Qt
 * types for the element classes. Fonts pass through fontFromString on each path, so readFont and
 * fontOf refuse the same texts.
 */
#include "skinxml/elements/element_values.h"

#include "skinxml/skin_file_reader.h"

#include <QtCore/QStringList>

namespace dj::model::element_values {

namespace {

// A font whose string form a skin file could not hold is no font: the
// reader refuses longer attribute values.
bool fontFromString(QFont& font, const QString& text)
{
    // An empty text is refused before parsing. The length limit is checked on the font's own
    // string form, not on the given text.
    return !text.isEmpty() && font.fromString(text) && font.toString().size() <= kMaximumSkinValueBytes;
}

}  // namespace

std::optional<QColor> colorOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    // A string always yields a colour, which is invalid when the name is unknown, so the caller
    // replaces its colour even for a bad name.
    if (value.typeId() == QMetaType::QString)
        return readColor(value.toString());
    return std::nullopt;
}

std::optional<QFont> fontOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QFont)
        return value.value<QFont>();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QFont font;
    if (!fontFromString(font, value.toString()))
        return std::nullopt;
    return font;
}

QColor readColor(const QString& text) { return QColor::fromString(text); }

QString colorName(const QColor& color) { return color.name(QColor::HexRgb); }

void readFont(QFont& font, const QString& text)
{
    // The text is parsed into a copy, so a refused text leaves the caller's font as it was.
    QFont read = font;
    if (fontFromString(read, text))
        font = read;
}

// Only the whole word matches: "YES" counts as yes, but "y" or " yes" does not.
bool isYes(const QString& text) { return text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0; }

QString yesNo(bool flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); }

std::optional<int> keywordId(const UIKeywordRow* rows, std::size_t count, const QString& text)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (text == QLatin1String(rows[i].keyword))
            return rows[i].id;
    }
    return std::nullopt;
}

QStringList keywords(const UIKeywordRow* rows, std::size_t count)
{
    QStringList names;
    for (std::size_t i = 0; i < count; ++i)
        names.append(QString::fromLatin1(rows[i].keyword));
    return names;
}

QVariant fontValue(const QFont& font) { return QVariant::fromValue(font); }

QVariant colorValue(const QColor& color) { return QVariant::fromValue(color); }

}  // namespace dj::model::element_values
