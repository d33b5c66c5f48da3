/*
 * Implements the PortMidi and PortTime entry points on top of a replaceable Backend. A
 * process-wide Layer holds the back end, an initialised flag and one mutex. Each entry point
 * builds a Call, which holds that mutex for the whole call, so back-end calls never run
 * concurrently through this layer. Pm_Initialize stores the device-set digest that Pm_Needs_Update
 * later compares against.
 */
#include "platform/midi/midi.h"

#include "platform/midi/device_set_check.h"
#include "platform/midi/portmidi_backend.h"

#include <mutex>

namespace midi {

namespace {

struct Layer {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
    bool initialised = false;
};

Layer& layer()
{
    static Layer l;
    return l;
}

// The lock and the back end for one call.
class Call {
public:
    // The lock member is constructed before the body runs, so creating the default PortMidiBackend
    // on first use happens under the mutex.
    Call() : lock_(layer().mutex)
    {
        if (!layer().backend)
            layer().backend = std::make_shared<PortMidiBackend>();
    }
    Backend& operator*() const { return *layer().backend; }
    Backend* operator->() const { return layer().backend.get(); }

private:
    std::lock_guard<std::mutex> lock_;
};

}  // namespace

void setBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard lock(layer().mutex);
    layer().backend = std::move(backend);
    // Clearing the flag and the stored digest makes the next Pm_Initialize initialise the new back
    // end and store a fresh digest.
    layer().initialised = false;
    resetDeviceSetDigest();
}

PmError Pm_Initialize()
{
    Call call;
    // A repeated Pm_Initialize returns pmNoError without reinitialising, so the device list and
    // the stored digest stay as they were.
    if (layer().initialised)
        return pmNoError;
    const PmError result = call->initialize();
    layer().initialised = true;
    // A sequencer that cannot be opened lists no port: its digest is that of
    // the empty set, so the checks answer 0 until ports appear.
    storeDeviceSetDigest(*call);
    return result;
}

PmError Pm_Terminate()
{
    Call call;
    if (!layer().initialised)
        return pmNoError;
    // Only an initialised layer calls terminate, so a second Pm_Terminate returns pmNoError.
    layer().initialised = false;
    return call->terminate();
}

int Pm_CountDevices()
{
    Call call;
    return call->countDevices();
}

const PmDeviceInfo* Pm_GetDeviceInfo(PmDeviceID id)
{
    Call call;
    return call->deviceInfo(id);
}

PmError Pm_OpenInput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                     PmTimeProcPtr timeProc, void* timeInfo)
{
    Call call;
    return call->openInput(stream, id, driverInfo, bufferSize, timeProc, timeInfo);
}

PmError Pm_OpenOutput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                      PmTimeProcPtr timeProc, void* timeInfo, std::int32_t latency)
{
    Call call;
    return call->openOutput(stream, id, driverInfo, bufferSize, timeProc, timeInfo, latency);
}

PmError Pm_SetFilter(PortMidiStream* stream, std::int32_t filters)
{
    Call call;
    return call->setFilter(stream, filters);
}

PmError Pm_Poll(PortMidiStream* stream)
{
    Call call;
    return call->poll(stream);
}

int Pm_Read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length)
{
    Call call;
    return call->read(stream, buffer, length);
}

PmError Pm_WriteShort(PortMidiStream* stream, PmTimestamp when, PmMessage message)
{
    Call call;
    return call->writeShort(stream, when, message);
}

PmError Pm_WriteSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message)
{
    Call call;
    return call->writeSysEx(stream, when, message);
}

PmError Pm_Close(PortMidiStream* stream)
{
    Call call;
    return call->close(stream);
}

void Pm_GetHostErrorText(char* text, unsigned int length)
{
    Call call;
    call->hostErrorText(text, length);
}

PtError Pt_Start(int resolution, PtCallback* callback, void* userData)
{
    Call call;
    return call->timeStart(resolution, callback, userData);
}

PtTimestamp Pt_Time()
{
    Call call;
    return call->time();
}

int Pm_Needs_Update()
{
    Call call;
    // Computes the current digest from the back end's live ports while holding the layer's lock,
    // and returns 1 if it differs from the stored one.
    return pm_needs_update(*call);
}

std::vector<SequencerPort> sequencerPorts()
{
    Call call;
    std::vector<SequencerPort> ports;
    // The back end's bool result is ignored; the caller gets whatever ports the back end left in
    // the vector.
    call->sequencerPorts(ports);
    return ports;
}

}  // namespace midi
