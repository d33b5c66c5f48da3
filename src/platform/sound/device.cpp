/*
 * Provides the base device, with a name, a driver, an initialised flag toggled by init and free,
 * and fixed output information. It also provides device 0, which refuses to be freed.
 */
#include "platform/sound/device.h"

#include "platform/sound/thread_state.h"

namespace snd::detail {

Device::Device(int index, std::string name, std::string driver)
    : index_(index), name_(std::move(name)), driver_(std::move(driver))
{
}

DeviceInfo Device::info() const
{
    DeviceInfo i;
    i.name = name_;
    i.driver = driver_;
    i.enabled = true;
    i.initialised = initialised();
    return i;
}

bool Device::init(int rate)
{
    if (rate <= 0)
        return fail(Error::BadArgument);
    // exchange makes the check and the set one step, so of two concurrent inits only one succeeds.
    if (initialised_.exchange(true))
        return fail(Error::AlreadyInitialised);
    succeed();
    return true;
}

bool Device::free()
{
    if (!initialised_.exchange(false))
        return fail(Error::NotInitialised);
    succeed();
    return true;
}

OutputInfo Device::outputInfo() const
{
    OutputInfo o;
    o.outputChannels = 2;
    o.rate = 44100;
    return o;
}

NoSoundDevice::NoSoundDevice() : Device(kNoSoundDevice, "No sound", "nosound") {}

// Always fails with NotAvailable, so the initialised flag of device 0 never drops once set.
bool NoSoundDevice::free()
{
    // It hosts every decoding stream of the run: it stays.
    return fail(Error::NotAvailable);
}

}  // namespace snd::detail
