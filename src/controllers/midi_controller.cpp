#include "controllers/midi_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QThread>

namespace dj::midi {

HIDDeviceProvider MidiController::_hidDeviceProvider;
std::atomic<MidiController*> MidiController::_instance{nullptr};

namespace {

// Serialises the creation of the engine (an input thread may ask first).
QMutex& creationMutex()
{
    static QMutex mutex;
    return mutex;
}

}  // namespace

MidiController* MidiController::instance()
{
    if (MidiController* engine = _instance.load(std::memory_order_acquire))
        return engine;
    QMutexLocker lock(&creationMutex());
    if (MidiController* engine = _instance.load(std::memory_order_acquire))
        return engine;
    auto* engine = new MidiController(nullptr);
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && engine->thread() != app->thread())
        engine->moveToThread(app->thread());
    _instance.store(engine, std::memory_order_release);
    return engine;
}

// The pointer is cleared only after the destructor has run: what the engine
// stops while it goes (its input threads give their handles back) reaches
// this engine, not a new one.
void MidiController::release()
{
    QMutexLocker lock(&creationMutex());
    MidiController* engine = _instance.load(std::memory_order_acquire);
    if (!engine)
        return;
    delete engine;
    _instance.store(nullptr, std::memory_order_release);
}

MidiController::MidiController(QObject* parent) : QObject(parent) { hid::hid_init(); }

MidiController::~MidiController() { hid::hid_exit(); }

hid::hid_device* MidiController::getHIDHandleForDevice(dj::console_id id)
{
    return _hidDeviceProvider.getHIDHandleForDevice(std::move(id));
}

bool MidiController::closeHIDDevice(dj::console_id id) { return _hidDeviceProvider.closeHIDDevice(std::move(id)); }

}  // namespace dj::midi
