/*
 * Decides whether a listed controller is attached by looking up each "vendor:product" id pair
 * among the USB devices. Before looking, it runs a refresh hook that other code installs through
 * setControllerRefresh.
 */
#include "audio/engine/io/console_detection.h"

#include "platform/usb/usb_devices.h"

#include <QtCore/QStringList>

#include <mutex>

namespace dj::audio {

namespace {

std::mutex& refreshMutex()
{
    static std::mutex m;
    return m;
}

std::function<void()>& refreshHook()
{
    static std::function<void()> hook;
    return hook;
}

// Four hexadecimal digits; false for anything else.
bool readId(const QString& text, std::uint16_t& id)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // The text must be exactly four characters that parse in base 16: "1a2b" gives 0x1a2b, while
    // "1a2" and "1a2g" fail.
    if (!ok || text.size() != 4 || value > 0xffff)
        return false;
    id = std::uint16_t(value);
    return true;
}

} // namespace

const QString ConsoleDetection::kControllerIds = QStringLiteral("0000:0001;0000:0002;0000:0003;0000:0004");
const QString ConsoleDetection::kModelNames =
    QStringLiteral("StageDesk Vx42;StageCtrl Lift+;StageCtrlTide;Omnideck Duo");

void ConsoleDetection::setControllerRefresh(std::function<void()> refresh)
{
    std::lock_guard lock(refreshMutex());
    refreshHook() = std::move(refresh);
}

bool ConsoleDetection::isConsolePresent(const QString& controllerIds)
{
    std::function<void()> refresh;
    {
        std::lock_guard lock(refreshMutex());
        // The hook is copied under the lock and run outside it, so a hook that installs a new one
        // cannot deadlock this call.
        refresh = refreshHook();
    }
    if (refresh)
        refresh();
    // Entries are tried in order, and the first entry with an attached device ends the scan.
    for (const QString& entry : controllerIds.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList ids = entry.split(QLatin1Char(':'));
        std::uint16_t vendor = 0;
        std::uint16_t product = 0;
        if (ids.size() != 2 || !readId(ids[0], vendor) || !readId(ids[1], product))
            continue;
        if (!usb::matchingDevices(vendor, product).empty())
            return true;
    }
    return false;
}

} // namespace dj::audio
