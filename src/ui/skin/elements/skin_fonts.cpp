/*
 * Holds the table of font families and their substitutes, and registers every pair with Qt's QFont
 * substitution list.
 */
#include "ui/skin/elements/skin_fonts.h"

#include <QtGui/QFont>

namespace dj::view {

const std::vector<std::pair<QString, QString>>& skin_font_substitutes()
{
    // Function-local statics: the strings and table are built once, on the first call, and the
    // returned reference stays valid for the rest of the program.
    static const QString sans = QStringLiteral("DejaVu Sans");
    static const QString narrow = QStringLiteral("Liberation Sans Narrow");
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("OSP-DIN"), narrow},
        {QStringLiteral("DIN"), narrow},
        {QStringLiteral("Hartland Regular"), sans},
        {QStringLiteral("MS Shell Dlg 2"), sans},
        {QStringLiteral("Macro Fx"), sans},
        {QStringLiteral("MacroFx"), sans},
    };
    return table;
}

// Each pair is registered in table order.
void install_skin_font_substitutes()
{
    // Qt keeps each substitute once, so a second call adds nothing.
    for (const auto& [family, substitute] : skin_font_substitutes())
        QFont::insertSubstitution(family, substitute);
}

}  // namespace dj::view
