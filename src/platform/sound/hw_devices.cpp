/*
 * Keeps the run-long list of hardware entries. refresh takes a backend snapshot and merges each
 * description into the entry with the same id, or creates an entry with a unique name and a new
 * host id. It then marks entries present or absent, recomputes the reported channel counts, and
 * creates output and recording devices for entries that have channels but no index yet.
 * refreshMutex_ serialises whole refreshes, while mutex_ guards the entries, the records, the
 * descriptions and the listeners. mutex_ is released around device construction and around calls
 * to the listeners. The no-sound output is entered through addNullOutput and is skipped by
 * presence and channel bookkeeping; its device holds its rate.
 */
#include "platform/sound/hw_devices.h"

#include "platform/sound/hw_output_device.h"
#include "platform/sound/null_output_device.h"
#include "platform/sound/record_device.h"
#include "platform/sound/recording.h"

#include <algorithm>

namespace snd::detail {

namespace {
// Counts at or above this are never taken as a sink's count, and they are replaced only on the
// system default entry.
constexpr int kVirtualChannelClaim = 32;  // virtual devices claiming this many report their sink's count
// The only rates setNominalRate accepts for the no-sound output's entry.
const std::vector<int> kNullOutputRates = {44100, 48000};
}  // namespace

// The counter is a function-local static, so ids keep rising across every HardwareDevices created
// in the process; fetch_add returns the old value, so the first id is 2.
std::uint32_t HardwareDevices::newHostId()
{
    static std::atomic<std::uint32_t> next{2};  // 1 is the system object
    return next.fetch_add(1);
}

HardwareDevices::HardwareDevices(std::shared_ptr<hw::Backend> backend, AddOutput addOutput)
    : backend_(std::move(backend)), addOutput_(std::move(addOutput))
{
}

HardwareDevices::~HardwareDevices() = default;

void HardwareDevices::refresh()
{
    // Held for the whole refresh so two refreshes cannot both see an entry without an index and
    // create two devices for it; it is also what keeps the records_ index below from being taken
    // twice.
    std::lock_guard serial(refreshMutex_);
    // Enumeration runs before mutex_ is taken, so readers of the list do not wait on the backend.
    const hw::Snapshot snapshot = backend_->enumerate();
    std::vector<std::shared_ptr<HwEntry>> seen;
    std::vector<std::shared_ptr<HwEntry>> newOutputs;
    std::vector<std::shared_ptr<HwEntry>> newRecords;
    {
        std::lock_guard lock(mutex_);
        if (snapshot.hasDefault) {
            hw::DeviceDesc d = snapshot.systemDefault;
            // Filling a missing id gives the default a stable key to match on later refreshes; an
            // empty id always becomes "default".
            if (d.id.empty())
                d.id = "default";
            if (d.name.empty())
                d.name = "System default";
            seen.push_back(enter(d, true));
        }
        // A device without an id cannot be matched across refreshes, so it is left out.
        for (const hw::DeviceDesc& d : snapshot.devices)
            if (!d.id.empty())
                seen.push_back(enter(d, false));
        for (const auto& e : entries_) {
            if (e->nullOutput)
                continue;
            // An entry missing from this snapshot stays in entries_ with present cleared and keeps
            // its indices for when it returns.
            const bool present = std::find(seen.begin(), seen.end(), e) != seen.end();
            e->present.store(present);
            if (!present)
                continue;
            // Only entries without an index get a device, so each entry gets at most one output
            // and one recording device for the run; an entry that gains channels later gets its
            // device then.
            if (e->desc.outputChannels > 0 && e->outputIndex < 0)
                newOutputs.push_back(e);
            if (e->desc.inputChannels > 0 && e->recordIndex < 0)
                newRecords.push_back(e);
        }
        // Runs after presence is updated because the sink it picks must be present.
        applyChannels();
    }
    // No mutex_ is held while addOutput_ or a device constructor runs, so they can use this
    // object's locking accessors without deadlocking.
    for (const auto& e : newOutputs) {
        const int index = addOutput_([&](int i) { return std::make_unique<HwOutputDevice>(i, e, *this); });
        std::lock_guard lock(mutex_);
        e->outputIndex = index;
    }
    for (const auto& e : newRecords) {
        std::unique_lock lock(mutex_);
        const int index = int(records_.size());
        lock.unlock();
        auto device = std::make_unique<RecordDevice>(index, e, *this);
        lock.lock();
        records_.push_back(std::move(device));
        e->recordIndex = index;
    }
}

std::shared_ptr<HwEntry> HardwareDevices::enter(const hw::DeviceDesc& desc, bool systemDefault)
{
    // Called with mutex_ held; entries are matched by id alone.
    if (auto e = findLocked(desc.id)) {
        // A returning device keeps its name and indices; a busy one what was read before.
        hw::DeviceDesc kept = desc;
        // An unprobed description keeps the channels, rates and rate stored earlier instead of
        // those of this snapshot.
        if (!desc.probed) {
            kept.outputChannels = e->desc.outputChannels;
            kept.inputChannels = e->desc.inputChannels;
            kept.rates = e->desc.rates;
            kept.rate = e->desc.rate;
        }
        // name, hostId, systemDefault and the indices are left untouched, so a returning device
        // keeps them; nominalRate is not reset either.
        e->desc = std::move(kept);
        return e;
    }
    auto e = std::make_shared<HwEntry>();
    e->desc = desc;
    e->name = uniqueName(desc.name.empty() ? desc.id : desc.name);
    e->hostId = newHostId();
    e->systemDefault = systemDefault;
    const bool known = std::find(desc.rates.begin(), desc.rates.end(), desc.rate) != desc.rates.end();
    // The nominal rate starts at the reported rate when it is listed or no list exists, otherwise
    // at the first listed rate: rate 96000 with rates {44100, 48000} starts at 44100.
    e->nominalRate.store(known || desc.rates.empty() ? desc.rate : desc.rates.front());
    entries_.push_back(e);
    return e;
}

// Checks every entry, absent ones too, so a name stays taken for the run: two "USB Audio" devices
// become "USB Audio" and "USB Audio (2)", and a third becomes "USB Audio (3)".
std::string HardwareDevices::uniqueName(const std::string& wanted) const
{
    auto taken = [&](const std::string& n) {
        return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->name == n; });
    };
    if (!taken(wanted))
        return wanted;
    for (int k = 2;; ++k) {
        std::string candidate = wanted + " (" + std::to_string(k) + ")";
        if (!taken(candidate))
            return candidate;
    }
}

void HardwareDevices::applyChannels()
{
    // What a virtual device's sink has: the first hardware device present.
    int sinkOut = 0;
    int sinkIn = 0;
    // The sink is the first present, non-default, non-null entry in list order, taken separately
    // for outputs and inputs.
    for (const auto& e : entries_) {
        if (e->systemDefault || e->nullOutput || !e->present.load())
            continue;
        if (!sinkOut && e->desc.outputChannels > 0 && e->desc.outputChannels < kVirtualChannelClaim)
            sinkOut = e->desc.outputChannels;
        if (!sinkIn && e->desc.inputChannels > 0 && e->desc.inputChannels < kVirtualChannelClaim)
            sinkIn = e->desc.inputChannels;
    }
    for (const auto& e : entries_) {
        if (e->nullOutput)
            continue;
        int out = e->desc.outputChannels;
        int in = e->desc.inputChannels;
        // Only the system default is adjusted: a default claiming 32 outputs becomes 6 when the
        // sink has 6, or 2 when no sink exists.
        if (e->systemDefault && out >= kVirtualChannelClaim)
            out = sinkOut ? sinkOut : 2;
        if (e->systemDefault && in >= kVirtualChannelClaim)
            in = sinkIn ? sinkIn : 2;
        // Every non-null entry is capped at 32, absent ones included, so a 64-channel interface
        // reports 32.
        e->outputChannels.store(std::min(out, 32));
        e->inputChannels.store(std::min(in, 32));
    }
}

void HardwareDevices::addNullOutput(NullOutputDevice& device, int index)
{
    std::lock_guard lock(mutex_);
    auto e = std::make_shared<HwEntry>();
    const DeviceInfo info = device.info();
    // The driver name is the id, so entryById and backend rate reports find this entry by it.
    // outputIndex is set here because refresh skips null entries and never creates their devices.
    e->desc.id = info.driver;
    e->desc.name = info.name;
    e->desc.modelId = "virtual:nosound";
    e->desc.card = info.driver;
    e->desc.rates = kNullOutputRates;
    e->name = info.name;
    e->hostId = newHostId();
    e->outputIndex = index;
    e->nullOutput = &device;
    entries_.push_back(std::move(e));
}

void HardwareDevices::watch()
{
    hw::Backend::Events events;
    // The backend callbacks capture a raw this, and refresh runs on whatever thread the backend
    // reports from.
    events.listChanged = [this] {
        refresh();
        // The listener is copied under mutex_ and called after it is released, so the listener may
        // call back into this object.
        std::function<void()> report;
        {
            std::lock_guard lock(mutex_);
            report = listChanged_;
        }
        if (report)
            report();
    };
    events.rateChanged = [this](const std::string& id, int rate) { rateFromBackend(id, rate); };
    backend_->watch(std::move(events));
}

void HardwareDevices::rateFromBackend(const std::string& id, int rate)
{
    std::function<void(std::uint32_t)> report;
    std::uint32_t hostId = 0;
    {
        std::lock_guard lock(mutex_);
        auto e = findLocked(id);
        // Unknown ids and non-positive rates are dropped without a report.
        if (!e || rate <= 0)
            return;
        if (e->nullOutput)
            e->nullOutput->setNominalRate(rate);
        else
            e->nominalRate.store(rate);
        hostId = e->hostId;
        report = rateChanged_;
    }
    if (report)
        report(hostId);
}

void HardwareDevices::setListener(std::function<void()> listChanged, std::function<void(std::uint32_t)> rateChanged)
{
    std::lock_guard lock(mutex_);
    listChanged_ = std::move(listChanged);
    rateChanged_ = std::move(rateChanged);
}

void HardwareDevices::takeListenersFrom(HardwareDevices& previous)
{
    std::function<void()> listChanged;
    std::function<void(std::uint32_t)> rateChanged;
    {
        // This copies under previous's mutex and then locks this object's mutex in setListener, so
        // the two are never held together.
        std::lock_guard lock(previous.mutex_);
        listChanged = previous.listChanged_;
        rateChanged = previous.rateChanged_;
    }
    setListener(std::move(listChanged), std::move(rateChanged));
}

bool HardwareDevices::outputEnabled(int index) const
{
    std::lock_guard lock(mutex_);
    // An index no entry holds counts as enabled, and the null output always does; other entries
    // follow presence.
    for (const auto& e : entries_)
        if (e->outputIndex == index)
            return e->nullOutput || e->present.load();
    return true;
}

bool HardwareDevices::outputIsDefault(int index) const
{
    std::lock_guard lock(mutex_);
    // The null output is the default only while no present system default has an output device. A
    // hardware entry is the default only while it is that present default.
    bool defaultPresent = false;
    for (const auto& e : entries_)
        if (e->systemDefault && e->outputIndex >= 0 && e->present.load())
            defaultPresent = true;
    for (const auto& e : entries_) {
        if (e->outputIndex != index)
            continue;
        if (e->nullOutput)
            return !defaultPresent;
        return e->systemDefault && e->present.load();
    }
    return false;
}

RecordDevice* HardwareDevices::record(int index) const
{
    std::lock_guard lock(mutex_);
    // Negative or past-the-end indices give nullptr.
    if (index < 0 || std::size_t(index) >= records_.size())
        return nullptr;
    return records_[std::size_t(index)].get();
}

int HardwareDevices::recordCount() const
{
    std::lock_guard lock(mutex_);
    return int(records_.size());
}

std::vector<std::shared_ptr<HwEntry>> HardwareDevices::entries() const
{
    std::lock_guard lock(mutex_);
    // Copies the shared pointers only; the atomic fields can be read without the lock, but desc
    // needs describe.
    return entries_;
}

std::shared_ptr<HwEntry> HardwareDevices::entryByHostId(std::uint32_t hostId) const
{
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
        if (e->hostId == hostId)
            return e;
    return nullptr;
}

std::shared_ptr<HwEntry> HardwareDevices::entryById(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    return findLocked(id);
}

// The caller holds mutex_; the first entry with a matching id wins.
std::shared_ptr<HwEntry> HardwareDevices::findLocked(const std::string& id) const
{
    for (const auto& e : entries_)
        if (e->desc.id == id)
            return e;
    return nullptr;
}

hw::DeviceDesc HardwareDevices::describe(const HwEntry& entry) const
{
    std::lock_guard lock(mutex_);
    return entry.desc;
}

int HardwareDevices::nominalRate(const HwEntry& entry) const
{
    // Takes no lock, so rates() can call it while holding mutex_.
    return entry.nullOutput ? entry.nullOutput->nominalRate() : entry.nominalRate.load();
}

std::vector<int> HardwareDevices::rates(const HwEntry& entry) const
{
    std::lock_guard lock(mutex_);
    // With no listed rates, the current nominal rate is the only accepted one.
    if (entry.desc.rates.empty())
        return {nominalRate(entry)};
    return entry.desc.rates;
}

bool HardwareDevices::setNominalRate(HwEntry& entry, int rate)
{
    // Checks the rate under the lock, but stores it after the lock is released: a device listing
    // {44100, 48000} refuses 96000.
    const std::vector<int> accepted = rates(entry);
    if (std::find(accepted.begin(), accepted.end(), rate) == accepted.end())
        return false;
    if (entry.nullOutput)
        entry.nullOutput->setNominalRate(rate);
    else
        entry.nominalRate.store(rate);
    return true;
}

// Acts through the process-wide Recordings instance and leaves entries_ and records_ as they are.
void HardwareDevices::shutdown() { Recordings::instance().endAll(); }

}  // namespace snd::detail
