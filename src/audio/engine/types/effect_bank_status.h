#pragma once
// On state and wetness of both effect banks, sent with AUDIO_effect_bank_status
// and AUDIO_effect_bank_wetness.
#include <QtCore/QMetaType>

namespace dj {

struct AUDIOEffectBankActivationStatus {
    float wetness[2] = {};   // bank 0, bank 1
    bool enabled[2] = {};    // bank 0, bank 1

    bool operator==(const AUDIOEffectBankActivationStatus&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOEffectBankActivationStatus)
