#pragma once
// The controller messages that no mapping drives: the universal identity
// request and its reply, the talkover message, the LSB switch message, the
// on-start and on-exit lines of a mapping file (hexadecimal text) and the
// checksummed master-state frames. Every call goes through the MIDI layer and
// runs in the caller's thread; the identity request and the master-state
// frames block it (their waits go through a replaceable clock).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace dj::midi {

// The manufacturer identifier of our SysEx messages: 7D is the identifier that
// MIDI sets aside for non-commercial use.
inline constexpr unsigned char sysexManufacturerId[3] = {0x7D, 0x00, 0x00};

// The four lower-case hexadecimal digits of the master-state checksum: 3DAF
// with the bytes at even indexes XORed into its low byte and those at odd
// indexes into its high byte.
QString generateCheckSum(const QByteArray& payload);

class MidiUtils {
public:
    MidiUtils() = delete;

    // The time of the waits: seconds of a monotonic clock and a pause of some
    // milliseconds.
    struct Clock {
        std::function<double()> seconds;
        std::function<void(int milliseconds)> sleep;
    };
    // Replaces the clock; an empty member restores its default
    // (Sys::GetSeconds, a real sleep).
    static void setClock(Clock clock);

    // Sends the universal identity request on the output port and collects the
    // reply on the input port (up to five attempts of one to two seconds); the
    // reply as upper-case hexadecimal text without separators, else what the
    // last attempt collected (mostly empty). Empty at once, with no port
    // opened, when an id is -1 or a port belongs to the loopback client.
    static QString getSysex(int inputId, int outputId);

    // Always true; the ids of a MIDI device are not looked up, so they stay 0.
    static bool getVIDandPIDFromMIDIId(void* input, void* output, unsigned short& vendorId, unsigned short& productId);

    // Writes the LSB switch message; the device byte is the text read as
    // hexadecimal (0 when it does not read as a data byte), 0B for an empty
    // text. The MIDI layer's result.
    static int setLsbit(void* stream, const QString& device, bool on);

    // Sends one SysEx message of fifteen bytes written as thirty hexadecimal
    // digits (either case, no separators; further characters are ignored),
    // up to its first F7. -9994 for a line that does not hold such a message.
    static int sendSysex(void* stream, const QString& text);

    // Sends a channel message written as six hexadecimal digits (status,
    // data 1 and, as the last two characters, data 2). -9994 for a line that
    // does not hold one.
    static int sendMIDI(void* stream, const QString& text);

    // Opens the output port, sends the talkover message and closes the port:
    // the result of the close, -1 for the id -1.
    static int sendTalkover(int outputId);

    // Sends the checksum text and the payload, unchanged, in frames of at most
    // 122 bytes, pausing 40 ms after each; the result of the last write.
    static int sendMasterSysex(void* stream, const QByteArray& payload);
};

}  // namespace dj::midi
