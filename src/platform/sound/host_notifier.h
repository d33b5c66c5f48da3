#pragma once
// The host device services' own thread: delivers queued notifications to
// the registered listeners in order, and never while a rate is being set
// (so a notification always follows the return of its set call).

#include "platform/sound/host_devices.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace snd::detail {

class HostNotifier {
public:
    static HostNotifier& instance();
    ~HostNotifier();

    bool add(host::ObjectId object, host::Property property, host::Listener listener, void* user);
    // After it returns the listener is not called any more (a call running
    // on the services' thread has ended, unless that thread removes it).
    bool remove(host::ObjectId object, host::Property property, host::Listener listener, void* user);
    void post(host::ObjectId object, host::Property property);

    // Held by a set call: notifications wait until every set call returned.
    class SetScope {
    public:
        explicit SetScope(HostNotifier& n);
        ~SetScope();

    private:
        HostNotifier& n_;
    };

private:
    HostNotifier();
    void run();

    struct Entry {
        host::ObjectId object;
        host::Property property;
        host::Listener listener;
        void* user;
        bool operator==(const Entry&) const = default;
    };
    std::mutex mutex_;
    std::mutex delivering_;  // held by the thread while it calls listeners
    std::condition_variable wake_;
    std::vector<Entry> listeners_;
    std::deque<std::pair<host::ObjectId, host::Property>> queue_;
    int setting_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace snd::detail
