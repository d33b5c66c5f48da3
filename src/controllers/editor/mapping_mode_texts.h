#pragma once
// Names shared by the on-screen mapping editor and its table: the short deck
// names, the kind of a control (button, knob, encoder or LED output) and the
// texts of the binding table's cells.
#include "controllers/types/console_action.h"
#include "controllers/types/console_control.h"

#include <QtCore/QString>

namespace dj {

// The kinds of control a mapping entry suits (rows of MappingControlTypes).
enum MappingControlType : int {
    MAPPING_CONTROL_button = 0,
    MAPPING_CONTROL_knob = 1,
    MAPPING_CONTROL_encoder = 2,
    MAPPING_CONTROL_output = 3,
};

// "default" for 0, "active" for -1, "1" and "2" for the decks; empty else.
QString getChannelName(int channel);

// Output without inputs; else by the first input: an interval or pad input is
// a knob (an encoder when incremental), anything else a button.
int getMappingControlType(const ConsoleControl& control);

// The "Deck" cell: the deck of a binding's channel, with " (sample n)" for a
// sample slot channel (deck x 1000 + n); a sequencer row channel (deck x
// 10000 + n) gives its deck.
QString mappingDeckText(int channel);
// The "Control" cell: "Chan 1", the kind of the control's first input (or
// first output when it has none) and its first data byte in hexadecimal;
// empty for a control without messages.
QString mappingControlText(const ConsoleControl& control);
// The "Category" cell: the category name of the binding's action.
QString mappingCategoryText(const ConsoleAction& binding);
// The "Action" cell: the long text of the first catalogue entry for the
// binding's action, value kind and control type; else the action's help text.
QString mappingActionText(const ConsoleAction& binding);

}  // namespace dj
