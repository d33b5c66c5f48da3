#pragma once
// The entry points of the hardware-control service, in the service's slot
// order, and the model table. Every entry returns 0 on success and any other
// value as a failure code. The program binds no service: the table stays
// empty and the client answers every question with its failure value.

#include "audio/engine/hwcontrol/hardware_records.h"

#include <array>
#include <cstdint>
#include <functional>

namespace dj::audio {

// A notification callback handed to the service; the context is the client.
using ZKVCallback = void (*)(_PORT_PACKET_FORMAT* packet, void* context);

struct ZKVEntryTable {
    using u32 = std::uint32_t;
    std::function<u32(u32 session, u32 instance)> closeInstance;
    std::function<u32(u32 session)> closeSession;
    std::function<u32(u32* major, u32* minor)> apiVersion;
    // The reply is written into the request.
    std::function<u32(u32 session, u32 instance, PropertyRequest* request, u32 one)> transact;
    // kBufferTooSmall: the size needed was written back.
    std::function<u32(char* buffer, u32* size)> driverString;
    std::function<u32(u32 session, u32* major, u32* minor)> serverVersion;
    std::function<u32(u32 session, u32* instance, u32 idLow, u32 idHigh, ZKVCallback callback, void* context, u32 zero)>
        openInstance;
    std::function<u32(u32* session, ZKVCallback callback, void* context, u32 zero)> openSession;
    // The record's size field is set to its size before the call.
    std::function<u32(u32 session, u32 index, _BASIC_HARDWARE_INSTANCE_PROPS* properties)> instanceProperties;
    std::function<u32(u32 session, u32* count)> instanceCount;
    std::function<u32(u32 session, u32 instance, PropertyRequest* request, u32 one, u32 timeoutMs)> setProperty;

    static constexpr u32 kBufferTooSmall = 0x80000025;
};

// For the model numbers 2 to 20: the code of the property whose change
// carries that model's MIDI channel, -1 where the model has none.
using ZKVModelTable = std::array<int, 19>;

}  // namespace dj::audio
