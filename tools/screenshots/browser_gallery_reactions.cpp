/*
 * Builds a small controller mapping in memory and shows it in the browser's mapping editor, then
 * returns a picture of the window. galleryInput and galleryOutput make the single messages, and
 * fillGalleryMapping turns a table of five rows into controls and action bindings.
 * mappingModeScene loads the action list if it is empty, fills the mapping, installs the editor
 * factory and opens the browser. It then switches the editor to advanced mode with the third
 * command row current, grabs the window and clears the factory again.
 */
#include "browser_gallery_reactions.h"

#include "browser_gallery_window.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/mapping_editor_factory.h"

#include "app/base/app_settings.h"
#include "app/mapping_editor_install.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace orvane::gallery {

namespace {

dj::InputConsoleMessage galleryInput(dj::ConsoleMessageType_enum type, const char* pattern, bool incremental = false)
{
    dj::InputConsoleMessage input;
    input.type = type;
    input.incremental = incremental;
    input.midiMessage = QString::fromLatin1(pattern);
    // Only incremental inputs get the left and right ranges and the steps per turn; the others
    // keep the default-constructed values.
    if (incremental) {
        input.leftMin = 0x7F;
        input.leftMax = 0x40;
        input.rightMin = 0x01;
        input.rightMax = 0x3F;
        input.stepsPerTurn = 256;
    }
    return input;
}

dj::OutputConsoleMessage galleryOutput(const char* pattern)
{
    dj::OutputConsoleMessage output;
    output.midiMessage = QString::fromLatin1(pattern);
    return output;
}

// A small mapping: a play button with its LED, a pitch fader, a jog encoder
// with two LEDs, a sample pad and an LED-only control.
void fillGalleryMapping(dj::MappingData& data)
{
    const struct {
        const char* name;
        const char* action;
        int channel;
        QList<dj::InputConsoleMessage> inputs;
        QList<dj::OutputConsoleMessage> outputs;
    } rows[] = {
        {"Play", "play", 1, {galleryInput(dj::CONSOLE_MESSAGE_toggle, "90 0B {value}")}, {galleryOutput("90 0B {value}")}},
        {"Pitch", "pitch", 2, {galleryInput(dj::CONSOLE_MESSAGE_interval, "B0 07 {value}")}, {}},
        {"Jog", "moveGrid", -1, {galleryInput(dj::CONSOLE_MESSAGE_interval, "B0 10 {value}", true)},
         {galleryOutput("B0 10 {value}"), galleryOutput("B1 11 {value}")}},
        {"Pad", "sample_play", 1002, {galleryInput(dj::CONSOLE_MESSAGE_pad_interval, "99 24 {value}")}, {}},
        {"Sync LED", "sync", 2, {}, {galleryOutput("92 05 {value}")}},
    };
    // Each row gives one control, keyed by its name in data.controls, so a repeated name would
    // replace the earlier control. It also appends one binding in row order, and the Jog row is
    // the third.
    for (const auto& row : rows) {
        dj::ConsoleControl control;
        control.name = QString::fromLatin1(row.name);
        control.inputs = row.inputs;
        control.outputs = row.outputs;
        data.controls.insert(control.name, control);
        dj::ConsoleAction binding;
        // The action id is looked up by name, so this relies on the action list that
        // mappingModeScene loads before filling the mapping.
        binding.action = dj::get_action_id_by_name(QString::fromLatin1(row.action));
        binding.channel = row.channel;
        binding.control = control;
        data.actions.append(binding);
    }
}

}  // namespace

// The real mapping editor in the browser, in advanced mode, the encoder row
// current.
QPixmap mappingModeScene()
{
    if (dj::globalMappingActionList.isEmpty())
        dj::loadMappingActions();
    dj::MappingData data;
    fillGalleryMapping(data);
    // Installed before the browser is built and before the mode signal, and reset to an empty
    // factory once the picture is taken.
    dj::installMappingEditorFactory();
    BrowserWindow scene;
    // The browser row of a main window of 1280 by 800 pixels.
    scene.window.resize(1280, 760);
    // Passes the address of the local mapping, which stays alive until the window has been
    // grabbed.
    emit dj::global_settings.mapping_mode_changed(&data);
    auto* editor = scene.window.findChild<dj::midi_mapping_widget*>();
    // With no editor found, the picture is taken without the mode switch and row selection.
    if (editor) {
        editor->form()->_toggleSimpleAdvancedPushButton->click();
        editor->form()->tabWidget->setCurrentIndex(0);
        // Row index 2 is the third row, matching the jog encoder's place in the mapping table.
        editor->form()->_midiCommandListTableWidget->setCurrentCell(2, 0);
    }
    // Lets the clicks and the resize reach the widgets before the grab.
    QApplication::processEvents();
    const QPixmap picture = scene.window.grab();
    dj::view::setMappingEditorFactory({});
    return picture;
}

}  // namespace orvane::gallery
