#pragma once
// A value written by control threads and taken by a real-time thread at the
// start of a block without waiting (a filter's coefficients, a matrix): the
// writers hold the lock for an edit or a copy only, the real-time side only
// tries it. A value being written is taken one block later; until then the
// real-time side keeps the value in force.

#include <atomic>
#include <mutex>

namespace rt {

template <class T>
class Handover {
public:
    // Control threads: `change(T&)` edits the pending value under the lock.
    template <class Change>
    void update(Change&& change)
    {
        std::lock_guard lock(mutex_);
        change(pending_);
        changed_.store(true, std::memory_order_release);
    }

    // Control threads: `look(const T&)` reads the latest value under the lock.
    template <class Look>
    auto read(Look&& look) const
    {
        std::lock_guard lock(mutex_);
        return look(static_cast<const T&>(pending_));
    }

    // The real-time side: the value in force, the latest one when the lock
    // was free. T's copy must not allocate (a fixed-size value).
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
    mutable std::mutex mutex_;  // leaf
    T pending_{};
    std::atomic<bool> changed_{false};
    T active_{};  // the real-time side's own
};

}  // namespace rt
