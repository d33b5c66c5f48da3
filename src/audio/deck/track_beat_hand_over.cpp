/*
 * Passes the latest track beat from one writer thread to readers without a lock, as a sequence
 * lock. The sequence is odd while a write runs, and a reader retries until it reads an even
 * sequence that is unchanged on both sides of its copy.
 */
#include "audio/deck/track_beat_hand_over.h"

namespace dj::audio {

void TrackBeatHandOver::publish(long long id, double time)
{
    const std::uint64_t s = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_id.store(id, std::memory_order_relaxed);
    m_time.store(time, std::memory_order_relaxed);
    m_sequence.store(s + 2, std::memory_order_release);
}

TrackBeatHandOver::Beat TrackBeatHandOver::read() const
{
    for (;;) {
        const std::uint64_t before = m_sequence.load(std::memory_order_acquire);
        // Half the sequence is the count of completed publishes.
        Beat beat{m_id.load(std::memory_order_relaxed), m_time.load(std::memory_order_relaxed), before / 2};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && m_sequence.load(std::memory_order_relaxed) == before)
            return beat;
    }
}

}  // namespace dj::audio
