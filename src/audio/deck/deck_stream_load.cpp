// Loading and unloading the deck's track: the ring buffer, scratcher and
// stream of a track, the library's record of it (tags, grid, key, loudness),
// its waveform scan, the library's later updates, decoding errors during play
// and the file helpers of the tag reader.
#include "audio/deck/deck_stream.h"

#include "audio/deck/sample_slot.h"
#include "app/base/app_settings.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/probe/media_probe.h"
#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/error_line.h"
#include "dsp/analysis/peak_scanner.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

namespace dj::audio {

namespace {
// Used as the file name in every PrintBassError call made while opening or closing a track.
const QString kLoadFile = QStringLiteral("BassStream");
// OpenStream creates the track stream with these flags, together with the buffer's sample rate and
// two channels.
constexpr std::uint32_t kTrackStreamFlags = snd::kDecode | snd::kFloat | snd::kSoftware;
constexpr int kLoadErrorPriority = 95;
// The grid tempo adoptBeatGrid uses when the record's tempo is not above 0.
constexpr double kUnknownGridTempo = 90.0;
// A record loudness equal to this means it was never measured, and applyAutogain then falls back
// to the gain's default.
constexpr float kUnknownLoudness = -9999.0f;
// dB of gain = reference - programme loudness (EBU R128). The reference keeps
// the level the gain had when the analysis measured a half-wave rectified
// signal (-20.5 then): the median difference between the two readings over
// the 48 pieces of the accuracy corpus was 4.66 LU.
constexpr float kAutogainReference = -15.8f;
} // namespace

// Returns false and touches nothing on an external-source deck. Otherwise the previous track is
// closed first, so the new buffer, scratcher and stream never coexist with the old ones. A failure
// at any later step leaves the deck empty and reports why.
bool BassStream::OpenStream(const QString& path, AUDIOTrackInfo info)
{
    if (m_deckMode == DECKMODE_external_source)
        return false;
    snd::deviceSet(snd::kNoSoundDevice);
    // Close also sets m_trackLoad to 0, so file errors still queued from the previous track are
    // dropped by receiveFileError.
    close();
    emit stream_property_changed(AUDIO_stop, id, 0);
    synced = false;
    m_trackPlayed.store(false, std::memory_order_relaxed);
    m_playedTime.store(0.0, std::memory_order_relaxed);

    auto* buffer = new BassCircularBuffer(path);
    // A buffer without a decoder handle could not open the file. Its error text is reported and
    // the buffer is freed before any callback or scratcher can see it.
    if (!buffer->decoderHandle()) {
        reportLoadError(buffer->errorText());
        delete buffer;
        return false;
    }
    {
        // Before the stream exists: the callbacks read it without waiting.
        std::lock_guard<std::mutex> lock(m_pathMutex);
        m_callbackPath = info.mediaInfo.path;
    }
    {
        // The scratcher and buffer are installed under deckMutex, the lock close takes to remove
        // and delete them.
        QMutexLocker lock(&deckMutex);
        auto* scratcher = new Scratcher;
        scratcher->setRunningLoopFlag(&m_runningLoopMode);
        scratcher->setBeatListener(this);
        scratcher->setDefaultPlayBackRate(buffer->sampleRate());
        scratcher->setPendingPosition(0);
        m_trackScratcher = scratcher;
        m_trackBuffer = buffer;
        m_scratcher.SetPlayScratcher(scratcher, buffer);
        // A failed stretcher is only logged; the load goes on.
        if (!scratcher->initStretcher(2, buffer->sampleRate()))
            qDebug() << "Stretcher initialization failed";
    }
    // maxInputBlock is clamped at 0 before the cast, so a negative block size cannot wrap to a
    // huge unsigned size.
    buffer->setFastBufferSize(quint64(std::max(m_trackScratcher->maxInputBlock(), 0)));
    m_trackStream =
        snd::streamCreate(buffer->sampleRate(), 2, kTrackStreamFlags, &BassStream::TrackFileStreamProc, this);
    // Each load gets a new number that the queued error handler carries. Example: errors queued by
    // load 3 arrive after load 4 has started, and receiveFileError compares 3 with 4 and drops
    // them.
    const quint64 load = m_trackLoad = ++m_loadCounter;
    connect(
        buffer, &BassCircularBuffer::sendFileError, this,
        [this, load](const QString& message) { receiveFileError(message, load); }, Qt::QueuedConnection);
    // Any of the three failures (no stream, no deck mixer, mixer refusing the channel) goes
    // through close, which frees whatever part of the track was already built.
    if (!m_trackStream || !m_deckMixer || !snd::mixerAddChannel(m_deckMixer, m_trackStream, 0)) {
        // A deck that cannot play the track stays empty and says why.
        PrintBassError(QStringLiteral("OpenStream"), kLoadFile, 1057);
        close();
        reportLoadError(tr("The track could not be loaded: no audio output is open."));
        return false;
    }

    // The record is adopted first because the length, the waveform size and the grid below are all
    // read from it.
    adoptTrackRecord(info);
    m_currentLength = getOriginalLength();
    removeAllCues();
    setActiveCueToFirst();
    clearLoopPoints();
    // The returned handle is kept so close can remove the end-of-track sync before the scratcher
    // is deleted.
    m_endSync = m_trackScratcher->setSyncSignal(Scratcher::kSyncEndOfTrack, 0);
    connectSyncs(m_trackScratcher, Source::Track, load);
    installAutomixTrigger(m_automixLead);
    emit stream_property_changed(AUDIO_track_loaded, id, path);
    emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(trackInfo.mediaInfo));

    // The waveform point count comes from the track length. The arrays are sized and announced
    // before the scanner starts, and the scanner writes into them.
    const int count = BassDetectPeaksThread::pointCount(m_currentLength);
    allocateWaveform(count);
    emitLength(count, false);
    startPeakScanner(path);
    // Beat info is cleared before adoptBeatGrid installs the record's grid.
    m_tempoProvider.setBeatInfo(0.0, 0.0, 0.0, 1.0);
    adoptBeatGrid(info);
    m_trackLoaded = true;
    sendLoopInfo();
    setKey(float(m_key.default_value));
    setPitch(float(pitch.default_value), true);
    // Autogain applies only when the mixer setting is on; otherwise the gain set before the load
    // stays.
    if (dj::global_settings.mixer.get().autogain)
        applyAutogain(info.loudness);
    return true;
}

void BassStream::reportLoadError(const QString& text)
{
    emit stream_error(DJERROR_track_load, id,
                      QVariant::fromValue(UIDJError{DJERROR_track_load, text, kLoadErrorPriority, id}));
}

// Tags, numbers and cover of the record; the deck keeps its own id there.
void BassStream::adoptTrackRecord(const AUDIOTrackInfo& info)
{
    trackInfo.mediaInfoRead = info.mediaInfoRead;
    trackInfo.mediaInfo = info.mediaInfo;
    trackInfo.mediaInfo.id = id;
    trackInfo.gridOffset = info.gridOffset;
    trackInfo.gridValue = info.gridValue;
    trackInfo.loudness = info.loudness;
}

// Peaks hold two floats per point; averages and colours hold one value per point.
void BassStream::allocateWaveform(int count)
{
    m_trackPeaks = makeSharedArray<float>(std::size_t(count) * 2);
    m_trackAverages = makeSharedArray<float>(std::size_t(count));
    m_trackColours = makeSharedArray<unsigned int>(std::size_t(count));
}

void BassStream::emitLength(int count, bool reanalysed)
{
    AUDIOLength length;
    length.length = getOriginalLength();
    length.peaks = m_trackPeaks;
    length.averages = m_trackAverages;
    length.colours = m_trackColours;
    length.count = count;
    length.reanalysed = reanalysed;
    length.path = trackInfo.mediaInfo.path;
    emit stream_property_changed(AUDIO_length, id, QVariant::fromValue(length));
}

// The scanner writes into the deck's three waveform arrays, so they must be allocated before this
// call.
void BassStream::startPeakScanner(const QString& path)
{
    m_peakScanner = new BassDetectPeaksThread(path, id, m_trackPeaks, m_trackAverages, m_trackColours);
    // The reports arrive queued: those a stopped scanner queued before its
    // stop belong to a track that is gone and are dropped.
    const quint64 scan = ++m_peakScanNumber;
    connect(m_peakScanner, &BassDetectPeaksThread::peak_detected, this,
            [this, scan](dj::AUDIOEnum property, int channel, const QVariant& value) {
                if (scan == m_peakScanNumber)
                    emit stream_property_changed(property, channel, value);
            });
    connect(m_peakScanner, &QThread::finished, this, &BassStream::scan_peaks_thread_finished);
    connect(this, &BassStream::scan_peaks_thread_kill_send, m_peakScanner, &BassDetectPeaksThread::stop_thread_recieved);
    connect(this, &BassStream::scan_peaks_thread_seek_send, m_peakScanner, &BassDetectPeaksThread::seek_recieved);
    m_peakScanner->start(QThread::LowestPriority);
    qDebug() << "Scan Peaks Thread start: " << m_peakScanner;
}

void BassStream::stopPeakScanner()
{
    if (!m_peakScanner)
        return;
    // Raising the scan number before stopping makes the lambda drop reports this scanner had
    // already queued. Example: scan 5 is stopped, the number becomes 6, and late reports tagged 5
    // are ignored.
    ++m_peakScanNumber;
    m_peakScanner->stop();
    delete m_peakScanner;
    m_peakScanner = nullptr;
}

void BassStream::scan_peaks_thread_finished()
{
    qDebug() << "Scan Peaks Thread finished normally: " << sender();
}

// The record's grid (tempo 90 and no path when the record has no tempo),
// its beat times and key become the deck's, and the grid is distributed.
void BassStream::adoptBeatGrid(const AUDIOTrackInfo& info)
{
    // Example: a record with tempo 0 gets a grid at 90 with an empty path. A record at 124 gets
    // 124 and the track's path.
    AUDIOBPMResults grid;
    grid.bpm = kUnknownGridTempo;
    grid.gridOffset = info.gridOffset;
    grid.timeSignature = info.gridValue;
    grid.firstDownbeat = -1;
    grid.force = false;
    if (info.mediaInfo.bpm > 0.0f) {
        grid.bpm = double(info.mediaInfo.bpm);
        grid.path = info.mediaInfo.path;
    }
    grid.beats.reserve(info.beats.size());
    for (double time : info.beats)
        grid.beats.append(BeatInfo{time, info.mediaInfo.bpm, 0.0f});
    trackInfo.keyResults.key = info.keyResults.key;
    trackInfo.keyResults.keyStrength = info.keyResults.keyStrength;
    trackInfo.keyResults.tuningHz = info.keyResults.tuningHz;
    trackInfo.bpmResults = grid;
    trackInfo.beats = info.beats;
    updateBeatInfo();
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(grid));
    emit stream_property_changed(AUDIO_key_results, id, QVariant::fromValue(info.keyResults));
}

// Example: at a loudness of -10 the gain is -15.8 - (-10) = -5.8 dB; at -20 it is +4.2 dB.
void BassStream::applyAutogain(float loudness)
{
    setGain(loudness != kUnknownLoudness ? kAutogainReference - loudness : float(m_gain.default_value));
}

// Order matters here. The scanner stops before the arrays it writes are reset. The sync signals
// are removed while the scratcher still exists. The stream leaves the mixer before it is freed.
// Effects are saved before the scratcher and buffer are deleted.
void BassStream::close()
{
    removeAllCues();
    snd::deviceSet(snd::kNoSoundDevice);
    stopPeakScanner();
    trackInfo.mediaInfo = AudioMediaInfo();
    pitchReset_stop();
    seek_timer_stop();
    if (m_trackScratcher) {
        m_trackScratcher->removeSyncSignal(m_endSync);
        m_trackScratcher->removeSyncSignal(m_automixSync);
    }
    m_endSync = 0;
    m_automixSync = 0;
    m_automixFrame = -1;
    m_trackLoad = 0;  // signals queued by this track are stale from now on
    removeLoop();
    if (m_trackStream) {
        // Only a stream that currently sits in a mixer is removed from it. Failures are logged,
        // and the stream is freed anyway.
        if (snd::mixerOf(m_trackStream) && !snd::mixerRemoveChannel(m_trackStream))
            PrintBassError(QStringLiteral("close"), kLoadFile, 795);
        if (!snd::streamFree(m_trackStream))
            PrintBassError(QStringLiteral("close"), kLoadFile, 798);
        m_trackStream = 0;
    }
    saveEffects();
    {
        // The scratcher is detached from m_scratcher before it and the buffer are deleted, all
        // under the same lock OpenStream uses to install them.
        QMutexLocker lock(&deckMutex);
        m_scratcher.SetPlayScratcher(nullptr, nullptr);
        delete m_trackScratcher;
        m_trackScratcher = nullptr;
        delete m_trackBuffer;
        m_trackBuffer = nullptr;
    }
    m_tempoProvider.setBeatSignalAvailable(false);
    m_trackLoaded = false;
    m_currentLength = 0.0;
    m_scratching = false;
    m_trackPeaks.reset();
    m_trackAverages.reset();
    m_trackColours.reset();
    trackInfo.beats.clear();
    trackInfo.bpmResults.beats.clear();
    trackInfo.keyResults.key = -1;
    trackInfo.keyResults.keyStrength = 0.0f;
    trackInfo.keyResults.tuningHz = 0.0f;
    emit stream_property_changed(AUDIO_track_unloaded, id, id);
}

// Runs only with a loaded track, a scanner and a scratcher. If the stopped scanner holds no data,
// the arrays are zeroed and re-announced as reanalysed before the scan restarts. The sample slots
// are reanalysed in every case.
void BassStream::reAnalyzePeaks()
{
    if (m_peakScanner && m_scratcher.getScratcher() && m_trackLoaded) {
        m_peakScanner->stop();
        if (!m_peakScanner->hasData()) {
            // Counted from the file's length, as the arrays were at the load.
            const int count = BassDetectPeaksThread::pointCount(getOriginalLength());
            std::fill_n(m_trackPeaks.data(), std::size_t(count) * 2, 0.0f);
            std::fill_n(m_trackAverages.data(), std::size_t(count), 0.0f);
            std::fill_n(m_trackColours.data(), std::size_t(count), 0u);
            emitLength(count, true);
        }
        m_peakScanner->start(QThread::LowestPriority);
    }
    for (BassSample3* slot : std::as_const(m_samples))
        slot->reAnalyzePeaks();
}

// Returns false only when the record is for another path. Tags are always taken. A record with
// tempo 0 changes nothing else. A grid that matches the deck's on tempo, offset, time signature,
// first downbeat and path is kept; otherwise the record's grid is adopted and its tempo set
// through setEditBPM.
bool BassStream::databaseTagChanged(AUDIOTrackInfo info)
{
    if (info.mediaInfo.path != trackInfo.mediaInfo.path)
        return false;
    trackInfo.mediaInfoRead = info.mediaInfoRead;
    trackInfo.mediaInfo = info.mediaInfo;
    if (!(info.mediaInfo.bpm != 0.0f))
        return true;
    const AUDIOBPMResults& mine = trackInfo.bpmResults;
    const AUDIOBPMResults& theirs = info.bpmResults;
    if (mine.bpm == theirs.bpm && mine.gridOffset == theirs.gridOffset && mine.timeSignature == theirs.timeSignature &&
        mine.firstDownbeat == theirs.firstDownbeat && mine.path == theirs.path)
        return true;
    trackInfo.bpmResults = theirs;
    setEditBPM(double(info.mediaInfo.bpm));
    return true;
}

// An error is acted on only when it comes from the current load. It is reported and the track is
// then unloaded.
void BassStream::receiveFileError(const QString& message, quint64 load)
{
    if (load != m_trackLoad)
        return;  // from a track that is gone
    reportLoadError(message);
    close();
}

// Each of these helpers only forwards to the probe functions of the same name.
bool BassStream::updateMediaInfoWithBass(const QString& path, AudioMediaInfo* info)
{
    return probe::updateMediaInfo(path, info);
}

double BassStream::getSize(snd::Handle stream)
{
    return probe::getSize(stream);
}

double BassStream::getLength(snd::Handle stream)
{
    return probe::getLength(stream);
}

double BassStream::getBitrate(snd::Handle stream)
{
    return probe::getBitrate(stream);
}

double BassStream::getSamplerate(snd::Handle stream)
{
    return probe::getSamplerate(stream);
}

} // namespace dj::audio
