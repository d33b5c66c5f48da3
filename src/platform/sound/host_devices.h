#pragma once
// Host device services: the system's view of its audio devices (name, unique
// id, model id, nominal rates, related devices) with change notifications.
// Names and unique ids are exactly those of the sound layer's device lists
// (a device's driver text is its unique id). Notifications run on the
// services' own thread; device-list changes come from a udev monitor.

#include <cstdint>
#include <string>
#include <vector>

namespace snd::host {

using ObjectId = std::uint32_t;
constexpr ObjectId kNoObject = 0;
constexpr ObjectId kSystemObject = 1;  // owner of the device list

// Failed reads leave the caller with nothing (false, kNoObject).
std::vector<ObjectId> devices();  // devices present now, in the layer's order
bool deviceName(ObjectId device, std::string& out);
bool deviceUid(ObjectId device, std::string& out);
bool modelUid(ObjectId device, std::string& out);  // "<bus>:<vendor>:<product>", e.g. "usb:0d8c:0014"
ObjectId deviceForUid(const std::string& uid);

struct RateRange {
    double minimum = 0.0;
    double maximum = 0.0;
};
bool availableRates(ObjectId device, std::vector<RateRange>& out);  // one single-value range per rate
bool nominalRate(ObjectId device, double& out);  // the rate the layer reports and opens at
// Sets the nominal rate (one of the available rates). Each successful set is
// followed by one NominalRate notification, after the call has returned.
bool setNominalRate(ObjectId device, double rate);
bool relatedDevices(ObjectId device, std::vector<ObjectId>& out);  // the same card; itself included

enum class Property {
    DeviceList,   // on kSystemObject
    NominalRate,  // on a device
};
using Listener = int (*)(ObjectId object, Property property, void* user);  // returns 0
// Registering the same listener (object, property, function, user) twice is a no-op.
bool addListener(ObjectId object, Property property, Listener listener, void* user);
bool removeListener(ObjectId object, Property property, Listener listener, void* user);

}  // namespace snd::host
