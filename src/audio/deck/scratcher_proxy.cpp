#include "audio/deck/scratcher_proxy.h"

#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"

#include <algorithm>

namespace dj::audio {

namespace {
constexpr int kProxyDefaultRate = 44100;
constexpr float kProxyMaxRate = 2.0f;
} // namespace

ScratcherProxy::ScratcherProxy(QObject* parent)
    : QObject(parent)
{
}

void ScratcherProxy::SetPlayScratcher(Scratcher* scratcher, BassCircularBuffer* buffer)
{
    playScratcher_ = scratcher;
    playBuffer_ = buffer;
}

void ScratcherProxy::SetRecordScratcher(Scratcher* scratcher, BassCircularBuffer* buffer)
{
    recordScratcher_ = scratcher;
    recordBuffer_ = buffer;
}

void ScratcherProxy::setScratchMode(ScratchMode_enum mode)
{
    mode_ = mode == ScratchModeRecord ? ScratchModeRecord : ScratchModePlay;
}

double ScratcherProxy::getStrechRatio() const
{
    const Scratcher* s = getScratcher();
    return s ? s->tempoFactor() * s->rateFactor() : 1.0;
}

bool ScratcherProxy::isScratching() const
{
    const Scratcher* s = getScratcher();
    return s && s->scratching();
}

bool ScratcherProxy::isPlaying() const
{
    const Scratcher* s = getScratcher();
    return s && s->playFactor() != 0.0;
}

bool ScratcherProxy::isStopped() const
{
    const Scratcher* s = getScratcher();
    return s && s->playFactor() == 0.0 && s->sourcePosition() == 0.0;
}

int ScratcherProxy::getAudioRate() const
{
    const BassCircularBuffer* b = getFileBuffer();
    return b ? b->sampleRate() : kProxyDefaultRate;
}

void ScratcherProxy::play()
{
    getScratcher()->setPlayFactor(1.0);
}

void ScratcherProxy::pause()
{
    getScratcher()->setPlayFactor(0.0);
}

void ScratcherProxy::setReverse(bool reverse)
{
    getScratcher()->setReverse(reverse);
}

bool ScratcherProxy::getReverse() const
{
    return getScratcher()->reverse();
}

void ScratcherProxy::setPosition(long long frame)
{
    if (frame >= 0)
        getScratcher()->setPendingPosition(frame);
}

qint64 ScratcherProxy::getPosition(bool running) const
{
    return getScratcher()->getPosition(running);
}

void ScratcherProxy::setLoop(LoopInterval* loop)
{
    getScratcher()->setLoop(loop);
}

void ScratcherProxy::removeLoop()
{
    Scratcher* s = getScratcher();
    const qint64 p = s->getPosition(true);
    if (p >= 0)
        s->setPendingPosition(p);
    // The scratcher drops its running anchors when it sees the loop gone.
    s->setLoop(nullptr);
}

int ScratcherProxy::getAudioChannelCount() const
{
    return getFileBuffer()->channelCount();
}

quint64 ScratcherProxy::getLengthInSamples() const
{
    return getFileBuffer()->getFileLength();
}

double ScratcherProxy::getLengthInSeconds() const
{
    return samples2Seconds(double(getFileBuffer()->getFileLength()));
}

double ScratcherProxy::samples2Seconds(double frames) const
{
    return frames / getFileBuffer()->sampleRate();
}

qint64 ScratcherProxy::seconds2Samples(double seconds) const
{
    return qint64(seconds * getFileBuffer()->sampleRate());
}

void ScratcherProxy::setFastBufferStart(unsigned long long frame)
{
    getFileBuffer()->setFastBufferStart(frame);
}

QString ScratcherProxy::getFile() const
{
    return getFileBuffer()->path();
}

template <class Apply>
void ScratcherProxy::forBoth(Apply apply)
{
    for (Scratcher* s : {playScratcher_, recordScratcher_})
        if (s)
            apply(*s);
}

void ScratcherProxy::setTempo(float tempo)
{
    forBoth([&](Scratcher& s) { s.setTempoFactor(tempo); });
}

void ScratcherProxy::setKey(double key)
{
    forBoth([&](Scratcher& s) { s.setKeyFactor(key); });
}

void ScratcherProxy::setPitch(float rate)
{
    const float clamped = std::clamp(rate, -kProxyMaxRate, kProxyMaxRate);
    forBoth([&](Scratcher& s) { s.setRateFactor(clamped); });
}

} // namespace dj::audio

#include "moc_scratcher_proxy.cpp"
