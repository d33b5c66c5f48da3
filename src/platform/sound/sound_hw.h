#pragma once
// The hardware side of the device list: where the no-sound output sits, one
// description line per listed device (logged at start-up), and restarting the
// list on another backend (tests use snd::hw::FakeBackend).

#include <memory>
#include <string>
#include <vector>

namespace snd {

namespace hw {
class Backend;
}

// The no-sound output device's index: 1 unless hardware was listed at start.
int deviceNullOutput();

// One line per listed output and recording device, in list order.
std::vector<std::string> describeDevices();

// Lists the devices again from `backend` (tests). Refused (Busy) while a
// device other than 0 is initialised or a recording runs.
bool hwRestart(std::shared_ptr<hw::Backend> backend);

}  // namespace snd
