#pragma once
// The one object through which the program uses the hardware-control client:
// which device instance a MIDI port belongs to, on which MIDI channel that
// device sends, and the relay of the client's channel changes. Unbound in the
// program: Init() fails and both questions answer -1.

#include "audio/engine/hwcontrol/mac_zkv_control.h"

#include <QtCore/QObject>

namespace dj::audio {

class ZKVManager : public QObject {
    Q_OBJECT

public:
    explicit ZKVManager(QObject* parent = nullptr);

    // The process-wide manager, created without a parent at first use and
    // never deleted.
    static ZKVManager* instance();

    void Init();
    int GetDeviceInstanceFromCoreMIDIId(void* endpoint);
    int GetMidiOutChannel(int instance);

    bool initialised() const { return m_initialised; }
    MacZKVControl& client() { return m_client; }

signals:
    void midi_channel_changed(int instance_id, int channel);

private:
    static ZKVManager* s_instance;

    bool m_initialised = false;
    MacZKVControl m_client;
};

}  // namespace dj::audio
