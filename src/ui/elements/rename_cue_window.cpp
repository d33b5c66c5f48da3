/*
 * Builds the rename window as a fixed 363×28 tool dialog. The text edit takes the left 300 pixels
 * and the "Done" button the right 63. Pressing the button accepts the dialog, which is how an
 * accepted run ends. The button and the edit are members parented to the dialog, so they go away
 * with it.
 */
#include "ui/elements/rename_cue_window.h"

namespace dj::view {

rename_cue_window::rename_cue_window(QWidget* parent, QString text)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), text(text, this), button(this)
{
    setWindowTitle(tr("Rename Cue"));
    // Only a maximum is set. The two child geometries below add up to exactly this width and
    // height.
    setMaximumSize(363, 28);
    button.setStyleSheet(QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                                        "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                                        "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                                        "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                                        "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
                                        "QPushButton::menu-indicator{background: transparent;}"));
    this->text.setStyleSheet(
        QStringLiteral("QTextEdit {background:#666666; color:#E6E6E6; border: 1px solid #595959;}"
                       "QTextEdit:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"));
    // These rules apply to the dialog as a whole. The button and edit rules above are set on the
    // children themselves, so they take precedence for those widgets.
    setStyleSheet(QStringLiteral("QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
                                 "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
                                 "QLabel{font-weight: bold;color:#E6E6E6}"));
    this->text.setGeometry(0, 0, 300, 28);
    button.setGeometry(300, 0, 63, 28);
    button.setText(tr("Done"));
    // The slot is tied to pressed rather than clicked, so the window accepts as the mouse goes
    // down. qOverload<> picks the no-argument done() over the inherited QDialog::done(int).
    connect(&button, &QPushButton::pressed, this, qOverload<>(&rename_cue_window::done));
}

rename_cue_window::~rename_cue_window() = default;

void rename_cue_window::done() { accept(); }

}  // namespace dj::view

#include "moc_rename_cue_window.cpp"
