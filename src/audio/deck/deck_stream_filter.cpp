// The deck's bipolar filter knob (low-pass below the centre, high-pass
// above), its switch, the magic fader that the crossfader drives (a high-pass
// that takes the bass away from the deck the crossfader leaves) and the
// post-filtering at the end of the deck chain. The four effects are read once
// from their documents when the deck mixer is first built and attached to it
// again when it is rebuilt; without them the knob and the amounts only store
// and report.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "audio/engine/types/audio_prop.h"

namespace dj::audio {

namespace {
constexpr double kFilterCentre = 16383.0;
constexpr double kFilterSnapLow = 16200.966796875;  // the centre +- 182.033203125
constexpr double kFilterSnapHigh = 16565.033203125;
constexpr int kFixedEffectPriority = 100;
constexpr int kPostFilteringPriority = -5;
constexpr int kEffectBank = 100;
constexpr float kParamScale = 1000.0f;
constexpr float kMagicFadeFloor = 0.001f;  // below it the magic fader is off

// The effect `name` of the compiled-in document `path`; null when the
// document does not parse or holds no such effect.
CAudioEffectChain* fixedEffect(const char* path, const char* name, int priority)
{
    return createEffectFromDocument(QString::fromLatin1(path), QString::fromLatin1(name), priority,
                                    kPostFilteringXmlFailure);
}

// An existing effect takes the engine's sample rate and goes onto `mixer`.
void reattach(CAudioEffectChain* effect, snd::Handle mixer)
{
    if (!effect)
        return;
    effect->SetSampleRate(dj::global_settings.sound_params.get().sample_rate);
    effect->SetChannel(unsigned(mixer));
}

void attach(CAudioEffectChain* effect, snd::Handle mixer)
{
    if (effect)
        effect->SetChannel(unsigned(mixer));
}

bool magicFadePitchReset() { return dj::global_settings.general.get().magic_fade_pitch_reset; }
}  // namespace

void BassStream::setPassFilterAmount(control_value value)
{
    if (value.value >= kFilterSnapLow && value.value <= kFilterSnapHigh)
        value.value = kFilterCentre;
    const double amount = getNewAudioPropertyValue(value, &m_passFilterAmount, 0.0, true);
    m_passFilterAmount.value = amount;
    if (m_lowPass || m_highPass) {
        if (amount < 0.0) {
            if (m_passFilter)
                switchPassFilters(true, false);
            if (m_lowPass)
                m_lowPass->ModifyParam(0, float((amount + 1.0) * kParamScale));
        } else if (amount > 0.0) {
            if (m_passFilter)
                switchPassFilters(false, true);
            if (m_highPass)
                m_highPass->ModifyParam(0, float(amount * kParamScale));
        } else if (m_passFilter) {
            switchPassFilters(false, false);
        }
    }
    emit stream_property_changed(AUDIO_pass_filter_amount, id, audio_prop_variant(m_passFilterAmount, false, true));
}

void BassStream::togglePassFiltering(int value)
{
    m_passFilter = value < 0 ? !m_passFilter : value != 0;
    m_passFilterAmount.taken_over = false;
    m_gain.taken_over = false;
    const double amount = m_passFilterAmount.value;
    if (!m_passFilter)
        switchPassFilters(false, false);
    else if (amount != 0.0)
        switchPassFilters(amount<0.0, amount> 0.0);
    emit stream_property_changed(AUDIO_pass_filter, id, m_passFilter);
}

void BassStream::switchPassFilters(bool lowPass, bool highPass)
{
    if (m_lowPass)
        m_lowPass->ActivateEffect(lowPass, kEffectBank);
    if (m_highPass)
        m_highPass->ActivateEffect(highPass, kEffectBank);
}

void BassStream::toggleMagicCrossfader()
{
    const bool wasEnabled = m_magicFade;
    m_magicFade = !m_magicFade;
    if (m_magicFader) {
        if (m_magicFadeAmount < kMagicFadeFloor || wasEnabled) {
            m_magicFader->ActivateEffect(false, kEffectBank);
            if (m_magicFade && magicFadePitchReset())
                pitchReset_start();
        } else {
            magicFaderOn();
        }
    }
    emit stream_property_changed(AUDIO_magic_fade, id, m_magicFade);
}

void BassStream::setMagicCrossfaderAmount(float amount)
{
    m_magicFadeAmount = amount;
    if (!m_magicFader)
        return;
    if (amount < kMagicFadeFloor || !m_magicFade) {
        m_magicFader->ActivateEffect(false, kEffectBank);
        if (m_magicFade && magicFadePitchReset())
            pitchReset_start();
        return;
    }
    magicFaderOn();
}

// The stored amount drives the cut-off (parameter 0, 0..1000).
void BassStream::magicFaderOn()
{
    m_magicFader->ActivateEffect(true, kEffectBank);
    m_magicFader->ModifyParam(0, m_magicFadeAmount * kParamScale);
}

void BassStream::SetDSP_PostFiltering()
{
    if (m_postFiltering) {
        reattach(m_postFiltering, m_deckMixer);
        return;
    }
    m_postFiltering = fixedEffect(kPostFilteringDocument, "PostFiltering", kPostFilteringPriority);
    attach(m_postFiltering, m_deckMixer);
}

void BassStream::SetDSP_FilterEffect()
{
    if (m_lowPass || m_highPass) {
        reattach(m_lowPass, m_deckMixer);
        reattach(m_highPass, m_deckMixer);
        return;
    }
    m_lowPass = fixedEffect(kFilterDocument, "LowPassFilter", kFixedEffectPriority);
    m_highPass = fixedEffect(kFilterDocument, "HighPassFilter", kFixedEffectPriority);
    attach(m_lowPass, m_deckMixer);
    attach(m_highPass, m_deckMixer);
}

void BassStream::SetDSP_MagicCrossfaderEffect()
{
    if (m_magicFader) {
        reattach(m_magicFader, m_deckMixer);
        return;
    }
    m_magicFader = fixedEffect(kZuvavUderuDocument, "ZuvavUderu", kFixedEffectPriority);
    attach(m_magicFader, m_deckMixer);
}

}  // namespace dj::audio
