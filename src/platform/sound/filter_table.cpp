/*
 * Keeps the process-wide map from a filter handle to its channel and filter object, guarded by one
 * mutex. Removal moves the filter pointers out under the lock and hands them to retire. retire
 * parks them while on an audio callback, and otherwise releases them together with any parked
 * earlier.
 */
#include "platform/sound/filter_table.h"

#include "platform/sound/filter.h"
#include "platform/sound/thread_state.h"

namespace snd::detail {

FilterTable& FilterTable::instance()
{
    static FilterTable table;
    return table;
}

void FilterTable::add(Handle filter, Handle channel, std::shared_ptr<Filter> f)
{
    std::lock_guard lock(mutex_);
    // A handle already in the map keeps its old entry, because emplace does not overwrite.
    filters_.emplace(filter, Entry{channel, std::move(f)});
}

std::shared_ptr<Filter> FilterTable::find(Handle filter, Handle* channel) const
{
    std::lock_guard lock(mutex_);
    const auto it = filters_.find(filter);
    if (it == filters_.end())
        return nullptr;
    if (channel)
        *channel = it->second.channel;
    return it->second.filter;
}

void FilterTable::erase(Handle filter)
{
    // Filters are moved out under the lock and passed to retire, which decides where the last
    // reference drops.
    std::vector<std::shared_ptr<Filter>> gone;
    {
        std::lock_guard lock(mutex_);
        const auto it = filters_.find(filter);
        if (it == filters_.end())
            return;
        gone.push_back(std::move(it->second.filter));
        filters_.erase(it);
    }
    retire(std::move(gone));
}

void FilterTable::eraseChannel(Handle channel)
{
    std::vector<std::shared_ptr<Filter>> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = filters_.begin(); it != filters_.end();) {
            if (it->second.channel == channel) {
                gone.push_back(std::move(it->second.filter));
                it = filters_.erase(it);
            } else {
                ++it;
            }
        }
    }
    retire(std::move(gone));
}

void FilterTable::retire(std::vector<std::shared_ptr<Filter>> gone)
{
    std::lock_guard lock(mutex_);
    // On an audio thread the filters are parked in retired_, so no Filter destructor runs on the
    // audio path.
    if (insideCallback()) {
        // An audio thread: destroyed by a later call outside the audio path.
        for (auto& f : gone)
            retired_.push_back(std::move(f));
        gone.clear();
        return;
    }
    // Off the audio path, filters parked earlier join this batch and are released with it.
    for (auto& f : retired_)
        gone.push_back(std::move(f));
    retired_.clear();
    // `gone` is destroyed on return, outside the audio path.
}

}  // namespace snd::detail
