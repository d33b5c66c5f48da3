#pragma once
// The skin's captions and texts ask for font families that a Debian system
// does not have ("Arial", "OSP-DIN", "DIN", "Hartland Regular",
// "MS Shell Dlg 2", "Macro Fx", "MacroFx"). This maps each to a family that
// is installed everywhere the program is, so that a text zone's fitting
// gives the same point sizes on every machine:
//   "Arial"                                -> "Liberation Sans" (same metrics)
//   "OSP-DIN", "DIN"                       -> "Liberation Sans Narrow" (the deck
//                                             times fit their 64-pixel zones)
//   "Hartland Regular", "MS Shell Dlg 2",
//   "Macro Fx", "MacroFx"                  -> "DejaVu Sans"
// Call once before the first skin element is built; calling again changes
// nothing.
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace dj::view {

// The family each requested family is replaced by.
const std::vector<std::pair<QString, QString>>& skin_font_substitutes();

void install_skin_font_substitutes();

}  // namespace dj::view
