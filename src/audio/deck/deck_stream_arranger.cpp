// The deck's hooks for its beat sequencer: start, stop and the steps per beat.
#include "audio/deck/deck_stream.h"

namespace dj::audio {

bool BassStream::playArranger()
{
    m_tempoProvider.startBeats(false);
    m_arranger.playArranger(0.0f);
    m_tempoProvider.startBeats(true);
    return true;
}

bool BassStream::stopArranger()
{
    m_tempoProvider.startBeats(false);
    return m_arranger.stopArranger();
}

bool BassStream::MultiplyArrangerStepsPerBeat(double factor)
{
    emit MultiplyStepsPerBeat(factor);
    return true;
}

}  // namespace dj::audio
