// The host device services over the layer's hardware list.
#include "platform/sound/host_devices.h"

#include "platform/sound/device_list.h"
#include "platform/sound/host_notifier.h"
#include "platform/sound/hw_devices.h"

#include <cmath>

namespace snd::host {

using namespace snd::detail;

namespace {

// The hardware list with its reports routed to the notifier (again after a restart).
HardwareDevices& hardware()
{
    // Rewires the listener whenever DeviceList hands back a different HardwareDevices object. The
    // address comparison runs under a mutex, so only one caller installs the listener.
    static std::mutex mutex;
    static HardwareDevices* wired = nullptr;
    HardwareDevices& h = DeviceList::instance().hardware();
    HostNotifier& notifier = HostNotifier::instance();  // built after the list: destroyed before it
    std::lock_guard lock(mutex);
    if (wired != &h) {
        // List changes post DeviceList on the system object, and rate changes post NominalRate on
        // the reported id.
        h.setListener([&notifier] { notifier.post(kSystemObject, Property::DeviceList); },
                      [&notifier](std::uint32_t id) { notifier.post(id, Property::NominalRate); });
        wired = &h;
    }
    return h;
}

std::shared_ptr<HwEntry> present(ObjectId device)
{
    auto e = hardware().entryByHostId(device);
    // A null output always counts as present; other entries count only while their present flag is
    // set. Anything else gives nullptr.
    return e && (e->nullOutput || e->present.load()) ? e : nullptr;
}

}  // namespace

std::vector<ObjectId> devices()
{
    std::vector<ObjectId> ids;
    // Uses the same presence rule as present(), keeping the hardware list's order.
    for (const auto& e : hardware().entries())
        if (e->nullOutput || e->present.load())
            ids.push_back(e->hostId);
    return ids;
}

bool deviceName(ObjectId device, std::string& out)
{
    auto e = present(device);
    if (!e)
        return false;
    out = e->name;
    return true;
}

bool deviceUid(ObjectId device, std::string& out)
{
    auto e = present(device);
    if (!e)
        return false;
    out = hardware().describe(*e).id;
    return true;
}

bool modelUid(ObjectId device, std::string& out)
{
    auto e = present(device);
    if (!e)
        return false;
    out = hardware().describe(*e).modelId;
    // An empty model id counts as failure, even though out has been written.
    return !out.empty();
}

ObjectId deviceForUid(const std::string& uid)
{
    auto e = hardware().entryById(uid);
    return e && (e->nullOutput || e->present.load()) ? e->hostId : kNoObject;
}

bool availableRates(ObjectId device, std::vector<RateRange>& out)
{
    auto e = present(device);
    if (!e)
        return false;
    out.clear();
    for (int r : hardware().rates(*e))
        out.push_back({double(r), double(r)});
    return true;
}

bool nominalRate(ObjectId device, double& out)
{
    auto e = present(device);
    if (!e)
        return false;
    out = double(hardware().nominalRate(*e));
    return true;
}

bool setNominalRate(ObjectId device, double rate)
{
    HardwareDevices& h = hardware();
    HostNotifier& notifier = HostNotifier::instance();
    // The scope is entered before validation, so the NominalRate notification posted below cannot
    // be delivered until this call has returned.
    HostNotifier::SetScope scope(notifier);
    auto e = present(device);
    // Accepts only whole positive rates up to 1e6. 44100.0 passes, while 44100.5, 0 and negatives
    // fail, and the !(rate > 0.0) form also rejects NaN.
    if (!e || !(rate > 0.0) || rate != std::floor(rate) || rate > 1e6)
        return false;
    if (!h.setNominalRate(*e, int(rate)))
        return false;
    notifier.post(device, Property::NominalRate);
    return true;
}

bool relatedDevices(ObjectId device, std::vector<ObjectId>& out)
{
    auto e = present(device);
    if (!e)
        return false;
    HardwareDevices& h = hardware();
    const std::string card = h.describe(*e).card;
    out.clear();
    for (const auto& other : h.entries())
        if (other == e || ((other->nullOutput || other->present.load()) && !card.empty() &&
                           h.describe(*other).card == card))
            out.push_back(other->hostId);
    return true;
}

bool addListener(ObjectId object, Property property, Listener listener, void* user)
{
    // Called only for its side effect: the hardware reports are wired to the notifier before the
    // listener is registered.
    hardware();
    return HostNotifier::instance().add(object, property, listener, user);
}

bool removeListener(ObjectId object, Property property, Listener listener, void* user)
{
    return HostNotifier::instance().remove(object, property, listener, user);
}

}  // namespace snd::host
