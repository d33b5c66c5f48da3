#pragma once
// The saved text of an element that holds text lines, with each font string
// shown as "font=*": the font strings name the platform's families, so a
// test checks fonts field by field instead; and a table row of such texts.
#include "skinxml/elements/skin_element_checks.h"

#include <QtCore/QRegularExpression>

namespace element_test {

// One row of a table of elements: what it shows, the XML read, the text
// written (canonicalWithoutFonts).
struct SavedCase {
    const char* what;
    const char* xml;
    const char* written;
};

inline std::string canonicalWithoutFonts(dj::model::control& element)
{
    static const QRegularExpression font(QStringLiteral("font=.*?(?= [a-z-]+=|$)"),
                                         QRegularExpression::MultilineOption);
    return canonical(element).join(u'\n').replace(font, QStringLiteral("font=*")).toStdString();
}

}  // namespace element_test
