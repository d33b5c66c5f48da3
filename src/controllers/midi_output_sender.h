#pragma once
// The writing thread of a master console's output: the GUI thread queues
// every write of the device (short messages and master-state payloads) and
// returns at once; the thread writes them in order to the output stream.
// A master-state payload goes out through MidiUtils::sendMasterSysex, which
// pauses 40 ms after each frame (through the utilities' clock), so whatever
// follows it waits as it would in a sending GUI thread.
//
// The queue stays bounded in practice: a waiting payload that only reports
// where the decks are is replaced in place by a newer one of the same kind
// and deck, so the controller is shown the current position instead of an
// ever older one. Nothing else is dropped.
#include "platform/midi/midi_types.h"

#include <QtCore/QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace dj::midi {

class MidiOutputSender {
public:
    // The kind of a replaceable payload and the deck it reports (0 for both).
    struct Replaces {
        int kind = 0;
        int deck = 0;
        bool operator==(const Replaces&) const = default;
    };

    // Starts the thread; `stream` stays open while it runs.
    explicit MidiOutputSender(::midi::PortMidiStream* stream);
    // Writes what is queued, then ends the thread.
    ~MidiOutputSender();
    MidiOutputSender(const MidiOutputSender&) = delete;
    MidiOutputSender& operator=(const MidiOutputSender&) = delete;

    // Queues one short message (wire order).
    void writeShort(::midi::PmMessage message);
    // Queues one master-state payload; with `replaces`, it takes the place of
    // a waiting payload of the same kind and deck.
    void writeMaster(const QByteArray& payload, std::optional<Replaces> replaces = std::nullopt);

    // Waits until every queued write has been made (its pauses included),
    // then ends the thread. Later writes are not accepted.
    void finish();

private:
    struct Write {
        bool master = false;
        ::midi::PmMessage message = 0;
        QByteArray payload;
        std::optional<Replaces> replaces;
    };

    void queue(Write write);
    void run();

    ::midi::PortMidiStream* m_stream;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Write> m_waiting;  // guarded by m_mutex
    bool m_finishing = false;     // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace dj::midi
