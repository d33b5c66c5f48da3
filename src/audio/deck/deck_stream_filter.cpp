// The deck's bipolar filter knob (low-pass below the centre, high-pass
// above), its switch, and the magic fader that the crossfader drives. The
// filter, post-filtering and magic fader effects are built with the deck's
// mixer chain; until then the knob and the amounts only store and report.
#include "audio/deck/deck_stream.h"

#include "audio/engine/types/audio_prop.h"

namespace dj::audio {

namespace {
constexpr double kFilterCentre = 16383.0;
constexpr double kFilterSnapLow = 16200.966796875;  // the centre +- 182.033203125
constexpr double kFilterSnapHigh = 16565.033203125;
} // namespace

void BassStream::setPassFilterAmount(control_value value)
{
    if (value.value >= kFilterSnapLow && value.value <= kFilterSnapHigh)
        value.value = kFilterCentre;
    m_passFilterAmount.value = getNewAudioPropertyValue(value, &m_passFilterAmount, 0.0, true);
    emit stream_property_changed(AUDIO_pass_filter_amount, id, audio_prop_variant(m_passFilterAmount, false, true));
}

void BassStream::togglePassFiltering(int value)
{
    m_passFilter = value < 0 ? !m_passFilter : value != 0;
    m_passFilterAmount.taken_over = false;
    m_gain.taken_over = false;
    emit stream_property_changed(AUDIO_pass_filter, id, m_passFilter);
}

void BassStream::toggleMagicCrossfader()
{
    m_magicFade = !m_magicFade;
    emit stream_property_changed(AUDIO_magic_fade, id, m_magicFade);
}

void BassStream::setMagicCrossfaderAmount(float amount)
{
    m_magicFadeAmount = amount;
}

void BassStream::SetDSP_PostFiltering()
{
}

void BassStream::SetDSP_FilterEffect()
{
}

void BassStream::SetDSP_MagicCrossfaderEffect()
{
}

} // namespace dj::audio
