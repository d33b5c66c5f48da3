#pragma once
// Registers the settings records for queued signals: "cfg_general",
// "cfg_mixer", "cfg_browser" and "KeyboardShorcut".
namespace dj {
void registerSettingsMetaTypes();
}
