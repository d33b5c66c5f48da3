// The LED output rows of the current binding: built when a binding is
// shown, added by "Create", dropped by their "X", saved into the binding
// they were built from.
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/midi_maping_output_widget.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

namespace dj {

// The rows are rebuilt from the binding's outputs, and outputsRow records which table row they
// came from, so saving and "Create" can refuse rows that belong to another binding.
void midi_mapping_widget::showOutputRows(const ConsoleAction& binding)
{
    clearAdvancedOutputList();
    for (const OutputConsoleMessage& message : binding.control.outputs)
        addOutputRow(new midi_maping_output_widget(message, ui->_outputListScrollAreaWidgetContents));
    outputsRow = table()->currentRow();
}

void midi_mapping_widget::addOutputRow(midi_maping_output_widget* row)
{
    // Inserting at the row count keeps the rows in list order, ahead of whatever else the layout
    // holds after them.
    ui->_outputListScrollAreaVerticalLayout->insertWidget(int(outputWidgets.size()), row);
    outputWidgets.append(row);
    connect(row, &midi_maping_output_widget::outputMessageDeleted, this,
            &midi_mapping_widget::receivedDeleteOutputMessage);
}

void midi_mapping_widget::clearAdvancedOutputList()
{
    for (midi_maping_output_widget* row : std::as_const(outputWidgets))
        delete row;
    outputWidgets.clear();
    outputsRow = -1;
}

void midi_mapping_widget::saveAdvancedOutputList(int row)
{
    // Rows built for another binding, or for a row beyond the action list, are dropped unsaved.
    if (mapping && row >= 0 && row == outputsRow && row < mapping->actions.size()) {
        QList<OutputConsoleMessage> outputs;
        for (midi_maping_output_widget* shown : std::as_const(outputWidgets))
            outputs.append(shown->savedMessage());
        ConsoleControl& control = mapping->actions[row].control;
        control.outputs = outputs;
        // The mapping's control of that name gets the same outputs; a missing one is added as a
        // copy of the whole control.
        const auto entry = mapping->controls.find(control.name);
        if (entry != mapping->controls.end())
            entry->outputs = outputs;
        else
            mapping->controls.insert(control.name, control);
    }
    clearAdvancedOutputList();
}

void midi_mapping_widget::receivedCreateOutput()
{
    if (!currentBinding() || outputsRow != table()->currentRow())
        return;
    // A new row starts as a copy of the last row's message, or as a default message when no row is
    // shown.
    const OutputConsoleMessage message =
        outputWidgets.isEmpty() ? OutputConsoleMessage() : outputWidgets.last()->getConsoleMessage();
    auto* row = new midi_maping_output_widget(message, ui->_outputListScrollAreaWidgetContents);
    row->markChanged();
    addOutputRow(row);
}

void midi_mapping_widget::receivedDeleteOutputMessage(QWidget* sender)
{
    const qsizetype at = outputWidgets.indexOf(static_cast<midi_maping_output_widget*>(sender));
    if (at < 0)
        return;
    outputWidgets.removeAt(at);
    // The row is still emitting the signal that led here, so it is hidden now and deleted later;
    // it is already out of the list, so a later save leaves it out.
    sender->hide();
    sender->deleteLater();
}

}  // namespace dj
