#pragma once
// Files and waits for the deck tests: float WAV files whose samples encode
// their frame index (left f, right f + 0.5; mono f), made in the test
// process's private temporary folder, and a bounded poll for conditions that
// another thread makes true.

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

// A 32-bit float WAV of `frames` frames; sample c of frame f = indexSample(f, c).
inline fs::path writeIndexWav(const std::string& name, int channels, std::int64_t frames,
                              int rate = 44100)
{
    const fs::path path = testDir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto dataBytes = std::uint32_t(frames * channels * 4);
    out.write("RIFF", 4);
    u32(38 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(18);
    u16(3);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 4));
    u16(std::uint16_t(channels * 4));
    u16(32);
    u16(0);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<float> block;
    for (std::int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            block.push_back(indexSample(f, c == 0 || channels == 1 ? 0 : 1));
        if (block.size() >= 65536 || f + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 4));
            block.clear();
        }
    }
    return path;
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

}  // namespace orvane::test::deck
