/*
 * Registers the four settings records with Qt's meta-type system under their plain names, so
 * queued signals can carry them by value.
 */
#include "settings/types/settings_meta_types.h"

#include "settings/types/cfg_browser.h"
#include "settings/types/cfg_general.h"
#include "settings/types/cfg_mixer.h"
#include "settings/types/keyboard_shorcut.h"

namespace dj {

void registerSettingsMetaTypes()
{
    qRegisterMetaType<cfg_general>("cfg_general");
    qRegisterMetaType<cfg_mixer>("cfg_mixer");
    qRegisterMetaType<cfg_browser>("cfg_browser");
    qRegisterMetaType<KeyboardShorcut>("KeyboardShorcut");
}

} // namespace dj
