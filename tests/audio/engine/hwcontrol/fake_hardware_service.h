#pragma once
// A local stand-in for the maker's hardware-control service: the devices it
// reports, a property store, the requests it received, and a thread that
// calls the client's notification callbacks as the service's threads would.
// Its entry table binds it to a client (MacZKVControl::bindForTesting).

#include "audio/engine/hwcontrol/zkv_entry_table.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QThread>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

class FakeHardwareService {
public:
    using u32 = std::uint32_t;
    static constexpr u32 kSession = 0x5E55;
    static constexpr u32 kChannelCode = 97;
    // The failure codes this fake answers with.
    static constexpr u32 kUnknownDevice = 0x10;
    static constexpr u32 kUnknownProperty = 0x22;
    static constexpr u32 kFailed = 0x30;

    struct Device {
        std::uint64_t hardwareId = 0;
        u32 location = 0;
        u32 firmware = 0;
        u32 handle = 0;
        u32 channel = 0;  // the reply to the channel request addressed to this device
    };
    struct Received {
        dj::audio::PropertyRequest request;  // as the client sent it
        u32 session = 0;
        u32 instance = 0;
        u32 one = 0;
        u32 timeoutMs = 0;
        bool set = false;
    };
    struct Reply {
        u32 call = 0;
        u32 status = 0;
        u32 value = 0;
    };

    FakeHardwareService();
    ~FakeHardwareService();
    FakeHardwareService(const FakeHardwareService&) = delete;
    FakeHardwareService& operator=(const FakeHardwareService&) = delete;

    dj::audio::ZKVEntryTable entries();

    void addDevice(const Device& device);
    // The reply to a read of this code and item (any device, any kind);
    // unset properties answer status kUnknownProperty.
    void setReply(u32 code, u32 item, Reply reply);
    void setReplyValue(u32 code, u32 item, u32 value) { setReply(code, item, {0, 0, value}); }
    // The instance count answers this result (0: success).
    u32 countResult = 0;
    // The instance properties of this index and above fail.
    u32 failPropertiesFrom = ~0u;
    // A count reported beyond the devices held (their properties then fail).
    u32 extraCount = 0;
    u32 closeResult = 0;
    u32 setResult = 0;
    std::string driver = "fake driver";
    // Overrides the size the driver string entry writes back when too small.
    u32 driverSizeOverride = 0;
    u32 serverMajor = 3, serverMinor = 14;
    u32 apiMajor = 2, apiMinor = 7;

    std::vector<Received> received() const;
    std::vector<u32> closedHandles() const;
    int driverCalls() const;

    // Notifications, delivered in order on the service's thread.
    void sendSession(const dj::audio::_PORT_PACKET_FORMAT& packet);
    void sendInstance(const dj::audio::_PORT_PACKET_FORMAT& packet);
    // Returns once every notification sent so far has been delivered.
    void drain();

private:
    u32 transact(u32 session, u32 instance, dj::audio::PropertyRequest* request, u32 one, u32 timeoutMs, bool set);
    u32 driverString(char* buffer, u32* size);
    u32 openInstance(u32* instance, std::uint64_t id, dj::audio::ZKVCallback callback, void* context);
    void post(const dj::audio::_PORT_PACKET_FORMAT& packet, bool session);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Device> m_devices;
    std::map<std::pair<u32, u32>, Reply> m_replies;
    std::vector<Received> m_received;
    std::vector<u32> m_closed;
    int m_driverCalls = 0;
    dj::audio::ZKVCallback m_sessionCallback = nullptr;
    void* m_sessionContext = nullptr;
    dj::audio::ZKVCallback m_instanceCallback = nullptr;
    void* m_instanceContext = nullptr;
    struct Pending {
        dj::audio::_PORT_PACKET_FORMAT packet;
        bool session;
    };
    std::deque<Pending> m_pending;
    bool m_delivering = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Records the channel changes that reach it, in a thread of its own.
class ChannelReceiver {
public:
    ChannelReceiver();
    ~ChannelReceiver();
    template <typename Sender>
    void listenTo(Sender* sender)
    {
        QObject::connect(sender, &Sender::midi_channel_changed, &m_object,
                         [this](int instance, int channel) { record(instance, channel); });
    }
    // Returns once everything sent before has arrived (the GUI thread's
    // queue is delivered first, for relays that pass through it).
    void settle();
    QList<QPair<int, int>> received() const;
    bool allInItsThread() const;

private:
    void record(int instance, int channel);
    QThread m_thread;
    QObject m_object;
    mutable std::mutex m_mutex;
    QList<QPair<int, int>> m_received;
    bool m_allInThread = true;
};

dj::audio::_PORT_PACKET_FORMAT arrival(std::uint64_t hardwareId, std::uint32_t location, std::uint32_t word = 0);
dj::audio::_PORT_PACKET_FORMAT departure(std::uint32_t location);
dj::audio::_PORT_PACKET_FORMAT propertyChange(std::uint64_t hardwareId, std::uint32_t location, std::uint32_t code,
                                              std::uint32_t value);

}  // namespace orvane::test
