/*
 * Runs one worker thread that takes posted (object, property) pairs from a queue in order and
 * calls every listener registered for that pair. Delivery waits while any SetScope is alive.
 * Listeners are called with only delivering_ held, so they may add, remove or post. remove takes
 * delivering_ afterwards, so a delivery already under way ends first.
 */
#include "platform/sound/host_notifier.h"

#include "platform/sound/device_list.h"
#include "platform/sound/hw_devices.h"

#include <algorithm>

namespace snd::detail {

HostNotifier& HostNotifier::instance()
{
    static HostNotifier notifier;
    return notifier;
}

HostNotifier::HostNotifier() : thread_([this] { run(); })
{
    DeviceList::instance();  // built first, so destroyed after the notifier
}

HostNotifier::~HostNotifier()
{
    // Detaches the hardware reports first, so nothing posts to a notifier that is shutting down.
    DeviceList::instance().hardware().setListener({}, {});
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool HostNotifier::add(host::ObjectId object, host::Property property, host::Listener listener, void* user)
{
    if (!listener)
        return false;
    const Entry e{object, property, listener, user};
    std::lock_guard lock(mutex_);
    // A duplicate is ignored but still reports success.
    if (std::find(listeners_.begin(), listeners_.end(), e) == listeners_.end())
        listeners_.push_back(e);
    return true;
}

bool HostNotifier::remove(host::ObjectId object, host::Property property, host::Listener listener, void* user)
{
    const Entry e{object, property, listener, user};
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find(listeners_.begin(), listeners_.end(), e);
        if (it == listeners_.end())
            return false;
        listeners_.erase(it);
    }
    // On the worker thread, locking delivering_ would deadlock, because run holds it during the
    // call.
    if (std::this_thread::get_id() != thread_.get_id())
        std::lock_guard wait(delivering_);  // a delivery that took it before the erase ends
    return true;
}

void HostNotifier::post(host::ObjectId object, host::Property property)
{
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(object, property);
    }
    wake_.notify_all();
}

HostNotifier::SetScope::SetScope(HostNotifier& n) : n_(n)
{
    std::lock_guard lock(n_.mutex_);
    ++n_.setting_;
}

HostNotifier::SetScope::~SetScope()
{
    {
        std::lock_guard lock(n_.mutex_);
        --n_.setting_;
    }
    n_.wake_.notify_all();
}

void HostNotifier::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Queued items wait while setting_ is nonzero. stopping_ ends the loop even with items
        // still queued.
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && setting_ == 0); });
        if (stopping_)
            return;
        const auto [object, property] = queue_.front();
        queue_.pop_front();
        // Targets are copied under mutex_, so listeners may change listeners_ during delivery.
        std::vector<Entry> targets;
        for (const Entry& e : listeners_)
            if (e.object == object && e.property == property)
                targets.push_back(e);
        // delivering_ is taken before mutex_ is released, so a remove after this point waits for
        // these calls to end.
        std::unique_lock calling(delivering_);
        lock.unlock();
        for (const Entry& e : targets)
            e.listener(object, property, e.user);
        calling.unlock();
        lock.lock();
    }
}

}  // namespace snd::detail
