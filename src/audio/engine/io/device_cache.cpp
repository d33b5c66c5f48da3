/*
 * Keeps a process-wide cache of device records (names, channel counts and latency) behind one
 * mutex. A record is looked up by kind, direction, and either its driver or its name. cache_device
 * inserts or overwrites a record, get_device_cached returns a copy of one, and clear_cache_devices
 * empties the cache.
 */
#include "audio/engine/io/device_cache.h"

#include <memory>
#include <mutex>
#include <vector>

namespace dj::audio {

namespace {

struct Cache {
    std::mutex mutex;
    std::vector<std::unique_ptr<Device>> records;  // cache_devices
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Under the cache's lock.
Device* findRecord(AudioDeviceTypeEnum kind, bool input, const QString& name, const QString& driver)
{
    for (const auto& r : cache().records) {
        if (r->kind != kind || r->input != input)
            continue;
        // A non-empty driver decides alone, compared case-insensitively; the name is used only
        // when the driver is empty. The first matching record is returned.
        if (!driver.isEmpty() ? r->driver.compare(driver, Qt::CaseInsensitive) == 0
                              : r->name.compare(name, Qt::CaseInsensitive) == 0)
            return r.get();
    }
    return nullptr;
}

} // namespace

std::optional<Device> get_device_cached(AudioDeviceTypeEnum kind, bool input, const QString& name,
                                        const QString& driver)
{
    std::lock_guard lock(cache().mutex);
    // The record is copied while the lock is held, so no caller keeps a pointer into the cache.
    if (const Device* r = findRecord(kind, input, name, driver))
        return *r;
    return std::nullopt;
}

void cache_device(AudioDeviceTypeEnum kind, bool input, const QString& name, const QString& driver,
                  const QString& modelId, int outputChannels, int inputChannels, int latency)
{
    // A device with no channels in either direction is not cached, and any record it already has
    // is left unchanged.
    if (outputChannels == 0 && inputChannels == 0)
        return;
    std::lock_guard lock(cache().mutex);
    Device* r = findRecord(kind, input, name, driver);
    if (!r) {
        // A new record is appended only when the lookup finds none. The record is then overwritten
        // whole, so later lookups see the new fields.
        cache().records.push_back(std::make_unique<Device>());
        r = cache().records.back().get();
    }
    *r = Device{name, driver, modelId, kind, input, outputChannels, inputChannels, latency};
}

void clear_cache_devices()
{
    std::lock_guard lock(cache().mutex);
    cache().records.clear();
}

} // namespace dj::audio
