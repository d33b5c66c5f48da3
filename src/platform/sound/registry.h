#pragma once
// Handles of the whole layer: one counter (handles are never reused) and the
// table of live channels. Freed channels wait here ("retired") until no
// thread holds them, so the audio path never destroys a channel.

#include "platform/sound/sound.h"
#include "platform/sound/thread_state.h"
#include "rt/retired_list.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace snd::detail {

class Channel;

class Registry {
public:
    static Registry& instance();

    Handle newHandle();
    void add(std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(Handle handle) const;
    std::shared_ptr<Channel> take(Handle handle);  // removes from the table
    void retire(std::shared_ptr<Channel> channel) { retired_.add(std::move(channel)); }
    void reap() { reapOutsideCallbacks(retired_); }  // destroys retired channels nobody holds any more
    std::vector<Handle> channelsOnDevice(int device) const;

private:
    Registry() = default;
    mutable std::mutex mutex_;
    std::unordered_map<Handle, std::shared_ptr<Channel>> channels_;
    rt::RetiredList<Channel> retired_;
    Handle next_ = 0;
};

// Looks a channel up; sets BadHandle when missing.
std::shared_ptr<Channel> findChannel(Handle handle);

}  // namespace snd::detail
