// The deck's three-band equaliser: band knobs (0..1000), the band fades of
// the engine's band crossfaders and the band kills. The kills are nine
// peaking EQ filters of the sound layer on the deck mixer, three stacked per
// band, that cut the band's centres by its kill depth; with all three bands
// killed the gain stage is muted. The tone itself comes from three band
// effects read from the equaliser document in the EQ type of the mixer
// settings; each knob drives parameter 0 of its band's effect.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {
constexpr AUDIOEnum kBandCodes[BassStream::kBands] = {AUDIO_bass, AUDIO_medium, AUDIO_high};
constexpr AUDIOEnum kKillCodes[BassStream::kBands] = {AUDIO_kill_bass, AUDIO_kill_medium, AUDIO_kill_high};
constexpr int kKillFilterPriority = 100;
constexpr int kBandEffectPriority = 100;
// The band effects' names in the equaliser document: low, mid and high.
const QString kBandEffectNames[BassStream::kBands] = {QStringLiteral("LowEQ"), QStringLiteral("MidEQ"),
                                                      QStringLiteral("HighEQ")};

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

// The band (0 low, 1 mid, 2 high) an effect element of the document is for; -1 for none.
int bandOfEffect(const QDomElement& element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    for (int band = 0; band < BassStream::kBands; ++band) {
        if (name == kBandEffectNames[band])
            return band;
    }
    return -1;
}

// The filters an effect element describes (its child elements).
int filterCount(const QDomElement& element)
{
    int count = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        ++count;
    return count;
}

// The type name of an EQ type index; empty (the document's first type) for an index out of range.
QString eqTypeName(int index)
{
    return index >= 0 && index < EqTypeCount ? QString::fromLatin1(eqTypeString[std::size_t(index)]) : QString();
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

// What the band's effect holds; before the effects exist, what it will get.
float BassStream::bandEffectValue(int band) const
{
    const CAudioEffectChain* effect = m_eqEffect[std::size_t(band)];
    return effect ? effect->GetParamValue(0) : bandValue(band);
}

float BassStream::getBass() const
{
    return bandEffectValue(0);
}

float BassStream::getMid() const
{
    return bandEffectValue(1);
}

float BassStream::getTreble() const
{
    return bandEffectValue(2);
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

void BassStream::Update_EQ(bool reload)
{
    m_eqType = dj::global_settings.mixer.get().eq_type;
    QDomDocument document;
    if (readConfigDocument(QString::fromLatin1(kEqDocument), kMixerXmlFailure, document)) {
        const QDomElement type = eqTypeElement(document.documentElement(), eqTypeName(m_eqType));
        for (QDomElement element = type.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            m_eqLoaded = true;
            const int band = bandOfEffect(element);
            if (band >= 0)
                loadBandEffect(band, element, reload);
        }
    }
    for (CAudioEffectChain*& effect : m_eqEffect) {
        if (!effect)
            effect = new CAudioEffectChain(kBandEffectPriority);
    }
}

// Reads one band's effect from its element. Reloading keeps the effect when
// the element has as many filters as it has and replaces it otherwise,
// keeping parameter 0 and the attachment either way; without reloading an
// existing effect only takes the engine's sample rate.
void BassStream::loadBandEffect(int band, const QDomElement& element, bool reload)
{
    CAudioEffectChain*& effect = m_eqEffect[std::size_t(band)];
    if (!effect) {
        effect = new CAudioEffectChain(kBandEffectPriority);
        effect->LoadConfig(element, false);
        return;
    }
    if (!reload) {
        effect->SetSampleRate(dj::global_settings.sound_params.get().sample_rate);
        return;
    }
    const float value = effect->GetParamValue(0);
    if (filterCount(element) == effect->getFilterList().size() &&
        effect->UpdateConfigWithNoFilterReload(element, false)) {
        effect->ModifyParam(0, value);
        return;
    }
    const snd::Handle channel = effect->attachedChannel();
    delete effect;
    effect = new CAudioEffectChain(kBandEffectPriority);
    effect->LoadConfig(element, false);
    effect->ModifyParam(0, value);
    effect->SetChannel(unsigned(channel));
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

void BassStream::UpdateKillBands()
{
    qDebug() << "KillBands" << bool(m_kill[0]) << bool(m_kill[1]) << bool(m_kill[2]);
    // Index: low + 2 mid + 4 high killed. Frequencies in Hz, 0 = off.
    struct PassFilters {
        float lowPass;
        float highPass;
    };
    constexpr PassFilters kByKills[] = {
        {0.0f, 0.0f},       // none
        {0.0f, 250.0f},     // low
        {0.0f, 0.0f},       // mid
        {0.0f, 8000.0f},    // low and mid
        {8000.0f, 0.0f},    // high
        {8000.0f, 250.0f},  // low and high
        {250.0f, 0.0f},     // mid and high
    };
    const int index = (m_kill[0] ? 1 : 0) + (m_kill[1] ? 2 : 0) + (m_kill[2] ? 4 : 0);
    if (index == 7) {  // all: the low-pass closes, the high-pass stays as it is
        SetLPF(1.0f, 1);
        return;
    }
    const PassFilters& filters = kByKills[index];
    SetLPF(filters.lowPass, filters.lowPass > 0.0f ? 1 : 0);
    SetHPF(filters.highPass, filters.highPass > 0.0f ? 1 : 0);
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
