#pragma once
// The latest beat of a deck's track, handed from the mixing thread to another
// thread without a lock: a sequence-guarded pair of atomics. One thread writes
// at a time (whichever pulls the deck mixer); any thread reads, and a reader
// never sees the id of one beat with the time of another. Neither side
// allocates or blocks.
#include <atomic>
#include <cstdint>

namespace dj::audio {

class TrackBeatHandOver {
public:
    struct Beat {
        long long id = -1;
        double time = -1.0;
        // Counts the beats written so far; a reader compares it to notice a new one.
        std::uint64_t sequence = 0;
    };

    // Writer side (one thread at a time).
    void publish(long long id, double time);
    // Reader side: the last published beat, consistent.
    Beat read() const;

private:
    std::atomic<std::uint64_t> m_sequence{0};  // odd while a write is under way
    std::atomic<long long> m_id{-1};
    std::atomic<double> m_time{-1.0};
};

}  // namespace dj::audio
