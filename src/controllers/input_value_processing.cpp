/*
 * Turns one MIDI message or HID report into engine actions through one binding, and gives the
 * repeats of held buttons. processBinding copies the binding and reads the raw value with
 * rawValue, joining the next message's low 7 bits for a fine control. It scales the value in
 * applyInputKind, lets applyToggle and applyPad add repeats and velocity, and checks the condition
 * slots. Then send adds the actions of a press and release those of a let-go. send records held
 * pitch and browser buttons in InputHolds, holdRepeats repeats them once per turn, and release
 * ends them.
 */
#include "controllers/input_value_processing.h"

#include "controllers/types/console_conditions.h"
#include "controllers/types/velocity_data.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace dj::midi {

namespace {

// The UI scale runs from 0 to 32766, with 16383 as its centre.
constexpr double uiScale = 32766.0;
constexpr double uiCentre = 16383.0;
// Counted in calls of holdRepeats: after the counter is reset to 0, a held pitch value goes out on
// every 31st call.
constexpr int pitchHoldTurns = 30;
// The first browser repeat comes on the 36th turn; each repeat shortens the delay by 3 while it is
// above 15, so it runs 35, 32, 29, 26, 23, 20, 17, 14 and then stays at 14.
constexpr int browserHoldDelay = 35;
constexpr int browserHoldShortest = 15;
constexpr int browserHoldStep = 3;

bool isToggle(const InputConsoleMessage& input) { return input.type == CONSOLE_MESSAGE_toggle; }

bool isPad(const InputConsoleMessage& input) { return input.type == CONSOLE_MESSAGE_pad_interval; }

// The bounds may come in either order, so an interval written high to low still matches.
bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The width of the input's range; 0 when "min" equals "max".
double rangeWidth(const InputConsoleMessage& input) { return double(input.max) - double(input.min); }

// The raw value of the binding's first input in the message, -1 when none.
int rawValue(const InputConsoleMessage& input, const InputMessage& message, int deviceChannel)
{
    if (message.isHid())
        return hidInputValue(*message.previousReports, message.report, message.length, input, false);
    if (message.batch == nullptr || message.index < 0 || message.index >= message.count)
        return -1;
    return input.midiMessage.match(unsigned(message.batch[message.index].message), deviceChannel);
}

// Step value of a relative code: its distance from the range's first code
// plus one, as a share of a full turn on the UI scale. False for 0 steps.
bool relativeNumber(int v, int firstCode, unsigned stepsPerTurn, double& number)
{
    if (stepsPerTurn == 0)
        return false;
    // Example with 64 steps per turn: the first code is 1 step, 32766 / 64 = 511.97; the code
    // after it is 2 steps, 1023.94.
    number = double(std::abs(v - firstCode) + 1) / double(stepsPerTurn) * uiScale;
    return true;
}

// A fader position on the UI scale from a 7-bit value; the centre window
// snaps to the exact centre. False for an empty range.
bool faderNumber(int v, const InputConsoleMessage& input, double& number)
{
    const double width = rangeWidth(input);
    if (width == 0.0)
        return false;
    // Example with min 0 and max 127: each code is exactly 258 apart, so 63 gives 16254 and 64
    // gives 16512, both inside the window and snapped to 16383, while 62 gives 15996.
    const double x = std::trunc(double(v) / width * uiScale + 0.5);
    number = (x >= 16253.0 && x <= 16513.0) ? uiCentre : x;
    return true;
}

// A pad's strength on the UI scale. False for an empty range.
bool padVelocity(int v, const InputConsoleMessage& input, int& velocity)
{
    const double width = rangeWidth(input);
    if (width == 0.0)
        return false;
    const double scaled = std::trunc(double(v) / width * uiScale);
    velocity = int(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
    return true;
}

// Whether the console's condition slots allow the binding.
bool conditionsPass(const std::array<int, 4>& conditions)
{
    if (std::none_of(conditions.begin(), conditions.end(), [](int c) { return c >= 0; }))
        return true;
    QMutexLocker lock(&Console_conditions.mutex);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const int c = conditions[i];
        const int slot = Console_conditions.conditions[i].value;
        // -1 ignores the slot, 0 needs the slot empty (-1), and n > 0 needs the slot to hold n;
        // e.g. {2, -1, 0, -1} needs the first slot to hold 2 and the third to be empty.
        if ((c == 0 && slot != -1) || (c > 0 && slot != c))
            return false;
    }
    return true;
}

void invert(control_value& value, const InputConsoleMessage& input)
{
    if (!input.inverted)
        return;
    // An incremental value flips its sign; any other is mirrored on the UI scale, so 10000 becomes
    // 22766.
    value.value = input.incremental ? -value.value : uiScale - value.value;
}

bool isConditionAction(UIActionEnum action)
{
    // Relies on the eight condition actions lying next to one another in UIActionEnum.
    return action >= ACTION_condition_one && action <= ACTION_condition_eight;
}

// Step 4: the kind, number and pressed flag from the raw value. False when
// the value needs a division by zero.
bool applyInputKind(control_value& value, int v, bool fine, const InputConsoleMessage& input)
{
    if (input.incremental) {
        value.pressed = true;
        double number = 0.0;
        // The right interval is tested first, so a code lying in both intervals counts as an
        // increment.
        if (between(v, input.rightMin, input.rightMax)) {
            if (!relativeNumber(v, input.rightMin, input.stepsPerTurn, number))
                return false;
            value.kind = VALUE_increment;
            value.value = number;
        } else if (between(v, input.leftMin, input.leftMax)) {
            if (!relativeNumber(v, input.leftMin, input.stepsPerTurn, number))
                return false;
            value.kind = VALUE_decrement;
            value.value = number;
        } else {
            // A code in neither interval keeps the binding's stored kind and number, yet pressed
            // is already true, so that value is still sent.
            qWarning() << v << "not in interval [" << input.rightMin << input.rightMax << "] or in interval ["
                       << input.leftMin << input.leftMax;
        }
        return true;
    }
    switch (input.type) {
    case CONSOLE_MESSAGE_interval:
        value.pressed = true;
        value.kind = VALUE_set;
        if (fine) {
            // A fine value has 14 bits (0..16383); doubling maps it onto 0..32766, and 8191 and
            // 8192, the two codes around the middle, both snap to 16383.
            value.value = (v == 8191 || v == 8192) ? uiCentre : 2.0 * v;
            return true;
        }
        return faderNumber(v, input, value.value);
    // A toggle counts as pressed only at exactly its max; any other code is a release.
    case CONSOLE_MESSAGE_toggle: value.pressed = v == input.max; return true;
    case CONSOLE_MESSAGE_pad_interval: return true;
    }
    return true;
}

// Step 5: a toggle's repeats and the hot cue's press.
void applyToggle(ConsoleAction& binding, int v, RepeaterButtons& repeater)
{
    const InputConsoleMessage& input = binding.control.inputs.constFirst();
    control_value& value = binding.value;
    // A negative interval would be due at every call, so the thread's walk
    // over the due repeats would never end: it counts as no interval.
    if (input.repeatInterval > 0 && value.pressed) {
        value.extra = input.repeatInterval;
        repeater.addAction(binding);
    } else if (input.repeatInterval != 0 && !value.pressed) {
        // The release of a binding with any nonzero interval removes its repeat entry, which is
        // keyed by the control's name.
        repeater.entries().remove(binding.control_name());
    }
    if (binding.action == ACTION_hot_cue) {
        // For a hot cue any nonzero code counts as a press, replacing the max test, and the press
        // carries velocity 1.
        value.pressed = v > 0;
        if (v > 0)
            value.extra = QVariant::fromValue(velocity_data{true, 1});
    }
}

// Step 6: a pad's strength and press. False when the strength needs a
// division by zero.
bool applyPad(ConsoleAction& binding, int v)
{
    const InputConsoleMessage& input = binding.control.inputs.constFirst();
    control_value& value = binding.value;
    // A hot cue always needs the velocity, even when the input declares none.
    const bool withVelocity = binding.action == ACTION_hot_cue || input.velocity;
    int velocity = 0;
    if (withVelocity && !padVelocity(v, input, velocity))
        return false;
    if (binding.action == ACTION_hot_cue) {
        value.extra = QVariant::fromValue(velocity_data{true, velocity});
        value.pressed = velocity != 0;
    }
    // This block runs last, so it decides pressed; without declared velocity any nonzero code is a
    // press.
    if (input.velocity) {
        value.extra = QVariant::fromValue(velocity_data{true, velocity});
        value.pressed = velocity != 0;
    } else {
        value.pressed = v > 0;
    }
    return true;
}

// Step 10: what a pressed (or temporary) binding sends.
void send(const ConsoleAction& binding, InputHolds& holds, QList<InputAction>& out)
{
    const InputConsoleMessage& input = binding.control.inputs.constFirst();
    const control_value& value = binding.value;
    const InputAction action{binding.action, binding.channel, value};
    switch (binding.action) {
    case ACTION_browser_up_down:
        // A browser toggle records a hold for holdRepeats and sends at once, twice when
        // incremental; a browser binding that is neither toggle nor incremental sends nothing.
        if (isToggle(input)) {
            holds.browser = {value, true};
            holds.browserCounter = 0;
            out << action;
            if (input.incremental)
                out << action;
        } else if (input.incremental) {
            out << action;
        }
        return;
    case ACTION_seek: {
        InputAction seek = action;
        seek.value.extra = isToggle(input);
        out << seek;
        return;
    }
    case ACTION_pitch:
        // A pitch toggle sends nothing now; holdRepeats sends its value once the hold counter runs
        // out. Only channels 1 and 2 are held, so a pitch toggle on any other channel sends
        // nothing at all.
        if (!isToggle(input)) {
            out << action;
            return;
        }
        if (binding.channel == 1 || binding.channel == 2)
            holds.pitch[std::size_t(binding.channel - 1)] = {value, true};
        qDebug() << "on";
        holds.pitchCounter = 0;
        return;
    default: out << action; return;
    }
}

// Step 11: what a binding does when its input is let go.
void release(ConsoleAction& binding, InputHolds& holds, QList<InputAction>& out)
{
    switch (binding.action) {
    case ACTION_hot_cue: out << InputAction{binding.action, binding.channel, binding.value}; return;
    case ACTION_scratch:
    case ACTION_scratch_touchwheel:
        // binding is processBinding's copy, so the inversion changes only the value sent here.
        invert(binding.value, binding.control.inputs.constFirst());
        out << InputAction{binding.action, binding.channel, binding.value};
        return;
    case ACTION_pitch:
        if (binding.channel == 1 || binding.channel == 2)
            holds.pitch[std::size_t(binding.channel - 1)].held = false;
        qDebug() << "off";
        return;
    case ACTION_browser_up_down:
        holds.browser.held = false;
        // Resets the browser repeat speed for the next hold.
        holds.browserDelay = browserHoldDelay;
        return;
    default:
        // Condition actions of kind auto also send when let go.
        if (isConditionAction(binding.action) && binding.value.kind == VALUE_auto)
            out << InputAction{binding.action, binding.channel, binding.value};
        return;
    }
}

}  // namespace

BindingResult processBinding(const ConsoleAction& original, const InputMessage& message, const InputTurn& turn,
                             RepeaterButtons& repeater, InputHolds& holds)
{
    BindingResult result;
    if (original.control.inputs.isEmpty())
        return result;
    const InputConsoleMessage& firstInput = original.control.inputs.constFirst();
    int v = rawValue(firstInput, message, turn.deviceChannel);
    if (v == -1)
        return result;

    // Works on a copy, so the stored binding keeps its value from one message to the next.
    ConsoleAction binding = original;
    binding.value.takeover = turn.takeover && binding.takeover;
    const InputConsoleMessage& input = binding.control.inputs.constFirst();

    bool fine = false;
    if (!binding.control.lsbInputs.isEmpty()) {
        // A HID field already has its full width, so no low message is joined.
        if (message.isHid()) {
            fine = true;
        } else if (message.index + 1 < message.count) {
            const int low = binding.control.lsbInputs.constFirst().midiMessage.match(
                unsigned(message.batch[message.index + 1].message), turn.deviceChannel);
            if (low >= 0) {
                // The high 7 bits of this message and the low 7 bits of the next make 14 bits: 64
                // and 0 give 8192, which later snaps to the centre.
                v = v * 128 + low;
                fine = true;
            }
        } else {
            // The last message of a batch has no low part yet; carry asks for it, while the coarse
            // value is still processed now.
            result.carry = true;
        }
    }

    // A value that would divide by zero ends here with no action, not even a release.
    if (!applyInputKind(binding.value, v, fine, input))
        return result;
    if (isToggle(input) && !input.incremental)
        applyToggle(binding, v, repeater);
    if (isPad(input) && !input.incremental && !applyPad(binding, v))
        return result;
    // Conditions are checked after applyToggle, so a blocked binding still adds or removes its
    // repeat.
    if (!conditionsPass(binding.conditions))
        return result;

    // A temporary toggle or pad also sends when let go, before release adds its own action.
    const bool sends = binding.value.pressed || (binding.value.temporary && (isToggle(input) || isPad(input)));
    if (sends) {
        invert(binding.value, input);
        send(binding, holds, result.actions);
    }
    if (!binding.value.pressed)
        release(binding, holds, result.actions);
    return result;
}

QList<InputAction> holdRepeats(InputHolds& holds)
{
    QList<InputAction> out;
    // One counter serves both decks, so held pitch buttons on decks 1 and 2 repeat on the same
    // turn, deck 1 first.
    if (holds.pitch[0].held || holds.pitch[1].held) {
        if (holds.pitchCounter < pitchHoldTurns) {
            ++holds.pitchCounter;
        } else {
            if (holds.pitch[0].held)
                out << InputAction{ACTION_pitch, 1, holds.pitch[0].value};
            holds.pitchCounter = 0;
            if (holds.pitch[1].held)
                out << InputAction{ACTION_pitch, 2, holds.pitch[1].value};
        }
    }
    if (holds.browser.held) {
        if (holds.browserCounter < holds.browserDelay) {
            ++holds.browserCounter;
        } else {
            if (holds.browserDelay > browserHoldShortest)
                holds.browserDelay -= browserHoldStep;
            // Browser repeats always go out on channel 0.
            out << InputAction{ACTION_browser_up_down, 0, holds.browser.value};
            holds.browserCounter = 0;
        }
    }
    return out;
}

bool bindingValueDividesByZero(const ConsoleAction& binding)
{
    if (binding.control.inputs.isEmpty())
        return false;
    const InputConsoleMessage& input = binding.control.inputs.constFirst();
    // Mirrors applyInputKind and applyPad: an incremental input divides only by its steps per
    // turn, a toggle never divides, and a pad divides only when it uses velocity.
    if (input.incremental)
        return input.stepsPerTurn == 0;
    const bool emptyRange = input.max == input.min;
    switch (input.type) {
    case CONSOLE_MESSAGE_interval: return emptyRange;
    case CONSOLE_MESSAGE_pad_interval: return emptyRange && (input.velocity || binding.action == ACTION_hot_cue);
    case CONSOLE_MESSAGE_toggle: return false;
    }
    return false;
}

}  // namespace dj::midi
