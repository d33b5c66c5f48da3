#pragma once
// Reads the samples of a 32-bit float WAV file (one or two channels), as the
// master recorder writes them: the RIFF chunks are walked to "fmt " and
// "data"; anything else (another sample format, an MP3 file, a damaged
// header) is refused with a readable reason. Used by the Ogg re-encoder.
#include <QtCore/QString>

#include <cstdint>
#include <cstdio>

namespace dj::audio {

class WavFloatReader {
public:
    WavFloatReader() = default;
    ~WavFloatReader();
    WavFloatReader(const WavFloatReader&) = delete;
    WavFloatReader& operator=(const WavFloatReader&) = delete;

    // Opens the file and walks its header; false with `error()` set when the
    // file cannot be read as a float WAV file.
    bool open(const QString& path);
    void close();

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    QString error() const { return m_error; }

    // Reads up to `maxFrames` interleaved frames; the frame count, 0 at the
    // end of the samples, -1 on a read error (`error()` set). A trailing
    // partial frame is not returned.
    long readFrames(float* interleaved, long maxFrames);
    // The bytes of the file consumed so far, header included.
    std::uint64_t bytesConsumed() const { return m_consumed; }

private:
    bool fail(const QString& reason);
    bool readExactly(void* buffer, std::size_t bytes);
    bool skip(std::uint64_t bytes);
    bool readFormat(std::uint32_t chunkBytes);

    QString m_path;
    QString m_error;
    std::FILE* m_file = nullptr;
    std::uint64_t m_fileBytes = 0;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_dataLeft = 0;
    int m_rate = 0;
    int m_channels = 0;
};

}  // namespace dj::audio
