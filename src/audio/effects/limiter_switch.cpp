#include "audio/effects/limiter_switch.h"

#include "app/base/app_settings.h"

#include <QObject>

#include <atomic>
#include <mutex>

namespace dj::audio {

namespace {

std::atomic<bool> limiterSwitchCopy{true};

void refreshLimiterSwitch() { limiterSwitchCopy.store(dj::global_settings.general.get().limiter_enabled); }

} // namespace

void followLimiterSwitch()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No context object: a direct connection that runs in the announcing
        // thread. Connected before the first reading, so no notice is lost.
        QObject::connect(&dj::global_settings, &dj::app_settings::settings_changed, [](dj::SettingsCategory_enum category) {
            if (category == dj::SETTINGS_limiter_switch || category == dj::SETTINGS_general) {
                refreshLimiterSwitch();
            }
        });
        refreshLimiterSwitch();
    });
}

bool limiterSwitchOn() { return limiterSwitchCopy.load(std::memory_order_relaxed); }

} // namespace dj::audio
