/*
 * Loads a short audio file whole into memory and plays it as one row of a step sequencer. open
 * makes a float decode stream, and readWhole copies all of its decoded bytes into m_data before
 * the stream is freed, so only the buffer stays; m_length also serves as the loaded flag. play
 * asks streamForHit for a stream, then either rewinds that stream and pushes the buffer again
 * (rehit) or makes a new push stream in m_mixer (hitOnNewStream). stop and close tear the streams
 * down, and replugToNewMixer moves them into another mixer.
 */
#include "audio/deck/arranger_sample.h"

#include "audio/deck/refused_media_type.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <limits>
#include <new>

namespace dj::audio {

namespace {
// File name that PrintBassError reports with each sound-layer failure in this file.
const QString kPadFile = QStringLiteral("BassArrangerSample2");
// Decode-only float data; kPushFlags also asks for float, so the bytes pushed later match the
// format of the push streams.
constexpr std::uint32_t kArrangerDecodeFlags = snd::kDecode | snd::kPrescan | snd::kFloat;
constexpr std::uint32_t kPushFlags = snd::kDecode | snd::kFloat;
constexpr int kTooLongPriority = 80;
}  // namespace

BassArrangerSample::BassArrangerSample(int padId, unsigned mixer) : m_id(padId), m_mixer(mixer)
{
    // Reserving kMaxHitStreams lets appends up to that count run without reallocating.
    m_streams.reserve(kMaxHitStreams);
}

BassArrangerSample::~BassArrangerSample() { close(); }

bool BassArrangerSample::open(const QString& path)
{
    // The decode stream below is made with the no-sound device selected, and close clears the
    // previous sample and its streams before the new path and name are stored.
    snd::deviceSet(snd::kNoSoundDevice);
    close();
    m_path = path;
    m_name = QFileInfo(path).baseName();
    // This failure, like every one below, goes through close, so a failed open leaves the pad with
    // no path, no name and no data.
    if (isRefusedMediaType(path)) {
        close();
        return false;
    }
    const snd::Handle h = snd::streamCreateFile(path.toUtf8().toStdString(), kArrangerDecodeFlags);
    if (!h) {
        close();
        return false;
    }
    const bool ok = readWhole(h);
    // The decode stream is freed whether or not the read worked; only the copied bytes remain.
    snd::streamFree(h);
    if (!ok) {
        close();
        return false;
    }
    // Reported on pad id + 1000; for example, pad 3 reports on 1003.
    emit sample_property_changed(AUDIO_track_loaded, m_id + kReportOffset, path);
    return true;
}

bool BassArrangerSample::readWhole(snd::Handle h)
{
    const std::int64_t bytes = snd::channelGetLength(h);
    // The length is checked before anything is allocated; a sample that is too long is reported as
    // an error rather than only logged.
    if (snd::channelBytes2Seconds(h, bytes) > kMaxSeconds) {
        const UIDJError error{DJERROR_sample, tr("Audio sample too long!"), kTooLongPriority, m_id + kReportOffset};
        emit sample_error(DJERROR_sample, m_id + kReportOffset, QVariant::fromValue(error));
        return false;
    }
    if (!snd::channelGetAttribute(h, snd::Attribute::Rate, m_rate)) {
        PrintBassError(QStringLiteral("open"), kPadFile, 92);
        return false;
    }
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(h, info)) {
        PrintBassError(QStringLiteral("open"), kPadFile, 98);
        return false;
    }
    m_channels = float(info.channels);
    // A push takes at most 4 GiB at once.
    if (bytes <= 0 || bytes > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return false;
    // The buffer is zero-filled, and nothrow turns a failed allocation into the false return
    // below. For example, 10 s of stereo float at 44100 Hz takes 44100·2·4·10 = 3,528,000 bytes.
    m_data.reset(new (std::nothrow) unsigned char[std::size_t(bytes)]());
    if (!m_data)
        return false;
    const std::int64_t got = snd::channelGetData(h, m_data.get(), std::uint32_t(bytes));
    // A failed or empty read leaves the pad empty: a negative count is an
    // error code, never a length.
    if (got <= 0) {
        qDebug() << "open"
                 << " got" << got << "expected:" << bytes;
        m_data.reset();
        return false;
    }
    // A short read is logged but kept: m_length takes the bytes actually read, and every hit
    // pushes only those.
    if (got < bytes)
        qDebug() << "open"
                 << " got" << got << "expected:" << bytes;
    m_length = std::uint64_t(got);
    return true;
}

void BassArrangerSample::close()
{
    stop();
    m_path.clear();
    m_name.clear();
    m_data.reset();
    m_length = 0;
}

void BassArrangerSample::stop()
{
    // Each stream leaves the mixer before it is freed; failures are only logged, and the list is
    // cleared anyway.
    for (const snd::Handle s : std::as_const(m_streams)) {
        if (!snd::mixerRemoveChannel(s))
            PrintBassError(QStringLiteral("stop"), kPadFile, 198);
        if (!snd::streamFree(s))
            PrintBassError(QStringLiteral("stop"), kPadFile, 202);
    }
    m_streams.clear();
}

void BassArrangerSample::play(int step)
{
    // A step outside 0..15, or one whose flag is 0, plays nothing.
    if (!isLoaded() || step < 0 || step >= kSteps || m_pattern[std::size_t(step)] == 0)
        return;
    const snd::Handle s = streamForHit();
    if (s)
        rehit(s);
    else
        hitOnNewStream();
}

snd::Handle BassArrangerSample::streamForHit() const
{
    snd::Handle finished = 0;
    snd::Handle longest = 0;
    std::int64_t longestPosition = -1;
    for (const snd::Handle s : m_streams) {
        const std::int64_t position = snd::channelGetPosition(s);
        // A stream whose position reads -1 is skipped. A stream whose position has reached
        // m_length has finished, and the last finished one found wins.
        if (position == -1)
            continue;
        if (std::uint64_t(position) >= m_length)
            finished = s;
        if (position > longestPosition) {
            longestPosition = position;
            longest = s;
        }
    }
    // With no finished stream and fewer than kMaxHitStreams streams, 0 tells play to make a new
    // stream; at the cap, the stream with the largest position is reused.
    if (finished || m_streams.size() < kMaxHitStreams)
        return finished;
    return longest;
}

void BassArrangerSample::rehit(snd::Handle stream)
{
    // If the rewind fails, nothing is pushed.
    if (!snd::channelSetPosition(stream, 0)) {
        PrintBassError(QStringLiteral("play"), kPadFile, 178);
        return;
    }
    if (snd::streamPutData(stream, m_data.get(), std::uint32_t(m_length)) == -1)
        PrintBassError(QStringLiteral("play"), kPadFile, 183);
}

void BassArrangerSample::hitOnNewStream()
{
    // Rate and channel count come from readWhole. Every failure path below frees the stream, so
    // m_streams holds only streams that were added to the mixer.
    const snd::Handle s = snd::streamCreatePush(int(m_rate), int(m_channels), kPushFlags);
    if (!s) {
        PrintBassError(QStringLiteral("play"), kPadFile, 159);
        return;
    }
    if (snd::streamPutData(s, m_data.get(), std::uint32_t(m_length)) == -1) {
        PrintBassError(QStringLiteral("play"), kPadFile, 164);
        snd::streamFree(s);
        return;
    }
    if (!snd::mixerAddChannel(m_mixer, s, 0)) {
        PrintBassError(QStringLiteral("play"), kPadFile, 169);
        snd::streamFree(s);
        return;
    }
    m_streams.append(s);
}

void BassArrangerSample::replugToNewMixer(unsigned mixer)
{
    // The mixer is stored first, so later hits go to it; a stream that fails to move is only
    // logged and stays in m_streams.
    m_mixer = mixer;
    for (const snd::Handle s : std::as_const(m_streams)) {
        if (!snd::mixerRemoveChannel(s))
            PrintBassError(QStringLiteral("replugToNewMixer"), kPadFile, 215);
        if (!snd::mixerAddChannel(m_mixer, s, 0))
            PrintBassError(QStringLiteral("replugToNewMixer"), kPadFile, 219);
    }
}

}  // namespace dj::audio

#include "moc_arranger_sample.cpp"
