#pragma once
// The MIDI control dialog: edits one named control of a MIDI controller on
// its own copy: the name, the first input message (type, incremental ranges
// or On/Off values, repeater, inverted and velocity flags), the first LSB
// message and the first two outputs. Ok checks the patterns and, when all
// are valid, replaces `control` by the edited one (at most one input, one
// LSB message and two outputs) and ends with Accepted; otherwise an error
// box says what is wrong and the dialog stays open. GUI thread only.
#include "controllers/types/console_control.h"

#include <QtWidgets/QDialog>

#include <memory>

class Ui_midi_message_edit;

namespace dj {

class midi_message_edit : public QDialog {
    Q_OBJECT
public:
    explicit midi_message_edit(ConsoleControl control, QWidget* parent = nullptr);
    ~midi_message_edit() override;
    midi_message_edit(const midi_message_edit&) = delete;
    midi_message_edit& operator=(const midi_message_edit&) = delete;

    // The control being edited; the opener reads it after an accepted run.
    ConsoleControl control;

public slots:
    void accept() override;

private slots:
    void on__inputIncrementalCheckBox_toggled(bool checked);
    void on__inputRepeaterCheckBox_toggled(bool checked);
    void on__typeButtonRadioButton_clicked();
    void on__typeSliderRadioButton_clicked();
    void on__typePadRadioButton_clicked();
    void toggleInputGroupbox(bool checked);

private:
    void setUpLook();
    void fillInput(const InputConsoleMessage& input);
    void fillOutputs();
    // Append the checked groups' messages; false after an error box.
    bool buildInput(ConsoleControl& edited);
    bool buildOutputs(ConsoleControl& edited);
    InputConsoleMessage inputFromForm(const MidiMessageParser& pattern) const;
    void showError(const QString& message);

    std::unique_ptr<Ui_midi_message_edit> form;
};

}  // namespace dj
