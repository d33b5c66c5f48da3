#pragma once
// The hardware part of the device list: merges what the backend lists into
// entries that keep their indices for the run (a vanished device keeps its
// index with "enabled" cleared, a returning one gets its old index back),
// makes names unique, keeps the nominal rates and the recording devices, and
// reports list and rate changes to the host device services.

#include "platform/sound/hw_backend.h"
#include "platform/sound/hw_entry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class Device;
class RecordDevice;

class HardwareDevices {
public:
    // Adds an output device to the layer's list; the factory gets its index.
    using AddOutput = std::function<int(const std::function<std::unique_ptr<Device>(int)>&)>;

    HardwareDevices(std::shared_ptr<hw::Backend> backend, AddOutput addOutput);
    ~HardwareDevices();

    // Lists the hardware again (at start, and whenever the backend reports a change).
    void refresh();
    // The no-sound output's entry (listed by the host services too).
    void addNullOutput(NullOutputDevice& device, int index);
    // Starts the backend's change reports (after the list is built).
    void watch();

    hw::Backend& backend() { return *backend_; }
    std::mutex& streamMutex() { return streamMutex_; }  // serialises stream open and close

    // Flags of an output index the list holds.
    bool outputEnabled(int index) const;
    bool outputIsDefault(int index) const;

    // Recording devices (from 0).
    RecordDevice* record(int index) const;
    int recordCount() const;

    // Snapshot of every entry (host services); entries live as long as this object.
    std::vector<std::shared_ptr<HwEntry>> entries() const;
    std::shared_ptr<HwEntry> entryByHostId(std::uint32_t hostId) const;
    std::shared_ptr<HwEntry> entryById(const std::string& id) const;
    // A copy of an entry's description.
    hw::DeviceDesc describe(const HwEntry& entry) const;

    // Sets an entry's nominal rate (one of its rates); false when not accepted.
    bool setNominalRate(HwEntry& entry, int rate);
    int nominalRate(const HwEntry& entry) const;
    std::vector<int> rates(const HwEntry& entry) const;

    // Called after the list or a rate changed (the host services' notifier).
    void setListener(std::function<void()> listChanged, std::function<void(std::uint32_t hostId)> rateChanged);
    // Takes over the listeners of the list this one replaces (a restart).
    void takeListenersFrom(HardwareDevices& previous);

    // Ends every recording on every device (the list is restarted).
    void shutdown();

private:
    std::shared_ptr<HwEntry> findLocked(const std::string& id) const;
    std::shared_ptr<HwEntry> enter(const hw::DeviceDesc& desc, bool systemDefault);
    std::string uniqueName(const std::string& wanted) const;
    static std::uint32_t newHostId();  // never reused in a run, also across restarts
    void applyChannels();
    void rateFromBackend(const std::string& id, int rate);

    std::shared_ptr<hw::Backend> backend_;
    AddOutput addOutput_;
    mutable std::mutex mutex_;
    std::mutex refreshMutex_;
    std::mutex streamMutex_;
    std::vector<std::shared_ptr<HwEntry>> entries_;
    std::vector<std::unique_ptr<RecordDevice>> records_;
    std::function<void()> listChanged_;
    std::function<void(std::uint32_t)> rateChanged_;
};

}  // namespace snd::detail
