// Device calls of the public API.
#include "platform/sound/channel.h"
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/null_output_device.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound.h"
#include "platform/sound/thread_state.h"

namespace snd {

using namespace detail;

namespace {

// Looks up a device by index; on a null answer the calling thread's error is already BadDevice, so
// callers only need to return false.
Device* device(int index)
{
    Device* d = DeviceList::instance().at(index);
    if (!d)
        threadState().error = Error::BadDevice;
    return d;
}

// A device that exists but has no output side also gives BadDevice; for an unknown index the error
// was already set by device().
OutputDevice* outputDevice(int index)
{
    Device* d = device(index);
    OutputDevice* o = d ? d->asOutput() : nullptr;
    if (d && !o)
        threadState().error = Error::BadDevice;
    return o;
}

}  // namespace

bool deviceGetInfo(int index, DeviceInfo& out)
{
    Device* d = device(index);
    if (!d)
        return false;
    out = d->info();
    DeviceList::instance().describe(index, out);  // enabled and default flags
    succeed();
    return true;
}

bool deviceInit(int index, int rate)
{
    Device* d = device(index);
    if (!d)
        return false;
    // Initialisation is serialised with every other call that holds the device list's init mutex.
    std::lock_guard lock(DeviceList::instance().initMutex());
    return d->init(rate);
}

bool deviceFree(int index)
{
    Device* d = device(index);
    if (!d)
        return false;
    // The no-sound device is freed at once, without the callback check, the lock or freeing any
    // streams.
    if (index == kNoSoundDevice)
        return d->free();
    // A device cannot be freed while the calling thread is inside a callback; that gives Busy.
    if (insideCallback())
        return fail(Error::Busy);
    std::lock_guard lock(DeviceList::instance().initMutex());
    if (!d->free())
        return false;
    // Every stream created on the device ends with it.
    for (Handle h : Registry::instance().channelsOnDevice(index))
        streamFree(h);
    succeed();
    return true;
}

bool deviceSet(int index)
{
    Device* d = device(index);
    if (!d)
        return false;
    // The no-sound device can be selected without initialisation; any other device must be
    // initialised first. The selection holds for the calling thread only.
    if (index != kNoSoundDevice && !d->initialised())
        return fail(Error::NotInitialised);
    threadState().device = index;
    succeed();
    return true;
}

int deviceCurrent() { return threadState().device; }

bool deviceGetOutputInfo(int index, OutputInfo& out)
{
    Device* d = device(index);
    if (!d)
        return false;
    out = d->outputInfo();
    succeed();
    return true;
}

bool deviceSetVolume(int index, float volume)
{
    OutputDevice* o = outputDevice(index);
    if (!o)
        return false;
    if (!o->initialised())
        return fail(Error::NotInitialised);
    // The volume is clamped into 0..1, so 1.5 becomes 1 and -0.2 becomes 0.
    o->setVolume(volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume));
    succeed();
    return true;
}

float deviceGetVolume(int index)
{
    OutputDevice* o = outputDevice(index);
    // -1 marks failure, since a valid volume lies within 0..1.
    if (!o)
        return -1.0f;
    if (!o->initialised())
        return failWith(Error::NotInitialised, -1.0f);
    succeed();
    return o->volume();
}

bool deviceSetClock(int index, std::shared_ptr<OutputClock> clock)
{
    Device* d = device(index);
    // Only the null output device accepts a clock; a missing device or any other kind gives
    // BadDevice.
    auto* n = dynamic_cast<NullOutputDevice*>(d);
    if (!n)
        return fail(Error::BadDevice);
    std::lock_guard lock(DeviceList::instance().initMutex());
    return n->setClock(std::move(clock));
}

bool deviceCaptureStart(int index, std::size_t maxFrames)
{
    OutputDevice* o = outputDevice(index);
    if (!o)
        return false;
    if (!o->initialised())
        return fail(Error::NotInitialised);
    o->captureStart(maxFrames);
    succeed();
    return true;
}

std::vector<float> deviceCaptureTake(int index)
{
    OutputDevice* o = outputDevice(index);
    if (!o)
        return {};
    // Unlike starting a capture, taking one does not require the device to be initialised.
    succeed();
    return o->captureTake();
}

}  // namespace snd
