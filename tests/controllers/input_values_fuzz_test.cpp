// Hostile input descriptions (any range, codes, steps, field offsets and
// widths a mapping file can hold) against random MIDI batches and HID
// reports: every number sent is finite, every field value agrees with a
// byte-by-byte reading, and the sanitizers see nothing. Fixed seed.
#include "controllers/types/velocity_data.h"
#include "input_binding_support.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

using namespace dj;
using orvane::test::BindingRunner;
using orvane::test::ConditionSlots;

// Each of the 20000 cases builds a random binding from Hostile and sets random condition slots,
// device channel, takeover and clock. It then feeds the BindingRunner either a batch of one to
// four MIDI events with a random index, or a HID report of 1 to 12 bytes. Every returned action,
// the hold repeats of three more turns and every message the repeater still yields must be finite,
// and every field read by hidFieldValue must equal expectedField. The runner, its holds and its
// kept reports persist across cases, so later cases meet the state earlier ones left. A fatal
// failure ends the loop at once, and the totals at the end check that enough cases sent and read.
constexpr int cases = 20000;

class Hostile {
public:
    int number()
    {
        // Boundary values around 7-bit, 14-bit and int limits.
        static const int edges[] = {0,    1,    -1,     2,      7,       8,       0x3F,        0x40,       0x7F,
                                    0x80, 0xFF, 0x3FFF, 0x4000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
        // One draw in three each from the edges, from -20..279, or from a raw 32-bit draw.
        switch (pick(3)) {
        case 0: return edges[pick(int(std::size(edges)))];
        case 1: return pick(300) - 20;
        default: return int(m_random());
        }
    }
    // Returns 0..n-1 by modulo, so n must be positive.
    int pick(int n) { return int(m_random() % unsigned(n)); }
    bool coin() { return pick(2) == 0; }
    std::mt19937& random() { return m_random; }

private:
    // A fixed seed, so every run draws the same sequence.
    std::mt19937 m_random{139};
};

InputConsoleMessage hostileInput(Hostile& h)
{
    static const char* patterns[] = {"B{channel1}10{value}", "B0 10 {value}", "90 3C {value}", "B{channel}10{value}",
                                     "B{channel3}{value}00", "GG0000",        "B010",          ""};
    InputConsoleMessage input;
    // A type among the first three enum values.
    input.type = ConsoleMessageType_enum(h.pick(3));
    input.min = h.number();
    // One time in four max equals min, a zero span; otherwise it is 0x7F or any number, half each.
    input.max = h.pick(4) == 0 ? input.min : (h.coin() ? 0x7F : h.number());
    // The patterns include malformed ones, with bad hex, too few bytes or empty, to reach the
    // pattern warnings.
    input.midiMessage = QString::fromLatin1(patterns[h.pick(int(std::size(patterns)))]);
    // Three times in four the field stays plausible: report 1, offset below 48, length below 36,
    // which still allows lengths over 32. Otherwise any number is used.
    input.hidMessage.setReportID(h.pick(4) > 0 ? 1 : h.number());
    input.hidMessage.setBitOffeset(h.pick(4) > 0 ? h.pick(48) : h.number());
    input.hidMessage.setBitLength(h.pick(4) > 0 ? h.pick(36) : h.number());
    input.incremental = h.coin();
    // quint8 keeps only the low 8 bits of each drawn number.
    input.leftMin = quint8(h.number());
    input.leftMax = quint8(h.number());
    input.rightMin = quint8(h.number());
    input.rightMax = quint8(h.number());
    input.inverted = h.coin();
    input.velocity = h.coin();
    input.repeatInterval = h.coin() ? 0 : h.number();
    // Zero steps one time in four; a negative draw wraps to a large unsigned value.
    input.stepsPerTurn = h.pick(4) == 0 ? 0u : unsigned(h.number());
    return input;
}

ConsoleAction hostileBinding(Hostile& h)
{
    static const UIActionEnum actions[] = {
        ACTION_play,  ACTION_hot_cue,         ACTION_seek,          ACTION_pitch,      ACTION_scratch,
        ACTION_level, ACTION_browser_up_down, ACTION_condition_one, ACTION_sample_play};
    ConsoleAction binding;
    binding.action = actions[h.pick(int(std::size(actions)))];
    binding.channel = h.pick(4);
    binding.value.kind = h.pick(10);
    binding.value.value = h.number();
    binding.value.temporary = h.coin();
    binding.takeover = h.coin();
    // Each condition is -1 three times in four, else 0, 1 or 2.
    for (int& c : binding.conditions)
        c = h.pick(8) < 6 ? -1 : h.pick(3);
    // Only five names, so bindings in different cases share names.
    binding.control.name = QStringLiteral("c%1").arg(h.pick(5));
    binding.control.inputs << hostileInput(h);
    // Half the bindings get an LSB input on controller 0x30.
    if (h.coin()) {
        ConsoleMessage low;
        low.midiMessage = QStringLiteral("B{channel1}30{value}");
        binding.control.lsbInputs << low;
    }
    return binding;
}

// The field read byte by byte, for comparison.
qint64 expectedField(const std::vector<unsigned char>& report, const HidMessage& field)
{
    const qint64 offset = field.getBitOffeset(), bits = field.getBitLength();
    // Returns -1 when the report is empty, the field is invalid, the first byte is not its report
    // ID, or it is wider than 32 bits.
    if (report.empty() || !field.isValid() || report[0] != field.getReportID() || bits > 32)
        return -1;
    const qint64 first = offset / 8, count = (bits + 7) / 8;
    // Also -1 when the field's bytes would run past the report's end.
    if (first + count > qint64(report.size()))
        return -1;
    // A field under 8 bits gives 0 when it crosses a byte boundary. Otherwise it is the first byte
    // modulo 2^(offset % 8 + bits), with the low bits kept: offset 2, width 3 gives byte % 32.
    if (bits < 8)
        return offset % 8 + bits > 8 ? 0 : report[std::size_t(first)] % (qint64(1) << (offset % 8 + bits));
    qint64 value = 0;
    // Wider fields sum (bits + 7) / 8 whole bytes little-endian from byte offset / 8, ignoring
    // offset % 8: width 16 at offset 8 over 01 00 20 gives 0x2000.
    for (qint64 i = 0; i < count; ++i)
        value += qint64(report[std::size_t(first + i)]) << (8 * i);
    return value;
}

void expectFinite(const QList<dj::midi::InputAction>& actions)
{
    for (const dj::midi::InputAction& action : actions) {
        // ASSERT, so a non-finite number is a fatal failure that ends the loop below.
        ASSERT_TRUE(std::isfinite(action.value.value)) << action.action << " " << action.value.value;
        // Any velocity payload must carry a true flag.
        if (action.value.extra.userType() == qMetaTypeId<velocity_data>()) {
            EXPECT_TRUE(action.value.extra.value<velocity_data>().flag);
        }
    }
}

TEST(InputValuesFuzz, HostileDescriptionsAgainstRandomMessagesAndReports)
{
    Hostile h;
    BindingRunner run;
    ConditionSlots conditionSlots;
    orvane::test::DebugLines quiet;  // the warnings of bad patterns and codes
    int sent = 0, fieldsRead = 0;
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(i);
        // Only the first two slots vary, each over -1..2.
        ConditionSlots::set({h.pick(4) - 1, h.pick(4) - 1, -1, -1});
        const ConsoleAction binding = hostileBinding(h);
        // Device channel 0, 127, or -1..16.
        run.turn.deviceChannel = h.coin() ? 0 : (h.coin() ? 127 : h.pick(18) - 1);
        run.turn.takeover = h.coin();
        // The clock moves forward by 0..199 per case.
        run.now += h.pick(200);

        if (h.coin()) {
            std::vector<::midi::PmEvent> batch;
            const int count = 1 + h.pick(4);
            for (int m = 0; m < count; ++m) {
                // Mostly B0; otherwise any control-change status, or any byte at all.
                const int status = h.coin() ? 0xB0 : (h.coin() ? 0xB0 + h.pick(16) : h.pick(256));
                // Three times in four, controller 0x10 or 0x30, the ones the patterns and the LSB
                // input use.
                const int data1 = h.pick(4) > 0 ? (h.coin() ? 0x10 : 0x30) : h.pick(256);
                batch.push_back(orvane::test::midiEvent(status, data1, h.coin() ? 0x7F : h.pick(256)));
            }
            // The index picks a message within the batch, from 0 to count − 1.
            const auto result = run.midi(binding, batch, h.pick(count));
            expectFinite(result.actions);
            sent += int(result.actions.size());
        } else {
            std::vector<unsigned char> report(std::size_t(1 + h.pick(12)));
            for (unsigned char& byte : report)
                byte = h.coin() ? 1 : (unsigned char)(h.pick(256));
            // Three times in four the first byte is forced to report ID 1.
            if (h.pick(4) > 0)
                report[0] = 1;
            const InputConsoleMessage& input = binding.control.inputs.constFirst();
            const qint64 field = dj::midi::hidFieldValue(report.data(), int(report.size()), input.hidMessage);
            // The library's reading must match the byte-by-byte one on every report.
            ASSERT_EQ(field, expectedField(report, input.hidMessage));
            // Counts the reports whose field read succeeded, for the coverage check at the end.
            fieldsRead += field >= 0;
            const auto result = run.hid(binding, report);
            expectFinite(result.actions);
            sent += int(result.actions.size());
            // Half the reports are kept, so later cases meet unchanged fields.
            if (h.coin())
                dj::midi::keepHidReport(run.previousReports, report.data(), int(report.size()));
        }
        for (int turn = 0; turn < 3; ++turn)
            expectFinite(dj::midi::holdRepeats(run.holds));
        // Drains the repeater until it returns null, checking each queued value.
        while (ConsoleAction* repeated = run.repeater.sendMessages())
            ASSERT_TRUE(std::isfinite(repeated->value.value));
        // Stops at the first fatal failure instead of repeating it through the remaining cases.
        if (HasFatalFailure())
            return;
        // Clears the captured warnings so they do not pile up over 20000 cases.
        quiet.lines().clear();
    }
    // The cases reach the paths that send and the fields that read.
    EXPECT_GT(sent, cases / 20);
    // At least one case in twenty must send, and one in ten must read a field.
    EXPECT_GT(fieldsRead, cases / 10);
}

}  // namespace
