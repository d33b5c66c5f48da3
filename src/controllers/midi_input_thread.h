#pragma once
// The reading side of one controller: the thread that reads the console's
// MIDI input or HID reports and turns them into actions for the engine. So far
// it holds the previous HID report of each report id and reads the HID values
// of the console's controls from them; its loop comes later.
#include "controllers/hid_input_values.h"
#include "controllers/types/console_id.h"
#include "controllers/types/input_console_message.h"

#include <QtCore/QThread>

namespace dj::midi {

class MidiInputThread : public QThread {
    Q_OBJECT
public:
    // `endpoint` (the device record's system endpoint) is accepted and not used.
    MidiInputThread(const dj::console_id& id, void* endpoint);

    // The value of the input's field in `report` when it changed since the
    // previous report of the same id, the relative code for an incremental
    // input, else -1; with `fromPrevious`, the field's value in that previous
    // report. See hidInputValue.
    int getValueFromHIDBuffer(unsigned char* report, int length, const dj::InputConsoleMessage* input,
                              bool fromPrevious) const;

    // Keeps a received report as the previous one of its id, once every
    // binding has seen it.
    void keepPreviousReport(const unsigned char* report, int length);

    const HidReportTable& previousReports() const { return m_previousReports; }
    const dj::console_id& consoleId() const { return m_id; }

private:
    dj::console_id m_id;
    HidReportTable m_previousReports;
};

}  // namespace dj::midi
