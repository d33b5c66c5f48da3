/*
 * Runs the hardware-control client's session and instance list, and turns the service's
 * notifications into channel signals. OpenSession comes first: later calls pass m_session, and the
 * service calls MySessionCallback and MyHWInstanceCallback with this object as context.
 * OpenAllInstances fills m_instances from the service's listing and opens each device; arrival and
 * departure notifications then add and remove entries through OpenNewInstance and
 * CloseOldInstance. m_instancesMutex guards the list between notification threads and getters, and
 * openInstance leaves the handle it got in m_currentInstance for its callers to store.
 */
#include "audio/engine/hwcontrol/mac_zkv_control.h"

#include "audio/engine/hwcontrol/zkv_call.h"
#include "platform/usb/usb_devices.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <cstring>

namespace dj::audio {

using zkv::call;

namespace {

// The MIDI channel property of a device, and the highest channel.
constexpr std::uint32_t kChannelCode = 97;
constexpr std::uint32_t kHighestChannel = 15;

// All slots are -1, so until bindForTesting supplies a table, GetHardwareIndexFromParameter
// answers -1 for each model and MyHWInstanceCallback sends nothing.
ZKVModelTable noModels()
{
    ZKVModelTable models;
    models.fill(-1);
    return models;
}

// Values 0 to 15 pass through unchanged; anything larger gives -1, so 15 gives 15 and 16 gives -1.
int channelOf(std::uint32_t value) { return value <= kHighestChannel ? int(value) : -1; }

}  // namespace

MacZKVControl::MacZKVControl() : m_models(noModels()) {}

// With an empty table each later call through zkv::call returns kNoEntry; the 0 result does not
// depend on anything.
int MacZKVControl::init()
{
    m_entries = ZKVEntryTable();
    return 0;
}

// Only the two tables are replaced; the instance list, session and current instance keep their
// values.
void MacZKVControl::bindForTesting(ZKVEntryTable entries, const ZKVModelTable& models)
{
    m_entries = std::move(entries);
    m_models = models;
}

// Returns a copy taken under the lock, so a caller can walk it while notifications change the
// list.
QVector<Device_info> MacZKVControl::instances() const
{
    QMutexLocker lock(&m_instancesMutex);
    return m_instances;
}

// m_session is written only when the service reports success, so a failed open keeps the previous
// value, kNoHandle at start. The service gets this object as the context of the session's
// notifications.
bool MacZKVControl::OpenSession()
{
    std::uint32_t session = m_session;
    if (call(m_entries.openSession, &session, &MacZKVControl::MySessionCallback, static_cast<void*>(this), 0u) != 0)
        return false;
    m_session = session;
    return true;
}

// The service's result is dropped and m_session keeps its value.
void MacZKVControl::CloseSession() { call(m_entries.closeSession, std::uint32_t(m_session)); }

// The hardware id is sent as two 32-bit halves, low first: 0x0000000100000002 goes as 2 and 1.
// m_currentInstance reads kNoHandle while the call runs and then holds whatever handle the service
// wrote, still kNoHandle if it wrote none; the return is the service's result code.
std::uint32_t MacZKVControl::openInstance(std::uint64_t hardwareId)
{
    std::uint32_t handle = kNoHandle;
    m_currentInstance = handle;
    const std::uint32_t result =
        call(m_entries.openInstance, std::uint32_t(m_session), &handle, std::uint32_t(hardwareId),
             std::uint32_t(hardwareId >> 32), &MacZKVControl::MyHWInstanceCallback, static_cast<void*>(this), 0u);
    m_currentInstance = handle;
    return result;
}

bool MacZKVControl::OpenAllInstances()
{
    std::uint32_t count = 0;
    // Without a count nothing is listed or opened; new entries are appended to whatever the list
    // already holds.
    if (call(m_entries.instanceCount, std::uint32_t(m_session), &count) != 0)
        return false;
    int added = 0;
    // index and added rise together, so with 10 reported devices only indexes 0 to 7 are listed. A
    // failed properties read ends the listing and keeps the entries read before it.
    for (std::uint32_t index = 0; index < count && added < kMaxInstances; ++index, ++added) {
        Device_info entry;
        // The size field has to be set before the call, as the entry table requires.
        entry.properties.setRecordSize(_BASIC_HARDWARE_INSTANCE_PROPS::kSize);
        if (call(m_entries.instanceProperties, std::uint32_t(m_session), index, &entry.properties) != 0)
            break;
        QMutexLocker lock(&m_instancesMutex);
        m_instances.append(entry);
    }
    // Opening works on a snapshot so that no lock is held while the service is called; a
    // notification handled meanwhile can still take the lock.
    const QVector<Device_info> listed = instances();
    bool allOpened = true;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // openInstance stands left of &&, so it runs for every listed device even after a failure;
        // one failure makes the result false.
        allOpened = openInstance(listed[i].properties.hardwareId()) == 0 && allOpened;
        // A notification may have changed the list meanwhile: the handle goes
        // to the entry only while it is still the same device.
        QMutexLocker lock(&m_instancesMutex);
        if (i < m_instances.size() && m_instances[i].properties.locationId() == listed[i].properties.locationId())
            m_instances[i].instanceHandle = m_currentInstance;
    }
    return allOpened;
}

// An entry is added only after a successful open and carries the handle left in m_currentInstance;
// a failed open adds nothing.
bool MacZKVControl::OpenNewInstance(_BASIC_HARDWARE_INSTANCE_PROPS properties)
{
    if (openInstance(properties.hardwareId()) != 0) {
        qDebug() << "Error: Device could not be added to list";
        return false;
    }
    {
        QMutexLocker lock(&m_instancesMutex);
        m_instances.append(Device_info{properties, m_currentInstance});
    }
    qDebug() << "Device added to list";
    return true;
}

// The first entry with that location leaves the list before the service's close call, so a failed
// close still drops it and answers false. An unknown location answers false without calling the
// service.
bool MacZKVControl::CloseOldInstance(unsigned long location)
{
    std::uint32_t handle = 0;
    {
        QMutexLocker lock(&m_instancesMutex);
        auto found = std::find_if(m_instances.begin(), m_instances.end(), [location](const Device_info& entry) {
            return entry.properties.locationId() == location;
        });
        if (found == m_instances.end())
            return false;
        handle = found->instanceHandle;
        m_instances.erase(found);
    }
    if (call(m_entries.closeInstance, std::uint32_t(m_session), handle) != 0)
        return false;
    qDebug() << "Device Unplugged";
    return true;
}

// An unknown location yields key -1, sent as handle 0xFFFFFFFF. The read has kind 4 and item 0; a
// failed call or status, or a value above 15, gives -1.
int MacZKVControl::GetMidiOutChannel(int location)
{
    const auto handle = std::uint32_t(GetHardwareKeyfromLocationID(location));
    const Reply reply = transact(PropertyRequest::kReadWriteKind, kChannelCode, 0, m_session, handle);
    return reply.ok() ? channelOf(reply.value) : -1;
}

// The int is copied with memcpy, so the endpoint needs no int alignment; a null endpoint gives -1
// without a lookup.
int MacZKVControl::GetDeviceInstanceFromCoreMIDIId(void* endpoint)
{
    if (!endpoint)
        return -1;
    int card = -1;
    std::memcpy(&card, endpoint, sizeof card);
    return usb::soundCardLocation(card);
}

// The first entry with that hardware id decides; -1 when none matches.
int MacZKVControl::GetLocationIDfromHardwareID(unsigned long long id)
{
    QMutexLocker lock(&m_instancesMutex);
    for (const Device_info& entry : m_instances) {
        if (entry.properties.hardwareId() == id)
            return int(entry.properties.locationId());
    }
    return -1;
}

// All bits set is the not-found answer.
unsigned long long MacZKVControl::GetHardwareIDfromLocationID(int location)
{
    QMutexLocker lock(&m_instancesMutex);
    for (const Device_info& entry : m_instances) {
        if (entry.properties.locationId() == std::uint32_t(location))
            return entry.properties.hardwareId();
    }
    return ~0ull;
}

// An entry listed by OpenAllInstances holds the handle openInstance left even when that open
// failed; -1 when no entry has the location.
int MacZKVControl::GetHardwareKeyfromLocationID(int location)
{
    QMutexLocker lock(&m_instancesMutex);
    for (const Device_info& entry : m_instances) {
        if (entry.properties.locationId() == std::uint32_t(location))
            return int(entry.instanceHandle);
    }
    return -1;
}

// Asks the service rather than the local list, in the given session, so the answer is the device's
// position in the service's current listing. Any failed call gives -1 instead of skipping that
// index.
int MacZKVControl::GetHardwareIndex(unsigned long long id, unsigned long session)
{
    // A service that reports more devices than this is not believed.
    constexpr std::uint32_t kMaxIndexes = 256;
    std::uint32_t count = 0;
    if (call(m_entries.instanceCount, std::uint32_t(session), &count) != 0)
        return -1;
    for (std::uint32_t index = 0; index < count && index < kMaxIndexes; ++index) {
        _BASIC_HARDWARE_INSTANCE_PROPS properties;
        properties.setRecordSize(_BASIC_HARDWARE_INSTANCE_PROPS::kSize);
        if (call(m_entries.instanceProperties, std::uint32_t(session), index, &properties) != 0)
            return -1;
        if (properties.hardwareId() == id)
            return int(index);
    }
    return -1;
}

// The model is the parameter's low byte, and models 2 to 20 map to slots 0 to 18: a parameter of
// 0x1205 has model 5 and answers m_models[3]. Other models give -1.
int MacZKVControl::GetHardwareIndexFromParameter(unsigned long long parameter)
{
    constexpr unsigned kFirstModel = 2;
    const unsigned model = unsigned(parameter & 0xFF);
    if (model < kFirstModel || model >= kFirstModel + m_models.size())
        return -1;
    return m_models[model - kFirstModel];
}

// A departure removes the device by location; an arrival rebuilds its instance properties from the
// packet and opens it; other types return before any signal. Either change is followed by a
// channel read for that location, and after a departure the entry is already gone, so the read is
// sent with handle 0xFFFFFFFF.
void MacZKVControl::MySessionCallback(_PORT_PACKET_FORMAT* packet, void* context)
{
    auto* client = static_cast<MacZKVControl*>(context);
    if (!packet || !client)
        return;
    const std::uint32_t location = packet->locationId();
    if (packet->type() == _PORT_PACKET_FORMAT::kDeviceDeparture) {
        client->CloseOldInstance(location);
    } else if (packet->type() == _PORT_PACKET_FORMAT::kDeviceArrival) {
        _BASIC_HARDWARE_INSTANCE_PROPS properties;
        properties.setRecordSize(_BASIC_HARDWARE_INSTANCE_PROPS::kSize);
        properties.setHardwareId(packet->hardwareId());
        properties.setLocationId(location);
        properties.setArrivalWord(packet->extraWord());
        client->OpenNewInstance(properties);
    } else {
        return;
    }
    const int channel = client->GetMidiOutChannel(int(location));
    emit client->midi_channel_changed(int(location), channel);
}

// Only property changes count: the model in the low byte of the packet's hardware id picks the
// code that carries the channel, and the signal names the device by the location id in extraWord.
void MacZKVControl::MyHWInstanceCallback(_PORT_PACKET_FORMAT* packet, void* context)
{
    auto* client = static_cast<MacZKVControl*>(context);
    if (!packet || !client || packet->type() != _PORT_PACKET_FORMAT::kPropertyChange)
        return;
    const int expected = client->GetHardwareIndexFromParameter(packet->hardwareId());
    // A model without a channel property sends nothing, whatever the code.
    if (expected == -1 || packet->propertyCode() != std::uint32_t(expected))
        return;
    // A value that is no MIDI channel is sent as none, so that the device
    // keeps its own rule instead of a corrupt status byte.
    emit client->midi_channel_changed(int(packet->extraWord()), channelOf(packet->propertyValue()));
}

}  // namespace dj::audio

#include "moc_mac_zkv_control.cpp"
