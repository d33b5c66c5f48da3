#pragma once
// A setting written by control threads and taken by a DSP at the start of a
// block without waiting: writers hold the lock for a copy only, the DSP only
// tries it (a setting being written is taken one block later).

#include <atomic>
#include <mutex>

namespace snd::detail {

template <class T>
class PendingSetting {
public:
    // Control threads: `change(T&)` edits the pending setting under the lock.
    template <class Change>
    void update(Change&& change)
    {
        std::lock_guard lock(mutex_);
        change(pending_);
        changed_.store(true, std::memory_order_release);
    }

    // Control threads: `look(const T&)` reads the latest setting under the lock.
    template <class Look>
    auto read(Look&& look) const
    {
        std::lock_guard lock(mutex_);
        return look(static_cast<const T&>(pending_));
    }

    // The DSP: the setting in force, the latest one when the lock was free.
    const T& take()
    {
        if (changed_.load(std::memory_order_acquire)) {
            std::unique_lock lock(mutex_, std::try_to_lock);
            if (lock.owns_lock()) {
                active_ = pending_;
                changed_.store(false, std::memory_order_release);
            }
        }
        return active_;
    }

private:
    mutable std::mutex mutex_;
    T pending_{};
    std::atomic<bool> changed_{false};
    T active_{};  // the DSP's own
};

}  // namespace snd::detail
