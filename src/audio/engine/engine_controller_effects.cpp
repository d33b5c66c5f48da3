// Command handlers: the two effect banks. Channel 1 names bank 0 and channel 2
// bank 1 (toggle_effect_bank alone names a deck); every bank command changes
// the bank on both decks, so that the decks stay in step. The slot limits,
// the wetness limits and the macro FX amount are the engine's, on the UI
// scale (0..32766). An effect id or slot entry outside a deck's bank changes
// nothing on that deck: a removed master leaves -1 entries and a shorter slot
// list behind, and stored slot lists may name effects that are gone.
#include "audio/engine/engine_controller.h"

#include "app/base/settings_manager.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/types/effect_limit_info.h"
#include "controllers/types/velocity_data.h"

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

constexpr double kUiMax = 32766.0;
constexpr int kEffectParams = 6;
constexpr int kResetEffects = 9;  // reset_all_effects covers effects 0 to 8

int bankOfChannel(int channel) { return channel == 1 || channel == 2 ? channel - 1 : -1; }

double clampBetween(double value, double a, double b) { return std::clamp(value, std::min(a, b), std::max(a, b)); }

control_value setValue(double uiValue)
{
    control_value value;
    value.kind = VALUE_set;
    value.value = uiValue;
    return value;
}

bool validEffect(const BassStream* deck, int bank, int effect)
{
    return effect >= 0 && effect < deck->effectCount(bank);
}

// The effect in slot index `slot` of the bank, or -1 when the slot list has
// no such entry or the entry names no effect of the bank.
int effectInSlot(const BassStream* deck, int bank, int slot)
{
    const QVector<int>& order = deck->effectOrder[std::size_t(bank)];
    if (slot < 0 || slot >= order.size())
        return -1;
    const int effect = order[slot];
    return validEffect(deck, bank, effect) ? effect : -1;
}

// Whether `effect` sits in one of the slots 1 to 3 other than slot index `slot`.
bool inOtherSlot(const BassStream* deck, int bank, int slot, int effect)
{
    const QVector<int>& order = deck->effectOrder[std::size_t(bank)];
    for (int k = 0; k < BassControl::kEffectSlots && k < order.size(); ++k)
        if (k != slot && order[k] == effect)
            return true;
    return false;
}

bool inFirstSlots(const BassStream* deck, int bank, int effect) { return inOtherSlot(deck, bank, -1, effect); }

BassEffect& effectRecord(BassStream* deck, int bank, int effect)
{
    return deck->bankEffects[std::size_t(bank)][effect];
}

// Switches the effect leaving slot index `slot` off, when it is running and
// sits in none of the other slots 1 to 3.
void switchOffLeavingEffect(BassStream* deck, int bank, int slot)
{
    const int old = effectInSlot(deck, bank, slot);
    if (old >= 0 && effectRecord(deck, bank, old).descriptor.active && !inOtherSlot(deck, bank, slot, old))
        deck->ActivateEffect(slot + 1, 0, bank);
}

// A value of a property on the UI scale (0..32766) as a whole UI unit: the
// scale's mapping leaves 24000 as 23999.999..., which the next mapping into
// a parameter would truncate to 23999.
double wholeUnits(double ui) { return std::round(ui); }

int extraInt(const control_value& value) { return value.extra.toInt(); }

}  // namespace

void BassControl::effectAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    const int bank = bankOfChannel(channel);
    switch (action) {
    case ACTION_toggle_effect_bank:
        if (deck && (channel == 1 || channel == 2) && (int(value.value) == 1 || int(value.value) == 2))
            deck->toggleEffectBank(int(value.value) - 1);
        return;
    case ACTION_reset_all_effects: resetAllEffects(channel); return;
    default: break;
    }
    if (bank < 0 || !deck)
        return;
    switch (action) {
    case ACTION_effect_select: selectEffect(bank, deck, value); break;
    case ACTION_enable_effect:
    case ACTION_disable_effect: {
        bool changed = false;
        for (BassStream* d : m_decks)
            changed = d->ActivateEffect(int(value.value), action == ACTION_enable_effect ? 1 : 0, bank) || changed;
        if (changed)
            deck->sendEffects(bank);
        break;
    }
    case ACTION_toggle_effect: toggleEffect(bank, value); break;
    case ACTION_set_effect_param1:
    case ACTION_set_effect_param2:
    case ACTION_set_effect_param3:
    case ACTION_set_effect_param4:
    case ACTION_set_effect_param5:
        setEffectParam(int(action) - int(ACTION_set_effect_param1), bank, deck, value);
        break;
    case ACTION_set_limits_param1:
    case ACTION_set_limits_param2: setEffectLimit(action == ACTION_set_limits_param1 ? 0 : 1, bank, deck, value); break;
    case ACTION_browse_effect:
    case ACTION_browse_effect_1:
    case ACTION_browse_effect_2:
    case ACTION_browse_effect_3:
    case ACTION_browse_effect_4: browseEffect(action, bank, deck, value); break;
    case ACTION_bank_wetness: setBankWetness(bank, value); break;
    case ACTION_set_wetness_lmits: setWetnessLimit(bank, channel, value); break;
    case ACTION_set_macro_fx_amount: setMacroFxAmount(bank, channel, deck, value); break;
    default: break;
    }
}

void BassControl::sendEffectLimit(int channel, int bank, bool lower, int value, int slot)
{
    emit send_audio_property_changed(AUDIO_effect_limits, channel,
                                     QVariant::fromValue(AUDIOEffectLimitInfo{bank, lower, value, slot}));
}

// effect_select: browses the current effect (increment, decrement) or places
// the effect of the value's extra in slot n, then resets slot n's limits.
void BassControl::selectEffect(int bank, BassStream* deck, control_value& value)
{
    const int n = int(value.value);
    const int id = extraInt(value);
    bool acted = false;
    if (value.kind == VALUE_increment || value.kind == VALUE_decrement) {
        for (BassStream* d : m_decks) {
            int browsed = id;
            if (value.kind == VALUE_increment && browsed < d->effectCount(bank) - 1)
                ++browsed;
            else if (value.kind == VALUE_decrement && browsed > 0)
                --browsed;
            if (!validEffect(d, bank, id))
                continue;
            acted = true;
            d->setCurrentEffect(browsed);
            if (n > 0)
                d->currentSlot = n - 1;
        }
    } else {
        for (BassStream* d : m_decks) {
            QVector<int>& order = d->effectOrder[std::size_t(bank)];
            if (!validEffect(d, bank, id) || order.size() <= n - 1)
                continue;
            if (n > 0 && order[n - 1] == id)
                return;  // already there: nothing changes, nothing is sent
            acted = true;
            if (n > 0)
                switchOffLeavingEffect(d, bank, n - 1);
            d->setCurrentEffect(id);
            if (n > 0) {
                order[n - 1] = id;
                d->currentSlot = n - 1;
            }
        }
    }
    if (!acted)
        return;  // no deck holds the effect or the slot
    if (n >= 1 && n <= kEffectSlots) {
        EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(n - 1)];
        limits.low.value = 0.0;
        limits.high.value = kUiMax;
        sendEffectLimit(bank + 1, bank, true, 0, n);
        sendEffectLimit(bank + 1, bank, false, int(kUiMax), n);
    }
    deck->sendEffects(bank);
}

// browse_effect and browse_effect_1 to _4: steps the current slot's effect
// through the bank, past the effects that sit in slots 1 to 3.
void BassControl::browseEffect(UIActionEnum action, int bank, BassStream* deck, const control_value& value)
{
    bool acted = false;
    for (BassStream* d : m_decks) {
        if (action != ACTION_browse_effect)
            d->currentSlot = int(action) - int(ACTION_browse_effect_1);
        const int slot = d->currentSlot;
        const int count = d->effectCount(bank);
        if (effectInSlot(d, bank, slot) < 0 || count <= 0)
            continue;
        switchOffLeavingEffect(d, bank, slot);
        int effect = d->currentEffect();
        if (value.kind == VALUE_increment || value.kind == VALUE_decrement) {
            // At most one round: with every effect in a slot the step ends
            // where a round ends.
            for (int step = 0; step < count; ++step) {
                if (value.kind == VALUE_decrement)
                    effect = effect <= 0 ? count - 1 : effect - 1;
                else
                    effect = effect >= count - 1 ? 0 : effect + 1;
                if (!inFirstSlots(d, bank, effect))
                    break;
            }
        }
        if (!validEffect(d, bank, effect))
            continue;
        acted = true;
        d->setCurrentEffect(effect);
        d->effectOrder[std::size_t(bank)][slot] = effect;
    }
    if (acted)
        deck->sendEffects(bank);
}

// toggle_effect: switches the effect of slot `number` (or the current one),
// sends its parameters again when it comes on, and sets its first parameter
// from a controller's velocity.
void BassControl::toggleEffect(int bank, const control_value& value)
{
    const int number = int(value.value);
    for (BassStream* d : m_decks) {
        const int count = d->effectCount(bank);
        if (number > 0 && number <= count && number <= d->effectOrder[std::size_t(bank)].size()) {
            const int inSlot = effectInSlot(d, bank, number - 1);
            if (inSlot < 0)
                continue;
            d->setCurrentEffect(inSlot);
            d->currentSlot = number - 1;
        }
        const int id = d->currentEffect();
        if (!validEffect(d, bank, id))
            continue;
        const bool on = value.temporary ? value.pressed : !effectRecord(d, bank, id).descriptor.active;
        if (d->ActivateEffect(number, on ? 1 : 0, bank)) {
            BassEffect& record = effectRecord(d, bank, id);
            if (on)
                for (int p = 0; p < kEffectParams; ++p)
                    d->ModifyEffectParam(id, p, float(record.params[std::size_t(p)].value), bank);
            if (record.descriptor.active)
                applyVelocity(d, bank, id, number, value);
        }
        d->sendEffects(bank);
    }
}

// A controller pad's velocity (UI scale) as parameter 1 of the effect, held
// within the limits of slot `number` (1 to 3).
void BassControl::applyVelocity(BassStream* deck, int bank, int effect, int number, const control_value& value)
{
    if (!value.extra.canConvert<velocity_data>())
        return;
    const velocity_data velocity = value.extra.value<velocity_data>();
    if (!velocity.flag)
        return;
    double ui = velocity.velocity;
    if (number >= 1 && number <= kEffectSlots) {
        const EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(number - 1)];
        ui = clampBetween(ui, limits.low.value, limits.high.value);
    }
    control_value set = setValue(ui);
    AudioProperty* first = &effectRecord(deck, bank, effect).params[0];
    deck->ModifyEffectParam(effect, 0, float(getNewAudioPropertyValue(set, first, -1.0, false)), bank);
}

// set_effect_param1 to 5: parameter `param` of the slot's effect, held
// within the slot's limits mapped into the parameter's range.
void BassControl::setEffectParam(int param, int bank, BassStream* deck, const control_value& value)
{
    bool changed = false;
    for (BassStream* d : m_decks) {
        const QVector<int>& order = d->effectOrder[std::size_t(bank)];
        const int named = extraInt(value);
        int slot = named != 0 ? named - 1 : int(order.indexOf(d->currentEffect()));
        if (named == 0 && slot < 0)
            slot = 0;
        const int id = effectInSlot(d, bank, slot);
        if (id < 0)
            continue;
        AudioProperty* property = &effectRecord(d, bank, id).params[std::size_t(param)];
        control_value wanted = value;
        if (wanted.kind == VALUE_reset) {
            wanted.kind = VALUE_set;
            wanted.value = 0.0;
        }
        double v = getNewAudioPropertyValue(wanted, property, -1.0, false);
        const EffectLimits limits =
            slot < kEffectSlots ? m_effectLimits[std::size_t(bank)][std::size_t(slot)] : EffectLimits();
        control_value low = setValue(limits.low.value);
        control_value high = setValue(limits.high.value);
        const double lo = getNewAudioPropertyValue(low, property, -1.0, false);
        const double hi = getNewAudioPropertyValue(high, property, -1.0, false);
        v = clampBetween(v, lo, hi);
        changed = d->ModifyEffectParam(id, param, float(v), bank) || changed;
    }
    if (changed)
        deck->sendEffects(bank);
}

// set_limits_param1 and 2: the extra's sign chooses the lower (negative) or
// upper limit of slot |extra|; the slot's effect is held within the limits.
void BassControl::setEffectLimit(int param, int bank, BassStream* deck, control_value& value)
{
    const int s = extraInt(value);
    if (s == 0 || s < -kEffectSlots || s > kEffectSlots)
        return;
    const int slot = std::abs(s);
    EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(slot - 1)];
    const bool lower = s < 0;
    if (lower)
        limits.low.value =
            clampBetween(wholeUnits(getNewAudioPropertyValue(value, &limits.low, 0.0, false)), 0.0, limits.high.value);
    else
        limits.high.value = clampBetween(wholeUnits(getNewAudioPropertyValue(value, &limits.high, 0.0, false)),
                                         limits.low.value, kUiMax);
    bool changed = false;
    for (BassStream* d : m_decks) {
        const int id = effectInSlot(d, bank, slot - 1);
        if (id >= 0)
            changed = d->ModifyEffectParamLimits(id, param, limits.low.value, limits.high.value, bank) || changed;
    }
    sendEffectLimit(bank + 1, bank, lower, int(lower ? limits.low.value : limits.high.value), slot);
    if (changed)
        deck->sendEffects(bank);
}

// reset_all_effects: channel 1 or 2 resets that bank, 0 both banks.
void BassControl::resetAllEffects(int channel)
{
    if (channel < 0 || channel > 2)
        return;
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        if (channel != 0 && bank != channel - 1)
            continue;
        for (BassStream* d : m_decks) {
            bool changed = false;
            const int last = std::min(kResetEffects, d->effectCount(bank)) - 1;
            for (int effect = 0; effect <= last; ++effect) {
                for (int p = 0; p < kEffectParams; ++p)
                    changed = d->ModifyEffectParam(
                                  effect, p, float(effectRecord(d, bank, effect).params[std::size_t(p)].default_value),
                                  bank) ||
                              changed;
                changed = d->ActivateEffect(effect, 0, bank) || changed;
            }
            if (changed)
                d->sendEffects(bank);
        }
    }
}

// bank_wetness: the wetness on the UI scale within the wetness limits.
void BassControl::setBankWetness(int bank, const control_value& value)
{
    const EffectLimits& limits = m_wetnessLimits[std::size_t(bank)];
    for (BassStream* d : m_decks) {
        AudioProperty wetness(limits.low.min, limits.high.max, limits.low.default_value);
        wetness.value = d->bankWetness[std::size_t(bank)].value * kUiMax;
        control_value wanted = value;
        const double w =
            clampBetween(getNewAudioPropertyValue(wanted, &wetness, -1.0, false), limits.low.value, limits.high.value);
        d->setEffectBankWetness(bank, float(w / kUiMax));
    }
}

// set_wetness_lmits: the extra's sign chooses the lower (negative) or upper
// limit; a changed limit is reported and clamps both decks' wetness.
void BassControl::setWetnessLimit(int bank, int channel, control_value& value)
{
    EffectLimits& limits = m_wetnessLimits[std::size_t(bank)];
    const bool lower = extraInt(value) < 0;
    AudioProperty& limit = lower ? limits.low : limits.high;
    const double wanted =
        lower ? clampBetween(wholeUnits(getNewAudioPropertyValue(value, &limit, 0.0, false)), 0.0, limits.high.value)
              : clampBetween(wholeUnits(getNewAudioPropertyValue(value, &limit, kUiMax, false)), limits.low.value,
                             kUiMax);
    if (wanted == limit.value)
        return;
    limit.value = wanted;
    emit send_audio_property_changed(AUDIO_wetness_limits, channel,
                                     QVariant::fromValue(AUDIOEffectLimitInfo{bank, lower, int(wanted), 0}));
    for (BassStream* d : m_decks)
        d->clampEffectBankWetness(bank, float(limits.low.value / kUiMax), float(limits.high.value / kUiMax));
}

// set_macro_fx_amount: while the bank's macro FX mode is on, one amount
// sweeps parameter 1 of the slot effects and the wetness within their limits.
void BassControl::setMacroFxAmount(int bank, int channel, BassStream* deck, control_value& value)
{
    if (!m_macroFxMode[std::size_t(bank)])
        return;
    if (value.kind == VALUE_reset) {
        value.kind = VALUE_set;
        value.value = 0.0;
    }
    AudioProperty& amount = m_macroFxAmount[std::size_t(bank)];
    const double a = wholeUnits(getNewAudioPropertyValue(value, &amount, 0.0, false));
    if (a == amount.value)
        return;
    amount.value = a;
    bool changed = false;
    for (BassStream* d : m_decks) {
        for (int k = 0; k < kEffectSlots && k < d->effectCount(bank); ++k) {
            const int id = effectInSlot(d, bank, k);
            if (id < 0)
                continue;
            const EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(k)];
            control_value ui = setValue(limits.low.value + (limits.high.value - limits.low.value) * a / kUiMax);
            AudioProperty* first = &effectRecord(d, bank, id).params[0];
            changed =
                d->ModifyEffectParam(id, 0, float(getNewAudioPropertyValue(ui, first, 0.0, false)), bank) || changed;
        }
        const EffectLimits& wet = m_wetnessLimits[std::size_t(bank)];
        d->setEffectBankWetness(bank, float((wet.low.value + (wet.high.value - wet.low.value) * a / kUiMax) / kUiMax));
    }
    if (changed)
        deck->sendEffects(bank);
    emit send_audio_property_changed(AUDIO_macro_fx_amount, channel, QVariant(a));
}

// The slots of both banks as deck 1 holds them, with the slot limits, as
// "FX-effect-1" and "FX-effect-2" of the audio settings: "effect<i>" = "<id>
// <lower> <upper>"; entries from the fourth on carry 0 and 32766.
void BassControl::saveEffectBanks()
{
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        QMap<QString, QString> entries;
        const QVector<int>& order = m_decks[0]->effectOrder[std::size_t(bank)];
        for (int i = 0; i < order.size(); ++i) {
            const EffectLimits limits =
                i < kEffectSlots ? m_effectLimits[std::size_t(bank)][std::size_t(i)] : EffectLimits();
            entries.insert(
                QStringLiteral("%1%2").arg(QStringLiteral("effect")).arg(i),
                QStringLiteral("%1 %2 %3")
                    .arg(order[i])
                    .arg(QString::number(limits.low.value, 'g', 6), QString::number(limits.high.value, 'g', 6)));
        }
        settings_manager::instance()->set_advanced_property(
            SETTINGS_audio, QStringLiteral("%1-%2").arg(QStringLiteral("FX-effect")).arg(bank + 1), entries, false,
            QString(), QString());
    }
}

}  // namespace dj::audio
