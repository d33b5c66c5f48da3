#pragma once
// The controller engine: the one object that owns every controller connection
// of the application and lives in the GUI thread. So far it gives the input
// threads (and later the output devices) the shared HID handles of their
// consoles; opening the consoles, relaying their actions and the device
// monitor join it later.
#include "controllers/hid_device_provider.h"
#include "controllers/types/console_id.h"
#include "platform/hid/hid.h"

#include <QtCore/QObject>

#include <atomic>

namespace dj::midi {

class MidiController : public QObject {
    Q_OBJECT
public:
    // The engine, created on first use. Any thread: one made outside the
    // application's thread is handed over to it.
    static MidiController* instance();
    // Deletes the engine when there is one. GUI thread, at shut-down.
    static void release();

    explicit MidiController(QObject* parent = nullptr);
    ~MidiController() override;
    MidiController(const MidiController&) = delete;
    MidiController& operator=(const MidiController&) = delete;

    // The console's shared HID handle (null for a console that is not HID or
    // a device that does not open), and giving it back: true when the device
    // was closed by this call. Any thread.
    hid::hid_device* getHIDHandleForDevice(dj::console_id id);
    bool closeHIDDevice(dj::console_id id);

    // Shared by all consoles: built before main runs, destroyed at exit.
    static HIDDeviceProvider _hidDeviceProvider;

private:
    static std::atomic<MidiController*> _instance;
};

}  // namespace dj::midi
