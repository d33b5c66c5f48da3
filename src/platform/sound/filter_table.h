#pragma once
// The built-in filters by handle (the handle of the DSP entry that runs
// them) with the channel they are on. Filters leave the table when they are
// removed or their channel is freed; one removed from inside a callback is
// destroyed by the next call made outside the audio path.

#include "platform/sound/sound.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace snd::detail {

class Filter;

class FilterTable {
public:
    static FilterTable& instance();

    void add(Handle filter, Handle channel, std::shared_ptr<Filter> f);
    std::shared_ptr<Filter> find(Handle filter, Handle* channel = nullptr) const;
    void erase(Handle filter);
    void eraseChannel(Handle channel);

private:
    FilterTable() = default;
    void retire(std::vector<std::shared_ptr<Filter>> gone);

    struct Entry {
        Handle channel;
        std::shared_ptr<Filter> filter;
    };
    mutable std::mutex mutex_;  // leaf
    std::unordered_map<Handle, Entry> filters_;
    std::vector<std::shared_ptr<Filter>> retired_;
};

}  // namespace snd::detail
