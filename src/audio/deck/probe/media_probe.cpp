/*
 * Reads stream properties through the sound layer: length in bytes and seconds, sample rate, and a
 * bitrate from file size over length. updateMediaInfo opens one decoding stream, owned by a
 * HandleOwner for the call, and derives its three fields from it. Every failed query yields 0
 * rather than an error.
 */
#include "audio/deck/probe/media_probe.h"

#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_file.h"

#include <QtCore/QFile>

#include <limits>

namespace dj::audio::probe {

double getSize(snd::Handle stream)
{
    const std::int64_t bytes = snd::channelGetLength(stream);
    return bytes > 0 ? double(bytes) : 0.0;
}

double getLength(snd::Handle stream)
{
    const std::int64_t bytes = snd::channelGetLength(stream);
    if (bytes <= 0)
        return 0.0;
    const double seconds = snd::channelBytes2Seconds(stream, bytes);
    return seconds > 0.0 ? seconds : 0.0;
}

double getBitrate(snd::Handle stream)
{
    const std::int64_t fileBytes = snd::streamGetFileSize(stream);
    if (fileBytes < 0)
        return 0.0;
    return bitrateKbps(double(fileBytes), getLength(stream));
}

double getSamplerate(snd::Handle stream)
{
    float rate = 0.0f;
    if (!snd::channelGetAttribute(stream, snd::Attribute::Rate, rate))
        return 0.0;
    return rate;
}

int bitrateKbps(double fileBytes, double seconds)
{
    if (!(seconds > 0.0) || !(fileBytes >= 0.0))
        return 0;
    // 125 bytes per second is one kbit/s. Example: 5,000,000 bytes over 200 s give 5,000,000 /
    // 25,000 + 0.5 = 200.5, truncated to 200.
    const double kbps = fileBytes / (seconds * 125.0) + 0.5;
    return kbps < double(std::numeric_limits<int>::max()) ? int(kbps) : std::numeric_limits<int>::max();
}

bool updateMediaInfo(const QString& path, AudioMediaInfo* info)
{
    if (!info)
        return false;
    const snd::HandleOwner stream(snd::streamCreateFile(
        QFile::encodeName(path).toStdString(), snd::kDecode | snd::kPrescan | snd::kFloat | snd::kSoftware));
    if (!stream)
        return false;
    info->length = getLength(stream.get());
    info->bitrate = getBitrate(stream.get());
    info->sampleRate = float(getSamplerate(stream.get()));
    return true;
}

} // namespace dj::audio::probe
