// Hardware-side calls of the public API.
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/sound_hw.h"
#include "platform/sound/sound_record.h"
#include "platform/sound/thread_state.h"

namespace snd {

using namespace detail;

int deviceNullOutput() { return DeviceList::instance().nullOutputIndex(); }

std::vector<std::string> describeDevices()
{
    std::vector<std::string> lines;
    // Appends the state words, each with a leading space, for example " disabled default".
    auto flags = [](const DeviceInfo& i) {
        std::string f;
        if (!i.enabled)
            f += " disabled";
        if (i.isDefault)
            f += " default";
        return f;
    };
    DeviceInfo info;
    // Output indices start at 1. The loop stops at the first index that deviceGetInfo rejects, so
    // a gap ends the list.
    for (int i = 1; deviceGetInfo(i, info); ++i) {
        OutputInfo out;
        // The result is ignored; out keeps its default values if the call fails.
        deviceGetOutputInfo(i, out);
        lines.push_back("Sound output " + std::to_string(i) + ": \"" + info.name + "\" id \"" + info.driver +
                        "\", " + std::to_string(out.outputChannels) + " channels, " + std::to_string(out.rate) +
                        " Hz" + flags(info));
    }
    // Input devices are listed from index 0 until the first index that is refused.
    for (int i = 0; recordGetDeviceInfo(i, info); ++i)
        lines.push_back("Sound input " + std::to_string(i) + ": \"" + info.name + "\" id \"" + info.driver + "\"" +
                        flags(info));
    // This clears the BadDevice error that the lookups ending each loop left behind.
    succeed();
    return lines;
}

bool hwRestart(std::shared_ptr<hw::Backend> backend) { return DeviceList::instance().restart(std::move(backend)); }

}  // namespace snd
