/*
 * Writes an Ogg Vorbis file in three phases over one State. begin sets up libvorbis and the Ogg
 * stream and writes the header pages. write copies interleaved frames into the encoder's
 * per-channel buffers and drains finished packets into pages. finish signals the end of input,
 * drains, flushes the remaining pages, then syncs and closes the file. fail keeps only the first
 * error text, and State's flags let its destructor clear just the parts begin reached.
 */
#include "audio/engine/io/ogg_vorbis_file.h"

#include "audio/engine/io/recording_file_names.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <vorbis/vorbisenc.h>

#include <algorithm>

#include <unistd.h>

namespace dj::audio {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("OggVorbisFile", text); }

}  // namespace

// Each part is initialised in `begin` in this order and cleared in reverse.
struct OggVorbisFile::State {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool infoReady = false;
    bool encoderReady = false;
    bool streamReady = false;
    bool ended = false;  // the page carrying the end of the stream is written

    ~State()
    {
        // Clearing runs in the reverse order of initialisation; comment, dsp and block share one
        // flag because begin sets them up together.
        if (streamReady)
            ogg_stream_clear(&stream);
        if (encoderReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
        }
        if (infoReady)
            vorbis_info_clear(&info);
    }
};

OggVorbisFile::OggVorbisFile() = default;

OggVorbisFile::~OggVorbisFile()
{
    // The encoder state is cleared before the file is closed; without finish, the file keeps
    // whatever pages were already written.
    m_state.reset();
    if (m_file)
        std::fclose(m_file);
}

bool OggVorbisFile::fail(const QString& reason)
{
    // Only the first reason is kept, so a later failure caused by it does not hide it.
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool OggVorbisFile::begin(const QString& path, int channels, int rate, float quality, int serial)
{
    m_path = path;
    m_channels = channels;
    m_state = std::make_unique<State>();
    State& s = *m_state;
    vorbis_info_init(&s.info);
    s.infoReady = true;
    // infoReady is set before this call so vorbis_info_clear still runs when the encoder refuses
    // the settings.
    if (vorbis_encode_init_vbr(&s.info, channels, rate, quality) != 0)
        return fail(tr("The encoder refuses %1 channels at %2 Hz, quality %3.").arg(channels).arg(rate).arg(quality));
    // The file is opened only after the encoder accepts its settings, so refused settings create
    // no file.
    m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!m_file)
        return fail(tr("%1 cannot be created.").arg(path));
    setRecordingPermissions(path);
    vorbis_comment_init(&s.comment);
    vorbis_comment_add_tag(&s.comment, "ENCODER", "TEST");
    vorbis_analysis_init(&s.dsp, &s.info);
    vorbis_block_init(&s.dsp, &s.block);
    s.encoderReady = true;
    ogg_stream_init(&s.stream, serial);
    s.streamReady = true;

    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&s.dsp, &s.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&s.stream, &identification);
    ogg_stream_packetin(&s.stream, &comments);
    ogg_stream_packetin(&s.stream, &codebooks);
    ogg_page page;
    // flush, not pageout, puts the headers on pages of their own, so the audio starts on a fresh
    // page.
    while (ogg_stream_flush(&s.stream, &page) != 0)
        if (!writePage(page.header, page.header_len, page.body, page.body_len))
            return false;
    return true;
}

bool OggVorbisFile::writePage(const void* header, long headerBytes, const void* body, long bodyBytes)
{
    if (std::fwrite(header, 1, std::size_t(headerBytes), m_file) != std::size_t(headerBytes)
        || std::fwrite(body, 1, std::size_t(bodyBytes), m_file) != std::size_t(bodyBytes))
        return fail(tr("%1 cannot be written.").arg(m_path));
    return true;
}

bool OggVorbisFile::write(const float* interleaved, long frames, int inChannels)
{
    // Without an open file the call fails; zero or negative frames succeed and write nothing.
    if (!m_file || frames <= 0)
        return m_file != nullptr;
    State& s = *m_state;
    float** buffers = vorbis_analysis_buffer(&s.dsp, int(frames));
    for (long f = 0; f < frames; ++f) {
        const float* in = interleaved + f * inChannels;
        for (int c = 0; c < m_channels; ++c) {
            // The channel index is clamped to the input's last channel: for a stereo file fed mono
            // input, in[0] goes to both channels.
            float v = in[std::min(c, inChannels - 1)];
            // Stereo input to a mono file is averaged instead: 0.2 and 0.6 give 0.4.
            if (m_channels == 1 && inChannels == 2)
                v = 0.5f * (in[0] + in[1]);
            buffers[c][f] = v;
        }
    }
    vorbis_analysis_wrote(&s.dsp, int(frames));
    return drain();
}

// Every finished block goes through the bit rate manager into pages.
bool OggVorbisFile::drain()
{
    State& s = *m_state;
    while (vorbis_analysis_blockout(&s.dsp, &s.block) == 1) {
        vorbis_analysis(&s.block, nullptr);
        vorbis_bitrate_addblock(&s.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&s.dsp, &packet) == 1) {
            ogg_stream_packetin(&s.stream, &packet);
            ogg_page page;
            // Once the end-of-stream page is written, no further page is taken.
            while (!s.ended && ogg_stream_pageout(&s.stream, &page) != 0) {
                if (!writePage(page.header, page.header_len, page.body, page.body_len))
                    return false;
                s.ended = ogg_page_eos(&page) != 0;
            }
        }
    }
    return true;
}

bool OggVorbisFile::finish()
{
    if (!m_file)
        return false;
    State& s = *m_state;
    // Zero frames tells libvorbis the input has ended, so drain then receives the last blocks and
    // the end-of-stream packet.
    vorbis_analysis_wrote(&s.dsp, 0);
    if (!drain())
        return false;
    ogg_page page;
    // flush also writes the partial page that pageout held back.
    while (!s.ended && ogg_stream_flush(&s.stream, &page) != 0) {
        if (!writePage(page.header, page.header_len, page.body, page.body_len))
            return false;
        s.ended = ogg_page_eos(&page) != 0;
    }
    // A stream whose last page never carried the end flag fails here; the file stays open until
    // the destructor closes it.
    if (!s.ended)
        return fail(tr("%1 has no end.").arg(m_path));
    return closeFile();
}

bool OggVorbisFile::closeFile()
{
    // On the disk before the file takes its final name.
    const bool flushed = std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0;
    // m_file is cleared even when fclose fails, so the destructor never closes it a second time.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed)
        return fail(tr("%1 cannot be written.").arg(m_path));
    return true;
}

}  // namespace dj::audio
