#include "controllers/midi_utils.h"

#include "app/base/common_helpers.h"
#include "app/base/sys_clock.h"
#include "platform/midi/midi.h"

#include <QtCore/QDebug>

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
#include <thread>

namespace dj::midi {

namespace {

using ::midi::PmEvent;
using ::midi::PortMidiStream;

constexpr int badData = ::midi::pmBadData;
constexpr unsigned char sysexStart = 0xF0;
constexpr unsigned char sysexEnd = 0xF7;

constexpr int identityAttempts = 5;
constexpr int identityInputBuffer = 512;
// Events left over from before the request that are thrown away at most: a
// port that keeps sending cannot hold the request back for ever.
constexpr int mostStaleEvents = 4096;
// An identity reply is 15 or 17 bytes long; what a device sends beyond this
// many bytes in one attempt is not kept.
constexpr qsizetype longestReply = 256;

constexpr qsizetype lineBytes = 15;
constexpr qsizetype largestFramePayload = 122;
constexpr int framePauseMs = 40;

// The clock of the waits and the lock that guards its replacement.
struct ClockHolder {
    std::mutex mutex;
    MidiUtils::Clock clock;
};

ClockHolder& clockHolder()
{
    static ClockHolder holder;
    return holder;
}

MidiUtils::Clock currentClock()
{
    MidiUtils::Clock clock;
    {
        std::lock_guard lock(clockHolder().mutex);
        clock = clockHolder().clock;
    }
    if (!clock.seconds)
        clock.seconds = &Sys::GetSeconds;
    if (!clock.sleep)
        clock.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return clock;
}

// The byte written as the two characters at `at`, or nothing when they are
// missing or not both hexadecimal digits (no signs, blanks or prefixes).
std::optional<unsigned char> hexByte(const QString& text, qsizetype at)
{
    if (at < 0 || at + 2 > text.size())
        return std::nullopt;
    const int high = hexDigitValue(text[at].unicode());
    const int low = hexDigitValue(text[at + 1].unicode());
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

QString twoDigits(unsigned char byte) { return QString::number(byte, 16).rightJustified(2, u'0'); }

bool isLoopbackPort(int id)
{
    const ::midi::PmDeviceInfo* info = ::midi::Pm_GetDeviceInfo(id);
    return info && info->loopback;
}

// Reads and drops what the input holds from before the request.
void dropStaleEvents(PortMidiStream* input)
{
    PmEvent event;
    for (int n = 0; n<mostStaleEvents&& ::midi::Pm_Read(input, &event, 1)> 0; ++n) {}
}

// Adds an event's bytes, least significant first, to the collected text up
// to and including an F7; a byte that would start the text but is no F0 is
// dropped. The last byte taken.
unsigned char collectEvent(const PmEvent& event, QString& collected)
{
    unsigned char last = 0;
    for (int i = 0; i < 4; ++i) {
        last = static_cast<unsigned char>((std::uint32_t(event.message) >> (8 * i)) & 0xFF);
        const QString digits = twoDigits(last);
        if (collected.isEmpty() && last != sysexStart)
            qDebug() << "a valid sysex must start with F0 but" << digits << "was received";
        else if (collected.size() < 2 * longestReply)
            collected += digits;
        if (last == sysexEnd)
            break;
    }
    return last;
}

// What one attempt collected, and whether its message ended with an F7.
struct Collected {
    QString text;
    bool ended = false;
};

// One attempt: collects until an F7 or the whole second after next. A message
// that the previous attempt began but did not end (its deadline passed between
// two of the message's events, as on a busy machine) is carried on, so its
// remaining bytes are not dropped as bytes without an F0 before them.
Collected collectAttempt(PortMidiStream* input, const MidiUtils::Clock& clock, QString carried)
{
    Collected collected{std::move(carried)};
    const double deadline = std::floor(clock.seconds()) + 2.0;
    unsigned char last = 0;
    while (last != sysexEnd && clock.seconds() < deadline) {
        PmEvent event;
        if (::midi::Pm_Read(input, &event, 1) != 1) {
            clock.sleep(1);
            continue;
        }
        last = collectEvent(event, collected.text);
    }
    collected.ended = last == sysexEnd;
    return collected;
}

// A whole identity reply: sub-ids 06 02 and the closing F7 read. A message
// whose F7 has not arrived yet is no reply, however many bytes it has.
bool isIdentityReply(const Collected& collected)
{
    return collected.ended && collected.text.size() >= 16 && QStringView(collected.text).mid(6, 4) == u"0602";
}

QString collectIdentityReply(PortMidiStream* input, const MidiUtils::Clock& clock)
{
    Collected collected;
    for (int attempt = 0; attempt < identityAttempts; ++attempt) {
        const bool unfinished = !collected.ended && !collected.text.isEmpty();
        collected = collectAttempt(input, clock, unfinished ? collected.text : QString());
        if (isIdentityReply(collected)) {
            qDebug() << "Controller responded with Sysex" << collected.text.toUpper() << "\n";
            break;
        }
        qDebug() << "Waiting for Sysex Response  " << collected.text.toUpper() << "\n";
    }
    return collected.text;
}

// The fifteen bytes of a hexadecimal SysEx line when they form one message:
// F0 first, data bytes, then F7 (the bytes after it are not sent).
std::optional<std::array<unsigned char, lineBytes>> sysexLine(const QString& text)
{
    std::array<unsigned char, lineBytes> bytes{};
    for (qsizetype i = 0; i < lineBytes; ++i) {
        const std::optional<unsigned char> byte = hexByte(text, 2 * i);
        if (!byte)
            return std::nullopt;
        bytes[std::size_t(i)] = *byte;
    }
    if (bytes[0] != sysexStart)
        return std::nullopt;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == sysexEnd)
            return bytes;
        if (bytes[i] > 0x7F)
            return std::nullopt;
    }
    return std::nullopt;  // no F7 within the fifteen bytes
}

int writeSysEx(void* stream, unsigned char* message) { return ::midi::Pm_WriteSysEx(stream, 0, message); }

}  // namespace

QString generateCheckSum(const QByteArray& payload)
{
    unsigned int low = 0xAF;
    unsigned int high = 0x3D;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const unsigned int byte = static_cast<unsigned char>(payload[i]);
        if (i % 2 == 0)
            low ^= byte;
        else
            high ^= byte;
    }
    return QString::number(high * 256 + low, 16).rightJustified(4, u'0');
}

void MidiUtils::setClock(Clock clock)
{
    std::lock_guard lock(clockHolder().mutex);
    clockHolder().clock = std::move(clock);
}

QString MidiUtils::getSysex(int inputId, int outputId)
{
    if (inputId == -1 || outputId == -1)
        return {};
    // The loopback client answers with the request itself, never with a reply.
    if (isLoopbackPort(inputId) || isLoopbackPort(outputId))
        return {};
    const Clock clock = currentClock();
    PortMidiStream* output = nullptr;
    PortMidiStream* input = nullptr;
    ::midi::Pm_OpenOutput(&output, outputId, nullptr, 0, nullptr, nullptr, 0);
    ::midi::Pm_OpenInput(&input, inputId, nullptr, identityInputBuffer, nullptr, nullptr);
    QString reply;
    if (output && input) {
        dropStaleEvents(input);
        qDebug() << "Sending" << 6 << "byte sysex message.\n";
        unsigned char request[] = {sysexStart, 0x7E, 0x7F, 0x06, 0x01, sysexEnd};
        ::midi::Pm_WriteSysEx(output, 0, request);
        reply = collectIdentityReply(input, clock);
    } else {
        qDebug() << "Sysex request not sent: the ports" << inputId << outputId << "did not open";
    }
    if (output)
        ::midi::Pm_Close(output);
    if (input)
        ::midi::Pm_Close(input);
    return reply.toUpper();
}

bool MidiUtils::getVIDandPIDFromMIDIId(void*, void*, unsigned short&, unsigned short&) { return true; }

int MidiUtils::setLsbit(void* stream, const QString& device, bool on)
{
    unsigned char deviceByte = 0x0B;
    if (!device.isEmpty()) {
        bool read = false;
        const uint value = device.toUInt(&read, 16);
        deviceByte = read && value <= 0x7F ? static_cast<unsigned char>(value) : 0;
    }
    const unsigned char* id = sysexManufacturerId;
    const unsigned char switchByte = on ? 1 : 0;
    unsigned char message[] = {sysexStart, id[0], id[1],      id[2], deviceByte, 0x02, 0x0A,    0x00,
                               0x00,       0x00,  switchByte, 0x00,  0x00,       0x00, sysexEnd};
    return writeSysEx(stream, message);
}

int MidiUtils::sendSysex(void* stream, const QString& text)
{
    std::optional<std::array<unsigned char, lineBytes>> bytes = sysexLine(text);
    if (!bytes)
        return badData;
    return writeSysEx(stream, bytes->data());
}

int MidiUtils::sendMIDI(void* stream, const QString& text)
{
    if (text.size() < 6)
        return badData;
    const std::optional<unsigned char> status = hexByte(text, 0);
    const std::optional<unsigned char> data1 = hexByte(text, 2);
    const std::optional<unsigned char> data2 = hexByte(text, text.size() - 2);
    // A channel message: status 80 to EF, data bytes below 80.
    if (!status || !data1 || !data2 || *status < 0x80 || *status >= 0xF0 || *data1 > 0x7F || *data2 > 0x7F)
        return badData;
    return ::midi::Pm_WriteShort(stream, 0, ::midi::Pm_Message(*status, *data1, *data2));
}

int MidiUtils::sendTalkover(int outputId)
{
    if (outputId == -1)
        return -1;
    PortMidiStream* output = nullptr;
    ::midi::Pm_OpenOutput(&output, outputId, nullptr, 0, nullptr, nullptr, 0);
    const unsigned char* id = sysexManufacturerId;
    unsigned char message[] = {sysexStart, id[0], id[1], id[2], 0x0E, 0x02, 0x0C,    0x00,
                               0x00,       0x00,  0x00,  0x00,  0x00, 0x00, sysexEnd};
    writeSysEx(output, message);
    return ::midi::Pm_Close(output);
}

int MidiUtils::sendMasterSysex(void* stream, const QByteArray& payload)
{
    const Clock clock = currentClock();
    const QByteArray checked = generateCheckSum(payload).toLatin1() + payload;
    const unsigned char prefix[] = {sysexStart, sysexManufacturerId[0], sysexManufacturerId[1], sysexManufacturerId[2],
                                    0x7F};
    const unsigned char suffix[] = {sysexEnd};
    int result = ::midi::pmNoError;
    for (qsizetype taken = 0; taken < checked.size(); taken += largestFramePayload) {
        const QByteArray piece = checked.mid(taken, largestFramePayload);
        QByteArray frame(reinterpret_cast<const char*>(prefix), sizeof prefix);
        frame += piece;
        frame.append(reinterpret_cast<const char*>(suffix), sizeof suffix);
        result = writeSysEx(stream, reinterpret_cast<unsigned char*>(frame.data()));
        clock.sleep(framePauseMs);
    }
    return result;
}

}  // namespace dj::midi
