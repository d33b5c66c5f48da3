/*
 * Implements the process-wide controller engine. instance() creates it lazily under a
 * double-checked lock and hands it to the application's thread, and release() deletes it. A
 * connect pass first drops input threads and output devices of consoles no longer in the settings.
 * It may then restart the MIDI layer and rescan when the device set changed, and finally opens an
 * input thread and an output device for each configured console through every matching device
 * record. m_mutex, a recursive mutex, serialises every PortMidi initialise, terminate and
 * device-set test, including the monitor's. The audio engine's state signals are relayed
 * one-to-one to every open output device.
 */
#include "controllers/midi_controller.h"

#include "app/base/app_settings.h"
#include "controllers/midi_device_scan.h"
#include "controllers/midi_input_thread.h"
#include "controllers/midi_monitor_thread.h"
#include "controllers/midi_output_device.h"
#include "platform/midi/midi.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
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

bool configured(const QList<dj::console_id>& consoles, const dj::console_id& id) { return consoles.contains(id); }

}  // namespace

MidiController* MidiController::instance()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees a fully constructed engine.
    if (MidiController* engine = _instance.load(std::memory_order_acquire))
        return engine;
    QMutexLocker lock(&creationMutex());
    // Checked again under the lock so that two threads racing here create only one engine.
    if (MidiController* engine = _instance.load(std::memory_order_acquire))
        return engine;
    auto* engine = new MidiController(nullptr);
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the engine stays in the thread that created it.
    if (app && engine->thread() != app->thread())
        engine->moveToThread(app->thread());
    _instance.store(engine, std::memory_order_release);
    return engine;
}

// The pointer is cleared only after the destructor has run: what the engine
// stops while it goes (its monitor, its input threads giving their handles
// back) reaches this engine, never a new one.
void MidiController::release()
{
    QMutexLocker lock(&creationMutex());
    MidiController* engine = _instance.load(std::memory_order_acquire);
    if (!engine)
        return;
    delete engine;
    _instance.store(nullptr, std::memory_order_release);
}

MidiController::MidiController(QObject* parent)
    : QObject(parent), m_statusTimer(this), m_monitorPeriod(MidiMonitorThread::defaultPeriod)
{
    // Single-shot: the status report runs once after Init(), not periodically.
    m_statusTimer.setInterval(defaultStatusDelay);
    m_statusTimer.setSingleShot(true);
    hid::hid_init();
}

MidiController::~MidiController()
{
    // The monitor goes first, then every console with its on-exit lines, then the HID library that
    // the constructor initialised.
    delete m_monitor;
    m_monitor = nullptr;
    DisconnectMIDIDevices(true);
    hid::hid_exit();
}

void MidiController::setTimings(std::chrono::milliseconds statusDelay, std::chrono::milliseconds monitorPeriod)
{
    m_statusTimer.setInterval(statusDelay);
    // Read only when Init() creates the monitor, so a period set after Init() does not reach it.
    m_monitorPeriod = monitorPeriod;
}

void MidiController::Init()
{
    {
        QMutexLocker lock(&m_mutex);
        ::midi::Pm_Initialize();
    }
    m_monitor = new MidiMonitorThread(m_monitorPeriod);
    // Queued, so the rescan runs in the engine's thread and not in the monitor's.
    connect(m_monitor, &MidiMonitorThread::midiChanged, this, &MidiController::receiveMIDIDevChanged,
            Qt::QueuedConnection);
    connect(&m_statusTimer, &QTimer::timeout, this, &MidiController::CheckMidiStatus);
    m_monitor->start(QThread::InheritPriority);
    m_monitor->setPriority(QThread::LowestPriority);
    // The records of the ports present now: without them the first pass
    // would open nothing until the device set changes.
    scanDevices();
    ConnectMIDIDevices();
    connect(&dj::global_settings, &app_settings::settings_changed, this, &MidiController::midi_settings_changed);
    // Set only after the first connect pass, so input threads opened by Init() start without
    // takeover; CheckMidiStatus turns it on for those that run. Threads opened later start with
    // it.
    if (!m_timerStarted) {
        m_timerStarted = true;
        m_statusTimer.start();
    }
}

void MidiController::ConnectMIDIDevices() { connectConsoles(true); }

void MidiController::connectConsoles(bool rescan)
{
    QList<dj::console_id> toOpen = dj::global_settings.controllers.get();
    // A console whose input thread survives is taken off toOpen so it is not opened a second time.
    closeUnconfigured(toOpen);
    // A rescan has connected every configured console through a pass of its
    // own: walking the list made before it would open a console twice.
    if (rescan && update_port_midi_if_needed())
        return;
    const QList<MidiDevice> records = m_devices;
    if (records.isEmpty())
        return;
    // A console is opened once for every record that matches it.
    for (const dj::console_id& console : std::as_const(toOpen)) {
        for (const MidiDevice& record : records) {
            if (!(console == record.id))
                continue;
            if (record.hasInput)
                openInput(record);
            if (record.hasOutput)
                openOutput(record);
        }
    }
}

// Keeps the threads and devices of configured consoles (a kept thread takes
// its console off `toOpen`) and deletes the others without on-exit lines.
void MidiController::closeUnconfigured(QList<dj::console_id>& toOpen)
{
    const QList<dj::console_id> consoles = toOpen;
    // erase() returns the next element, so the iterator advances only on the kept branch.
    for (auto it = m_inputThreads.begin(); it != m_inputThreads.end();) {
        if (configured(consoles, it->id)) {
            toOpen.removeOne(it->id);
            ++it;
            continue;
        }
        delete it->thread;
        it = m_inputThreads.erase(it);
    }
    for (auto it = m_outputDevices.begin(); it != m_outputDevices.end();) {
        if (configured(consoles, (*it)->getDevID())) {
            ++it;
            continue;
        }
        delete *it;
        it = m_outputDevices.erase(it);
    }
}

// The thread serves the record's identity, not the configured one.
void MidiController::openInput(const MidiDevice& record)
{
    // No parent: the thread is owned through m_inputThreads and deleted by closeUnconfigured or
    // DisconnectMIDIDevices.
    auto* thread = new MidiInputThread(record.id, nullptr);
    registerControllerMetaTypes();
    registerVocabularyMetaTypes();
    connect(thread, &MidiInputThread::send_midi_input, this, &MidiController::send_midi_input);
    connect(thread, &MidiInputThread::send_midi_action, this, &MidiController::send_midi_action,
            Qt::DirectConnection);
    connect(thread, &MidiInputThread::midi_input_running, this, &MidiController::update_all_controls);
    if (m_timerStarted)
        thread->SetUseShadow(true);
    thread->start(QThread::InheritPriority);
    thread->setPriority(QThread::LowestPriority);
    m_inputThreads.append({record.id, thread});
}

void MidiController::openOutput(const MidiDevice& record)
{
    const dj::console_id& id = record.id;
    // The on-start and on-exit lines and the switches are looked up by identity; a console without
    // an entry gets default-constructed values.
    auto* device = new MidiOutputDevice(id, record.outputEndpoint, dj::global_settings.midi_onstart.get().value(id),
                                        dj::global_settings.midi_onexit.get().value(id),
                                        dj::global_settings.controller_switches.get().value(id));
    // An output that fails to open is discarded before any signal is connected, so it never
    // receives audio state.
    if (!device->isOpen()) {
        delete device;
        return;
    }
    connect(this, &MidiController::send_audio_property_changed, device,
            &MidiOutputDevice::received_audio_property_changed);
    connect(this, &MidiController::send_audio_visuals_changed, device,
            &MidiOutputDevice::receive_audio_visuals_changed);
    connect(this, &MidiController::send_audio_position_changed, device,
            &MidiOutputDevice::received_audio_position_changed);
    m_outputDevices.append(device);
}

void MidiController::DisconnectMIDIDevices(bool sendExitMessages)
{
    for (const in_thread_element& entry : std::as_const(m_inputThreads))
        delete entry.thread;
    m_inputThreads.clear();
    for (MidiOutputDevice* device : std::as_const(m_outputDevices)) {
        if (sendExitMessages)
            device->DisconnectConsole();
        delete device;
    }
    m_outputDevices.clear();
    // Recursive mutex: restartIfChanged already holds it when it calls this method.
    QMutexLocker lock(&m_mutex);
    ::midi::Pm_Terminate();
}

bool MidiController::Port_midi_needs_update()
{
    QMutexLocker lock(&m_mutex);
    return ::midi::Pm_Needs_Update() != 0;
}

// The mutex stays held from the test to the new initialisation (which takes
// the digest), so the monitor's test never runs between them.
bool MidiController::restartIfChanged()
{
    QMutexLocker lock(&m_mutex);
    // Nonzero from PortMidi means the device set changed since the last initialisation.
    if (::midi::Pm_Needs_Update() == 0)
        return false;
    DisconnectMIDIDevices(false);
    ::midi::Pm_Terminate();
    ::midi::Pm_Initialize();
    return true;
}

bool MidiController::update_port_midi_if_needed()
{
    if (!restartIfChanged())
        return false;
    scanDevices();
    // After the restart nothing is open, so this pass opens every configured console that a new
    // record matches.
    connectConsoles(false);
    return true;
}

void MidiController::scanDevices()
{
    // Identities are asked for before the records are published in m_devices.
    QList<MidiDevice> records = readDeviceRecords();
    askIdentities(records);
    m_devices = records;
}

QList<MidiDevice> MidiController::enum_midi_device_names()
{
    // Calling this can close and reopen every console as a side effect.
    update_port_midi_if_needed();
    return m_devices;
}

void MidiController::midi_settings_changed(dj::SettingsCategory_enum category)
{
    if (category == SETTINGS_midi)
        ConnectMIDIDevices();
}

void MidiController::receiveMIDIDevChanged()
{
    update_port_midi_if_needed();
    emit midi_device_changed();
}

void MidiController::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    emit send_audio_property_changed(property, channel, value);
}

void MidiController::receive_audio_visuals_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    emit send_audio_visuals_changed(property, channel, value);
}

void MidiController::received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    emit send_audio_position_changed(property, channel, value);
}

void MidiController::update_all_controls()
{
    // With zero or several output devices nothing happens and the flag stays false, so a later
    // call made with exactly one device still refreshes.
    if (m_outputDevices.size() != 1 || m_controlsRefreshed)
        return;
    m_outputDevices.constFirst()->update_all_controls();
    m_controlsRefreshed = true;
}

void MidiController::receive_RAW_midi_message(dj::console_id devId, int message)
{
    // Every output device gets the message together with devId.
    for (MidiOutputDevice* device : std::as_const(m_outputDevices))
        device->send_RAW_midi_message(devId, message);
}

void MidiController::CheckMidiStatus()
{
    bool running = false;
    for (const in_thread_element& entry : std::as_const(m_inputThreads)) {
        if (!entry.thread->isRunning())
            continue;
        running = true;
        entry.thread->SetUseShadow(true);
    }
    if (running)
        return;
    control_value status;
    // No thread at all means no configured console matched a record; threads that exist but none
    // running get the "in another application" text instead.
    if (m_inputThreads.isEmpty()) {
        status.text = tr("MIDI input device not present");
        emit send_midi_action(ACTION_midi_status, 0, status);
        qDebug() << "MIDI status checked with no device present ##########";
        return;
    }
    status.text = tr("MIDI input device is being used in another application");
    emit send_midi_action(ACTION_midi_status, 0, status);
}

hid::hid_device* MidiController::getHIDHandleForDevice(dj::console_id id)
{
    return _hidDeviceProvider.getHIDHandleForDevice(std::move(id));
}

bool MidiController::closeHIDDevice(dj::console_id id) { return _hidDeviceProvider.closeHIDDevice(std::move(id)); }

}  // namespace dj::midi

#include "moc_midi_controller.cpp"
