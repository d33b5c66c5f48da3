#pragma once
// The client of the maker's hardware-control service: a session, the device
// instances that the service reports, property requests to the current
// instance and the service's notifications. Without a bound service every
// question answers its failure value.

#include "audio/engine/hwcontrol/device_info.h"
#include "audio/engine/hwcontrol/zkv_entry_table.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <atomic>
#include <cstdint>

namespace dj::audio {

using CONTROL_TYPE = std::uint32_t;

class MacZKVControl : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint32_t kNoHandle = 0xDBDB0000;
    static constexpr int kMaxInstances = 8;

    MacZKVControl();

    // Empties the entry table; 0: no service is bound.
    int init();

    bool OpenSession();
    void CloseSession();
    bool OpenAllInstances();
    bool OpenNewInstance(_BASIC_HARDWARE_INSTANCE_PROPS properties);
    bool CloseOldInstance(unsigned long location);

    int GetMidiOutChannel(int location);
    // The endpoint points to the ALSA card number (int) of the MIDI port;
    // the answer is that card's USB location, -1 when it is none.
    int GetDeviceInstanceFromCoreMIDIId(void* endpoint);

    int GetLocationIDfromHardwareID(unsigned long long id);
    unsigned long long GetHardwareIDfromLocationID(int location);
    int GetHardwareKeyfromLocationID(int location);
    int GetHardwareIndex(unsigned long long id, unsigned long session);
    int GetHardwareIndexFromParameter(unsigned long long parameter);

    std::uint32_t ReadBasicProp(CONTROL_TYPE kind, std::uint32_t code, std::uint32_t& out, std::uint32_t session,
                                std::uint32_t instance);
    std::uint32_t SetBasicProp(CONTROL_TYPE kind, std::uint32_t code, std::uint32_t value, std::uint32_t session,
                               std::uint32_t instance);
    std::uint32_t ReadSequencedProp(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t item, std::uint32_t session,
                                    std::uint32_t instance);
    std::uint32_t ReadSequencedProp2(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t item, std::uint32_t session,
                                     std::uint32_t instance);
    std::uint32_t ReadSequencedPropNew(CONTROL_TYPE code, std::uint32_t& out, std::uint32_t session,
                                       std::uint32_t instance);
    std::uint32_t SetSequencedProp(CONTROL_TYPE code, std::uint32_t value, std::uint32_t item, std::uint32_t session,
                                   std::uint32_t instance);
    std::uint32_t SetSequencedPropNew(CONTROL_TYPE code, std::uint32_t value, std::uint32_t session,
                                      std::uint32_t instance);

    int GetVolumeforSlider(int slider);
    bool GetMuteFor(int side);
    int GetProximitySenzor();
    int GetVelocity(int which);
    int GetSensitivity();
    int GetJWs();
    int GetCrossFader();
    int GetHeadphoneLine();
    int GetMidiPitchResolution();
    QString GetMidiMap();
    int GetDeckMode() { return -1; }
    int GetMixOutput() { return -1; }
    int getNumInputChannels() { return -1; }
    int getNumOutputChannels() { return -1; }
    QString GetFirmware();
    QString GetDriver();
    QString GetServerVersion();
    QString GetApiVersion();
    QString GetSerial();

    // Notification callbacks handed to the service (context: the client).
    static void MyHWInstanceCallback(_PORT_PACKET_FORMAT* packet, void* context);
    static void MySessionCallback(_PORT_PACKET_FORMAT* packet, void* context);

    // Test seam: a service and its model table in place of the empty ones,
    // and the device that the firmware text names.
    void bindForTesting(ZKVEntryTable entries, const ZKVModelTable& models);
    void setCurrentHardwareIdForTesting(unsigned long long id) { m_currentHardwareId = id; }
    QVector<Device_info> instances() const;
    std::uint32_t session() const { return m_session; }
    std::uint32_t currentInstance() const { return m_currentInstance; }

signals:
    void midi_channel_changed(int instance_id, int channel);
    void RespondToDeviceArrival(quint64 devUID);
    void RespondToDeviceDeparture(quint64 devUID);
    void RespondToSeverExited();
    void respondToControlChange(int uid, bool comute);

private:
    struct Reply {
        std::uint32_t call;
        std::uint32_t status;
        std::uint32_t value;
        bool ok() const { return call == 0 && status == 0; }
    };
    // A request of kind 4 to the current instance in the current session.
    Reply ask(std::uint32_t code, std::uint32_t item = 0);
    Reply transact(std::uint32_t kind, std::uint32_t code, std::uint32_t item, std::uint32_t session,
                   std::uint32_t instance);
    // A read that takes the value whenever the reply status is 0.
    std::uint32_t readSequenced(std::uint32_t kind, CONTROL_TYPE code, std::uint32_t& out, std::uint32_t item,
                                std::uint32_t session, std::uint32_t instance);
    std::uint32_t setProperty(std::uint32_t kind, std::uint32_t code, std::uint32_t item, std::uint32_t value,
                              std::uint32_t session, std::uint32_t instance);
    int limited(std::uint32_t code, std::uint32_t highest);
    std::uint32_t openInstance(std::uint64_t hardwareId);

    ZKVEntryTable m_entries;
    ZKVModelTable m_models;
    // Guards the instance list between the notification threads and the getters.
    mutable QMutex m_instancesMutex;
    QVector<Device_info> m_instances;
    std::uint64_t m_currentHardwareId = ~std::uint64_t(0);
    std::atomic<std::uint32_t> m_currentInstance{kNoHandle};
    std::atomic<std::uint32_t> m_session{kNoHandle};
};

}  // namespace dj::audio
