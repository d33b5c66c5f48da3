// The deck's volumes: deck volume (0..100), crossfader fade and master deck
// volume, applied to the splitters into the non-headphone outputs.
#include "audio/deck/deck_stream.h"

#include "audio/engine/types/error_line.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

namespace {
// Each control stores its own value and sets the splitters to volume/100 × fade × master. Its
// value changes only if the splitters accept that level: volume 80, fade 0.5 and master 1 give
// 0.4.
const QString kDeckVolumeFile = QStringLiteral("BassStream");
}

float BassStream::getVolume()
{
    return float(m_volume.value);
}

int BassStream::getRealVolume()
{
    return int(GetDeckRealVolume() * 100.0f);
}

float BassStream::getFade()
{
    return m_fade;
}

float BassStream::getMasterDeckVolume()
{
    return float(m_masterDeckVolume.value);
}

bool BassStream::setVolume(float volume)
{
    volume = qBound(0.0f, volume, 100.0f);
    if (!SetVolumeSplitters(volume / 100.0f * getFade() * getMasterDeckVolume(), false)) {
        PrintBassError(QStringLiteral("setVolume"), kDeckVolumeFile, 1806);
        return false;
    }
    m_volume.value = double(volume);
    emitAudioProp(AUDIO_level, m_volume, false);
    return true;
}

bool BassStream::applyFade(float gain)
{
    // Stored before any check, so later setVolume calls use it; only here is it clamped to 0..1.
    m_fade = gain;
    if (splitters().empty())
        return false;
    const float level = getVolume() / 100.0f * qBound(0.0f, gain, 1.0f) * getMasterDeckVolume();
    if (!SetVolumeSplitters(level, false)) {
        PrintBassError(QStringLiteral("applyFade"), kDeckVolumeFile, 1831);
        return false;
    }
    return true;
}

bool BassStream::setMasterDeckVolume(float volume)
{
    volume = qBound(0.0f, volume, 1.0f);
    if (!SetVolumeSplitters(getFade() * volume * getVolume() / 100.0f, false))
        return false;
    m_masterDeckVolume.value = double(volume);
    return true;
}

} // namespace dj::audio
