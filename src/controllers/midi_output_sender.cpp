/*
 * Hands a console's writes to one thread: queue() adds each under m_mutex and wakes run(), which
 * takes them from the front one by one and writes them with the lock released. After finish() sets
 * m_finishing, queue() drops new writes and run() returns once the queue is empty.
 */
#include "controllers/midi_output_sender.h"

#include "controllers/midi_utils.h"
#include "platform/midi/midi.h"

#include <algorithm>

namespace dj::midi {

// m_thread is the last member, so the mutex, condition and queue exist before run() starts.
MidiOutputSender::MidiOutputSender(::midi::PortMidiStream* stream)
    : m_stream(stream), m_thread([this] { run(); })
{
}

MidiOutputSender::~MidiOutputSender() { finish(); }

void MidiOutputSender::writeShort(::midi::PmMessage message)
{
    Write write;
    write.message = message;
    queue(std::move(write));
}

void MidiOutputSender::writeMaster(const QByteArray& payload, std::optional<Replaces> replaces)
{
    Write write;
    write.master = true;
    write.payload = payload;
    write.replaces = replaces;
    queue(std::move(write));
}

void MidiOutputSender::queue(Write write)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finishing)
            return;
        // A replacing write keeps the waiting one's place in the queue.
        if (write.replaces) {
            const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                           [&](const Write& waiting) { return waiting.replaces == write.replaces; });
            if (same != m_waiting.end()) {
                *same = std::move(write);
                return;
            }
        }
        m_waiting.push_back(std::move(write));
    }
    m_wake.notify_one();
}

void MidiOutputSender::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void MidiOutputSender::run()
{
    for (;;) {
        Write write;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_finishing || !m_waiting.empty(); });
            // Empty here only when finishing, so every queued write is made first.
            if (m_waiting.empty())
                return;
            write = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        // Written outside the lock, so a master payload's pauses never block queue().
        if (write.master)
            MidiUtils::sendMasterSysex(m_stream, write.payload);
        else
            ::midi::Pm_WriteShort(m_stream, 0, write.message);
    }
}

}  // namespace dj::midi
