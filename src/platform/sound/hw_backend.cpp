/*
 * Holds one preset backend under a mutex. Taking it moves it out, leaving null until it is set
 * again.
 */
#include "platform/sound/hw_backend.h"

#include <mutex>

namespace snd::hw {

namespace {
std::mutex presetMutex;
std::shared_ptr<Backend> preset;
}  // namespace

void setDefaultBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard lock(presetMutex);
    preset = std::move(backend);
}

std::shared_ptr<Backend> takeDefaultBackend()
{
    std::lock_guard lock(presetMutex);
    return std::move(preset);
}

}  // namespace snd::hw
