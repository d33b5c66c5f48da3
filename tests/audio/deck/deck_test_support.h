#pragma once
// Files and waits for the deck tests: float WAV files whose samples encode
// their frame index (left f, right f + 0.5; mono f), made in the test
// process's private temporary folder, a bounded poll for conditions that
// another thread makes true, and a wait for the decoding thread to settle.

#include "audio/deck/decoding_ring_buffer.h"
#include "platform/sound/wav_header.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test::deck {

namespace fs = std::filesystem;

constexpr qint64 B = dj::audio::BassCircularBuffer::kBlockFrames;
constexpr qint64 KiB = 1 << 10;
constexpr qint64 MiB = 1 << 20;

inline fs::path testDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "deck-fixtures";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

inline float indexSample(std::int64_t frame, int channel)
{
    return float(frame) + (channel == 1 ? 0.5f : 0.0f);
}

// A 32-bit float WAV of `frames` frames; sample c of frame f = sample(f, c).
inline fs::path writeWav(const std::string& name, int channels, std::int64_t frames,
                         const std::function<float(std::int64_t, int)>& sample, int rate = 44100)
{
    const fs::path path = testDir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{rate, channels, true},
                                               std::uint64_t(frames * channels * 4));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<float> block;
    for (std::int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            block.push_back(sample(f, c));
        if (block.size() >= 65536 || f + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 4));
            block.clear();
        }
    }
    return path;
}

// A 32-bit float WAV of `frames` frames; sample c of frame f = indexSample(f, c).
inline fs::path writeIndexWav(const std::string& name, int channels, std::int64_t frames,
                              int rate = 44100)
{
    return writeWav(name, channels, frames,
                    [channels](std::int64_t f, int c) { return indexSample(f, c == 0 || channels == 1 ? 0 : 1); },
                    rate);
}

// Polls `condition` (delivering queued signals meanwhile) until it holds or
// 20 s have passed; the result is the condition's last value.
inline bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

// Waits until the decoder has nothing left to read: two whole passes that
// read no block.
inline void settle(dj::audio::BassCircularBuffer& ring)
{
    ASSERT_TRUE(waitUntil([&] {
        const auto before = ring.counters();
        waitUntil([&] { return ring.counters().passes >= before.passes + 2; });
        return ring.counters().blockReads == before.blockReads;
    }));
}

}  // namespace orvane::test::deck
