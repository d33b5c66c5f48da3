/*
 * Builds the RIFF WAVE header as bytes. wavLayout fixes every offset from the size of the fmt
 * chunk, wavSizes turns a count of sample bytes into the two 32-bit size fields through that
 * layout, and wavHeader writes the tags, the fmt chunk and those sizes into a zero-filled buffer.
 * Every multi-byte field goes out little-endian through putLe16 or putLe32.
 */
#include "platform/sound/wav_header.h"

#include <algorithm>
#include <cstring>

namespace snd::detail {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatIeeeFloat = 3;

void putLe16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void putTag(unsigned char* at, const char* tag) { std::memcpy(at, tag, 4); }

std::uint32_t fmtChunkBytes(const SampleFormat& format) { return format.isFloat ? 18u : 16u; }

}  // namespace

void putLe32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

WavLayout wavLayout(const SampleFormat& format)
{
    WavLayout l;
    // 12 bytes of RIFF header, 8 of fmt chunk header, then the fmt body: PCM puts the data chunk
    // at 36 with a 44-byte header, float puts it at 38 with a 46-byte header.
    l.dataChunkOffset = 12 + 8 + fmtChunkBytes(format);
    l.dataSizeOffset = l.dataChunkOffset + 4;
    l.headerBytes = l.dataChunkOffset + 8;
    // The RIFF size counts everything after its own 8 bytes, so the samples get what is left of
    // 0xFFFFFFFF once the rest of the header is counted; for PCM that is 0xFFFFFFFF - 36.
    const std::uint64_t room = 0xFFFFFFFFull - (l.headerBytes - 8);
    const std::uint64_t frame = format.bytesPerFrame();
    // Rounded down to whole frames; a frame size of zero leaves no room at all.
    l.maxDataBytes = frame ? room / frame * frame : 0;
    // Only an odd frame size can leave an odd total, and taking off one odd frame makes it even
    // again (3-byte mono samples, for instance).
    if (l.maxDataBytes % 2)  // an odd size would need a pad byte
        l.maxDataBytes -= frame;
    return l;
}

WavSizes wavSizes(const SampleFormat& format, std::uint64_t dataBytes)
{
    const WavLayout l = wavLayout(format);
    // An unknown length gets the largest RIFF size and the largest data size that still fits below
    // it.
    if (dataBytes == kWavUnknownSize)
        return {0xFFFFFFFFu, std::uint32_t(0xFFFFFFFFull - (l.headerBytes - 8))};
    // Larger counts are clamped to what the fields hold; an odd count adds its pad byte to the
    // RIFF size only: 3 PCM bytes give riff 36 + 3 + 1 = 40 and data 3.
    dataBytes = std::min(dataBytes, l.maxDataBytes);
    const std::uint64_t pad = dataBytes % 2;
    return {std::uint32_t(l.headerBytes - 8 + dataBytes + pad), std::uint32_t(dataBytes)};
}

std::vector<unsigned char> wavHeader(const SampleFormat& format, std::uint64_t dataBytes)
{
    const WavLayout l = wavLayout(format);
    const WavSizes sizes = wavSizes(format, dataBytes);
    // Sized from the same layout, so every offset written below lands inside the buffer.
    std::vector<unsigned char> h(l.headerBytes, 0);
    unsigned char* p = h.data();
    putTag(p, "RIFF");
    putLe32(p + 4, sizes.riff);
    putTag(p + 8, "WAVE");
    putTag(p + 12, "fmt ");
    putLe32(p + 16, fmtChunkBytes(format));
    putLe16(p + 20, format.isFloat ? kFormatIeeeFloat : kFormatPcm);
    putLe16(p + 22, std::uint16_t(format.channels));
    putLe32(p + 24, std::uint32_t(format.rate));
    // Byte rate and block align both follow from bytesPerFrame; bits per sample is the sample
    // width in bytes times 8.
    putLe32(p + 28, std::uint32_t(format.rate) * format.bytesPerFrame());
    putLe16(p + 32, std::uint16_t(format.bytesPerFrame()));
    putLe16(p + 34, std::uint16_t(format.bytesPerSample() * 8));
    // bytes 36..37 of a float header: extension size 0 (already zero)
    putTag(p + l.dataChunkOffset, "data");
    putLe32(p + l.dataSizeOffset, sizes.data);
    return h;
}

}  // namespace snd::detail
