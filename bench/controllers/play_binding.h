#pragma once
// The console and binding the controller benchmarks drive: a console named
// after its port, and play on deck 1 from note 3C.
#include "controllers/types/console_action.h"
#include "controllers/types/console_id.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

inline dj::console_id consoleNamed(const char* port)
{
    dj::console_id id;
    id.names = QStringList{QString::fromLatin1(port)};
    return id;
}

inline dj::ConsoleAction playFromNote3C()
{
    dj::ConsoleAction play;
    play.action = dj::ACTION_play;
    play.channel = 1;
    play.control.name = QStringLiteral("play");
    dj::InputConsoleMessage input;
    input.midiMessage = QStringLiteral("90 3C {value}");
    play.control.inputs << input;
    return play;
}
