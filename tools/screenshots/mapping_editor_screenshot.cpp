// orvane_mapping_editor_screenshot <mapping.xml> <out.png>: a picture of the
// on-screen mapping editor on a mapping file read by the mapping file reader,
// in advanced mode with the MIDI options of the first encoder binding shown.
// Run it offscreen or under Xvfb.
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mapping.xml> <out.png>\n", argv[0]);
        return 2;
    }
    dj::loadMappingActions();
    dj::MappingData data;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!dj::load_midi_device(data.picture, data.sysex, data.onStart, data.onExit, data.controls, data.actions,
                              data.mappingInfo, data.master, data.id, path, true)) {
        std::fprintf(stderr, "could not read %s\n", argv[1]);
        return 1;
    }
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget#mapping_window {background: #101010;}"));
    window.setObjectName(QStringLiteral("mapping_window"));
    window.resize(1280, 860);
    auto* editor = new dj::midi_mapping_widget(&window);
    editor->setGeometry(window.rect());
    editor->startMapping(&data);
    editor->form()->_toggleSimpleAdvancedPushButton->click();
    editor->form()->tabWidget->setCurrentIndex(0);
    for (int row = 0; row < data.actions.size(); ++row) {
        const dj::ConsoleControl& control = data.actions.at(row).control;
        if (!control.inputs.isEmpty() && control.inputs.first().incremental) {
            editor->form()->_midiCommandListTableWidget->setCurrentCell(row, 0);
            break;
        }
    }
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
