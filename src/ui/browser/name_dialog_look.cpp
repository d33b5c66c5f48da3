/*
 * Defines the style sheets of the name dialogs and their message boxes, and applies them. The
 * dialog gets the shared dark dialog sheet and its line edit gets the grey sheet. askInBox builds
 * a message box on the stack, styles it and runs it modally.
 */
#include "ui/browser/name_dialog_look.h"

#include "app/core/dark_theme.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

namespace dj::view {

namespace {

const QString kLineEditSheet =
    QStringLiteral("QLineEdit {background:#666666; color:#E6E6E6; border: 1px solid #595959;}"
                   "QLineEdit:disabled {background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}");

const QString kDarkBoxSheet = QStringLiteral("QMessageBox {background:#000000;}"
                                             "QMessageBox QLabel {color:#FFFFFF; font-weight: bold;}"
                                             "QAbstractButton {font-weight: bold; color:#E6E6E6;}");

}  // namespace

void applyNameDialogLook(QDialog* dialog, QLineEdit* edit)
{
    dialog->setStyleSheet(dark_dialog_style());
    edit->setStyleSheet(kLineEditSheet);
}

QMessageBox::StandardButton askInBox(QWidget* parent, bool dark, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(buttons);
    // In dark mode the black-box rules come first and the button sheet is appended after them;
    // otherwise the box gets the button sheet alone.
    box.setStyleSheet(dark ? kDarkBoxSheet + dialog_button_style() : dialog_button_style());
    // exec() returns the pressed standard button as an int, and the cast restores its type.
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace dj::view
