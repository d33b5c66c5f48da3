#include "platform/sound/device_list.h"

#include "platform/sound/device.h"
#include "platform/sound/null_output_device.h"

namespace snd::detail {

DeviceList& DeviceList::instance()
{
    static DeviceList list;
    return list;
}

DeviceList::DeviceList()
{
    devices_.push_back(std::make_unique<NoSoundDevice>());
    devices_.push_back(std::make_unique<NullOutputDevice>(kNullOutputDevice));
}

Device* DeviceList::at(int index) const
{
    if (index < 0 || std::size_t(index) >= devices_.size())
        return nullptr;
    return devices_[std::size_t(index)].get();
}

}  // namespace snd::detail
