/*
 * Represents a recording device over a hardware entry. The constructor copies the entry's id and
 * input list from the backend description. The device then keeps per-input volumes, a master
 * volume and the selected input as atomics, which recordings read through gain(). init() and
 * free() toggle the initialised flag, start() hands off to the Recordings table, and free() ends
 * every recording on this device.
 */
#include "platform/sound/record_device.h"

#include "platform/sound/hw_devices.h"
#include "platform/sound/hw_entry.h"
#include "platform/sound/recording.h"
#include "platform/sound/thread_state.h"

#include <algorithm>

namespace snd::detail {

namespace {
// Undefined, and any value the switch does not name, give Undefined.
InputType typeOf(hw::InputKind k)
{
    switch (k) {
    case hw::InputKind::Digital: return InputType::Digital;
    case hw::InputKind::Line: return InputType::Line;
    case hw::InputKind::Mic: return InputType::Mic;
    case hw::InputKind::Analog: return InputType::Analog;
    case hw::InputKind::Undefined: break;
    }
    return InputType::Undefined;
}
}  // namespace

RecordDevice::RecordDevice(int index, std::shared_ptr<HwEntry> entry, HardwareDevices& hardware)
    : index_(index), entry_(std::move(entry)), hardware_(hardware)
{
    const hw::DeviceDesc desc = hardware_.describe(*entry_);
    driver_ = desc.id;
    inputs_ = desc.inputs;
    // A device reporting no inputs still gets one, so index 0 is valid for selected_ and gain().
    if (inputs_.empty())
        inputs_.push_back({"Input", hw::InputKind::Undefined});
    // Capped because volumes_ is a fixed array of kMaxInputs, indexed by input number.
    if (inputs_.size() > std::size_t(kMaxInputs))
        inputs_.resize(kMaxInputs);
    // The array's atomics get no initial value from the member declaration, so each starts at full
    // volume here.
    for (auto& v : volumes_)
        v.store(1.0f);
}

RecordDevice::~RecordDevice() = default;

DeviceInfo RecordDevice::info() const
{
    DeviceInfo i;
    i.name = entry_->name;
    i.driver = driver_;
    i.enabled = entry_->present.load();
    // The system default counts only while the device is present.
    i.isDefault = i.enabled && entry_->systemDefault;
    i.initialised = initialised();
    return i;
}

RecordInfo RecordDevice::recordInfo() const
{
    RecordInfo r;
    r.inputChannels = entry_->inputChannels.load();
    r.inputs = int(inputs_.size());
    r.rate = entry_->nominalRate.load();
    return r;
}

bool RecordDevice::init()
{
    if (!entry_->present.load())
        return fail(Error::BadDevice);
    // exchange both checks and sets the flag, so of two concurrent init calls only one succeeds.
    if (initialised_.exchange(true))
        return fail(Error::AlreadyInitialised);
    succeed();
    return true;
}

bool RecordDevice::free()
{
    if (!initialised())
        return fail(Error::NotInitialised);
    // A call from a recording thread is refused, because ending the recordings waits for their
    // threads.
    if (Recordings::instance().insideOne())
        return fail(Error::Busy);
    Recordings::instance().endAllOn(index_);
    // Cleared only after the recordings are ended.
    initialised_.store(false, std::memory_order_release);
    succeed();
    return true;
}

bool RecordDevice::getInput(int input, RecordInput& out) const
{
    // kMasterInput addresses the master volume, which has no type and is never reported as
    // selected.
    if (input == kMasterInput) {
        out = RecordInput{};
        out.name = "Master";
        out.volume = master_.load();
        succeed();
        return true;
    }
    if (input < 0 || input >= int(inputs_.size()))
        return fail(Error::BadArgument);
    out.name = inputs_[std::size_t(input)].name;
    out.type = typeOf(inputs_[std::size_t(input)].kind);
    out.selected = selected_.load() == input;
    out.volume = volumes_[input].load();
    succeed();
    return true;
}

bool RecordDevice::setInput(int input, std::uint32_t flags, float volume)
{
    if (input == kMasterInput) {
        // The master cannot be selected.
        if (flags & kInputSelect)
            return fail(Error::BadArgument);
        // A negative volume leaves the value unchanged, and values above 1 are clamped to 1.
        if (volume >= 0.0f)
            master_.store(std::min(volume, 1.0f));
        succeed();
        return true;
    }
    if (input < 0 || input >= int(inputs_.size()))
        return fail(Error::BadArgument);
    if (volume >= 0.0f)
        volumes_[input].store(std::min(volume, 1.0f));
    // Selecting only stores the index; gain() uses it from the next converted chunk.
    if (flags & kInputSelect)
        selected_.store(input);
    succeed();
    return true;
}

// With the master at 0.5 and the selected input at 0.8, captured samples are scaled by 0.4.
float RecordDevice::gain() const { return master_.load() * volumes_[selected_.load()].load(); }

Handle RecordDevice::start(int rate, int channels, std::uint32_t flags, RecordProc proc, void* user)
{
    if (!initialised())
        return failWith(Error::NotInitialised, Handle(0));
    // Presence is checked again, because the device may have gone since init.
    if (!entry_->present.load())
        return failWith(Error::BadDevice, Handle(0));
    return Recordings::instance().start(*this, rate, channels, flags, proc, user);
}

}  // namespace snd::detail
