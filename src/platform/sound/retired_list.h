#pragma once
// Objects taken out of use that another thread may still hold (an audio
// thread in the middle of a block): kept here and destroyed by a later call
// on a non-audio thread once this list holds the last reference.

#include "platform/sound/thread_state.h"

#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

template <class T>
class RetiredList {
public:
    void add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(mutex_);
        retired_.push_back(std::move(object));
    }

    // Destroys, outside the lock, what nobody else holds; nothing on an
    // audio thread (the next control call does it).
    void reap()
    {
        if (insideCallback())
            return;
        std::vector<std::shared_ptr<T>> dead;
        {
            std::lock_guard lock(mutex_);
            for (auto it = retired_.begin(); it != retired_.end();) {
                if (it->use_count() == 1) {
                    dead.push_back(std::move(*it));
                    it = retired_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

private:
    std::mutex mutex_;  // leaf
    std::vector<std::shared_ptr<T>> retired_;
};

}  // namespace snd::detail
