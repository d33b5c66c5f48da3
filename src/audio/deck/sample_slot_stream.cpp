// The sample slot's stream callback (mixing thread): the sample data runs
// through the stretcher in 128-frame blocks into a small byte queue, which
// the deck mixer drains. It allocates nothing, emits and logs nothing, and
// only tries the stretch lock: while the engine thread holds it the callback
// delivers what the queue holds, or nothing this time.
#include "audio/deck/sample_slot.h"

#include "rt/rt_assert.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dj::audio {

namespace {
constexpr double kBeatWindowBlocks = 1.5;
constexpr double kMinStretch = 0.1;
constexpr double kMaxStretch = 10.0;

// Holds a QMutex only when it was free.
class TryLock {
public:
    explicit TryLock(QMutex& mutex) : m_mutex(mutex), m_locked(mutex.tryLock()) {}
    ~TryLock()
    {
        if (m_locked)
            m_mutex.unlock();
    }
    TryLock(const TryLock&) = delete;
    TryLock& operator=(const TryLock&) = delete;
    bool locked() const { return m_locked; }

private:
    QMutex& m_mutex;
    bool m_locked;
};
}  // namespace

snd::ProcResult BufferStreamProc(snd::Handle, void* buffer, std::uint32_t length, void* slot)
{
    return static_cast<BassSample3*>(slot)->fill(static_cast<unsigned char*>(buffer), length);
}

snd::ProcResult BassSample3::fill(unsigned char* buffer, std::uint32_t length)
{
    const std::uint32_t capacity = m_capacity.load();
    if (capacity == 0 || !m_stretcher)
        return {0, true};
    if (waitingForBeat(length)) {
        std::memset(buffer, 0, length);
        return {length, false};
    }

    bool busy = false;
    std::int64_t played = 0;
    {
        TryLock lock(m_stretchLock);
        busy = !lock.locked();
        if (!busy) {
            if (m_restart.exchange(false)) {
                m_readPos.store(0);
                m_stretcher->Reset();
            }
            played = m_stretcher->GetTimePos();
        }
    }
    // A one-shot has drained once the stretcher's output has passed its last
    // frame: until then its tail is flushed with silence.
    const std::int64_t frames = std::int64_t(capacity) / (std::int64_t(m_channels) * 4);
    const bool drained = m_readPos.load() >= capacity && !m_loop.load() && played >= frames;
    if (!busy && m_queue.getUsed() <= m_channels * kQueueLowBytesPerChannel && !drained)
        busy = produceBlock() == Produced::LockBusy;

    const int n = std::min(int(length), m_queue.getUsed());
    if (n > 0) {
        m_queue.getBlock(buffer, n);
        return {std::uint32_t(n), false};
    }
    // A busy lock is never the end of a one-shot: ask again next time.
    if (busy)
        return {0, false};
    m_readPos.store(0);
    if (m_loop.load() && m_playing.load())
        return {0, false};
    endOfPlay();
    return {0, true};
}

// Silence until the deck's last beat is near, for a looped slot that waits.
bool BassSample3::waitingForBeat(std::uint32_t length)
{
    if (m_waitForBeat.load() && m_loop.load()) {
        const TrackBeatHandOver::Beat beat = m_beat.read();
        const double now = m_clock.load()();
        const double window = kBeatWindowBlocks * double(float((length / 4) * std::uint32_t(m_channels))) / m_rate;
        if (beat.id >= 0 && std::abs(beat.time - now) > window)
            return true;
    }
    m_waitForBeat.store(false);
    return false;
}

BassSample3::Produced BassSample3::produceBlock()
{
    const bool loop = m_loop.load();
    const double ratio = m_deckRatio.load();
    const double wanted = ratio > 0.0 ? m_fitFactor.load() / ratio : kMaxStretch;
    const float stretch = loop ? float(std::clamp(wanted, kMinStretch, kMaxStretch)) : 1.0f;
    int need = 0;
    {
        TryLock lock(m_stretchLock);
        if (!lock.locked())
            return Produced::LockBusy;
        float pitch = 1.0f;
        if (m_stretcher->SetStretchPitchQFactor(stretch, pitch, false) != kDspOk)
            m_ratioRefusals.fetch_add(1, std::memory_order_relaxed);
        need = std::clamp(m_stretcher->GetFramesNeeded(), 0, m_maxFrames);
    }

    const int channels = m_channels;
    float* interleaved = m_work2.data();
    float* planar = m_work1.data();
    const std::uint64_t startPos = m_readPos.load();
    gather(interleaved, need);
    // Past a one-shot's end the input is silence that flushes its tail.
    if (!m_playing.load())
        return Produced::Nothing;

    for (int c = 0; c < channels; ++c) {
        float* plane = planar + std::size_t(c) * std::size_t(need);
        for (int i = 0; i < need; ++i)
            plane[i] = interleaved[std::size_t(i) * std::size_t(channels) + std::size_t(c)];
        m_inputs[std::size_t(c)] = plane;
        m_outputs[std::size_t(c)] = interleaved + std::size_t(c) * kOutputBlock;
    }
    int result = 0;
    {
        TryLock lock(m_stretchLock);
        if (!lock.locked()) {
            // The block goes back: it is gathered again next time.
            m_readPos.store(startPos);
            return Produced::LockBusy;
        }
        result = m_stretcher->ProcessData(m_inputs.data(), need, m_outputs.data());
    }
    if (result != kDspOk) {
        m_lastProcessError.store(result, std::memory_order_relaxed);
        m_processErrors.fetch_add(1, std::memory_order_relaxed);
        std::fill_n(interleaved, std::size_t(kOutputBlock) * std::size_t(channels), 0.0f);
    }
    for (int i = 0; i < kOutputBlock; ++i)
        for (int c = 0; c < channels; ++c)
            planar[std::size_t(i) * std::size_t(channels) + std::size_t(c)] =
                interleaved[std::size_t(c) * kOutputBlock + std::size_t(i)];
    m_queue.putBlock(planar, kOutputBlock * channels * 4);
    return Produced::Block;
}

// Zeroes `frames` frames and, while playing, copies the sample from the read
// position into them (wrapping when looped, stopping at the end otherwise).
void BassSample3::gather(float* interleaved, int frames)
{
    const int channels = m_channels;
    RT_ASSERT(std::size_t(frames) * std::size_t(channels) <= m_work2.size());
    std::fill_n(interleaved, std::size_t(frames) * std::size_t(channels), 0.0f);
    if (!m_playing.load())
        return;
    const std::uint64_t capacity = m_capacity.load();
    const std::uint64_t frameBytes = std::uint64_t(channels) * 4;
    const bool loop = m_loop.load();
    std::uint64_t pos = m_readPos.load();
    std::uint64_t done = 0;
    const std::uint64_t total = std::uint64_t(frames) * frameBytes;
    const auto* data = reinterpret_cast<const unsigned char*>(m_data.get());
    auto* out = reinterpret_cast<unsigned char*>(interleaved);
    while (done < total) {
        if (pos >= capacity) {
            if (!loop)
                break;
            pos = 0;
        }
        const std::uint64_t n = std::min(total - done, capacity - pos);
        std::memcpy(out + done, data + pos, std::size_t(n));
        pos += n;
        done += n;
    }
    if (pos >= capacity && loop)
        pos = 0;
    m_readPos.store(pos);
}

// A one-shot has drained (or the slot was stopped): the stretcher starts
// afresh, and the slot's thread reports the end of a play.
void BassSample3::endOfPlay()
{
    if (m_playing.load())
        m_ended.store(true);
    m_playing.store(false);
    TryLock lock(m_stretchLock);
    if (lock.locked())
        m_stretcher->Reset();
    else
        m_restart.store(true);
}

}  // namespace dj::audio
