#pragma once
// The on-screen mapping editor: a browser shows it in place of its panes
// while one mapping file is edited with the controller in hand. A table of
// the mapping's bindings (one row each, painted from the binding list) with a
// delete button beside the row under the mouse, and under it the current
// binding's options: the MIDI options (control type, encoder encoding or
// inversion, takeover, speed, conditions, LED flag and LED output rows) and
// the action options (category, action, deck and extra number), with
// learning from the controller and from the skin. It edits the MappingData in place and owns none of it;
// "Ok" and "Cancel" end the edit through mappingFinished.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "controllers/types/console_id.h"
#include "controllers/types/input_console_message.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>

class QPushButton;
class QTableWidget;
class Ui_MidiMappingUI;

namespace dj {

class MappingData;
struct ConsoleAction;
struct ConsoleControl;
struct MappingAction;
class midi_maping_output_widget;

class midi_mapping_widget : public QWidget {
    Q_OBJECT

public:
    explicit midi_mapping_widget(QWidget* parent);
    ~midi_mapping_widget() override;

    // Starts editing `data`, which must outlive the editor. LED rows still
    // shown from an earlier mapping are dropped unsaved.
    void startMapping(MappingData* data);

    void updateMIDITable();
    void updateAdvancedEditor();
    // Writes the LED rows on screen into binding `row` (only when they were
    // built from it) and removes them.
    void saveAdvancedOutputList(int row);
    void clearAdvancedOutputList();

    Ui_MidiMappingUI* form() const { return ui; }
    QPushButton* deleteButton() const { return deleteRowButton; }
    const QList<midi_maping_output_widget*>& outputRows() const { return outputWidgets; }

signals:
    void mappingFinished(bool complete);

protected:
    // Keeps the delete button at the table's right edge when the table is
    // resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void receiveDeleteRowClicked();
    void receivedToggleSimpleAdvancedMode();
    void receivedCreateOutputOnlyCommand();
    void receivedCreateOutput();
    void receivedInputTypeChanged(int newType);
    void receivedCommandTypeChanged(int newType);
    void receivedToggleTakeover(int state);
    void receivedToggleLEDOutput(int state);
    void receivedDeleteOutputMessage(QWidget* sender);
    void receivedOkCliked();
    void receivedCancelCliked();
    void receivedLearnCliked();
    void receivedCondition1Changed(int newIndex);
    void receivedCondition2Changed(int newIndex);
    void receivedCondition3Changed(int newIndex);
    void receivedCondition4Changed(int newIndex);
    void receivedSpeedSlierValueChanged(int newVal);
    void categoryChanged(int cat);
    void deckChanged(int deck);
    void actionChanged(int action);
    void valueParameter1Changed(int action);
    void commandTableCellActivated(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void commandTableCellEntered(int row, int column);
    void receive_midi_control_learn(dj::console_id devID, qint32 message);
    void receive_control_learn(dj::UIActionEnum action, int channel, dj::control_value value);

private:
    void setUpForm();
    void scrollOptionPages();
    void connectForm();
    void listenForLearning(bool listen);
    void setUpTable();
    void keepRoomForRows();
    void makeDeleteButton();
    QTableWidget* table() const;

    // The current binding, or null without a current row.
    ConsoleAction* currentBinding() const;
    // Applies `edit` to the current binding's first input and to the input of
    // the control of the same name in the mapping's controls; false without
    // a current binding or without an input.
    bool editInput(const std::function<void(InputConsoleMessage&)>& edit);
    void setCondition(int slot, int index);
    // Entries and visibility of the rows that depend on the control type,
    // the command list showing `input`'s stored choice.
    void showControlType(int type, const InputConsoleMessage& input);
    void showConditions(const ConsoleAction& binding);
    void showInput(const ConsoleAction& binding);
    void showOutputRows(const ConsoleAction& binding);
    void addOutputRow(midi_maping_output_widget* row);
    void placeDeleteButton(int row);
    void repaintTable();

    // The Action options tab set from the binding without writing into it.
    void showActionOptions(const ConsoleAction& binding);
    int fillActionList(const ConsoleAction& binding);
    bool fillParameterList(const MappingAction& entry, const ConsoleAction& binding, int& matching);
    // The catalogue entry of the action list's current item, or null.
    const MappingAction* currentEntry() const;

    // Learning from a controller message (wire order, 24 bits).
    void selectLearnedRow(int row, int value);
    void learnControl(unsigned int wire, int value);
    void appendBinding(const ConsoleControl& control);

    Ui_MidiMappingUI* ui = nullptr;
    MappingData* mapping = nullptr;
    QPushButton* deleteRowButton = nullptr;
    QList<midi_maping_output_widget*> outputWidgets;
    bool learning = false;
    // Whether learned controls are taken: only while the editor edits. A
    // learned control posted before Ok or Cancel can still arrive after it,
    // when the mapping may already be freed.
    bool listening = false;
    int learnedKey = 0;
    int turnCount = 0;

    int outputsRow = -1;     // the binding the LED rows on screen were built from
    int deleteRow = -1;      // the row the delete button stands beside
    bool showing = false;    // lists are being set from a binding: their handlers write nothing
    bool removing = false;   // a binding is being removed: the table's own moves show nothing
};

}  // namespace dj
