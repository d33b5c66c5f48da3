// Learning a binding in two steps: a message from the controller names the
// control, then a skin control operated in learn mode names the action.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/mapping/action_string.h"
#include "controllers/types/midi_message_parser.h"
#include "ui_midi_controller_edit.h"

#include <QtCore/QDebug>
#include <QtWidgets/QTableWidgetItem>

namespace dj {

namespace {

QString shownName(const console_id& id) { return id.names.isEmpty() ? id.toString() : id.names.first(); }

}  // namespace

// Sets the global learn mode and starts a two-step learn. For an HID controller the control step
// is skipped: _midi_learned is set at once, the action is marked pending and the settings window
// is hidden, so the next skin control operated names the action. For a MIDI controller the first
// message from this controller is awaited, with the settings window shown.
void midi_controller_edit::on__learnMIDIMapPushButton_clicked()
{
    global_settings.learn_mode = true;
    if (_console_id.hid) {
        _midi_learned = true;
        _learn_action_pending = true;
        settings_manager::instance()->hide_settings_window(false);
    } else {
        _midi_learned = false;
        registerControllerMetaTypes();
        // Qt::UniqueConnection keeps repeated clicks from connecting the slot twice, so one
        // learned message is handled only once.
        connect(&global_settings, &app_settings::midi_control_learned, this,
                &midi_controller_edit::receive_midi_control_learn, Qt::UniqueConnection);
        settings_manager::instance()->show_settings_window(false);
    }
    connect(&global_settings, &app_settings::control_learned, this, &midi_controller_edit::receive_control_learn,
            Qt::UniqueConnection);

    QTableWidget* table = ui->_midi_table_widget;
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    int row = -1;
    if (!selected.isEmpty()) {
        row = selected.first()->row();
        if (row < 0)
            return;
    } else {
        // With no selection an empty binding is appended, and the table is refilled so that its
        // new row has items before editItem opens one.
        row = appendBinding(ConsoleAction());
        update_midi_table();
    }
    makeCurrent(row, 0);
    table->editItem(table->item(row, 0));
    // The learned control is written to this row; the slots check it again, because rows can be
    // deleted while learning.
    _learn_row = row;
}

ConsoleControl midi_controller_edit::learnedControl(qint32 message)
{
    for (auto it = _controls.cbegin(); it != _controls.cend(); ++it) {
        const ConsoleControl& control = it.value();
        // A match result of -1 means no match, so the first control whose first input takes this
        // message is reused rather than duplicated.
        if (!control.inputs.isEmpty() && control.inputs.first().midiMessage.match(unsigned(message), -1) != -1)
            return control;
    }
    ConsoleControl control;
    InputConsoleMessage input;
    // The message arrives in wire order and is byte-reversed before the parser is built, as
    // getConsoleMessage does for outputs.
    input.midiMessage = MidiMessageParser(midi_endian_reverse(unsigned(message)));
    control.inputs.append(input);
    control.name = input.midiMessage.getText();
    // The new control is kept in _controls, so learning the same message again finds it in the
    // loop above.
    _controls.insert(control.name, control);
    return control;
}

void midi_controller_edit::receive_midi_control_learn(dj::console_id devID, qint32 message)
{
    if (_console_id.hid) {
        qDebug() << "learning not implemented for HID";
        return;
    }
    // Messages from other controllers, and any message after the first of this learn, are ignored.
    if (!(devID == _console_id) || _midi_learned) {
        qDebug() << "Wrong controller" << shownName(devID) << "expecting message from" << shownName(_console_id);
        return;
    }
    _midi_learned = true;
    // Disconnecting makes only one message name the control, until the next learn click connects
    // again.
    disconnect(&global_settings, &app_settings::midi_control_learned, this,
               &midi_controller_edit::receive_midi_control_learn);
    if (_learn_row < 0 || _learn_row >= bindings().size()) {
        qDebug() << "The learned binding row" << _learn_row << "is gone; the message is dropped";
        return;
    }
    const ConsoleControl control = learnedControl(message);
    global_settings.controller_actions.update([&](auto& map) {
        QList<ConsoleAction>& list = map[_console_id];
        // The hub's list is read again inside update, so the row is checked a second time before
        // it is written.
        if (_learn_row < list.size())
            list[_learn_row].control = control;
    });
    // The pending flag lets receive_closeEditor keep learn mode on while the user operates a skin
    // control in the hidden window.
    _learn_action_pending = true;
    settings_manager::instance()->hide_settings_window(false);
}

void midi_controller_edit::receive_control_learn(dj::UIActionEnum action, int channel, dj::control_value value)
{
    // One skin control ends the learn: the slot disconnects, turns learn mode off and shows the
    // settings window again.
    disconnect(&global_settings, &app_settings::control_learned, this, &midi_controller_edit::receive_control_learn);
    global_settings.learn_mode = false;
    settings_manager::instance()->show_settings_window(false);
    QTableWidget* table = ui->_midi_table_widget;
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    // With no row selected, the action becomes a new binding without a control, and the action
    // column is made current.
    if (selected.isEmpty()) {
        ConsoleAction binding;
        binding.action = action;
        binding.channel = channel;
        binding.value = value;
        const int row = appendBinding(binding);
        update_midi_table();
        makeCurrent(row, 1);
        return;
    }
    const int row = selected.first()->row();
    if (row < 0)
        return;
    QString text;
    global_settings.controller_actions.update([&](auto& map) {
        QList<ConsoleAction>& list = map[_console_id];
        if (row >= list.size())
            return;
        list[row].action = action;
        list[row].channel = channel;
        list[row].value = value;
        // The text is taken from the updated entry inside update, so the table shows what was
        // published.
        text = get_string_from_midi_action(list[row]);
    });
    if (QTableWidgetItem* item = table->item(row, 1))
        item->setText(text);
    notifyChanged();
}

void midi_controller_edit::receive_closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    Q_UNUSED(editor);
    Q_UNUSED(hint);
    // Closing the editor ends learn mode unless the control step finished and an action is still
    // awaited. The flag is cleared either way, so it survives only one close.
    if (global_settings.learn_mode && !_learn_action_pending)
        global_settings.learn_mode = false;
    _learn_action_pending = false;
}

}  // namespace dj
