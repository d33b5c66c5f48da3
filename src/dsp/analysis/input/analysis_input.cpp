/*
 * Decodes a file through the sound layer into whole blocks of float frames, each split into one
 * buffer per channel. open() must succeed before next() delivers anything, and every failure keeps
 * its reason, with the sound layer's own message, in the error text.
 */
#include "dsp/analysis/input/analysis_input.h"

#include "platform/sound/sound_file.h"

namespace analysisinput {

namespace {

std::string soundError(const std::string& what)
{
    return what + ": " + snd::errorText(snd::lastError());
}

} // namespace

bool AnalysisInput::open(const std::string& path)
{
    // The stream is only decoded, never played, so the no-sound device is selected before it is
    // made.
    snd::deviceSet(snd::kNoSoundDevice);
    m_stream = snd::HandleOwner(snd::streamCreateFile(path, snd::kDecode | snd::kFloat | snd::kPrescan));
    if (!m_stream) {
        m_error = soundError("cannot decode \"" + path + "\"");
        return false;
    }
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(m_stream.get(), info) || info.channels < 1 || info.rate <= 0) {
        m_error = soundError("cannot read the stream format of \"" + path + "\"");
        return false;
    }
    m_rate = info.rate;
    m_channels = info.channels;
    const int64_t bytes = snd::channelGetLength(m_stream.get());
    // The length comes in bytes of floats: a stereo track of 8,000,000 bytes is 8,000,000 / (4 ×
    // 2) = 1,000,000 frames; a negative length stays unknown.
    m_lengthFrames = bytes < 0 ? -1 : bytes / (static_cast<int64_t>(sizeof(float)) * m_channels);
    m_interleaved.assign(static_cast<size_t>(dspbeat::kAnalysisBlockFrames) * m_channels, 0.0f);
    m_buffers.assign(static_cast<size_t>(m_channels), std::vector<float>(dspbeat::kAnalysisBlockFrames, 0.0f));
    // The pointers are rebuilt after each open because assign may move the channel buffers.
    m_pointers.clear();
    for (auto& b : m_buffers) {
        m_pointers.push_back(b.data());
    }
    return true;
}

int AnalysisInput::next()
{
    if (!m_stream || m_ended) {
        return 0;
    }
    const int frameBytes = static_cast<int>(sizeof(float)) * m_channels;
    int got = 0;
    // The decoder may deliver less than asked, so reads repeat until the block is whole: in stereo
    // a read of 20,000 bytes gives 2,500 frames, and the next read asks for 1,596 × 8 bytes.
    while (got < dspbeat::kAnalysisBlockFrames) {
        const auto want = static_cast<std::uint32_t>((dspbeat::kAnalysisBlockFrames - got) * frameBytes);
        const int64_t n = snd::channelGetData(m_stream.get(), m_interleaved.data() + static_cast<size_t>(got) * m_channels,
                                              want, snd::kDataFloat);
        // At the end a partial block is still prepared and returned; a failed read instead drops
        // the frames already gathered.
        if (n == snd::kReadEnded || n == 0) {
            m_ended = true;
            break;
        }
        if (n < 0) {
            m_error = soundError("reading the input failed");
            m_ended = true;
            return 0;
        }
        got += static_cast<int>(n / frameBytes);
    }
    if (m_floor) {
        dspbeat::prepareAnalysisBlock(m_interleaved.data(), got, m_channels, m_pointers.data());
    } else {
        dspbeat::splitAnalysisBlock(m_interleaved.data(), got, m_channels, m_pointers.data());
    }
    m_framesRead += got;
    return got;
}

} // namespace analysisinput
