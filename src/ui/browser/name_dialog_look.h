#pragma once
// The shared look of the browser's name dialogs and of the message boxes
// they open: black background, bold light-grey texts, the dialog button
// pictures, file-name line edits on grey.
#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QDialog;
class QLineEdit;

namespace dj::view {

// A dialog with a title bar, a system menu and a close button.
inline constexpr Qt::WindowFlags kNameDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Dark dialog sheet on `dialog`, the line-edit sheet on `edit`.
void applyNameDialogLook(QDialog* dialog, QLineEdit* edit);

// Runs a modal message box with `parent` as parent and returns the button
// pressed. `dark` gives it the black background with white text; every box
// has the dialog button pictures.
QMessageBox::StandardButton askInBox(QWidget* parent, bool dark, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons);

}  // namespace dj::view
