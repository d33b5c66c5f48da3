#pragma once
// The action string: the one-line text form of a controller binding, as the
// mapping files and the mapping editor's action column hold it, e.g.
//   chann=1  action=play value="0.5" condition2="1" takeover="1"
// Channel and action stand bare, two blanks apart; value, conditions and
// takeover stand in double quotes. The keyboard shortcut file writes the
// first three parts only and reads them with the same rules, through
// printActionStringHead and readActionStringHead.
#include "app/vocabulary/control_value.h"
#include "controllers/types/console_action.h"

#include <QtCore/QString>

#include <optional>

namespace dj {

// The token of `key` (e.g. "chann="): the text from just after the key's
// first occurrence (exact case, anywhere in the text, whatever stands before
// it) to the next blank or the end, every double quote removed. Nothing when
// the key does not occur.
std::optional<QString> actionStringToken(const QString& text, QLatin1String key);

// The token of "value=". When the first occurrence of the word "temporary"
// stands after the text's first character, the token ends at the first blank
// after that word instead
// of the next blank, so that a value "0.5 temporary" stays whole; when that
// blank stands before the token's start, the token runs to the end.
std::optional<QString> actionStringValueToken(const QString& text);

// What the channel, action and value keys of an action string give.
struct ActionStringHead {
    UIActionEnum action = ACTION_nothing;
    int channel = CHANNEL_default;
    bool hasAction = false;              // "action=" occurs
    bool actionNamed = true;             // its token names an action or contains "nothing" (any case)
    bool hasChannel = false;             // "chann=" occurs
    bool channelNamed = true;            // its token gives a channel other than 0 or contains "default" (any case)
    std::optional<control_value> value;  // read when "value=" occurs
};

// Reads the action, channel and value keys of `text`. A missing key leaves
// its default and counts as named.
ActionStringHead readActionStringHead(const QString& text);

// "chann=" with the channel name, two blanks, "action=" with the action's
// name, a blank and "value=" with the value text in double quotes. An action
// outside the action table prints as "nothing".
QString printActionStringHead(int channel, UIActionEnum action, const control_value& value);

// The action string of a binding: the head above, then condition i (1..4) in
// double quotes for each condition that is 0 or greater, then takeover="1"
// when takeover is on.
QString get_string_from_midi_action(const ConsoleAction& binding);

// Reads an action string. Action, channel, the four conditions (behind
// `conditions`, -1 for none) and takeover are always written; `value` only
// when the text has a "value=" key. A "conditions=" key is a hexadecimal mask:
// bits 0..3 set conditions 1..4 to 1, or to 0 when bit 31 is set too, and the
// per-condition keys are then not read. False when the action or the channel
// token names nothing known (the out-arguments still hold what was read).
bool get_midi_action_from_string(QString text, UIActionEnum& action, UIChannelIdEnum& channel, control_value& value,
                                 int* conditions, bool& takeover);

}  // namespace dj
