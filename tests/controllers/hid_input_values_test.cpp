// Values of HID controls read from input reports: fields by bit offset and
// length, change against the previous report of the same id and length, the
// relative codes of wheels that wrap, and reports too short for their field.
#include "controllers/midi_input_thread.h"
#include "input_binding_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using dj::InputConsoleMessage;
using dj::midi::MidiInputThread;
using Report = std::vector<unsigned char>;

// The bit offset counts from the start of the whole report, report id byte included, so offset 8
// reads R[1] and offset 16 reads R[2].
InputConsoleMessage field(int reportId, int offset, int bits)
{
    InputConsoleMessage input;
    input.hidMessage.setReportID(reportId);
    input.hidMessage.setBitOffeset(offset);
    input.hidMessage.setBitLength(bits);
    return input;
}

// An 8-bit wheel at R[1]: range 0..FF, increments from 01, decrements from 7F.
InputConsoleMessage wheel(int reportId = 1)
{
    InputConsoleMessage input = field(reportId, 8, 8);
    orvane::test::makeEncoder(input);
    input.min = 0;
    input.max = 0xFF;
    return input;
}

class HidValues : public ::testing::Test {
protected:
    // The value of the input's field in `report` after `previous` was received.
    int after(const Report& previous, Report report, const InputConsoleMessage& input)
    {
        // An empty `previous` stores nothing, so whatever an earlier call on the same fixture
        // thread stored stays in place. The change checks below rely on that carry-over from one
        // line to the next.
        if (!previous.empty())
            thread.keepPreviousReport(previous.data(), int(previous.size()));
        // With false the field is read from `report`. With true it is read from the stored report
        // whose id and length match `report`, which gives -1 when no such report is stored.
        return thread.getValueFromHIDBuffer(report.data(), int(report.size()), &input, false);
    }

    // Built only to call the value functions; the thread is never started, and the empty console
    // id is enough for that.
    MidiInputThread thread{dj::console_id{}, nullptr};
};

TEST_F(HidValues, FieldsOfTheFirstReportOfAnId)
{
    struct Case {
        const char* what;
        Report report;
        InputConsoleMessage input;
        int value;
    };
    // R[0] is the report id 1 and R[1]..R[5] are data. For example, the 16-bit field at offset 16
    // takes R[2]=A5 as its low byte and R[3]=5A as its high byte, giving 0x5AA5.
    const Report bytes{0x01, 0x0F, 0xA5, 0x5A, 0x12, 0x34};
    InputConsoleMessage bigId = field(0x80, 8, 8);
    // Fields narrower than a byte, as the one-bit cases show, keep the bits below them in their
    // byte and drop the bits above. Bit 11 is bit 3 of R[1], so 0xF9 & 0x0F gives 9. A field that
    // starts inside the report but runs past its byte or past the report's end reads 0. A field
    // that starts past the end reads -1.
    const Case cases[] = {
        {"8-bit field at offset 16 reads R[2]", bytes, field(1, 16, 8), 0xA5},
        {"16-bit field is little-endian", bytes, field(1, 16, 16), 0x5AA5},
        {"12-bit field is not masked above its end", bytes, field(1, 16, 12), 0x5AA5},
        {"32-bit field", bytes, field(1, 16, 32), 0x34125AA5},
        {"field ending at the report's end", bytes, field(1, 40, 8), 0x34},
        {"4-bit field crossing into the next byte reads 0", {0x01, 0xFF, 0xFF}, field(1, 14, 4), 0},
        {"one-bit field at 11 keeps its place", {0x01, 0x08}, field(1, 11, 1), 8},
        {"and keeps the bits below it", {0x01, 0x09}, field(1, 11, 1), 9},
        {"and is masked above it", {0x01, 0xF9}, field(1, 11, 1), 9},
        {"report id 80 is read unsigned", {0x80, 0x42}, bigId, 0x42},
        {"report id FF", {0xFF, 0x42}, field(0xFF, 8, 8), 0x42},
        {"another report id", bytes, field(2, 16, 8), -1},
        {"short report, one byte", bytes, field(1, 48, 8), -1},
        {"short report, four bytes", bytes, field(1, 24, 32), -1},
        {"short report, one bit past", bytes, field(1, 48, 1), -1},
        {"a small field crossing the report's end reads 0", bytes, field(1, 47, 2), 0},
        {"33 bits are not supported", {0x01, 1, 2, 3, 4, 5, 6}, field(1, 8, 33), -1},
        {"a huge bit length", bytes, field(1, 8, 0x7FFFFFFF), -1},
        {"a huge bit offset", bytes, field(1, 0x7FFFFFF8, 8), -1},
        {"a negative bit offset", bytes, field(1, -8, 8), -1},
        {"no bits", bytes, field(1, 8, 0), -1},
        {"a negative report id", bytes, field(-1, 8, 8), -1},
        {"first incremental report gives new + 1", {0x01, 0x05}, wheel(), 0x06},
        {"a 32-bit value beyond the int range is limited", {0x01, 0xFF, 0xFF, 0xFF, 0xFF}, field(1, 8, 32), 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh thread per case makes every case the first report of its id. The second check
        // then also shows that reading with false did not store the report.
        MidiInputThread fresh{dj::console_id{}, nullptr};
        Report report = c.report;
        EXPECT_EQ(fresh.getValueFromHIDBuffer(report.data(), int(report.size()), &c.input, false), c.value);
        EXPECT_EQ(fresh.getValueFromHIDBuffer(report.data(), int(report.size()), &c.input, true), -1)
            << "nothing stored yet";
    }
}

TEST_F(HidValues, ChangesAgainstThePreviousReportOfTheSameIdAndLength)
{
    const InputConsoleMessage fader = field(1, 8, 8);
    EXPECT_EQ(after({0x01, 0x30, 0x00}, {0x01, 0x30, 0x00}, fader), -1) << "identical reports";
    EXPECT_EQ(after({}, {0x01, 0x30, 0x07}, fader), -1) << "another field changed";
    EXPECT_EQ(after({}, {0x01, 0x31, 0x07}, fader), 0x31);
    EXPECT_EQ(after({0x01, 0x31, 0x07}, {0x01, 0x31, 0x07}, fader), -1);
    EXPECT_EQ(after({0x02, 0x30}, {0x01, 0x31, 0x07}, fader), -1) << "another id does not replace it";
    EXPECT_EQ(after({}, {0x01, 0x31}, fader), 0x31) << "another length compares as a first report";

    // Only the id and length of `probe` matter for the stored read. Its own fader byte 0x00 is
    // ignored, and the value comes from the stored 0x31.
    Report stored{0x01, 0x31, 0x07};
    thread.keepPreviousReport(stored.data(), int(stored.size()));
    Report probe{0x01, 0x00, 0x00};
    EXPECT_EQ(thread.getValueFromHIDBuffer(probe.data(), 3, &fader, true), 0x31) << "the stored value";
    EXPECT_EQ(thread.getValueFromHIDBuffer(probe.data(), 2, &fader, true), -1) << "length differs";

    const InputConsoleMessage high = field(0x80, 8, 8);
    EXPECT_EQ(after({0x80, 0x10}, {0x80, 0x10}, high), -1) << "ids of 80 and above are kept";
    EXPECT_EQ(after({}, {0x80, 0x11}, high), 0x11);
    // One stored report per id: ids 1, 2 and 0x80. Id 1 was replaced by the later reports of the
    // same id rather than added again.
    EXPECT_EQ(thread.previousReports().size(), 3);
}

TEST_F(HidValues, WheelsGiveRelativeCodesAndWrapAroundTheirRange)
{
    struct Case {
        unsigned char from, to;
        int code;
    };
    // The code is the step count up, or 0x80 minus the step count down, taken the short way round
    // the 256 values. FE to 01 goes FE, FF, 00, 01, three steps up, giving 03. 01 to FE is three
    // steps down, giving 7D. An unchanged value gives -1.
    const Case cases[] = {
        {0x10, 0x11, 0x01}, {0x10, 0x12, 0x02}, {0x10, 0x0F, 0x7F}, {0x10, 0x0E, 0x7E}, {0xFE, 0x01, 0x03},
        {0x01, 0xFE, 0x7D}, {0xFF, 0x00, 0x01}, {0x00, 0xFF, 0x7F}, {0x20, 0x20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        EXPECT_EQ(after({0x01, c.from}, {0x01, c.to}, wheel()), c.code);
    }
}

TEST_F(HidValues, HostileReportsAndRangesGiveNoValueOrALimitedOne)
{
    const InputConsoleMessage fader = field(1, 8, 8);
    // A null buffer, a length of zero or below, or a null input each give -1 before any field is
    // read.
    EXPECT_EQ(thread.getValueFromHIDBuffer(nullptr, 10, &fader, false), -1);
    Report empty{0x01};
    EXPECT_EQ(thread.getValueFromHIDBuffer(empty.data(), 0, &fader, false), -1);
    EXPECT_EQ(thread.getValueFromHIDBuffer(empty.data(), -5, &fader, false), -1);
    EXPECT_EQ(thread.getValueFromHIDBuffer(empty.data(), 1, nullptr, false), -1);
    thread.keepPreviousReport(empty.data(), 0);
    EXPECT_TRUE(thread.previousReports().isEmpty()) << "an empty report is not kept";

    // A range as wide as the int range does not overflow.
    InputConsoleMessage wide = wheel();
    wide.min = INT_MIN;
    wide.max = INT_MAX;
    wide.hidMessage.setBitLength(32);
    EXPECT_EQ(after({0x01, 0, 0, 0, 0}, {0x01, 0xFF, 0xFF, 0xFF, 0xFF}, wide), 0x7F) << "wraps to one step down";
    // A change far beyond a narrow range gives a code limited to the int range.
    InputConsoleMessage narrow = wheel();
    // Only the length changes, so the range stays 0..FF from wheel(). The full 32-bit change
    // cannot fit within it.
    narrow.hidMessage.setBitLength(32);
    EXPECT_EQ(after({0x01, 0, 0, 0, 0}, {0x01, 0xFF, 0xFF, 0xFF, 0xFF}, narrow), INT_MAX);
}

}  // namespace
