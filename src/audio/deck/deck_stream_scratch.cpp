// Jog scratching: the first movement switches the active scratcher to its
// scratch path, every further one moves its jog target (kept within the
// track), and releasing the wheel, or 200 ms without movement from a touch
// wheel, returns to normal play at the scratched position.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "audio/deck/scratcher.h"

#include <algorithm>

namespace dj::audio {

namespace {
constexpr double kJogFullScale = 32766.0;
constexpr double kJogSecondsAtFullScale = 1.8181818181818181;
constexpr double kNeutralSensitivity = 50.0;  // percent giving the plain gain
constexpr double kEndMargin = 0.01;           // seconds kept before the end
constexpr int kScratchTimeoutMs = 200;
} // namespace

void BassStream::scratchTo(int value, bool timesOut)
{
    Scratcher* s = m_scratcher.getScratcher();
    if (!s)
        return;
    if (!m_scratching) {
        m_scratching = true;
        s->BeganScratching(m_scratcher.getFileBuffer());
        m_scratchStart = s->GetTimeOffset();
        m_scratchOffset = 0.0;
        s->SetTimeOffset(m_scratchStart);
    } else {
        const double sensitivity =
            double(dj::global_settings.general.get().scratch_sensitivity) / kNeutralSensitivity;
        m_scratchOffset += double(value) / kJogFullScale * kJogSecondsAtFullScale * sensitivity * sensitivity;
        double target = std::min(m_scratchStart + m_scratchOffset, getOriginalLength() - kEndMargin);
        target = std::max(target, 0.0);
        m_scratchOffset = target - m_scratchStart;
        s->SetTimeOffset(target);
    }
    if (timesOut)
        m_scratchTimeout.start(kScratchTimeoutMs);
}

void BassStream::scratchStop()
{
    Scratcher* s = m_scratcher.getScratcher();
    if (!s)
        return;
    // A pending time-out must not end the next scratch.
    m_scratchTimeout.stop();
    m_scratching = false;
    m_scratchStart = 0.0;
    m_scratchOffset = 0.0;
    s->EndedScratching(m_scratcher.getFileBuffer());
}

void BassStream::receive_scratch_timed_out()
{
    scratchStop();
}

} // namespace dj::audio
