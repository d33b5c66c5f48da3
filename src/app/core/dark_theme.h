#pragma once
// The program's look: Qt's Fusion style with a dark palette in the colours of
// the compiled-in pictures (black and dark greys, light-grey texts #E6E6E6,
// the cyan accent #499eb5). Style sheets of single windows build on it.
#include <QtCore/QString>
#include <QtGui/QPalette>

namespace dj {

QPalette dark_palette();

// Sets the Fusion style and the dark palette on the running application.
void apply_dark_theme();

// The style-sheet rules of the push buttons of message boxes and dialogs (the
// compiled-in ":/closeDialog/res/btn_*.png" pictures, 75 x 23).
QString dialog_button_style();

// The style sheet of the dark dialogs and message boxes: black background
// with a 4 px border, bold light-grey (#E6E6E6) labels and buttons, and the
// buttons of dialog_button_style().
QString dark_dialog_style();

} // namespace dj
