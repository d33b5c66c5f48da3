#pragma once
// Objects taken out of use that a real-time thread may still hold (in the
// middle of a block): kept here and destroyed by a later call of reap() on a
// thread that may free memory, once this list holds the last reference. The
// real-time side never destroys: it only drops its own reference (which is
// never the last while the object is listed here).

#include <memory>
#include <mutex>
#include <vector>

namespace rt {

template <class T>
class RetiredList {
public:
    void add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(mutex_);
        retired_.push_back(std::move(object));
    }

    // Destroys, outside the lock, what nobody else holds. Never call it on a
    // real-time thread (the caller checks; the next control call reaps).
    void reap()
    {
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

}  // namespace rt
