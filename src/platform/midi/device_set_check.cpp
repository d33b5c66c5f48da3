/*
 * Computes and keeps an MD5 digest of the MIDI port names to detect a changed device set. Names
 * are built from the back end's live sequencer ports, sources first, then destinations. One static
 * digest is stored after initialisation and compared with a freshly computed one on each check.
 */
#include "platform/midi/device_set_check.h"

#include "platform/midi/midi_backend.h"

#include <md5.h>

namespace midi {

namespace {

// Function-local static, zero-initialised, shared by every caller in the process.
Digest& stored()
{
    static Digest digest{};
    return digest;
}

std::string fullName(const SequencerPort& p)
{
    return std::to_string(p.client) + ':' + std::to_string(p.port) + ' ' + p.clientName + ':' + p.portName;
}

void feed(MD5_CTX* context, const std::string& name)
{
    MD5Update(context, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

// The feeding function's 0/1 result is ignored, so an empty port set yields the MD5 of no input at
// all.
Digest currentDigest(Backend& backend)
{
    MD5_CTX context;
    MD5Init(&context);
    pm_create_md5_hash_of_device_names(backend, &context);
    Digest digest{};
    MD5Final(digest.data(), &context);
    return digest;
}

}  // namespace

// A port that is both input and output appears twice. For example, client 128 port 0 named Keys
// gives "128:0 Keys:Keys" once among the sources and once among the destinations.
std::vector<std::string> endpointNames(const std::vector<SequencerPort>& ports)
{
    std::vector<std::string> names;
    for (const SequencerPort& p : ports) {
        if (p.input)
            names.push_back(fullName(p));
    }
    for (const SequencerPort& p : ports) {
        if (p.output)
            names.push_back(fullName(p));
    }
    return names;
}

Digest digestOfNames(const std::vector<std::string>& names)
{
    MD5_CTX context;
    MD5Init(&context);
    for (const std::string& name : names)
        feed(&context, name);
    Digest digest{};
    MD5Final(digest.data(), &context);
    return digest;
}

int pm_create_md5_hash_of_device_names(Backend& backend, MD5Context* context)
{
    std::vector<SequencerPort> ports;
    backend.sequencerPorts(ports);  // a missing sequencer lists no port
    const std::vector<std::string> names = endpointNames(ports);
    if (names.empty())
        return 0;
    for (const std::string& name : names)
        feed(context, name);
    return 1;
}

void storeDeviceSetDigest(Backend& backend) { stored() = currentDigest(backend); }

// Recomputes the digest from the back end's ports at this moment, not from the device list of the
// last initialisation.
int pm_needs_update(Backend& backend) { return currentDigest(backend) == stored() ? 0 : 1; }

Digest storedDeviceSetDigest() { return stored(); }

void resetDeviceSetDigest() { stored() = Digest{}; }

}  // namespace midi
