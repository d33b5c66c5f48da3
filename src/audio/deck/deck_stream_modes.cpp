// Deck modes (track player, sample slots, sequencer, external input), the
// live input's recording switch and the headphone prelisten of a file.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace dj::audio {

namespace {
const QString kModesFile = QStringLiteral("BassStream");
// The decoder prescans the file before the length is read below.
constexpr std::uint32_t kPreviewDecoderFlags = snd::kDecode | snd::kPrescan | snd::kFloat;
constexpr std::uint32_t kPreviewStreamFlags = snd::kDecode | snd::kFloat;
constexpr int kSampleBytes = 4;  // float

// The browser's pre-listen time in seconds, within the range its page offers.
double prelistenSeconds()
{
    // A stored time outside the page's choices is clamped to the shortest or longest choice.
    const unsigned stored = dj::global_settings.browser.get().prelisten_time;
    const auto shortest = unsigned(dj::prelisten_time.front());
    const auto longest = unsigned(dj::prelisten_time.back());
    return double(std::clamp(stored, shortest, longest));
}
}  // namespace

UIPanelDeckMode BassStream::getDeckMode() { return m_deckMode; }

void BassStream::setDeckMode(UIPanelDeckMode mode)
{
    // Switching to external input stops the player, the samples and the arranger, and announces a
    // placeholder title with length -1.
    if (mode == DECKMODE_external_source) {
        pause();
        stopAllSamples();
        stopArranger();
        AudioMediaInfo external;
        external.id = id;
        external.title = tr("External Source");
        external.length = -1.0;
        emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(external));
    } else if (m_deckMode == DECKMODE_external_source && mode >= DECKMODE_track_player &&
               mode < DECKMODE_external_source) {
        emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(trackInfo.mediaInfo));
    }
    // Only external input makes the scratcher play the recording.
    m_scratcher.setScratchMode(mode == DECKMODE_external_source ? ScratchModeRecord : ScratchModePlay);
    m_deckMode = mode;
    emit stream_property_changed(AUDIO_deck_mode, id, int(mode));
}

bool BassStream::isDirectRecordingEnabled()
{
    return m_deckMode == DECKMODE_external_source && dj::global_settings.record.get().direct_mode;
}

bool BassStream::toggleDeckRecording()
{
    // Without a time-shift buffer, the views are told recording is off and false is returned.
    if (!m_timeShiftBuffer) {
        emit stream_property_changed(AUDIO_deck_record, id, false);
        return false;
    }
    const bool recording = !m_timeShiftBuffer->isRecording();
    m_timeShiftBuffer->setRecording(recording);
    emit stream_property_changed(AUDIO_deck_record, id, recording);
    return true;
}

void BassStream::stopPreview()
{
    if (!prelistenStream)
        return;
    // The stream leaves the headphones before it is stopped and freed.
    UnplugStreamFromHeadphones(prelistenStream);
    snd::channelStop(prelistenStream);
    snd::streamFree(prelistenStream);
    prelistenStream = 0;
}

// Decodes on the calling (engine) thread: up to the pre-listen time of the
// file is held in memory and pushed once into a stream on the headphones.
bool BassStream::PrelistenTrack(const QString& path)
{
    snd::deviceSet(snd::kNoSoundDevice);
    stopPreview();
    const snd::Handle decoder = snd::streamCreateFile(path.toStdString(), kPreviewDecoderFlags);
    if (!decoder) {
        PrintBassError(QStringLiteral("PrelistenTrack"), kModesFile, 2557);
        return false;
    }
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(decoder, info) || info.channels < 1 || info.channels > 2) {
        snd::streamFree(decoder);
        return false;
    }
    // The time is capped at the file's length when that is known: a 10 s setting and a 4 s file
    // read 4 s.
    double seconds = prelistenSeconds();
    const std::int64_t fileBytes = snd::channelGetLength(decoder);
    if (fileBytes >= 0)
        seconds = std::min(seconds, snd::channelBytes2Seconds(decoder, fileBytes));
    const std::int64_t bytes = snd::channelSeconds2Bytes(decoder, seconds);

    delete m_previewBuffer;
    m_previewBuffer = nullptr;
    std::int64_t read = 0;
    if (bytes > 0) {
        m_previewBuffer = new QByteArray(qsizetype(bytes), Qt::Uninitialized);
        read = snd::channelGetData(decoder, m_previewBuffer->data(), std::uint32_t(bytes));
    }
    snd::streamFree(decoder);
    // Only whole frames of what was read are played; nothing when the read failed.
    const std::int64_t frameBytes = std::int64_t(info.channels) * kSampleBytes;
    if (read > 0)
        read -= read % frameBytes;
    if (read <= 0) {
        qDebug() << "PrelistenTrack: nothing could be read from" << path;
        delete m_previewBuffer;
        m_previewBuffer = nullptr;
        return false;
    }

    prelistenStream = snd::streamCreatePush(info.rate, info.channels, kPreviewStreamFlags);
    // On failure the preview buffer stays allocated; the next PrelistenTrack deletes it.
    if (!prelistenStream) {
        PrintBassError(QStringLiteral("PrelistenTrack"), kModesFile, 2593);
        return false;
    }
    // The stream is routed to the headphones before its one block of data is pushed.
    PlugStreamToHeadphones(0);
    snd::streamPutData(prelistenStream, m_previewBuffer->constData(), std::uint32_t(read));
    return true;
}

}  // namespace dj::audio
