#include "audio/deck/arranger_deck.h"

namespace dj::audio {

namespace {
constexpr int kMinStepsPerBeat = 1;
constexpr int kMaxStepsPerBeat = 8;
} // namespace

ArrangerDeck::ArrangerDeck(QObject* parent)
    : QObject(parent)
{
}

bool ArrangerDeck::init(int sequencerId, unsigned deckMixer, int)
{
    setObjectName(QStringLiteral("ArrangerDeck%1").arg(sequencerId));
    m_id = sequencerId;
    m_deckMixer = deckMixer;
    return true;
}

bool ArrangerDeck::plugToMixer(int)
{
    return true;
}

bool ArrangerDeck::unplugFromMixer(int)
{
    m_wasPlaying = m_playing ? 1 : 0;
    return true;
}

bool ArrangerDeck::stopArranger()
{
    m_playing = false;
    m_step = 0;
    emit arranger_property_changed(AUDIO_arranger_playing, m_id, false);
    emit arranger_property_changed(AUDIO_arranger_position, m_id, -1);
    return true;
}

double ArrangerDeck::getPosition() const
{
    return -1.0;
}

void ArrangerDeck::receiveBeatFromTrack(long long, double)
{
}

void ArrangerDeck::multiplyStepsPerBeat(double factor)
{
    if (factor < 1.0 && m_stepsPerBeat == kMinStepsPerBeat)
        return;
    if (factor > 1.0 && m_stepsPerBeat == kMaxStepsPerBeat)
        return;
    m_stepsPerBeat = int(double(m_stepsPerBeat) * factor);
}

} // namespace dj::audio
