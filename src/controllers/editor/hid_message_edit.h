#pragma once
// The HID control dialog: edits one control of a HID controller on its own
// copy: the name, the first input (control type, steps per turn, inverted,
// velocity and incremental flags, the report field and value range) and the
// first output (report id and length, the field and value range). Ok writes
// the form into `control` (a checked side replaces the first message whole,
// an unchecked side keeps it); Cancel leaves `control` as it came. Nothing is
// checked: every spin box holds a value of its range. GUI thread only.
#include "controllers/types/console_control.h"

#include <QtWidgets/QDialog>

#include <memory>

class Ui_hid_message_edit;

namespace dj {

class hid_message_edit : public QDialog {
    Q_OBJECT
public:
    explicit hid_message_edit(ConsoleControl control, QWidget* parent = nullptr);
    ~hid_message_edit() override;
    hid_message_edit(const hid_message_edit&) = delete;
    hid_message_edit& operator=(const hid_message_edit&) = delete;

    // The control being edited; the opener reads it after an accepted run.
    ConsoleControl control;

private slots:
    void accept() override;

private:
    void setUpLook();
    void fillInput(const InputConsoleMessage& input);
    void fillOutput(const OutputConsoleMessage& output);
    InputConsoleMessage inputFromForm() const;
    OutputConsoleMessage outputFromForm() const;

    std::unique_ptr<Ui_hid_message_edit> form;
};

}  // namespace dj
