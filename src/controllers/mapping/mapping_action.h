#pragma once
// The catalogue of mappable actions that the mapping editor offers: for each
// entry the engine action, its value, the kind of control it suits, its label
// and help text, and for actions that take a number (a cue, an effect, a
// sample slot) the numbers to choose from and the channel multiplier. It is
// read from the compiled-in document ":/midi/mapping/mappingActions.xml".
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

class QIODevice;

namespace dj {

// One number a catalogue entry offers, with the text it is listed under.
struct StringValuePair {
    QString text;
    double value = 0.0;

    bool operator==(const StringValuePair&) const = default;
};

// One entry of the catalogue.
struct MappingAction {
    UIActionEnum action = ACTION_nothing;  // "nothing" when the document's name is not an action
    QString shortText;                     // the label the editor lists (may hold rich text)
    QString longText;                      // help text
    control_value actionValue;             // kind set whenever valueList is not empty
    int controlType = 0;                   // a row of MappingControlTypes
    QList<StringValuePair> valueList;
    QString parameter1Text;  // the label of the number valueList offers
    int channelMultiplier = 0;
};

// The kinds of control an entry suits: 0 "button", 1 "knob", 2 "encoder", 3 "output".
extern const std::array<UINamedRow, 4> MappingControlTypes;

// The catalogue, filled once on the GUI thread by loadMappingActions and only
// read afterwards (no lock).
extern QList<MappingAction> globalMappingActionList;

// Appends the entries of the compiled-in catalogue to globalMappingActionList.
// A document that does not parse writes one debug line and adds nothing.
void loadMappingActions();

// Reads a catalogue document from `device` (read whole, up to its first zero
// byte, one character per byte) and appends its entries to `entries`. False
// when the device cannot be opened for reading or the text does not parse
// (with the debug line "could not load the mapping actions xml", the parser's
// message, line and column); `entries` is then unchanged. Every child node of
// the root is an entry unless its "controlType" is not one of the four names
// (case counts). Value-list parts that are not a range "a...b" are evaluated
// as script expressions: give it the compiled-in document or a test's own,
// never text from outside the program.
bool readMappingActions(QIODevice& device, QList<MappingAction>& entries);

}  // namespace dj
