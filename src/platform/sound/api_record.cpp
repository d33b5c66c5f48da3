// Recording calls of the public API.
#include "platform/sound/device_list.h"
#include "platform/sound/hw_devices.h"
#include "platform/sound/record_device.h"
#include "platform/sound/recording.h"
#include "platform/sound/sound_record.h"
#include "platform/sound/thread_state.h"

namespace snd {

using namespace detail;

namespace {

// Each thread has its own current record device. It is -1 until recordInit or recordSet succeeds
// on that thread.
thread_local int currentRecordDevice = -1;

RecordDevice* recordDevice(int index)
{
    RecordDevice* d = DeviceList::instance().hardware().record(index);
    if (!d)
        threadState().error = Error::BadDevice;
    return d;
}

RecordDevice* currentDevice()
{
    // An unknown index, including -1, gives BadDevice; a device that is not initialised gives
    // NotInitialised.
    RecordDevice* d = recordDevice(currentRecordDevice);
    if (d && !d->initialised()) {
        threadState().error = Error::NotInitialised;
        return nullptr;
    }
    return d;
}

}  // namespace

bool recordGetDeviceInfo(int index, DeviceInfo& out)
{
    RecordDevice* d = recordDevice(index);
    if (!d)
        return false;
    out = d->info();
    succeed();
    return true;
}

bool recordInit(int index)
{
    RecordDevice* d = recordDevice(index);
    if (!d)
        return false;
    // Initialisation holds the same init mutex as the output devices.
    std::lock_guard lock(DeviceList::instance().initMutex());
    if (!d->init())
        return false;
    // A successful init also selects the device, but only for the calling thread.
    currentRecordDevice = index;
    return true;
}

bool recordFree(int index)
{
    RecordDevice* d = recordDevice(index);
    if (!d)
        return false;
    std::lock_guard lock(DeviceList::instance().initMutex());
    // Freeing leaves currentRecordDevice as it was.
    return d->free();
}

bool recordSet(int index)
{
    RecordDevice* d = recordDevice(index);
    if (!d)
        return false;
    if (!d->initialised())
        return fail(Error::NotInitialised);
    currentRecordDevice = index;
    succeed();
    return true;
}

int recordCurrent() { return currentRecordDevice; }

bool recordGetInfo(RecordInfo& out)
{
    RecordDevice* d = currentDevice();
    if (!d)
        return false;
    out = d->recordInfo();
    succeed();
    return true;
}

bool recordGetInput(int input, RecordInput& out)
{
    RecordDevice* d = currentDevice();
    // getInput and setInput report their own results once a usable device is found.
    return d && d->getInput(input, out);
}

bool recordSetInput(int input, std::uint32_t flags, float volume)
{
    RecordDevice* d = currentDevice();
    return d && d->setInput(input, flags, volume);
}

Handle recordStart(int rate, int channels, std::uint32_t flags, RecordProc proc, void* user)
{
    RecordDevice* d = currentDevice();
    if (!d)
        return 0;
    return d->start(rate, channels, flags, proc, user);
}

bool recordPlay(Handle recording)
{
    auto r = Recordings::instance().find(recording);
    return r && r->play();
}

bool recordPause(Handle recording)
{
    auto r = Recordings::instance().find(recording);
    return r && r->pause();
}

bool recordStop(Handle recording) { return Recordings::instance().stop(recording); }

ActiveState recordIsActive(Handle recording)
{
    auto r = Recordings::instance().find(recording);
    // An unknown recording reads as Stopped.
    if (!r)
        return ActiveState::Stopped;
    succeed();
    return r->state();
}

bool recordGetChannelInfo(Handle recording, ChannelInfo& out)
{
    auto r = Recordings::instance().find(recording);
    if (!r)
        return false;
    out = r->info();
    succeed();
    return true;
}

}  // namespace snd
