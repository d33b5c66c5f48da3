#pragma once
// The device-set check: an MD5 digest of the full names of all MIDI ports,
// taken when the layer initialises the back end and compared by
// Pm_Needs_Update. A port's full name is "client:port client-name:port-name";
// sources (ports listed as inputs) come first, then destinations (outputs),
// each in the sequencer's order. The functions below run under the layer's
// lock (the layer's calls take it).

#include "platform/midi/midi_types.h"

#include <array>
#include <string>
#include <vector>

struct MD5Context;

namespace midi {

class Backend;

using Digest = std::array<unsigned char, 16>;

// The full names, sources then destinations.
std::vector<std::string> endpointNames(const std::vector<SequencerPort>& ports);

// MD5 over the names fed one after the other, nothing between them.
Digest digestOfNames(const std::vector<std::string>& names);

// Feeds the full names of the back end's current ports into the context;
// 0 when there is no port (nothing fed), else 1.
int pm_create_md5_hash_of_device_names(Backend& backend, MD5Context* context);

// Stores the digest of the current ports (after an initialisation).
void storeDeviceSetDigest(Backend& backend);

// 1 when the current digest differs from the stored one, else 0.
int pm_needs_update(Backend& backend);

// The stored digest; all zero after resetDeviceSetDigest.
Digest storedDeviceSetDigest();
void resetDeviceSetDigest();

}  // namespace midi
