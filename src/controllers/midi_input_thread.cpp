#include "controllers/midi_input_thread.h"

namespace dj::midi {

MidiInputThread::MidiInputThread(const dj::console_id& id, void* /*endpoint*/) : m_id(id) {}

int MidiInputThread::getValueFromHIDBuffer(unsigned char* report, int length, const dj::InputConsoleMessage* input,
                                           bool fromPrevious) const
{
    if (input == nullptr)
        return -1;
    return hidInputValue(m_previousReports, report, length, *input, fromPrevious);
}

void MidiInputThread::keepPreviousReport(const unsigned char* report, int length)
{
    keepHidReport(m_previousReports, report, length);
}

}  // namespace dj::midi
