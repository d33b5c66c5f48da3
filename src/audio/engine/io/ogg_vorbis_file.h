#pragma once
// One Ogg Vorbis file being written: the libvorbis analysis state, the Ogg
// stream and the file. The three header pages are written by `begin`, the
// audio by `write`, the end of the stream by `finish`; every write, the last
// flush and the close are checked. Without `finish` the file is closed as it
// stands. Used by the re-encoder's thread only.
#include <QtCore/QString>

#include <cstdio>
#include <memory>

namespace dj::audio {

class OggVorbisFile {
public:
    OggVorbisFile();
    ~OggVorbisFile();
    OggVorbisFile(const OggVorbisFile&) = delete;
    OggVorbisFile& operator=(const OggVorbisFile&) = delete;

    // Creates the file (permissions 0660), sets up a variable bit rate
    // encoder at `quality` (0.1 .. 1.0) and writes the header pages, the
    // comment header holding the single tag ENCODER=TEST.
    bool begin(const QString& path, int channels, int rate, float quality, int serial);
    // Encodes `frames` interleaved frames of `inChannels` channels (one is
    // copied to every output channel, two are mixed for a mono output).
    bool write(const float* interleaved, long frames, int inChannels);
    // Marks the end of the audio, writes the last pages and closes the file.
    bool finish();

    // Why the last call failed.
    QString error() const { return m_error; }

private:
    struct State;

    bool fail(const QString& reason);
    bool writePage(const void* header, long headerBytes, const void* body, long bodyBytes);
    bool drain();
    bool closeFile();

    std::unique_ptr<State> m_state;
    std::FILE* m_file = nullptr;
    QString m_path;
    QString m_error;
    int m_channels = 0;
};

}  // namespace dj::audio
