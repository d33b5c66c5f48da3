#pragma once
// Bindings as a mapping file describes them, and a runner that puts MIDI
// batches and HID reports through the per-binding procedure with a repeater on
// a clock the test moves and the loop's hold records.
#include "controllers/input_value_processing.h"
#include "controllers/types/console_conditions.h"

#include <gtest/gtest.h>

#include <QtCore/QMutexLocker>

#include <vector>

namespace orvane::test {

inline midi::PmEvent midiEvent(int status, int data1, int data2) { return {midi::Pm_Message(status, data1, data2), 0}; }

// A control named `name` whose first input has this kind and MIDI pattern.
inline dj::ConsoleAction binding(dj::UIActionEnum action, dj::ConsoleMessageType_enum type,
                                 const QString& pattern = QStringLiteral("B0 10 {value}"),
                                 const QString& name = QStringLiteral("control"))
{
    dj::InputConsoleMessage input;
    input.type = type;
    input.midiMessage = pattern;
    dj::ConsoleAction result;
    result.action = action;
    result.channel = 1;
    result.control.name = name;
    result.control.inputs << input;
    return result;
}

inline dj::InputConsoleMessage& firstInput(dj::ConsoleAction& binding) { return binding.control.inputs.first(); }

// Makes the input a relative encoder: decrement codes 7F..40, increment
// codes 01..3F.
inline void makeEncoder(dj::InputConsoleMessage& input)
{
    input.incremental = true;
    input.leftMin = 0x7F;
    input.leftMax = 0x40;
    input.rightMin = 0x01;
    input.rightMax = 0x3F;
}

// A relative encoder of 128 steps per turn.
inline dj::ConsoleAction encoder(dj::UIActionEnum action,
                                 dj::ConsoleMessageType_enum type = dj::CONSOLE_MESSAGE_interval)
{
    dj::ConsoleAction result = binding(action, type);
    makeEncoder(firstInput(result));
    firstInput(result).stepsPerTurn = 128;
    return result;
}

// Sets the four condition slots; every slot is -1 again when it goes.
class ConditionSlots {
public:
    explicit ConditionSlots(std::array<int, 4> values = {-1, -1, -1, -1}) { set(values); }
    ~ConditionSlots() { set({-1, -1, -1, -1}); }
    ConditionSlots(const ConditionSlots&) = delete;
    ConditionSlots& operator=(const ConditionSlots&) = delete;

    static void set(std::array<int, 4> values)
    {
        QMutexLocker lock(&dj::Console_conditions.mutex);
        for (std::size_t i = 0; i < values.size(); ++i)
            dj::Console_conditions.conditions[i].value = values[i];
    }
};

class BindingRunner {
public:
    BindingRunner()
    {
        repeater.setClock([this] { return now; });
    }

    // The binding against message `index` of a MIDI batch.
    dj::midi::BindingResult midi(const dj::ConsoleAction& action, const std::vector<midi::PmEvent>& batch,
                                 int index = 0)
    {
        return dj::midi::processBinding(action, dj::midi::InputMessage::midi(batch.data(), int(batch.size()), index),
                                        turn, repeater, holds);
    }

    // The binding against one MIDI message that is not the last of its batch.
    dj::midi::BindingResult midi(const dj::ConsoleAction& action, int status, int data1, int data2)
    {
        return midi(action, {midiEvent(status, data1, data2), midiEvent(0xF8, 0, 0)});
    }

    // The binding against a HID report; the report is not kept.
    dj::midi::BindingResult hid(const dj::ConsoleAction& action, const std::vector<unsigned char>& report)
    {
        return dj::midi::processBinding(action,
                                        dj::midi::InputMessage::hid(report.data(), int(report.size()), previousReports),
                                        turn, repeater, holds);
    }

    // The bindings the repeater sends in one turn of the input thread.
    QStringList repeats()
    {
        QStringList sent;
        while (dj::ConsoleAction* action = repeater.sendMessages())
            sent << action->control_name();
        return sent;
    }

    qint64 now = 50000;
    dj::midi::InputTurn turn;
    dj::RepeaterButtons repeater;
    dj::midi::InputHolds holds;
    dj::midi::HidReportTable previousReports;
};

}  // namespace orvane::test
