#include "platform/sound/device_list.h"

#include "platform/sound/device.h"
#include "platform/sound/fake_backend.h"
#include "platform/sound/filter_table.h"
#include "platform/sound/hw_devices.h"
#include "platform/sound/null_output_device.h"
#include "platform/sound/portaudio_backend.h"
#include "platform/sound/recording.h"
#include "platform/sound/registry.h"
#include "platform/sound/thread_state.h"

#include <cstdlib>
#include <cstring>

namespace snd::detail {

namespace {

std::shared_ptr<hw::Backend> startBackend()
{
    if (auto preset = hw::takeDefaultBackend())
        return preset;
    const char* hardware = std::getenv("ORVANE_SOUND_HARDWARE");
    if (hardware && std::strcmp(hardware, "0") == 0)
        return std::make_shared<hw::FakeBackend>();  // lists nothing
    return makePortAudioBackend();
}

}  // namespace

DeviceList& DeviceList::instance()
{
    // The tables that the devices' threads read are made before the list, so
    // at the process's exit (also one forced by a lost display) they are
    // destroyed after the list has stopped every device.
    FilterTable::instance();
    Registry::instance();
    Recordings::instance();
    static DeviceList list;
    return list;
}

DeviceList::DeviceList()
{
    add([](int) { return std::make_unique<NoSoundDevice>(); });
    build(startBackend());
}

DeviceList::~DeviceList()
{
    // Devices close their streams before the backends go.
    owned_.clear();
}

void DeviceList::build(std::shared_ptr<hw::Backend> backend)
{
    auto hardware = std::make_unique<HardwareDevices>(
        std::move(backend), [this](const std::function<std::unique_ptr<Device>(int)>& make) { return add(make); });
    HardwareDevices* h = hardware.get();
    if (HardwareDevices* previous = hardware_.load(std::memory_order_acquire))
        h->takeListenersFrom(*previous);  // the host services keep hearing of changes
    {
        std::lock_guard lock(addMutex_);
        hardwareLists_.push_back(std::move(hardware));
    }
    hardware_.store(h, std::memory_order_release);
    h->refresh();  // the system default and the hardware devices
    const int index = add([](int i) { return std::make_unique<NullOutputDevice>(i); });
    nullOutput_.store(index, std::memory_order_release);
    h->addNullOutput(static_cast<NullOutputDevice&>(*at(index)), index);
    h->watch();
}

Device* DeviceList::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return slots_[std::size_t(index)].load(std::memory_order_acquire);
}

int DeviceList::add(const std::function<std::unique_ptr<Device>(int)>& make)
{
    std::lock_guard lock(addMutex_);
    const int index = count_.load(std::memory_order_relaxed);
    if (index >= kMaxDevices)
        return -1;
    std::unique_ptr<Device> device = make(index);
    slots_[std::size_t(index)].store(device.get(), std::memory_order_release);
    owned_.push_back(std::move(device));
    count_.store(index + 1, std::memory_order_release);
    return index;
}

void DeviceList::describe(int index, DeviceInfo& info) const
{
    if (index == kNoSoundDevice) {
        info.enabled = true;
        info.isDefault = false;
        return;
    }
    HardwareDevices* h = hardware_.load(std::memory_order_acquire);
    info.enabled = h->outputEnabled(index);
    info.isDefault = h->outputIsDefault(index);
}

bool DeviceList::restart(std::shared_ptr<hw::Backend> backend)
{
    std::lock_guard init(initMutex_);
    for (int i = 1; i < count(); ++i)
        if (at(i)->initialised())
            return fail(Error::Busy);
    if (Recordings::instance().any())
        return fail(Error::Busy);
    {
        // The old devices stay alive (unlisted) until the end of the run.
        std::lock_guard lock(addMutex_);
        for (int i = 1; i < count(); ++i)
            slots_[std::size_t(i)].store(nullptr, std::memory_order_release);
        count_.store(1, std::memory_order_release);
    }
    build(std::move(backend));
    succeed();
    return true;
}

}  // namespace snd::detail
