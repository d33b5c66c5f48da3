// The deck's two effect banks: per bank the effect list, the slot list, the
// enabled flag and the wetness, plus the current effect. Each bank's copies
// of the master effects and its wet/dry processing join with the deck's
// mixer chain; until then the banks stay empty and only their state is kept
// and reported.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "audio/effects/c_audio_effect_chain.h"

namespace dj::audio {

namespace {
constexpr int kDryBufferLowRate = 44100;
constexpr int kDryBufferLowRateSize = 8820;
constexpr int kBankPriorityStep = 1000;

bool validBank(int bank)
{
    return bank >= 0 && bank < BassStream::kEffectBanks;
}
} // namespace

void BassStream::initEffects()
{
    const int rate = dj::global_settings.sound_params.get().sample_rate;
    const int size = rate <= kDryBufferLowRate ? kDryBufferLowRateSize : rate * 2 / 10;
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        EffectBankDsp& dsp = m_bankDsp[std::size_t(bank)];
        dsp.dry = std::make_unique<float[]>(std::size_t(size));
        dsp.capacity = size;
        dsp.wetness = 0.0f;
        bankWetness[std::size_t(bank)].value = 0.0;
    }
    m_currentEffect = 0;
}

void BassStream::deleteEffects()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        for (BassEffect& record : bankEffects[std::size_t(bank)]) {
            delete record.effect;
            record.effect = nullptr;
        }
        bankEffects[std::size_t(bank)].clear();
        effectOrder[std::size_t(bank)].clear();
    }
}

void BassStream::resetEffects()
{
}

void BassStream::saveEffects()
{
}

int BassStream::effectCount(int bank) const
{
    return validBank(bank) ? int(bankEffects[std::size_t(bank)].size()) : 0;
}

void BassStream::updateCustomEffects(EffectConfig* config)
{
    m_effectConfig = config;
}

AUDIOEffectBankActivationStatus BassStream::effectBankStatus() const
{
    AUDIOEffectBankActivationStatus status;
    for (std::size_t bank = 0; bank < std::size_t(kEffectBanks); ++bank) {
        status.wetness[bank] = float(bankWetness[bank].value);
        status.enabled[bank] = m_bankEnabled[bank];
    }
    return status;
}

void BassStream::emitBankStatus(AUDIOEnum code)
{
    emit stream_property_changed(code, id, QVariant::fromValue(effectBankStatus()));
}

void BassStream::setEffectBankWetness(int bank, float wetness)
{
    if (!validBank(bank))
        return;
    bankWetness[std::size_t(bank)].value = double(wetness);
    m_bankDsp[std::size_t(bank)].wetness = wetness;
    emitBankStatus(AUDIO_effect_bank_wetness);
}

void BassStream::toggleEffectBank(int bank)
{
    if (!validBank(bank))
        return;
    bool& enabled = m_bankEnabled[std::size_t(bank)];
    enabled = !enabled;
    for (BassEffect& record : bankEffects[std::size_t(bank)]) {
        if (record.effect)
            record.effect->ActivateEffect(record.descriptor.active && enabled, kBankPriorityStep * (bank + 1));
    }
    emitBankStatus(AUDIO_effect_bank_status);
}

bool BassStream::ActivateEffect(int position, int on, int bank)
{
    if (!validBank(bank))
        return false;
    QVector<BassEffect>& effects = bankEffects[std::size_t(bank)];
    const QVector<int>& order = effectOrder[std::size_t(bank)];
    int index = m_currentEffect;
    if (position >= 1 && position <= effects.size() && position <= order.size())
        index = order[position - 1];
    if (index < 0 || index >= effects.size())
        return false;
    BassEffect& record = effects[index];
    if (m_bankEnabled[std::size_t(bank)] && record.effect &&
        !record.effect->ActivateEffect(on != 0, kBankPriorityStep * (bank + 1)))
        return false;
    if (on)
        m_currentEffect = index;
    record.descriptor.active = on != 0;
    return true;
}

void BassStream::StoreRestoreNonMacroVal(bool, int)
{
}

void BassStream::sendEffects(int bank)
{
    if (!validBank(bank))
        return;
    AUDIOEffects payload;
    for (const BassEffect& record : std::as_const(bankEffects[std::size_t(bank)]))
        payload.effects.append(record.descriptor);
    payload.current = m_currentEffect;
    payload.order = effectOrder[std::size_t(bank)];
    emit stream_property_changed(AUDIO_effects, bank + 1, QVariant::fromValue(payload));
}

} // namespace dj::audio
