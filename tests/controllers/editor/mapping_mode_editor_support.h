#pragma once
// The on-screen mapping editor's fixture: the controller editor's fixture
// (fake MIDI back end, clean hub), a mapping file with a button, a fader, an
// encoder whose decrement codes start at 7Fh, a pad and an LED-only control,
// read into a MappingData by the mapping file reader, and an editor shown
// offscreen on it.
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/midi_maping_output_widget.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/types/mapping_data.h"
#include "editor_test_support.h"
#include "ui_MidiMappingUI.h"
#include "ui_MidiOutputMappingUI.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace mapping_mode_test {

using namespace editor_test;

// Bindings: 0 Play (button, deck 1), 1 Pitch (fader, deck 2), 2 Jog
// (encoder 7f-40/01-3f, 200 steps, active deck), 3 Pad (pad input, sample
// 1 of deck 1), 4 Led (LED only, default channel).
inline QByteArray editorMappingText(const QString& extraControls = QString(), const QString& extraMaps = QString())
{
    return QStringLiteral(
               "<!DOCTYPE VivoZI>\n"
               "<midi name=\"Deck A\" map-name=\"Deck map\" description=\"d\" version=\"1\">\n"
               " <midi-device>\n"
               "  <control name=\"Play\"><input type=\"toggle\" message=\"90 01 {value}\"/>"
               "<output type=\"toggle\" message=\"90 01 {value}\" min=\"0\" max=\"7f\"/></control>\n"
               "  <control name=\"Pitch\"><input type=\"interval\" inverted=\"yes\" message=\"B0 07 {value}\"/></control>\n"
               "  <control name=\"Jog\"><input type=\"interval\" incremental=\"yes\" min=\"7f-40\" max=\"01-3f\""
               " steps-per-turn=\"200\" message=\"B0 10 {value}\"/></control>\n"
               "  <control name=\"Pad\"><input type=\"pad_interval\" message=\"99 24 {value}\"/></control>\n"
               "  <control name=\"Led\"><output type=\"toggle\" message=\"90 05 {value}\" min=\"0\" max=\"7f\"/>"
               "<output type=\"toggle\" message=\"90 06 {value}\" min=\"0\" max=\"0\"/></control>\n"
               "%1"
               " </midi-device>\n"
               " <midi-map>\n"
               "  <map name=\"Play\" action=\"chann=1 action=play value=&quot;auto&quot;\"/>\n"
               "  <map name=\"Pitch\" action=\"chann=2 action=pitch value=&quot;auto&quot;\"/>\n"
               "  <map name=\"Jog\" action=\"chann=-1 action=moveGrid value=&quot;auto&quot;\"/>\n"
               "  <map name=\"Pad\" action=\"chann=1001 action=sample_play value=&quot;auto&quot;\"/>\n"
               "  <map name=\"Led\" action=\"chann=0 action=play value=&quot;auto&quot;\"/>\n"
               "%2"
               " </midi-map>\n"
               "</midi>\n")
        .arg(extraControls, extraMaps)
        .toUtf8();
}

enum Row { kPlay = 0, kPitch = 1, kJog = 2, kPad = 3, kLed = 4 };

class MappingEditorTest : public ControllerEditorTest {
protected:
    void SetUp() override
    {
        ControllerEditorTest::SetUp();
        if (dj::globalMappingActionList.isEmpty())
            dj::loadMappingActions();
        ASSERT_TRUE(load(editorMappingText()));
    }
    void TearDown() override
    {
        editor.reset();
        ControllerEditorTest::TearDown();
    }

    // Reads `text` as the mapping page does.
    bool load(const QByteArray& text)
    {
        editor.reset();
        path = userMappingPath(QStringLiteral("edit.xml"));
        mapping_test::writeFile(path, text);
        data = std::make_unique<dj::MappingData>();
        data->id = id;
        return dj::load_midi_device(data->picture, data->sysex, data->onStart, data->onExit, data->controls,
                                    data->actions, data->mappingInfo, data->master, id, path, true);
    }
    // Writes the edited data as the mapping page does at the end.
    bool save()
    {
        return dj::save_midi_device(data->picture, data->sysex, data->onStart, data->onExit, data->controls,
                                    data->actions, data->master, id, path, nullptr);
    }
    void start()
    {
        editor = std::make_unique<dj::midi_mapping_widget>(nullptr);
        editor->resize(1200, 800);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get(), 120000));
        editor->startMapping(data.get());
    }
    Ui_MidiMappingUI* ui() const { return editor->form(); }
    QTableWidget* table() const { return ui()->_midiCommandListTableWidget; }
    void selectRow(int row) const { table()->setCurrentCell(row, 0); }
    // The y the delete button takes beside `row`.
    int buttonY(int row) const
    {
        return table()->rowViewportPosition(row) + table()->horizontalHeader()->height() + 2;
    }
    // Moves the mouse over `row` and waits for the delete button there.
    bool hover(int row) const
    {
        const QPoint spot = table()->visualRect(table()->model()->index(row, 4)).center();
        QTest::mouseMove(table()->viewport(), spot);
        return QTest::qWaitFor([&] { return editor->deleteButton()->isVisible() &&
                                            editor->deleteButton()->y() == buttonY(row); },
                               120000);
    }
    const QList<dj::midi_maping_output_widget*>& rows() const { return editor->outputRows(); }
    dj::ConsoleAction& binding(int row) const { return data->actions[row]; }
    const dj::InputConsoleMessage& input(int row) const { return data->actions[row].control.inputs.first(); }
    const dj::InputConsoleMessage& controlInput(const QString& name) const
    {
        return data->controls[name].inputs.first();
    }

    const dj::console_id id = consoleNamed(QStringLiteral("Deck A"));
    QString path;
    std::unique_ptr<dj::MappingData> data;
    std::unique_ptr<dj::midi_mapping_widget> editor;
};

}  // namespace mapping_mode_test
