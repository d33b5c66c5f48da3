/*
 * Simulates the hardware-control service in-process for the client tests. entries() hands out a
 * table of lambdas that answer from the devices, replies and result fields the test has set, and
 * that record every request, close and driver-string call under one mutex. Packets queued by
 * sendSession/sendInstance are delivered in order by a worker thread started in the constructor.
 * That thread calls whichever callback openSession or openInstance stored last, with the mutex
 * released, and drain() waits until the queue is empty and no delivery is running. ChannelReceiver
 * moves a QObject to its own QThread, so connected signals reach it queued, and records each pair
 * along with whether it arrived on that thread.
 */
#include "audio/engine/hwcontrol/fake_hardware_service.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <algorithm>
#include <cstring>

namespace orvane::test {

using dj::audio::_BASIC_HARDWARE_INSTANCE_PROPS;
using dj::audio::_PORT_PACKET_FORMAT;
using dj::audio::PropertyRequest;
using dj::audio::ZKVCallback;
using dj::audio::ZKVEntryTable;

// The worker starts during construction. m_thread is the last member declared, so every other
// member is initialized before run() first takes the mutex.
FakeHardwareService::FakeHardwareService() : m_thread([this] { run(); }) {}

FakeHardwareService::~FakeHardwareService()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the lock so the worker cannot miss it between testing its wait
        // predicate and going to sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // The join waits out any callback still running on the worker, so a client it calls into must
    // outlive this object.
    m_thread.join();
}

ZKVEntryTable FakeHardwareService::entries()
{
    ZKVEntryTable table;
    // The session argument is ignored, and every close is recorded even when closeResult makes it
    // fail.
    table.closeInstance = [this](u32, u32 instance) {
        std::lock_guard lock(m_mutex);
        m_closed.push_back(instance);
        return closeResult;
    };
    // Only the one session that openSession hands out closes successfully; any other value answers
    // kFailed.
    table.closeSession = [](u32 session) { return session == kSession ? 0u : kFailed; };
    table.apiVersion = [this](u32* major, u32* minor) {
        *major = apiMajor;
        *minor = apiMinor;
        return 0u;
    };
    // Reads share transact with setProperty; set=false and a zero timeout mark them in the record.
    table.transact = [this](u32 session, u32 instance, PropertyRequest* request, u32 one) {
        return transact(session, instance, request, one, 0, false);
    };
    table.driverString = [this](char* buffer, u32* size) { return driverString(buffer, size); };
    table.serverVersion = [this](u32 session, u32* major, u32* minor) {
        if (session != kSession)
            return kFailed;
        *major = serverMajor;
        *minor = serverMinor;
        return 0u;
    };
    // The 64-bit hardware id arrives split in two words. For example, high 0xA001 and low 0x105
    // rebuild 0x0000A001'00000105.
    table.openInstance = [this](u32, u32* instance, u32 low, u32 high, ZKVCallback callback, void* context, u32) {
        return openInstance(instance, std::uint64_t(high) << 32 | low, callback, context);
    };
    // Every open returns the same kSession and replaces the stored session callback, so only the
    // latest registration receives session packets.
    table.openSession = [this](u32* session, ZKVCallback callback, void* context, u32) {
        std::lock_guard lock(m_mutex);
        *session = kSession;
        m_sessionCallback = callback;
        m_sessionContext = context;
        return 0u;
    };
    table.instanceProperties = [this](u32, u32 index, _BASIC_HARDWARE_INSTANCE_PROPS* properties) {
        std::lock_guard lock(m_mutex);
        // An index fails with kUnknownDevice if it is at or past failPropertiesFrom, if it is past
        // the held devices (including those counted only through extraCount), or if the record
        // reports an unexpected size.
        if (index >= failPropertiesFrom || index >= m_devices.size() ||
            properties->recordSize() != _BASIC_HARDWARE_INSTANCE_PROPS::kSize)
            return kUnknownDevice;
        const Device& device = m_devices[index];
        properties->setHardwareId(device.hardwareId);
        properties->setLocationId(device.location);
        properties->setFirmware(device.firmware);
        return 0u;
    };
    table.instanceCount = [this](u32, u32* count) {
        std::lock_guard lock(m_mutex);
        *count = u32(m_devices.size()) + extraCount;
        // The count is written even when countResult reports a failure.
        return countResult;
    };
    table.setProperty = [this](u32 session, u32 instance, PropertyRequest* request, u32 one, u32 timeoutMs) {
        return transact(session, instance, request, one, timeoutMs, true);
    };
    return table;
}

void FakeHardwareService::addDevice(const Device& device)
{
    std::lock_guard lock(m_mutex);
    m_devices.push_back(device);
}

void FakeHardwareService::setReply(u32 code, u32 item, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_replies[{code, item}] = reply;
}

std::vector<FakeHardwareService::Received> FakeHardwareService::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<FakeHardwareService::u32> FakeHardwareService::closedHandles() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int FakeHardwareService::driverCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_driverCalls;
}

FakeHardwareService::u32 FakeHardwareService::transact(u32 session, u32 instance, PropertyRequest* request, u32 one,
                                                       u32 timeoutMs, bool set)
{
    std::lock_guard lock(m_mutex);
    // Every call, read or set, is recorded with a copy of the request as it arrived, before any
    // reply is written into it.
    m_received.push_back({*request, session, instance, one, timeoutMs, set});
    // Sets only report setResult; they change no stored reply and no device.
    if (set)
        return setResult;
    // The channel code is answered per device by matching the instance handle rather than from
    // m_replies; handle 0x101 gets that device's channel.
    if (request->code() == kChannelCode) {
        const auto device = std::find_if(m_devices.begin(), m_devices.end(),
                                         [instance](const Device& d) { return d.handle == instance; });
        if (device == m_devices.end()) {
            request->setStatus(kUnknownDevice);
            // The failure goes into the request's status while the call itself returns 0.
            return 0;
        }
        request->setValue(device->channel);
        return 0;
    }
    // All other reads are keyed by code and item only, so one reply serves every device.
    const auto found = m_replies.find({request->code(), request->item()});
    if (found == m_replies.end()) {
        request->setStatus(kUnknownProperty);
        return 0;
    }
    request->setStatus(found->second.status);
    request->setValue(found->second.value);
    // The call's return value comes from Reply.call, independently of the status written into the
    // request.
    return found->second.call;
}

FakeHardwareService::u32 FakeHardwareService::driverString(char* buffer, u32* size)
{
    std::lock_guard lock(m_mutex);
    ++m_driverCalls;
    // The needed size counts the terminating zero: the default "fake driver" has 11 characters and
    // needs 12.
    const auto needed = u32(driver.size() + 1);
    if (*size < needed) {
        *size = driverSizeOverride ? driverSizeOverride : needed;
        return ZKVEntryTable::kBufferTooSmall;
    }
    std::memcpy(buffer, driver.c_str(), needed);
    return 0;
}

FakeHardwareService::u32 FakeHardwareService::openInstance(u32* instance, std::uint64_t id, ZKVCallback callback,
                                                           void* context)
{
    std::lock_guard lock(m_mutex);
    const auto device =
        std::find_if(m_devices.begin(), m_devices.end(), [id](const Device& d) { return d.hardwareId == id; });
    if (device == m_devices.end())
        return kUnknownDevice;
    *instance = device->handle;
    // Only the most recently opened instance's callback and context are kept for instance packets.
    m_instanceCallback = callback;
    m_instanceContext = context;
    return 0;
}

void FakeHardwareService::sendSession(const _PORT_PACKET_FORMAT& packet) { post(packet, true); }

void FakeHardwareService::sendInstance(const _PORT_PACKET_FORMAT& packet) { post(packet, false); }

void FakeHardwareService::post(const _PORT_PACKET_FORMAT& packet, bool session)
{
    {
        std::lock_guard lock(m_mutex);
        // The packet is copied into the queue, so the caller's packet may go away as soon as this
        // returns.
        m_pending.push_back({packet, session});
    }
    m_wake.notify_all();
}

void FakeHardwareService::drain()
{
    std::unique_lock lock(m_mutex);
    // Both conditions are needed because the worker pops a packet before calling back with it, so
    // an empty queue alone does not mean it was delivered.
    m_wake.wait(lock, [this] { return m_pending.empty() && !m_delivering; });
}

void FakeHardwareService::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        // Stop is checked before the queue, so packets still pending at destruction are not
        // delivered.
        if (m_stop)
            return;
        Pending next = m_pending.front();
        m_pending.pop_front();
        // The callback and context are read at delivery time, so a packet goes to whichever client
        // had registered by then, not by the time it was sent.
        const ZKVCallback callback = next.session ? m_sessionCallback : m_instanceCallback;
        void* const context = next.session ? m_sessionContext : m_instanceContext;
        m_delivering = true;
        // The lock is released during the callback so the client can call back into the entry
        // table, which locks the same mutex, without deadlocking.
        lock.unlock();
        if (callback)
            callback(&next.packet, context);
        lock.lock();
        m_delivering = false;
        // Wakes drain() waiters, which check m_delivering as well as the queue.
        m_wake.notify_all();
    }
}

ChannelReceiver::ChannelReceiver()
{
    // The object is moved before the thread starts, so queued connections to it run on m_thread.
    m_object.moveToThread(&m_thread);
    m_thread.start();
}

ChannelReceiver::~ChannelReceiver()
{
    m_thread.quit();
    m_thread.wait();
}

void ChannelReceiver::settle()
{
    // First delivers events already posted to the calling thread, so relays through the GUI thread
    // reach the receiver's queue.
    QCoreApplication::sendPostedEvents();
    // A blocking queued call returns only after m_thread has handled every event queued before it,
    // and so it cannot be made from m_thread itself.
    QMetaObject::invokeMethod(
        &m_object, [] {}, Qt::BlockingQueuedConnection);
}

QList<QPair<int, int>> ChannelReceiver::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool ChannelReceiver::allInItsThread() const
{
    std::lock_guard lock(m_mutex);
    return m_allInThread;
}

void ChannelReceiver::record(int instance, int channel)
{
    std::lock_guard lock(m_mutex);
    m_received.append({instance, channel});
    // The flag is sticky: a single record from any other thread makes allInItsThread false from
    // then on.
    m_allInThread = m_allInThread && QThread::currentThread() == &m_thread;
}

_PORT_PACKET_FORMAT arrival(std::uint64_t hardwareId, std::uint32_t location, std::uint32_t word)
{
    _PORT_PACKET_FORMAT packet;
    packet.setType(_PORT_PACKET_FORMAT::kDeviceArrival);
    packet.setHardwareId(hardwareId);
    packet.setLocationId(location);
    // The extra word is what the client later exposes as the listed entry's arrival word.
    packet.setExtraWord(word);
    return packet;
}

_PORT_PACKET_FORMAT departure(std::uint32_t location)
{
    _PORT_PACKET_FORMAT packet;
    packet.setType(_PORT_PACKET_FORMAT::kDeviceDeparture);
    packet.setLocationId(location);
    return packet;
}

_PORT_PACKET_FORMAT propertyChange(std::uint64_t hardwareId, std::uint32_t location, std::uint32_t code,
                                   std::uint32_t value)
{
    _PORT_PACKET_FORMAT packet;
    packet.setType(_PORT_PACKET_FORMAT::kPropertyChange);
    packet.setHardwareId(hardwareId);
    // A property change carries the location in the extra-word slot, not in the location field.
    packet.setExtraWord(location);
    packet.setPropertyCode(code);
    packet.setPropertyValue(value);
    return packet;
}

}  // namespace orvane::test
