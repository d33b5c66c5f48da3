#pragma once
// Watches the "sound" subsystem through a libudev monitor on a thread of its
// own and reports every card or device change through a callback.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace snd::detail {

class UdevMonitor {
public:
    explicit UdevMonitor(std::function<void()> changed);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // False when udev or its netlink socket is not available here; injected
    // events are reported all the same.
    bool start();
    void stop();
    bool running() const { return thread_.joinable(); }

    // One event as the monitor thread handles it (tests inject them).
    void handle(const std::string& action, const std::string& subsystem);

private:
    void run();

    std::function<void()> changed_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace snd::detail
