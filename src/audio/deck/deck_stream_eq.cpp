// The deck's three-band equaliser: band knobs (0..1000), the band fades of
// the engine's band crossfaders and the band kills. The kills are nine
// peaking EQ filters of the sound layer on the deck mixer, three stacked per
// band, that cut the band's centres by its kill depth; with all three bands
// killed the gain stage is muted. The band effects, read from the equaliser
// configuration, are not built yet: the knobs and fades only store and report.
#include "audio/deck/deck_stream.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {
constexpr AUDIOEnum kBandCodes[BassStream::kBands] = {AUDIO_bass, AUDIO_medium, AUDIO_high};
constexpr AUDIOEnum kKillCodes[BassStream::kBands] = {AUDIO_kill_bass, AUDIO_kill_medium, AUDIO_kill_high};
constexpr int kKillFilterPriority = 100;

// One peaking section of a kill filter: centre in Hz, bandwidth in octaves.
struct KillSection {
    float centre;
    float bandwidth;
};
struct KillSections {
    int count;
    KillSection section[2];
};
// Low, mid and high.
constexpr KillSections kKillSections[BassStream::kBands] = {
    {2, {{30.0f, 2.0f}, {100.0f, 1.0f}}},
    {2, {{500.0f, 1.0f}, {1200.0f, 1.0f}}},
    {1, {{16000.0f, 1.8f}, {0.0f, 0.0f}}},
};
const QString kEqFile = QStringLiteral("BassStream_EQ");

// A peaking EQ on `mixer` with the band's kill sections at 0 dB; 0 when it cannot be made.
snd::Handle addKillFilter(snd::Handle mixer, int band)
{
    const snd::Handle filter = snd::channelSetFilter(mixer, snd::FilterType::PeakingEq, kKillFilterPriority);
    for (int section = 0; filter && section < kKillSections[band].count; ++section) {
        snd::PeakingEqBand parameters;
        parameters.band = section;
        parameters.bandwidth = kKillSections[band].section[section].bandwidth;
        parameters.q = 0.0f;
        parameters.centre = kKillSections[band].section[section].centre;
        parameters.gainDb = 0.0f;
        parameters.channel = -1;
        snd::filterSetParameters(filter, parameters);
    }
    return filter;
}
} // namespace

bool BassStream::setBand(int band, float value)
{
    AudioProperty& knob = m_band[std::size_t(band)];
    if (double(value) < knob.min || double(value) > knob.max) {
        qDebug() << "Bass Value out of range:" << value;
        return false;
    }
    knob.value = double(value);
    UpdateKillAllBands();
    applyBandEffect(band);
    emitAudioProp(kBandCodes[band], knob, true);
    return true;
}

// The value a band's effect gets: the knob scaled by the band's fade above the knob's minimum.
float BassStream::bandValue(int band) const
{
    const AudioProperty& knob = m_band[std::size_t(band)];
    return float(double(m_eqFade[std::size_t(band)]) * (knob.value - knob.min) + knob.min);
}

// The band's effect takes the faded knob unless the band is killed.
void BassStream::applyBandEffect(int band)
{
    CAudioEffectChain* effect = m_eqEffect[std::size_t(band)];
    if (effect && !m_kill[std::size_t(band)])
        effect->ModifyParam(0, bandValue(band));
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
    applyBandEffect(band);
    return true;
}

float BassStream::eqFade(int band) const
{
    if (band < 0 || band >= kBands)
        return 0.0f;
    return m_eqFade[std::size_t(band)];
}

bool BassStream::killBass(bool on)
{
    return killBand(0, on);
}

bool BassStream::killMid(bool on)
{
    return killBand(1, on);
}

bool BassStream::killTreble(bool on)
{
    return killBand(2, on);
}

bool BassStream::toggleKillBass()
{
    return killBand(0, !m_kill[0]);
}

bool BassStream::toggleKillMid()
{
    return killBand(1, !m_kill[1]);
}

bool BassStream::toggleKillTreble()
{
    return killBand(2, !m_kill[2]);
}

bool BassStream::killBand(int band, bool on)
{
    m_kill[std::size_t(band)] = on ? 1 : 0;
    UpdateKillAllBands();
    const bool written = writeKillGain(band);
    applyBandEffect(band);
    if (!written)
        return false;
    emit stream_property_changed(kKillCodes[band], id, on ? 1 : 0);
    return true;
}

// The band's kill depth (killed) or 0 dB into every section of its three
// filters; stops at the first refusal. False without installed filters.
bool BassStream::writeKillGain(int band)
{
    if (!m_killInstalled)
        return false;
    const float gain = m_kill[std::size_t(band)] ? float(m_killDepth[std::size_t(band)].min) : 0.0f;
    for (snd::Handle filter : m_killFilter[std::size_t(band)]) {
        for (int section = 0; section < kKillSections[band].count; ++section) {
            snd::PeakingEqBand parameters;
            parameters.band = section;
            if (!snd::filterGetParameters(filter, parameters))
                return false;
            parameters.gainDb = gain;
            if (!snd::filterSetParameters(filter, parameters))
                return false;
        }
    }
    return true;
}

void BassStream::UpdateKillAllBands()
{
    const int silent = m_kill[0] && m_kill[1] && m_kill[2] ? 1 : 0;
    if (silent == m_allBandsSilent)
        return;
    m_allBandsSilent = silent;
    if (silent)
        m_gainData.target.store(0.0f, std::memory_order_relaxed);
    else
        setGain(getGain());
}

void BassStream::Update_EQ(bool)
{
    // The band effects are read from the equaliser configuration here once they exist.
}

void BassStream::SetDSP_EQ()
{
    Update_EQ(false);
    for (CAudioEffectChain* effect : m_eqEffect) {
        if (effect)
            effect->SetChannel(unsigned(m_deckMixer));
    }
    SetDSP_BASSFX_EQ(true);
}

void BassStream::SetDSP_BASSFX_EQ(bool install)
{
    if (m_killInstalled)
        removeKillFilters();
    if (!install || !m_deckMixer)
        return;
    for (int copy = 0; copy < kKillStack; ++copy) {
        for (int band = 0; band < kBands; ++band) {
            const snd::Handle filter = addKillFilter(m_deckMixer, band);
            if (!filter)
                PrintBassError(QStringLiteral("SetDSP_BASSFX_EQ"), kEqFile, __LINE__);
            m_killFilter[std::size_t(band)][std::size_t(copy)] = filter;
        }
    }
    m_killInstalled = true;
    // A rebuilt set starts flat: the bands killed before keep their cut.
    for (int band = 0; band < kBands; ++band) {
        if (m_kill[std::size_t(band)])
            writeKillGain(band);
    }
}

// Filters of a deck mixer that is gone went with it; removing them fails quietly.
void BassStream::removeKillFilters()
{
    for (auto& stack : m_killFilter) {
        for (snd::Handle& filter : stack) {
            if (filter)
                snd::channelRemoveFilter(m_deckMixer, filter);
            filter = 0;
        }
    }
    m_killInstalled = false;
}

} // namespace dj::audio
