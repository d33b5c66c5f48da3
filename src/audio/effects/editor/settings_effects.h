#pragma once
// The custom-effects editor page of the settings window, over the master
// effect list. The page is empty so far; the editor fills it.
#include "app/core/settings_panel.h"

namespace dj::audio {

class EffectConfig;

class settings_effects : public dj::settings_panel {
    Q_OBJECT
public:
    settings_effects(EffectConfig* config, QWidget* parent = nullptr);
    ~settings_effects() override;

    EffectConfig* effectConfig() const { return m_config; }

private:
    EffectConfig* m_config;
};

} // namespace dj::audio
