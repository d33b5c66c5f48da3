#pragma once
// The value that travels with every action, its text form, and the audio
// parameter state that actions change.
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace dj {

struct control_value {
    int kind = VALUE_auto;     // a UIValueEnum
    double value = 0.0;        // position or step on the UI scale, cue number, beats...
    bool temporary = false;    // only while the button or key is held
    bool parser_flag = false;  // the parsed text was empty or could not be read;
                               // some broadcasts carry a plain flag in it
    bool pressed = false;      // the sender's button or key is down
    bool takeover = false;     // a set value is subject to soft takeover
    QString text;              // text of a string value; rest of the parsed text
    float range_min = 0.0f;
    float range_max = 0.0f;
    QVariant extra;            // typed payload defined by the action

    bool operator==(const control_value&) const = default;
};

// Text form written to and read from skins, shortcut and mapping files.
QString get_string_value_by_value(const control_value& value);
control_value get_value_by_string_value(const QString& text);

// Registers the meta types "control_value" and "UIActionEnum" for queued signals.
void registerVocabularyMetaTypes();

} // namespace dj

Q_DECLARE_METATYPE(dj::control_value)
Q_DECLARE_METATYPE(dj::UIActionEnum)

// One audio parameter of a deck, sample slot or the mixer.
struct AudioProperty {
    double min = 0.0;
    double max = 0.0;
    double default_value = 0.0;  // value of "reset"; centre of centred controls
    double saved_value = -1.0;   // restored when a temporary action ends; -1 none
    double value = 0.0;          // current value, kept by the owner
    bool taken_over = false;     // soft takeover has caught the control
    int pending_ui_value = -1;   // UI position of the last refused set, -1 none
    int last_ui_value = -1;      // previous UI position while waiting, -1 none

    AudioProperty() = default;
    AudioProperty(double min_, double max_, double default_)
        : min(min_), max(max_), default_value(default_), value(default_) {}
};

namespace dj {

// New value of `property` for `value`. Updates the takeover and temporary
// state of the property, never its `value`. `auto_value` is what "auto"
// means for this parameter, -1 when nothing. `centred` selects the two-segment
// scale around `default_value`.
double getNewAudioPropertyValue(control_value& value, AudioProperty* property,
                                double auto_value, bool centred);

// True when `beats` is exactly one of loop_value_vector.
bool isDefinedLoopValue(double beats);

} // namespace dj
