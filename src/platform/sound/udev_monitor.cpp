/*
 * Watches sound-subsystem udev events on a background thread and calls the changed callback for
 * add, remove, change, bind and unbind actions. start opens the udev context, the netlink monitor
 * and a wake pipe before starting the thread. stop wakes the thread through the pipe, joins it and
 * releases these; the destructor calls stop.
 */
#include "platform/sound/udev_monitor.h"

#include <libudev.h>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace snd::detail {

UdevMonitor::UdevMonitor(std::function<void()> changed) : changed_(std::move(changed)) {}

UdevMonitor::~UdevMonitor() { stop(); }

bool UdevMonitor::start()
{
    // A second start while running keeps the existing thread.
    if (running())
        return true;
    udev_ = udev_new();
    if (!udev_)
        return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "sound", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0 || pipe(wake_) != 0) {
        // Releases whatever was opened before the failure; no thread has started yet.
        stop();
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void UdevMonitor::stop()
{
    if (thread_.joinable()) {
        const char byte = 0;
        // One byte on the pipe ends run's blocking poll, so join returns.
        [[maybe_unused]] const auto written = write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int& fd : wake_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
    monitor_ = nullptr;
    udev_ = nullptr;
}

void UdevMonitor::handle(const std::string& action, const std::string& subsystem)
{
    if (subsystem != "sound")
        return;
    if (action == "add" || action == "remove" || action == "change" || action == "bind" || action == "unbind")
        if (changed_)
            changed_();
}

void UdevMonitor::run()
{
    pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the wake pipe ends the loop, even with a device event waiting.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            continue;
        const char* action = udev_device_get_action(device);
        const char* subsystem = udev_device_get_subsystem(device);
        // A missing action or subsystem becomes an empty string, which handle ignores.
        handle(action ? action : "", subsystem ? subsystem : "");
        udev_device_unref(device);
    }
}

}  // namespace snd::detail
