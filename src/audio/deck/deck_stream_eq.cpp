// The deck's three-band equaliser: band knobs (0..1000), the band fades of
// the engine's band crossfaders and the kill flags. The band effects, read
// from the equaliser configuration, and the kill filters are built with the
// deck's mixer chain; until then the knobs and fades only store and report.
#include "audio/deck/deck_stream.h"

#include "audio/effects/c_audio_effect_chain.h"

#include <QtCore/QDebug>
#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {
constexpr AUDIOEnum kBandCodes[BassStream::kBands] = {AUDIO_bass, AUDIO_medium, AUDIO_high};
}

bool BassStream::setBand(int band, float value)
{
    AudioProperty& knob = m_band[std::size_t(band)];
    if (double(value) < knob.min || double(value) > knob.max) {
        qDebug() << "Bass Value out of range:" << value;
        return false;
    }
    knob.value = double(value);
    CAudioEffectChain* effect = m_eqEffect[std::size_t(band)];
    if (effect && !m_kill[std::size_t(band)])
        effect->ModifyParam(0, bandValue(band));
    emitAudioProp(kBandCodes[band], knob, true);
    return true;
}

// The value a band's effect gets: the knob scaled by the band's fade above the knob's minimum.
float BassStream::bandValue(int band) const
{
    const AudioProperty& knob = m_band[std::size_t(band)];
    return float(double(m_eqFade[std::size_t(band)]) * (knob.value - knob.min) + knob.min);
}

bool BassStream::setBass(float value)
{
    return setBand(0, value);
}

bool BassStream::setMid(float value)
{
    return setBand(1, value);
}

bool BassStream::setTreble(float value)
{
    return setBand(2, value);
}

float BassStream::getBass() const
{
    return bandValue(0);
}

float BassStream::getMid() const
{
    return bandValue(1);
}

float BassStream::getTreble() const
{
    return bandValue(2);
}

bool BassStream::applyEQFade(float factor, int band)
{
    if (!m_deckMixer || band < 0 || band >= kBands)
        return false;
    m_eqFade[std::size_t(band)] = qBound(0.0f, factor, 1.0f);
    CAudioEffectChain* effect = m_eqEffect[std::size_t(band)];
    if (effect && !m_kill[std::size_t(band)])
        effect->ModifyParam(0, bandValue(band));
    return true;
}

float BassStream::eqFade(int band) const
{
    if (band < 0 || band >= kBands)
        return 0.0f;
    return m_eqFade[std::size_t(band)];
}

void BassStream::Update_EQ(bool)
{
}

void BassStream::SetDSP_EQ()
{
}

void BassStream::SetDSP_BASSFX_EQ(bool)
{
}

} // namespace dj::audio
