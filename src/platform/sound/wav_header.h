#pragma once
// The RIFF WAVE header our encoders write: a plain 32-bit RIFF header, a
// plain fmt chunk (16 bytes for PCM, 18 with a zero extension size for IEEE
// float) and the "data" chunk right after it, at an even offset below 60.

#include "platform/sound/sample_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace snd::detail {

struct WavLayout {
    std::size_t headerBytes = 0;      // everything before the first sample
    std::size_t dataChunkOffset = 0;  // where "data" starts
    std::size_t riffSizeOffset = 4;
    std::size_t dataSizeOffset = 0;
    // The most sample bytes (whole frames) whose sizes fit the 32-bit fields.
    std::uint64_t maxDataBytes = 0;
};

WavLayout wavLayout(const SampleFormat& format);

// The header for `dataBytes` of samples; kUnknownSize writes the largest
// sizes (a stream whose length is not known in advance).
constexpr std::uint64_t kWavUnknownSize = ~std::uint64_t(0);
std::vector<unsigned char> wavHeader(const SampleFormat& format, std::uint64_t dataBytes);

// The two size fields for `dataBytes`: RIFF size and data size.
struct WavSizes {
    std::uint32_t riff = 0;
    std::uint32_t data = 0;
};
WavSizes wavSizes(const SampleFormat& format, std::uint64_t dataBytes);

void putLe32(unsigned char* at, std::uint32_t value);

}  // namespace snd::detail
