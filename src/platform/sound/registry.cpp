/*
 * Keeps the process-wide map from handle to channel under one mutex, and hands out handles from a
 * counter. find() shares a channel, take() removes it and passes that reference to the caller, and
 * findChannel() also sets BadHandle when the handle is unknown.
 */
#include "platform/sound/registry.h"

#include "platform/sound/channel.h"
#include "platform/sound/thread_state.h"

namespace snd::detail {

Registry& Registry::instance()
{
    static Registry registry;
    return registry;
}

Handle Registry::newHandle()
{
    std::lock_guard lock(mutex_);
    // Pre-increment makes the first handle 1, so 0 is never handed out and stays free to mean
    // failure, as Recordings::start returns it.
    return ++next_;
}

void Registry::add(std::shared_ptr<Channel> channel)
{
    std::lock_guard lock(mutex_);
    const Handle h = channel->handle();
    // emplace keeps the existing entry when the handle is already registered.
    channels_.emplace(h, std::move(channel));
}

std::shared_ptr<Channel> Registry::find(Handle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    return it == channels_.end() ? nullptr : it->second;
}

std::shared_ptr<Channel> Registry::take(Handle handle)
{
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    if (it == channels_.end())
        return nullptr;
    // Moved out before erasing, so the caller holds what may be the last reference.
    auto channel = std::move(it->second);
    channels_.erase(it);
    return channel;
}

std::vector<Handle> Registry::channelsOnDevice(int device) const
{
    std::lock_guard lock(mutex_);
    std::vector<Handle> out;
    // Returns handles rather than channels, so the list keeps no channel alive.
    for (const auto& [h, c] : channels_)
        if (c->device() == device)
            out.push_back(h);
    return out;
}

std::shared_ptr<Channel> findChannel(Handle handle)
{
    auto channel = Registry::instance().find(handle);
    if (!channel)
        threadState().error = Error::BadHandle;
    return channel;
}

}  // namespace snd::detail
