#pragma once
// The shared ring of the split streams of one decoding source. Each reader
// keeps its own read index; the reader that finds nothing buffered pulls one
// block of the source (under the pull lock and the source's processing
// lock) and appends it for all. Copies in and out of the ring happen under a
// leaf lock held for one block copy. A reader that falls more than the ring
// behind loses the oldest frames and continues from the oldest one kept.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace snd::detail {

class Channel;

class SplitGroup {
public:
    // The group of `source`, made on first use with a ring of `ringMs`.
    static std::shared_ptr<SplitGroup> forSource(const std::shared_ptr<Channel>& source, int ringMs);

    SplitGroup(std::shared_ptr<Channel> source, std::uint64_t ringFrames);
    SplitGroup(const SplitGroup&) = delete;
    SplitGroup& operator=(const SplitGroup&) = delete;

    int channels() const { return channels_; }
    // Readers come and go; the source counts as split while any is left.
    void attachReader() { readers_.fetch_add(1, std::memory_order_acq_rel); }
    void detachReader() { readers_.fetch_sub(1, std::memory_order_acq_rel); }
    bool hasReaders() const { return readers_.load(std::memory_order_acquire) > 0; }
    std::uint64_t head() const;  // the frame after the newest one kept

    struct Read {
        std::uint32_t frames = 0;
        bool ended = false;  // the source ended and the reader has read all of it
    };
    // Up to `frames` frames for the reader at `cursor` (advanced), source
    // channel map[k] into output channel k.
    Read read(std::uint64_t& cursor, const int* map, int mapCount, float* out, std::uint32_t frames);
    // Frames buffered for a reader at `cursor`.
    std::uint64_t available(std::uint64_t cursor);

private:
    std::uint64_t oldestLocked() const;
    void followSourceLocked();  // drops everything when the source's position was set
    bool pull(std::uint64_t cursor, std::uint32_t frames);

    const std::shared_ptr<Channel> source_;
    const int channels_;
    const std::uint64_t ringFrames_;

    mutable std::mutex ringMutex_;  // leaf: one block copy at a time
    std::vector<float> ring_;
    std::uint64_t write_ = 0;          // frames appended so far
    std::uint64_t discardBefore_ = 0;  // frames before this belong to an old position
    std::uint64_t endAt_;              // the source ended here (no end: max)
    std::uint32_t seenGeneration_;

    std::atomic<int> readers_{0};
    std::mutex pullMutex_;  // one reader pulls the source at a time
    std::atomic<std::thread::id> puller_{};
    std::vector<float> pullScratch_;
};

// True while split streams read `channel` (it may then join no mixer).
bool isSplitSource(const Channel& channel);

}  // namespace snd::detail
