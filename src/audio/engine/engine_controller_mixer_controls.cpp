// The mixer controls that are not a deck's own: the crossfader with the
// curves of the mixer settings, the three band crossfaders, the deck volumes,
// the sound layer's global stream and sample volumes and the input volume of
// the line inputs.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {

constexpr int kCrossfaderSideLeft = 1;
constexpr int kCrossfaderSideRight = 2;
constexpr float kGlobalVolumeScale = 10000.0f;

// The gain (1.0 full level, 0.0 silent) of a curve of attenuation points at
// position x: the segment that ends at the first point not left of x, the
// first one extrapolated before it. A curve of fewer than two points, a
// position beyond the last point and a segment of no width leave it as it is.
void evaluateCurve(const QList<QPointF>& curve, float x, float& gain)
{
    for (qsizetype k = 1; k < curve.size(); ++k) {
        const QPointF& end = curve[k];
        if (double(x) > end.x())
            continue;
        const QPointF& start = curve[k - 1];
        if (end.x() == start.x())
            return;
        const double y = (end.y() - start.y()) / (end.x() - start.x()) * (double(x) - end.x()) + end.y();
        gain = 1.0f - 0.01f * float(y);
        return;
    }
}

void setGlobalVolume(snd::Config option, float v)
{
    snd::configSet(option, int(qBound(0.0f, v, 1.0f) * kGlobalVolumeScale));
}

float globalVolume(snd::Config option)
{
    const int stored = snd::configGet(option);
    return stored == -1 ? 0.0f : float(stored) / kGlobalVolumeScale;
}

} // namespace

void BassControl::getFadeValues1(float x, float& gainA, float& gainB)
{
    evaluateCurve(m_mixerSettings.curve_a, x, gainA);
    evaluateCurve(m_mixerSettings.curve_b, x, gainB);
}

// Each deck follows the curve of its side, and its magic fader the other
// side's gain; a deck without a side stays at full level.
void BassControl::setCrossfader(float position)
{
    float gainA = 1.0f;
    float gainB = 1.0f;
    getFadeValues1(position, gainA, gainB);
    for (BassStream* deck : m_decks) {
        if (deck->crossfaderSide == kCrossfaderSideLeft) {
            deck->applyFade(gainA);
            deck->setMagicCrossfaderAmount(gainB);
        } else if (deck->crossfaderSide == kCrossfaderSideRight) {
            deck->applyFade(gainB);
            deck->setMagicCrossfaderAmount(gainA);
        } else {
            deck->applyFade(1.0f);
        }
    }
    m_crossfader.value = position;
    emit send_audio_property_changed(AUDIO_crossfader, 0, audio_prop_variant(m_crossfader, false, false));
    UpdateMonitorVolumes();
}

void BassControl::resetCrossfader()
{
    for (BassStream* deck : m_decks)
        deck->applyFade(1.0f);
    UpdateMonitorVolumes();
}

void BassControl::setCrossfaderOnDeck(BassStream* deck)
{
    const bool ours = deck && (deck == m_decks[0] || deck == m_decks[1]);
    const double position = ours && deck->crossfaderSide != kCrossfaderSideRight ? m_crossfader.min : m_crossfader.max;
    setCrossfader(float(int(position)));
}

void BassControl::setBassfader(int position)
{
    applyBandFader(0, position, m_bassfader, AUDIO_bassfader);
}

void BassControl::setMediumfader(int position)
{
    applyBandFader(1, position, m_mediumfader, AUDIO_mediumfader);
}

void BassControl::setHighfader(int position)
{
    applyBandFader(2, position, m_highfader, AUDIO_highfader);
}

// Unlike the crossfader, a deck without a side follows curve A.
void BassControl::applyBandFader(int band, int position, AudioProperty& fader, AUDIOEnum code)
{
    float gainA = 1.0f;
    float gainB = 1.0f;
    getFadeValues1(float(position), gainA, gainB);
    for (BassStream* deck : m_decks)
        deck->applyEQFade(deck->crossfaderSide == kCrossfaderSideRight ? gainB : gainA, band);
    fader.value = position;
    emit send_audio_property_changed(code, 0, audio_prop_variant(fader, false, false));
}

bool BassControl::setDeckVolumes(float v)
{
    bool ok = true;
    for (BassStream* deck : m_decks)
        ok = deck->setMasterDeckVolume(v) && ok;
    return ok;
}

void BassControl::setStreamsVolume(float v)
{
    setGlobalVolume(snd::Config::GlobalStreamVolume, v);
}

float BassControl::getStreamsVolume()
{
    return globalVolume(snd::Config::GlobalStreamVolume);
}

void BassControl::setSamplesVolume(float v)
{
    setGlobalVolume(snd::Config::GlobalSampleVolume, v);
}

float BassControl::getSamplesVolume()
{
    return globalVolume(snd::Config::GlobalSampleVolume);
}

bool BassControl::setMicVolume(float v)
{
    v = qBound(0.0f, v, 1.0f);
    bool ok = true;
    for (BassMicStream* input : m_inputStreams)
        ok = input->route().device->setDeviceVolume(v) && ok;
    if (!ok) {
        PrintBassError(QStringLiteral("setMicVolume"), QStringLiteral("BassControl_Volumes"), 367);
        return false;
    }
    m_micVolume.value = v;
    emit send_audio_property_changed(AUDIO_mic_volume, 0, audio_prop_variant(m_micVolume, false, false));
    return true;
}

float BassControl::getMicVolume()
{
    if (m_inputStreams.isEmpty())
        return 0.0f;
    const float volume = m_inputStreams.first()->route().device->getDeviceVolume();
    if (volume == -1.0f)
        return 0.0f;
    m_micVolume.value = volume;
    return volume;
}

void BassControl::receivedMixerValuesChanged(dj::cfg_mixer mixer)
{
    m_mixerSettings = std::move(mixer);
}

} // namespace dj::audio
