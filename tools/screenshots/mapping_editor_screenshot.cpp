// orvane_mapping_editor_screenshot <mapping.xml> <out.png> [--learn <SSDDVV>
// <action> <channel>]: a picture of the on-screen mapping editor on a mapping
// file read by the mapping file reader, in advanced mode with the MIDI options
// of the first encoder binding shown. With --learn the controller's message
// SSDDVV (hexadecimal, text order) and then the skin's action on the channel
// are learned as in mapping mode, and the Action options of the learned row
// are shown. Run it offscreen or under Xvfb.
#include "app/base/app_settings.h"
#include "app/core/dark_theme.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/types/mapping_data.h"
#include "controllers/types/midi_message_parser.h"
#include "ui_MidiMappingUI.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    dj::apply_dark_theme();  // the program's look, as the program's start-up sets it
    const bool learn = argc == 7 && QByteArray(argv[3]) == "--learn";
    if (argc != 3 && !learn) {
        std::fprintf(stderr, "usage: %s <mapping.xml> <out.png> [--learn <SSDDVV> <action> <channel>]\n", argv[0]);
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
    if (learn) {
        bool ok = false;
        const unsigned int message = QByteArray(argv[4]).toUInt(&ok, 16);
        const dj::UIActionEnum action = dj::get_action_id_by_name(QString::fromLocal8Bit(argv[5]));
        if (!ok || action == dj::ACTION_nothing) {
            std::fprintf(stderr, "not a message and an action: %s %s\n", argv[4], argv[5]);
            return 2;
        }
        emit dj::global_settings.midi_control_learned(data.id, qint32(dj::midi_endian_reverse(message)));
        dj::control_value value;
        for (const dj::MappingAction& entry : dj::globalMappingActionList) {
            if (entry.action == action) {
                value = entry.actionValue;
                break;
            }
        }
        dj::global_settings.notify_learn_control(action, QByteArray(argv[6]).toInt(), value);
        editor->form()->tabWidget->setCurrentIndex(1);
    }
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
