/*
 * Walks a RIFF/WAVE header chunk by chunk until the data chunk, checks that the fmt chunk
 * describes 32-bit IEEE float with one or two channels, then reads whole frames from the data
 * chunk. readExactly, skip and readFrames each add what they take to m_consumed, and m_dataLeft
 * bounds sample reads to the data chunk. Each header failure goes through fail, which records the
 * reason and closes the file, so a later readFrames returns 0.
 */
#include "audio/engine/io/wav_float_reader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>
#include <cstring>

namespace dj::audio {

namespace {

constexpr std::uint16_t kFormatIeeeFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kFmtBytesRead = 40;  // up to the sub-format of an extensible fmt chunk
constexpr int kMaxRate = 384000;

// Little-endian decoding, the byte order of RIFF integers.
std::uint16_t le16(const unsigned char* at) { return std::uint16_t(at[0] | at[1] << 8); }
std::uint32_t le32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

QString wavText(const char* text) { return QCoreApplication::translate("WavFloatReader", text); }

}  // namespace

WavFloatReader::~WavFloatReader() { close(); }

void WavFloatReader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

bool WavFloatReader::fail(const QString& reason)
{
    m_error = reason;
    close();
    return false;
}

bool WavFloatReader::readExactly(void* buffer, std::size_t bytes)
{
    // Bytes are counted only on a complete read.
    if (std::fread(buffer, 1, bytes, m_file) != bytes)
        return false;
    m_consumed += bytes;
    return true;
}

bool WavFloatReader::skip(std::uint64_t bytes)
{
    // A size beyond the rest of the file fails instead of seeking past its end.
    if (bytes > m_fileBytes - m_consumed || fseeko(m_file, off_t(bytes), SEEK_CUR) != 0)
        return false;
    m_consumed += bytes;
    return true;
}

bool WavFloatReader::open(const QString& path)
{
    close();
    m_path = path;
    m_error.clear();
    m_consumed = 0;
    m_dataLeft = 0;
    m_rate = 0;
    m_channels = 0;
    m_file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!m_file)
        return fail(wavText("%1 cannot be opened.").arg(path));
    // The size is measured once, so skip and the data clamp can check chunk sizes against it.
    const off_t end = fseeko(m_file, 0, SEEK_END) == 0 ? ftello(m_file) : -1;
    if (end < 0 || fseeko(m_file, 0, SEEK_SET) != 0)
        return fail(wavText("%1 cannot be read.").arg(path));
    m_fileBytes = std::uint64_t(end);

    unsigned char riff[12];
    // 12 bytes: "RIFF", a 32-bit size that is not checked, and "WAVE".
    if (!readExactly(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail(wavText("%1 is not a WAV file.").arg(path));
    while (true) {
        unsigned char chunk[8];
        // Running out of chunks before "data" means the file holds no samples.
        if (!readExactly(chunk, sizeof chunk))
            return fail(wavText("%1 holds no samples.").arg(path));
        const std::uint32_t bytes = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!readFormat(bytes))
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (m_channels == 0)
                return fail(wavText("%1 has no sample format before its samples.").arg(path));
            // A recording that was never finished may claim more than it holds.
            m_dataLeft = std::min<std::uint64_t>(bytes, m_fileBytes - m_consumed);
            return true;
        } else if (!skip(std::uint64_t(bytes) + (bytes & 1u))) {
            return fail(wavText("%1 has a damaged header.").arg(path));
        }
    }
}

bool WavFloatReader::readFormat(std::uint32_t chunkBytes)
{
    unsigned char f[kFmtBytesRead] = {};
    // At most 40 bytes are read; the rest of a longer chunk is skipped with its pad byte.
    const std::uint32_t wanted = std::min(chunkBytes, kFmtBytesRead);
    // Fewer than 16 bytes cannot hold the fields read below.
    if (chunkBytes < 16 || !readExactly(f, wanted) || !skip(chunkBytes - wanted + (chunkBytes & 1u)))
        return fail(wavText("%1 has a damaged header.").arg(m_path));
    std::uint16_t tag = le16(f);
    // An extensible chunk's real tag is the start of its sub-format at offset 24; one shorter than
    // 40 bytes keeps tag 0xFFFE and is refused.
    if (tag == kFormatExtensible && chunkBytes >= kFmtBytesRead)
        tag = le16(f + 24);
    const int channels = le16(f + 2);
    const std::uint32_t rate = le32(f + 4);
    const int bits = le16(f + 14);
    // Block align at offset 12 must equal channels times 4, so stereo needs 8.
    if (tag != kFormatIeeeFloat || bits != 32 || le16(f + 12) != channels * 4)
        return fail(wavText("%1 is not a 32-bit float WAV file.").arg(m_path));
    if (channels < 1 || channels > 2)
        return fail(wavText("%1 has %2 channels; one or two can be compressed.").arg(m_path).arg(channels));
    if (rate == 0 || rate > std::uint32_t(kMaxRate))
        return fail(wavText("%1 has the sample rate %2 Hz.").arg(m_path).arg(rate));
    m_channels = channels;
    m_rate = int(rate);
    return true;
}

long WavFloatReader::readFrames(float* interleaved, long maxFrames)
{
    // Closed or failed open reads as the end of the samples.
    if (!m_file)
        return 0;
    const std::uint64_t frameBytes = std::uint64_t(m_channels) * 4u;
    // Bounded by the data left, so chunks after the data are never read as samples.
    const std::uint64_t wanted = std::min<std::uint64_t>(std::uint64_t(maxFrames) * frameBytes, m_dataLeft);
    const std::size_t got = std::fread(interleaved, 1, wanted, m_file);
    if (got < wanted && std::ferror(m_file)) {
        m_error = wavText("%1 cannot be read.").arg(m_path);
        return -1;
    }
    m_consumed += got;
    // A short read without an error counts as the end of the data.
    m_dataLeft = got < wanted ? 0 : m_dataLeft - got;
    // A trailing partial frame is dropped: 10 bytes of stereo give 1 frame.
    return long(got / frameBytes);
}

}  // namespace dj::audio
