/*
 * Reads a control's field out of a raw HID report and compares it with the same field in the
 * stored previous report of that report id. hidInputValue finds the stored report through
 * previousReport, reads both with hidFieldValue and, for an incremental input, turns the
 * difference into a code with relativeCode. keepHidReport has to come after the bindings have read
 * a report: kept before, every field would equal its stored copy and none would count as changed.
 */
#include "controllers/hid_input_values.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace dj::midi {

namespace {

constexpr int widestField = 32;  // bits

int limitToInt(qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); }

// The stored previous report of the report's id when its length is the same.
const QByteArray* previousReport(const HidReportTable& previous, const unsigned char* report, int length)
{
    const auto it = previous.constFind(report[0]);
    // A stored report of another length counts as none, so every field of the new report then
    // counts as changed.
    if (it == previous.constEnd() || it->size() != length)
        return nullptr;
    return &*it;
}

// The relative code of a change d of an incremental field, wrapping a change
// of more than half the field's range around it.
qint64 relativeCode(qint64 newValue, qint64 oldValue, const InputConsoleMessage& input)
{
    // With no stored report, oldValue is -1, so d is newValue + 1. Example with min 0 and max 127:
    // old 125 and new 2 give d = -123, more than half the range, so d becomes -123 + 128 = 5, a
    // step of 5 to the right.
    qint64 d = newValue - oldValue;
    const qint64 range = qint64(input.max) - qint64(input.min);
    if (double(std::llabs(d)) > double(range) / 2.0)
        d = newValue > oldValue ? d - (range + 1) : d + (range + 1);
    // A step of +1 gives rightMin and -1 gives leftMin; larger steps move away from them, so +3
    // gives rightMin + 2 and -3 gives leftMin - 2.
    if (d >= 0)
        return d + input.rightMin - 1;
    return d + input.leftMin + 1;
}

}  // namespace

qint64 hidFieldValue(const unsigned char* report, int length, const HidMessage& field)
{
    if (report == nullptr || length <= 0 || !field.isValid() || report[0] != field.getReportID())
        return -1;
    const int bits = field.getBitLength();
    if (bits > widestField)
        return -1;
    const int offset = field.getBitOffeset();
    const int first = offset / 8;
    const int count = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    if (first > length - count)
        return -1;
    if (bits <= 7) {
        const int top = offset % 8 + bits;
        if (top > 8)
            return 0;
        return report[first] & ((1u << top) - 1u);
    }
    quint32 value = 0;
    // The bytes are gathered last to first, so bytes 0x34 then 0x12 give 0x1234.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | report[first + i];
    return value;
}

int hidInputValue(const HidReportTable& previous, const unsigned char* report, int length,
                  const InputConsoleMessage& input, bool fromPrevious)
{
    if (report == nullptr || length <= 0)
        return -1;
    const QByteArray* stored = previousReport(previous, report, length);
    const qint64 oldValue =
        stored ? hidFieldValue(reinterpret_cast<const unsigned char*>(stored->constData()), length, input.hidMessage)
               : -1;
    if (fromPrevious)
        return limitToInt(oldValue);
    const qint64 newValue = hidFieldValue(report, length, input.hidMessage);
    // An unchanged field gives -1, so the binding does nothing for this report.
    if (newValue < 0 || newValue == oldValue)
        return -1;
    if (!input.incremental)
        return limitToInt(newValue);
    return limitToInt(relativeCode(newValue, oldValue, input));
}

void keepHidReport(HidReportTable& previous, const unsigned char* report, int length)
{
    if (report == nullptr || length <= 0)
        return;
    previous.insert(report[0], QByteArray(reinterpret_cast<const char*>(report), length));
}

}  // namespace dj::midi
