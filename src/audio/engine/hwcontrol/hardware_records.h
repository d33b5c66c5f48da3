#pragma once
// The records exchanged with the hardware-control service, kept as the
// service's bytes (little-endian) and read and written field by field.

#include <QtCore/QtEndian>

#include <array>
#include <cstddef>
#include <cstdint>

namespace dj::audio {

namespace hwbytes {

template <std::size_t N>
std::uint32_t word(const std::array<unsigned char, N>& bytes, std::size_t at)
{
    static_assert(N >= 4);
    return at <= N - 4 ? qFromLittleEndian<quint32>(bytes.data() + at) : 0;
}

template <std::size_t N>
void setWord(std::array<unsigned char, N>& bytes, std::size_t at, std::uint32_t value)
{
    static_assert(N >= 4);
    if (at <= N - 4)
        qToLittleEndian<quint32>(value, bytes.data() + at);
}

template <std::size_t N>
std::uint64_t quad(const std::array<unsigned char, N>& bytes, std::size_t at)
{
    static_assert(N >= 8);
    return at <= N - 8 ? qFromLittleEndian<quint64>(bytes.data() + at) : 0;
}

template <std::size_t N>
void setQuad(std::array<unsigned char, N>& bytes, std::size_t at, std::uint64_t value)
{
    static_assert(N >= 8);
    if (at <= N - 8)
        qToLittleEndian<quint64>(value, bytes.data() + at);
}

}  // namespace hwbytes

// The properties of one device instance (44 bytes).
struct _BASIC_HARDWARE_INSTANCE_PROPS {
    static constexpr std::size_t kSize = 44;
    std::array<unsigned char, kSize> bytes{};

    std::uint32_t recordSize() const { return hwbytes::word(bytes, 0); }
    void setRecordSize(std::uint32_t size) { hwbytes::setWord(bytes, 0, size); }
    std::uint64_t hardwareId() const { return hwbytes::quad(bytes, 4); }
    void setHardwareId(std::uint64_t id) { hwbytes::setQuad(bytes, 4, id); }
    std::uint32_t arrivalWord() const { return hwbytes::word(bytes, 12); }
    void setArrivalWord(std::uint32_t word) { hwbytes::setWord(bytes, 12, word); }
    std::uint32_t locationId() const { return hwbytes::word(bytes, 16); }
    void setLocationId(std::uint32_t location) { hwbytes::setWord(bytes, 16, location); }
    std::uint32_t firmware() const { return hwbytes::word(bytes, 24); }
    void setFirmware(std::uint32_t firmware) { hwbytes::setWord(bytes, 24, firmware); }
};

// A property request (128 bytes); the service writes its reply into it.
struct PropertyRequest {
    static constexpr std::size_t kSize = 128;
    static constexpr std::uint32_t kReadWriteKind = 4;
    static constexpr std::uint32_t kSerialKind = 7;
    std::array<unsigned char, kSize> bytes{};

    // A request of this code and kind, everything else zero.
    PropertyRequest(std::uint32_t code, std::uint32_t kind);
    PropertyRequest() = default;

    std::uint32_t length() const { return hwbytes::word(bytes, 0); }
    std::uint32_t code() const { return hwbytes::word(bytes, 4); }
    std::uint32_t kind() const { return hwbytes::word(bytes, 8); }
    std::uint32_t item() const { return hwbytes::word(bytes, 84); }
    void setItem(std::uint32_t item) { hwbytes::setWord(bytes, 84, item); }
    std::uint32_t status() const { return hwbytes::word(bytes, 96); }
    void setStatus(std::uint32_t status) { hwbytes::setWord(bytes, 96, status); }
    std::uint32_t value() const { return hwbytes::word(bytes, 100); }
    void setValue(std::uint32_t value) { hwbytes::setWord(bytes, 100, value); }
};

// A notification from the service.
struct _PORT_PACKET_FORMAT {
    static constexpr std::size_t kSize = 40;
    static constexpr std::uint32_t kDeviceArrival = 0x1000;
    static constexpr std::uint32_t kDeviceDeparture = 0x1001;
    static constexpr std::uint32_t kPropertyChange = 0x2000;
    std::array<unsigned char, kSize> bytes{};

    std::uint32_t type() const { return hwbytes::word(bytes, 0); }
    void setType(std::uint32_t type) { hwbytes::setWord(bytes, 0, type); }
    // Arrival: the hardware id; property change: its low byte is the model.
    std::uint64_t hardwareId() const { return hwbytes::quad(bytes, 8); }
    void setHardwareId(std::uint64_t id) { hwbytes::setQuad(bytes, 8, id); }
    // Arrival and departure: the location id.
    std::uint32_t locationId() const { return hwbytes::word(bytes, 16); }
    void setLocationId(std::uint32_t location) { hwbytes::setWord(bytes, 16, location); }
    // Arrival: the word kept in the instance properties; property change:
    // the location id of the device.
    std::uint32_t extraWord() const { return hwbytes::word(bytes, 20); }
    void setExtraWord(std::uint32_t word) { hwbytes::setWord(bytes, 20, word); }
    std::uint32_t propertyCode() const { return hwbytes::word(bytes, 32); }
    void setPropertyCode(std::uint32_t code) { hwbytes::setWord(bytes, 32, code); }
    std::uint32_t propertyValue() const { return hwbytes::word(bytes, 36); }
    void setPropertyValue(std::uint32_t value) { hwbytes::setWord(bytes, 36, value); }
};

}  // namespace dj::audio
