#pragma once
// Value rules that several element kinds share: colours and fonts held in
// attributes and in the values that set_atribute takes, "yes"/"no" flags,
// and the rows of the keyword tables that name an element's type.
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <cstddef>
#include <optional>

namespace dj::model::element_values {

// The colour a value stands for: a QColor, or the colour a text names
// (invalid when QColor does not know it); nothing for any other value.
std::optional<QColor> colorOf(const QVariant& value);
// The font a value stands for: a QFont, or a text in QFont's string form;
// nothing for any other value or a text that is no font.
std::optional<QFont> fontOf(const QVariant& value);

// The colour an attribute text names; invalid for an empty or unknown name.
QColor readColor(const QString& text);
// "#rrggbb"; an invalid colour gives "#000000".
QString colorName(const QColor& color);
// `font` read over from `text` in QFont's string form; left as it is when
// the text is no font or the font's string form is longer than a skin file
// may hold. fontOf follows the same rule.
void readFont(QFont& font, const QString& text);

// "yes" ignoring case.
bool isYes(const QString& text);
QString yesNo(bool flag);

// The id of the row whose keyword equals `text` exactly; nothing otherwise.
std::optional<int> keywordId(const UIKeywordRow* rows, std::size_t count, const QString& text);
// The keywords of the rows, in row order.
QStringList keywords(const UIKeywordRow* rows, std::size_t count);

QVariant fontValue(const QFont& font);
QVariant colorValue(const QColor& color);

}  // namespace dj::model::element_values
