#include "audio/deck/deck_stream.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

BassStream::BassStream(int id_, BassRecordStream* recorder, QObject* parent)
    : SplitterManager(parent)
    , m_recorder(recorder)
{
    id = id_;
    setObjectName(QStringLiteral("Deck%1").arg(id_));
}

BassStream::~BassStream()
{
    closeDeckMixer();
}

bool BassStream::isTrackLoaded()
{
    return false;
}

bool BassStream::isPlaying()
{
    return false;
}

bool BassStream::isDirectRecordingEnabled()
{
    return false;
}

bool BassStream::pause()
{
    return false;
}

double BassStream::getOriginalSecPosition()
{
    std::lock_guard lock(deckMutex);
    return 0.0;
}

double BassStream::getOriginalLength()
{
    return 0.0;
}

double BassStream::getBPM()
{
    return 0.0;
}

double BassStream::getPreviousBeat(double)
{
    return -1.0;
}

double BassStream::getNextBeat(double)
{
    return -1.0;
}

void BassStream::sendCurrentBeatId()
{
}

void BassStream::setCurrentDeviceEnabled(bool present)
{
    m_devicePresent = present;
}

void BassStream::reAnalyzePeaks()
{
}

bool BassStream::setPitch(float percent, bool)
{
    pitch.value = qBound(pitch.min, double(percent), pitch.max);
    return true;
}

float BassStream::getPitch() const
{
    return float(pitch.value);
}

double BassStream::getSamplePosition(int)
{
    return -1.0;
}

void BassStream::sendSamples(int)
{
}

void BassStream::stopRecordSample(int)
{
}

void BassStream::readSamples()
{
}

void BassStream::sendSamplesProperties()
{
}

void BassStream::saveConfigState()
{
}

int BassStream::effectCount(int bank) const
{
    if (bank < 0 || bank >= kEffectBanks)
        return 0;
    return bankEffectCount[std::size_t(bank)];
}

void BassStream::updateCustomEffects(EffectConfig* config)
{
    m_effectConfig = config;
}

void BassStream::setEffectBankWetness(int bank, float wetness)
{
    if (bank < 0 || bank >= kEffectBanks)
        return;
    AudioProperty& w = bankWetness[std::size_t(bank)];
    w.value = qBound(w.min, double(wetness), w.max);
}

bool BassStream::ActivateEffect(int, int, int)
{
    return false;
}

void BassStream::StoreRestoreNonMacroVal(bool, int)
{
}

void BassStream::sendEffects(int)
{
}

void BassStream::setOutputMixers(QVector<AudioMixer*>* mixers)
{
    m_outputMixers = mixers;
}

} // namespace dj::audio
