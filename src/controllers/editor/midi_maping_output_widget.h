#pragma once
// One LED output row of the on-screen mapping editor: MIDI channel, message
// kind and first data byte of one output message of a control, with an
// "Invert" box and an "X" that asks the editor to drop the row. The row edits
// a copy of the message; the editor reads it back when it saves.
#include "controllers/types/output_console_message.h"

#include <QtWidgets/QWidget>

class QComboBox;
class Ui_MidiOutputMappingUI;

namespace dj {

class midi_maping_output_widget : public QWidget {
    Q_OBJECT

public:
    midi_maping_output_widget(OutputConsoleMessage message, QWidget* parent);
    ~midi_maping_output_widget() override;

    // Rewrites the row's message from its lists and box (range 0..31, or 31..0
    // inverted; a concrete pattern on the chosen channel) and returns a copy.
    OutputConsoleMessage getConsoleMessage();

    // What a save writes: the message as it came while the row was never
    // changed (by the user or by markChanged), else getConsoleMessage().
    OutputConsoleMessage savedMessage();
    // Counts the row as changed, so a save reads it back from its lists.
    void markChanged() { changed = true; }
    bool isChanged() const { return changed; }

    Ui_MidiOutputMappingUI* form() const { return ui; }

signals:
    void outputMessageDeleted(QWidget* sender);

private slots:
    void deleteOutputMessageReceived();

private:
    void fillChannels();
    static void fillNumbers(QComboBox* box, const QStringList& texts, int selected);

    Ui_MidiOutputMappingUI* ui = nullptr;
    OutputConsoleMessage message;
    OutputConsoleMessage original;
    bool changed = false;
};

}  // namespace dj
