#pragma once
// One limit of an effect parameter or of the wetness, sent with
// AUDIO_effect_limits and AUDIO_wetness_limits.
#include <QtCore/QMetaType>

namespace dj {

struct AUDIOEffectLimitInfo {
    int bank = 0;        // 0 or 1
    bool lower = false;  // lower limit (true) or upper limit (false)
    int value = 0;       // UI units
    int slot = 0;        // 1..3; 0 for the wetness limits

    bool operator==(const AUDIOEffectLimitInfo&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOEffectLimitInfo)
