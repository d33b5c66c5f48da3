// The client's property requests, its getters and its version texts.
#include "audio/engine/hwcontrol/mac_zkv_control.h"

#include "audio/engine/hwcontrol/zkv_call.h"

#include <cstring>
#include <vector>

namespace dj::audio {

using zkv::call;

namespace {

// The timeout handed with every write through setProperty.
constexpr std::uint32_t kSetTimeoutMs = 500;
// A driver string longer than this is not believed.
constexpr std::uint32_t kMaxDriverText = 64 * 1024;
// The first attempt's buffer; a longer text makes the service answer kBufferTooSmall and the read
// is retried at the size it reports.
constexpr std::uint32_t kDriverBuffer = 20;

// The answer of each text getter when a call or status fails.
const QString kNotAvailable = QStringLiteral("N/A");
const QString kSerialPrefix = QStringLiteral("0000");

// Property codes sent in requests; kMidiMap is read both by GetMidiMap and by
// GetMidiPitchResolution.
enum Code : std::uint32_t {
    kCrossFader = 80,
    kSliderVolume = 81,
    kMute = 82,
    kHeadphoneLine = 83,
    kMidiMap = 84,
    kVelocity32 = 89,
    kVelocity64 = 90,
    kVelocity16 = 91,
    kProximity = 92,
    kJogWheels = 93,
    kSensitivity = 94,
    kSerial = 98,
};

// The kMidiMap value that GetMidiMap names as the factory map; any other nonzero value is named
// custom.
constexpr std::uint32_t kFactoryMap = 16;

// Major 3 and minor 12 give "v3.12".
QString versionText(std::uint32_t major, std::uint32_t minor) { return QStringLiteral("v%1.%2").arg(major).arg(minor); }

}  // namespace

// The reply is read back from the same request record after the call, with the call's result kept
// apart from the reply status. With no service bound the call gives kNoEntry while status and
// value stay zero from the zeroed record, so the reply has status 0 and value 0 but ok() is false.
MacZKVControl::Reply MacZKVControl::transact(std::uint32_t kind, std::uint32_t code, std::uint32_t item,
                                             std::uint32_t session, std::uint32_t instance)
{
    PropertyRequest request(code, kind);
    request.setItem(item);
    const std::uint32_t result = call(m_entries.transact, session, instance, &request, 1u);
    return {result, request.status(), request.value()};
}

// A read of kind 4 in the current session on the instance last left by openInstance.
MacZKVControl::Reply MacZKVControl::ask(std::uint32_t code, std::uint32_t item)
{
    return transact(PropertyRequest::kReadWriteKind, code, item, m_session, m_currentInstance);
}

// The reply status is not read: only the call's result comes back.
std::uint32_t MacZKVControl::setProperty(std::uint32_t kind, std::uint32_t code, std::uint32_t item,
                                         std::uint32_t value, std::uint32_t session, std::uint32_t instance)
{
    PropertyRequest request(code, kind);
    request.setItem(item);
    request.setValue(value);
    return call(m_entries.setProperty, session, instance, &request, 1u, kSetTimeoutMs);
}

// out changes only when both call and status are zero, but the return is the status alone, so with
// no service bound this answers 0 and leaves out untouched.
std::uint32_t MacZKVControl::ReadBasicProp(CONTROL_TYPE kind, std::uint32_t code, std::uint32_t& out,
                                           std::uint32_t session, std::uint32_t instance)
{
    const Reply reply = transact(kind, code, 0, session, instance);
    if (reply.ok())
        out = reply.value;
    return reply.status;
}

std::uint32_t MacZKVControl::SetBasicProp(CONTROL_TYPE kind, std::uint32_t code, std::uint32_t value,
                                          std::uint32_t session, std::uint32_t instance)
{
    return setProperty(kind, code, 0, value, session, instance);
}

// Only the status decides; with no service bound, out becomes 0 and the answer is 0.
std::uint32_t MacZKVControl::readSequenced(std::uint32_t kind, CONTROL_TYPE code, std::uint32_t& out,
                                           std::uint32_t item, std::uint32_t session, std::uint32_t instance)
{
    const Reply reply = transact(kind, code, item, session, instance);
    if (reply.status == 0)
        out = reply.value;
    return reply.status;
}

std::uint32_t MacZKVControl::ReadSequencedProp(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t item,
                                               std::uint32_t session, std::uint32_t instance)
{
    return readSequenced(PropertyRequest::kReadWriteKind, code, out, item, session, instance);
}

std::uint32_t MacZKVControl::ReadSequencedProp2(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t item,
                                                std::uint32_t session, std::uint32_t instance)
{
    return readSequenced(PropertyRequest::kSerialKind, code, out, item, session, instance);
}

// Item 0 of a kind 4 read.
std::uint32_t MacZKVControl::ReadSequencedPropNew(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t session,
                                                  std::uint32_t instance)
{
    return ReadSequencedProp(code, out, 0, session, instance);
}

std::uint32_t MacZKVControl::SetSequencedProp(CONTROL_TYPE code, std::uint32_t value, std::uint32_t item,
                                              std::uint32_t session, std::uint32_t instance)
{
    return setProperty(PropertyRequest::kReadWriteKind, code, item, value, session, instance);
}

std::uint32_t MacZKVControl::SetSequencedPropNew(CONTROL_TYPE code, std::uint32_t value, std::uint32_t session,
                                                 std::uint32_t instance)
{
    return SetSequencedProp(code, value, 0, session, instance);
}

// A failed call or status, or a value above highest, gives -1: a sensitivity of 3 against highest
// 2 gives -1.
int MacZKVControl::limited(std::uint32_t code, std::uint32_t highest)
{
    const Reply reply = ask(code);
    return reply.ok() && reply.value <= highest ? int(reply.value) : -1;
}

// The slider number goes as the item; a failed status gives 0.
int MacZKVControl::GetVolumeforSlider(int slider)
{
    const Reply reply = ask(kSliderVolume, std::uint32_t(slider));
    return reply.status == 0 ? int(reply.value) : 0;
}

// Side 0 reads items 0 and 1, side 1 reads items 2 and 3; the side is muted only when both read 1,
// and a failed read counts as 0.
bool MacZKVControl::GetMuteFor(int side)
{
    if (side != 0 && side != 1)
        return false;
    const auto first = std::uint32_t(side * 2);
    const auto valueOf = [this](std::uint32_t item) {
        const Reply reply = ask(kMute, item);
        return reply.status == 0 ? reply.value : 0u;
    };
    const std::uint32_t a = valueOf(first);
    const std::uint32_t b = valueOf(first + 1);
    return a == 1 && b == 1;
}

// A failed call or status gives 0 instead of -1.
int MacZKVControl::GetProximitySenzor()
{
    const Reply reply = ask(kProximity);
    return reply.ok() ? int(reply.value) : 0;
}

// Only 16, 32 and 64 select a code, anything else gives 0; a failed status gives -1 and a failed
// call alone does not.
int MacZKVControl::GetVelocity(int which)
{
    std::uint32_t code = 0;
    switch (which) {
    case 64: code = kVelocity64; break;
    case 32: code = kVelocity32; break;
    case 16: code = kVelocity16; break;
    default: return 0;
    }
    const Reply reply = ask(code);
    return reply.status == 0 ? int(reply.value) : -1;
}

int MacZKVControl::GetSensitivity() { return limited(kSensitivity, 2); }

// Bit 0 is set when item 0 is nonzero and bit 1 when item 1 is: values 0 and 5 give 2. A failed
// status on either read gives -1.
int MacZKVControl::GetJWs()
{
    const Reply first = ask(kJogWheels, 0);
    if (first.status != 0)
        return -1;
    const Reply second = ask(kJogWheels, 1);
    if (second.status != 0)
        return -1;
    return (first.value != 0 ? 1 : 0) | (second.value != 0 ? 2 : 0);
}

int MacZKVControl::GetCrossFader() { return limited(kCrossFader, 1); }

// A failed status gives -1; a failed call with status 0 gives 0; otherwise values above 1 give -1.
int MacZKVControl::GetHeadphoneLine()
{
    const Reply reply = ask(kHeadphoneLine);
    if (reply.status != 0)
        return -1;
    if (reply.call != 0)
        return 0;
    return reply.value <= 1 ? int(reply.value) : -1;
}

int MacZKVControl::GetMidiPitchResolution() { return limited(kMidiMap, 1); }

// A failed call counts as value 0, so it answers N/A just as a failed status or a zero value does.
QString MacZKVControl::GetMidiMap()
{
    const Reply reply = ask(kMidiMap);
    const std::uint32_t value = reply.call == 0 ? reply.value : 0;
    if (reply.status != 0 || value == 0)
        return kNotAvailable;
    return value == kFactoryMap ? QStringLiteral("MIDI_MAP_FACTORY") : QStringLiteral("MIDI_MAP_CUSTOM");
}

QString MacZKVControl::GetFirmware()
{
    const int index = GetHardwareIndex(m_currentHardwareId, m_session);
    if (index < 0)
        return kNotAvailable;
    _BASIC_HARDWARE_INSTANCE_PROPS properties;
    properties.setRecordSize(_BASIC_HARDWARE_INSTANCE_PROPS::kSize);
    if (call(m_entries.instanceProperties, std::uint32_t(m_session), std::uint32_t(index), &properties) != 0)
        return kNotAvailable;
    const std::uint32_t word = properties.firmware();
    return QStringLiteral("v1.%1.%2.%3").arg((word >> 12) & 0xF).arg((word >> 8) & 0xF).arg(word & 0xFF);
}

// Two attempts at most: if the service reports the buffer too small, a reported size of 0 or above
// kMaxDriverText answers N/A, otherwise the buffer is rebuilt at that size and asked once more.
QString MacZKVControl::GetDriver()
{
    std::vector<char> buffer(kDriverBuffer, '\0');
    std::uint32_t size = kDriverBuffer;
    std::uint32_t result = call(m_entries.driverString, buffer.data(), &size);
    if (result == ZKVEntryTable::kBufferTooSmall) {
        if (size == 0 || size > kMaxDriverText)
            return kNotAvailable;
        buffer.assign(size, '\0');
        result = call(m_entries.driverString, buffer.data(), &size);
    }
    if (result != 0)
        return kNotAvailable;
    // The text ends at its first zero byte, or at the end of the buffer.
    const void* end = std::memchr(buffer.data(), '\0', buffer.size());
    const auto length = end ? static_cast<const char*>(end) - buffer.data() : qsizetype(buffer.size());
    return QString::fromUtf8(buffer.data(), length);
}

// Needs the session; GetApiVersion below does not.
QString MacZKVControl::GetServerVersion()
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    if (call(m_entries.serverVersion, std::uint32_t(m_session), &major, &minor) != 0)
        return kNotAvailable;
    return versionText(major, minor);
}

QString MacZKVControl::GetApiVersion()
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    if (call(m_entries.apiVersion, &major, &minor) != 0)
        return kNotAvailable;
    return versionText(major, minor);
}

// Reads items 0 to 2 with kind 7; all three reads happen even after a failure. A failure, a clear
// bit 15 in item 1, or a low nibble above 9 in item 2 gives the zero serial. Items 1, 0x8000 and 3
// give number 1 and the text "0000-0.13".
QString MacZKVControl::GetSerial()
{
    std::uint32_t items[3] = {0, 0, 0};
    bool failed = false;
    for (std::uint32_t item = 0; item < 3; ++item)
        failed = ReadSequencedProp2(kSerial, items[item], item, m_session, m_currentInstance) != 0 || failed;
    if (failed || (items[1] & 0x8000) == 0 || (items[2] & 0xF) > 9)
        return kSerialPrefix + QStringLiteral("-00000-00000");
    const std::uint32_t number = (items[1] & 0x7FFF) * 65536 + (items[0] & 0xFFFF);
    return kSerialPrefix + QLatin1Char('-') + QString::number(number / 10000) + QLatin1Char('.') +
           QString::number((number % 10000) * 10 + (items[2] & 0xF));
}

}  // namespace dj::audio
