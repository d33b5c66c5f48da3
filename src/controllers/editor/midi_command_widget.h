#pragma once
// The editor of a binding table's "Midi command" cell. Normally a chooser of
// the controller's control names with an "Edit" button that opens the MIDI
// (or, for a HID controller, the HID) control dialog on the chosen or typed
// control; an accepted dialog stores the control in the tab's control set and
// ends the edit. Made while learn mode is on, it is a waiting editor instead:
// it shows "Waiting for MIDI input..." and ends the edit at the first action
// that the controller engine sends. Which of the two it is stays fixed for
// its life. The control set belongs to the tab and must outlive the editor.
// GUI thread only.
#include "controllers/types/console_control.h"
#include "controllers/types/console_id.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPaintEvent;

namespace dj {

class MidiComboBox;

class MidiCommandWidget : public QWidget {
    Q_OBJECT
public:
    // The editor of binding `row` of the controller `id`, choosing among
    // `controls`.
    MidiCommandWidget(int row, console_id id, QHash<QString, ConsoleControl>* controls, QWidget* parent = nullptr);

    int row() const { return _row; }
    // True for a waiting editor (it has no chooser).
    bool isWaiting() const { return _combo == nullptr; }
    // The chooser's text (chosen or typed); empty for a waiting editor.
    QString currentName() const;
    // The text a waiting editor shows; empty in a chooser.
    const QString& waitingText() const { return _text; }
    // The chooser; null in a waiting editor.
    MidiComboBox* combo() const { return _combo; }

signals:
    void editingFinished();

public slots:
    void receive_midi_event();
    void edit_midi_event();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChooser();
    // Refills the chooser with the set's names in order and selects `name`
    // (none when the set does not hold it).
    void fillCombo(const QString& name);
    // Runs the control dialog of this controller's kind on `control`; true
    // when it was accepted (then `control` holds the edited control).
    bool runControlDialog(ConsoleControl& control);

    MidiComboBox* _combo = nullptr;
    int _row;
    QString _text;
    console_id _console_id;
    QHash<QString, ConsoleControl>* _controls;
};

}  // namespace dj
