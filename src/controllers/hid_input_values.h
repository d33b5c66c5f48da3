#pragma once
// Values of HID controls: a control's field cut out of an input report, and
// the change of that field since the previous report with the same report id,
// turned into the relative code a MIDI encoder would send for an incremental
// control. The input thread keeps the previous reports, one per report id.
#include "controllers/types/hid_message.h"
#include "controllers/types/input_console_message.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

namespace dj::midi {

// The last report received for each report id (the report's first byte, 0..255).
using HidReportTable = QHash<int, QByteArray>;

// The field's value in a report of `length` bytes, or -1 when the field is
// invalid, belongs to another report id, does not lie inside the report or is
// wider than 32 bits. A field narrower than 8 bits keeps its place in its byte
// (it is masked from above, not shifted down, and the bits below it stay) and
// reads 0 when it crosses into the next byte; a wider field is read
// little-endian from the bytes it touches, unmasked above its end.
qint64 hidFieldValue(const unsigned char* report, int length, const HidMessage& field);

// With `fromPrevious` false: the field's value in the report when it changed
// since the previous report of the same id and length (every field of the
// first report of an id counts as changed), the relative code of the change
// for an incremental input, else -1. With `fromPrevious` true: the field's
// value in the stored previous report of the report's id and length, or -1.
// Values beyond the int range are limited to it.
int hidInputValue(const HidReportTable& previous, const unsigned char* report, int length,
                  const InputConsoleMessage& input, bool fromPrevious);

// Keeps a copy of the report as the previous one of its id; an empty report
// is not kept.
void keepHidReport(HidReportTable& previous, const unsigned char* report, int length);

}  // namespace dj::midi
