/*
 * Defines the single settings hub. When the hub is built, it registers the payload types of its
 * signals and members, which queued connections across threads need.
 */
#include "app/base/app_settings.h"

#include "audio/engine/types/dj_error.h"
#include "settings/types/settings_meta_types.h"

namespace dj {

// Built by the static initialiser of this file, before main runs.
app_settings global_settings;

void registerSettingsHubMetaTypes()
{
    registerVocabularyMetaTypes();
    // Registered under both the bare and the namespaced name, so signal signatures written either
    // way resolve.
    qRegisterMetaType<SettingsCategory_enum>("SettingsCategory_enum");
    qRegisterMetaType<SettingsCategory_enum>("dj::SettingsCategory_enum");
    qRegisterMetaType<UIActionEnum>("dj::UIActionEnum");
    qRegisterMetaType<control_value>("dj::control_value");
    registerControllerMetaTypes();
    qRegisterMetaType<console_id>("dj::console_id");
    qRegisterMetaType<MappingData*>("MappingData*");
    qRegisterMetaType<cfg_sound_params>("cfg_sound_params");
    qRegisterMetaType<cfg_record>("cfg_record");
    registerErrorMetaTypes();
    registerConnectMetaType();
    registerSettingsMetaTypes();
}

app_settings::app_settings()
{
    registerSettingsHubMetaTypes();
}

app_settings::~app_settings() = default;

// Emitted from the caller's thread; queued receivers in other threads get the payload through its
// registered type.
void app_settings::notify_learn_control(UIActionEnum action, int channel, control_value value)
{
    emit control_learned(action, channel, value);
}

} // namespace dj

#include "moc_app_settings.cpp"
