#include "audio/effects/editor/settings_effects.h"

namespace dj::audio {

settings_effects::settings_effects(EffectConfig* config, QWidget* parent)
    : dj::settings_panel(SETTINGS_effects, parent)
    , m_config(config)
{
}

settings_effects::~settings_effects() = default;

} // namespace dj::audio
