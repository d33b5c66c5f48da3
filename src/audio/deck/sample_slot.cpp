// The sample slot's engine-thread side: loading, saving, transport, the
// tempo fit, reports and the hooks that run in the slot's own thread. The
// stream callback lives in sample_slot_stream.cpp.
#include "audio/deck/sample_slot.h"

#include "app/base/common_helpers.h"
#include "app/base/file_utils.h"
#include "app/base/startup_gate.h"
#include "app/base/sys_clock.h"
#include "audio/deck/deck_library_link.h"
#include "audio/deck/refused_media_type.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/error_line.h"
#include "dsp/analysis/peak_scanner.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_mixer.h"
#include "rt/flush_denormals.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace dj::audio {

namespace {
// Passed to PrintBassError together with a number of each call site's own.
const QString kSlotFile = QStringLiteral("BassSample3");
// Flags of the one-time decoder that open reads the whole file through; the playback stream is fed
// by BufferStreamProc instead.
constexpr std::uint32_t kDecodeFlags = snd::kDecode | snd::kPrescan | snd::kFloat;
constexpr std::uint32_t kStreamFlags = snd::kDecode | snd::kFloat;
// The slot joins the deck mixer paused; play() unpauses it with mixerSetSourcePaused.
constexpr std::uint32_t kPlugFlags = snd::kMixerPaused | snd::kMixerMatrix | snd::kMixerBuffer;
// Work-buffer frames used when the stretcher cannot tell its input need, that is when
// GetMaxFramesNeeded returns -1.
constexpr int kUnknownMaxFrames = 65536;

// Runs `call` on `timer` in the timer's own thread.
template <typename Call>
void onTimerThread(QTimer* timer, Call call)
{
    // A QTimer may only be started or stopped from the thread it lives in. The slot's timers live
    // in the slot's thread, so calls made from the engine thread are queued to it and run later.
    if (timer->thread() == QThread::currentThread())
        call();
    else
        QMetaObject::invokeMethod(timer, call, Qt::QueuedConnection);
}
}  // namespace

// The timers are children of this object, so moveToThread below carries them into the slot's own
// thread with it; from then on its Qt slots and timers run there, not in the creating thread.
BassSample3::BassSample3(int slot, int deck)
    : m_slot(slot), m_deck(deck), m_recordTimer(new QTimer(this)), m_watchTimer(new QTimer(this)),
      m_clock(defaultClock()), m_creatorThread(QThread::currentThread())
{
    registerAudioMetaTypes();
    registerVocabularyMetaTypes();
    setObjectName(QStringLiteral("BassSample3 %1").arg(channelId()));
    // A starting tempo, so the beat-count fit has a deck tempo before setBeatInfo delivers a valid
    // grid.
    m_deckGrid.bpm = 90.0;
    m_recordTimer->setSingleShot(true);
    connect(m_recordTimer, &QTimer::timeout, this, &BassSample3::onRecordTimeout);
    m_watchTimer->setInterval(kWatchIntervalMs);
    connect(m_watchTimer, &QTimer::timeout, this, &BassSample3::onWatchTimer);
    start(QThread::HighestPriority);
    moveToThread(this);
    if (DeckLibraryLink* link = DeckLibraryLink::installed())
        connect(link, &DeckLibraryLink::send_ui_action, this, &BassSample3::received_ui_action);
}

BassSample3::~BassSample3()
{
    // Ends the event loop and waits for run() to finish its cleanup, so the timers are stopped and
    // the object is back in this thread before members go.
    quit();
    wait();
    // A recording never kept in the library is a temporary file and is removed with the slot.
    if (!m_recordingPath.isEmpty() && !m_recordingKept)
        FileUtils::deleteFile(m_recordingPath, false);
    close(false);
}

void BassSample3::run()
{
    // Denormal flushing is a per-thread setting, so it is set here for the slot's thread.
    rt::flushDenormals();
    exec();
    // After quit, the timers are stopped from their own thread, the callback's last counts are
    // written, and the object is handed back to the thread that made it, where the destructor
    // runs.
    m_watchTimer->stop();
    m_recordTimer->stop();
    writeNotes();
    moveToThread(m_creatorThread);
}

BassSample3::Clock BassSample3::defaultClock() { return &Sys::GetSeconds; }

// ---------------------------------------------------------------- loading

bool BassSample3::open(const QString& path, bool recorded)
{
    snd::deviceSet(snd::kNoSoundDevice);
    // A playing sample is stopped and the slot emptied of the same kind of file first. close
    // clears only the path of that kind, so a user file's path survives loading a recording, and
    // the reverse.
    stop();
    close(recorded);
    if (recorded) {
        // The recorder opens a recording only once it has kept it.
        m_recordingPath = path;
        m_recordingKept = true;
    } else {
        m_filePath = path;
    }
    m_loadedRecording = recorded;
    // Refused suffixes fail before any decoding; the path just set stays.
    if (isRefusedMediaType(path))
        return failOpen();
    const snd::Handle decoder = snd::streamCreateFile(path.toUtf8().toStdString(), kDecodeFlags);
    if (!decoder)
        return failOpen();

    // Read without analysis; if the library knows the sample's tempo, that tempo decides the fit.
    const AUDIOTrackInfo record = libraryRecord(path, false, -1, ANALYZE_background);
    // A kit opened while the program starts is analysed once the window is up.
    if (!record.mediaInfoRead)
        StartupGate::whenOpen(this, [this, path] { libraryRecord(path, true, 0, ANALYZE_urgent); });
    {
        // Shared with received_ui_action, which replaces the record from the slot's thread.
        QMutexLocker lock(&m_mediaLock);
        m_mediaRecord = record;
    }
    // close left the capacity at zero, so this call can only apply the library tempo; the
    // beat-count fit waits for the call after reading.
    compute_target_bpm();

    m_length = snd::channelBytes2Seconds(decoder, snd::channelGetLength(decoder));
    // A length past 31 s, for example 31.5 s, refuses the load with a message to the user.
    if (m_length > kMaxSeconds)
        return refuseLoad(tr("Audio sample too long!"), decoder, recorded);
    m_name = QFileInfo(path).completeBaseName();
    float rate = 0.0f;
    snd::channelGetAttribute(decoder, snd::Attribute::Rate, rate);
    snd::ChannelInfo info;
    snd::channelGetInfo(decoder, info);
    // Only mono and stereo are accepted; readWhole widens mono to stereo.
    if (info.channels > 2)
        return refuseLoad(tr("Audio sample with maximum 2 channels are currently supported!"), decoder, recorded);
    m_rate = int(rate);
    // Sets m_channels to 2 and m_length from the frames actually read; the decoder is freed
    // whether or not the read succeeded.
    const bool read = readWhole(decoder, info.channels);
    snd::streamFree(decoder);
    if (!read) {
        m_length = 0.0;
        m_name.clear();
        return failOpen();
    }

    // Created with the stereo layout readWhole set; the mixing thread pulls frames through
    // BufferStreamProc.
    m_stream = snd::streamCreate(m_rate, m_channels, kStreamFlags, BufferStreamProc, this);
    // close freed any earlier stretcher, which initStretcher requires.
    initStretcher(m_channels, m_rate);
    compute_target_bpm();
    if (!m_stream) {
        PrintBassError(QStringLiteral("open"), kSlotFile, 540);
        m_capacity.store(0);
        m_data.reset();
        m_length = 0.0;
        return false;
    }
    // A failed add is only logged; the load still succeeds, and plugToMixer can add the stream
    // later.
    if (!snd::mixerAddChannel(m_deckMixer, m_stream, kPlugFlags))
        PrintBassError(QStringLiteral("open"), kSlotFile, 560);
    // Each load starts at the volume property's default.
    setVolume(float(m_volume.default_value / 100.0));
    emit sample_property_changed(AUDIO_track_loaded, channelId(), path);
    startWaveform(path);
    return true;
}

// Unlike refuseLoad, shows the user no message and leaves the path that open set.
bool BassSample3::failOpen()
{
    PrintBassError(QStringLiteral("open"), kSlotFile, 477);
    emit sample_property_changed(AUDIO_sample_cleared, channelId(), channelId());
    return false;
}

// Used when the file decoded but cannot be a sample: the user sees the text, the decoder is freed
// and the path of the loaded kind is cleared.
bool BassSample3::refuseLoad(const QString& text, snd::Handle decoder, bool recorded)
{
    m_length = 0.0;
    m_name.clear();
    reportError(text);
    snd::streamFree(decoder);
    if (recorded)
        m_recordingPath.clear();
    else
        m_filePath.clear();
    emit sample_property_changed(AUDIO_sample_cleared, channelId(), channelId());
    return false;
}

// The whole file in one read. Only whole frames that arrived are kept; a
// read that brings nothing fails the load.
bool BassSample3::readWhole(snd::Handle decoder, int channels)
{
    // Capacity is a 32-bit byte count and mono doubles in size, so the file may hold at most half
    // of UINT32_MAX bytes; the capacity, at most twice the bytes read, then stays in range.
    const std::int64_t bytes = snd::channelGetLength(decoder);
    if (channels < 1 || bytes <= 0 || bytes > std::int64_t(std::numeric_limits<std::uint32_t>::max() / 2))
        return false;
    // Mono gets room for twice its samples so it can be widened in place: 1000 bytes give 250
    // samples and 500 floats.
    const std::size_t floats = std::size_t(bytes / 4) * (channels == 1 ? 2 : 1);
    // Zero-filled; a failed allocation fails the load instead of throwing.
    m_data.reset(new (std::nothrow) float[floats]());
    if (!m_data)
        return false;
    std::int64_t got = snd::channelGetData(decoder, m_data.get(), std::uint32_t(bytes));
    const std::int64_t frameBytes = 4 * channels;
    // Drops a partial trailing frame: a stereo read (8-byte frames) of 1003 bytes becomes 1000.
    got -= got > 0 ? got % frameBytes : 0;
    if (got <= 0) {
        qDebug() << "open"
                 << "read" << got << "of" << bytes << "bytes";
        m_data.reset();
        return false;
    }
    // A short read is logged, but what arrived is played.
    if (got < bytes)
        qDebug() << "open"
                 << "read" << got << "of" << bytes << "bytes";
    const std::int64_t frames = got / frameBytes;
    // Walks down from the last frame, so each write at 2i and 2i+1 lands at or past i and never
    // over a sample still to be read: [a, b] becomes [a, a, b, b].
    if (channels == 1) {
        float* d = m_data.get();
        for (std::int64_t i = frames; i-- > 0;) {
            const float v = d[i];
            d[2 * i] = v;
            d[2 * i + 1] = v;
        }
    }
    m_channels = 2;
    // Bytes of stereo float frames, 8 per frame: 44100 frames give 352800.
    m_capacity.store(std::uint32_t(frames * 8));
    m_readPos.store(0);
    // The length follows what was actually read, not the decoder's estimate.
    if (m_rate > 0)
        m_length = double(frames) / m_rate;
    return true;
}

bool BassSample3::initStretcher(int channels, int rate)
{
    // Only one stretcher per load; close resets it.
    if (m_stretcher) {
        qDebug() << "stretcher already initialized!";
        return false;
    }
    m_channels = channels;
    m_rate = rate;
    m_inputs.assign(std::size_t(channels), nullptr);
    m_outputs.assign(std::size_t(channels), nullptr);
    if (dspCreateInstance(m_stretcher, kOutputBlock, channels, float(rate), CStretchIf::kProcModeStandard) != kDspOk) {
        m_stretcher.reset();
        qDebug() << "Stretcher Instance Create Error!";
        return false;
    }
    m_stretcher->SetStereoInputMode(CStretchIf::kStereoSumDifference);
    const int needed = m_stretcher->GetMaxFramesNeeded(0.1f, 1.0f);
    m_maxFrames = needed == -1 ? kUnknownMaxFrames : needed;
    // Each work buffer holds the larger of the input need and one 128-frame output block, per
    // channel: a need of 3000 stereo frames gives 6000 floats.
    const std::size_t size = std::size_t(std::max(m_maxFrames, kOutputBlock)) * std::size_t(channels);
    m_work1.assign(size, 0.0f);
    m_work2.assign(size, 0.0f);
    m_stretcher->Reset();
    float stretch = 1.0f;
    if (m_stretcher->SetStretchQPitchFactor(stretch, 1.0f, false) != kDspOk) {
        qDebug() << "Stretch and/or pitch ratio not allowed!";
        return false;
    }
    return true;
}

bool BassSample3::close(bool recorded)
{
    // The waveform scan is stopped before its arrays and the sample are released.
    stopWaveform();
    if (recorded) {
        m_recordingPath.clear();
        m_recordingKept = false;
    } else {
        m_filePath.clear();
    }
    m_name.clear();
    m_recordEncoder = 0;
    m_loop.store(false);
    // Queued to the timer's thread when called from elsewhere, so the stop may happen after close
    // returns.
    setRecordTimer(0);
    // Taken out of the deck mixer before the stream is freed.
    if (m_stream) {
        snd::mixerRemoveChannel(m_stream);
        snd::streamFree(m_stream);
    }
    m_stream = 0;
    m_length = 0.0;
    m_capacity.store(0);
    m_readPos.store(0);
    m_data.reset();
    m_queue.clear();
    // getPos and the callback use the stretcher under this lock, so it is freed only while neither
    // holds it.
    QMutexLocker lock(&m_stretchLock);
    m_stretcher.reset();
    return true;
}

bool BassSample3::saveSample(QString path)
{
    // A loaded recording is moved, not copied, so no temporary file is left behind. Once moved, it
    // is no longer the slot's recording, and the destructor will not delete it.
    if (m_loadedRecording && !m_recordingPath.isEmpty()) {
        // Saving a recording onto its own name drops the file name's first character: /s/xkick.wav
        // becomes /s/kick.wav.
        if (path == m_recordingPath) {
            const QFileInfo own(path);
            path = own.path() + QLatin1Char('/') + own.fileName().mid(1);
        }
        if (!FileUtils::moveFile(m_recordingPath, path)) {
            reportError(tr("The sample could not be saved as %1!").arg(path));
            return false;
        }
        m_recordingPath.clear();
        m_recordingKept = false;
        m_loadedRecording = false;
    } else if (m_filePath.isEmpty() || !FileUtils::copyFile(m_filePath, path)) {
        // A file of the user's stays where it is: the library lists it there.
        reportError(tr("The sample could not be saved as %1!").arg(path));
        return false;
    }
    // Either way, the slot now names the saved file.
    m_filePath = path;
    updateName(m_filePath);
    return true;
}

void BassSample3::updateName(const QString& path) { m_name = QFileInfo(path).completeBaseName(); }

// Empty once kept, so the recorder and the destructor never remove a kept file.
QString BassSample3::recordedFile() const { return m_recordingKept ? QString() : m_recordingPath; }

void BassSample3::setRecordedFile(const QString& path)
{
    // A fresh temporary recording from the recorder, removed by the destructor unless it is later
    // kept.
    m_recordingPath = path;
    m_recordingKept = false;
    m_loadedRecording = false;
}

AUDIOTrackInfo BassSample3::libraryRecord(const QString& path, bool analyse, int channel, int priority) const
{
    DeckLibraryLink* link = DeckLibraryLink::installed();
    // Without an installed library link the record is empty, and the tempo fit falls back to
    // counting beats.
    if (!link)
        return {};
    return link->GetMediaInfo(path, analyse, channel, enAnalyzePriority(priority));
}

AUDIOTrackInfo BassSample3::mediaRecord() const
{
    QMutexLocker lock(&m_mediaLock);
    // Returns a copy taken under the lock.
    return m_mediaRecord;
}

// -------------------------------------------------------------- transport

bool BassSample3::play()
{
    // The callback holds the start until a beat of the deck's track. Playback begins again at
    // position 0, so play never resumes a pause.
    m_playing.store(true);
    m_waitForBeat.store(true);
    snd::channelSetPosition(m_stream, 0);
    if (!snd::mixerSetSourcePaused(m_stream, false)) {
        PrintBassError(QStringLiteral("play"), kSlotFile, 641);
        m_playing.store(false);
    } else {
        // The watch timer, in the slot's thread, reports the callback's end flag and stops itself
        // once the sample no longer plays.
        onTimerThread(m_watchTimer, [timer = m_watchTimer] { timer->start(); });
    }
    return m_playing.load();
}

bool BassSample3::stop()
{
    m_playing.store(false);
    // The source is not paused in the mixer; the read position is rewound and the callback is
    // asked to restart.
    snd::channelSetPosition(m_stream, 0);
    m_readPos.store(0);
    // The callback empties the stretcher too: a one-shot played again ends
    // only after its whole tail.
    m_restart.store(true);
    emit sample_property_changed(AUDIO_sample_stopped, channelId(), 0);
    return true;
}

bool BassSample3::pause()
{
    // Clears the flag only; the read position stays where it was.
    m_playing.store(false);
    return true;
}

bool BassSample3::setVolume(float volume)
{
    // Out-of-range volumes are clamped: 1.3 plays at 1.0 and is stored as 100.
    volume = std::clamp(volume, 0.0f, 1.0f);
    m_volume.value = double(volume) * 100.0;
    if (m_stream && !snd::channelSetAttribute(m_stream, snd::Attribute::Volume, volume)) {
        PrintBassError(QStringLiteral("setVolume"), kSlotFile, 734);
        return false;
    }
    return true;
}

bool BassSample3::plugToMixer(bool)
{
    // With no sample loaded there is nothing to plug, and that counts as success.
    if (!m_stream)
        return true;
    if (!snd::mixerAddChannel(m_deckMixer, m_stream, kPlugFlags)) {
        PrintBassError(QStringLiteral("plugToMixer"), kSlotFile, 407);
        return false;
    }
    setVolume(float(m_volume.value / 100.0));
    // A sample that was playing at unplug plays again, from its start, since play rewinds.
    if (m_wasPlaying)
        play();
    else
        m_playing.store(false);
    return true;
}

bool BassSample3::unplugFromMixer(bool)
{
    if (m_stream) {
        // Remembered for plugToMixer.
        m_wasPlaying = m_playing.load();
        m_playing.store(false);
        if (!snd::mixerRemoveChannel(m_stream))
            PrintBassError(QStringLiteral("unplugFromMixer"), kSlotFile, 437);
    }
    return true;
}

double BassSample3::getPos()
{
    // Zero while stopped, empty or without a sample rate.
    if (!m_playing.load() || !(m_length > 0.0) || m_rate <= 0)
        return 0.0;
    std::int64_t frames = 0;
    {
        QMutexLocker lock(&m_stretchLock);
        if (!m_stretcher)
            return 0.0;
        frames = m_stretcher->GetTimePos();
    }
    // The stretcher's frame count is folded into the sample's length, so loops wrap: 110250 frames
    // at 44100 Hz is 2.5 s, which is 0.5 s into a 2 s sample.
    return std::max(0.0, std::fmod(double(frames) / m_rate, m_length));
}

// ------------------------------------------------------------------ tempo

bool BassSample3::setStrechRatio(float ratio)
{
    // Read by the callback.
    m_deckRatio.store(ratio);
    return true;
}

void BassSample3::setBeatInfo(const AUDIOBPMResults& grid)
{
    // Grids without a positive tempo, NaN included, are ignored.
    if (!(grid.bpm > 0.0))
        return;
    m_deckGrid = grid;
    compute_target_bpm();
}

void BassSample3::receiveBeatFromTrack(long long beatId, double time)
{
    // The beat id is narrowed to 32 bits for the lock-free hand-over.
    m_beat.publish(static_cast<std::int32_t>(beatId), time);
}

// The factor is a ratio of durations: the sample's new length over its own.
void BassSample3::compute_target_bpm()
{
    // Without a deck tempo there is no fit, and the factor keeps its last value.
    const double deckBpm = m_deckGrid.bpm;
    if (!(deckBpm > 0.0))
        return;
    float ownBpm = 0.0f;
    {
        QMutexLocker lock(&m_mediaLock);
        ownBpm = m_mediaRecord.mediaInfo.bpm;
    }
    if (ownBpm > 0.0f) {
        // Played at the deck's tempo folded to the sample's octave.
        m_fitFactor.store(double(ownBpm) / double(getOptimumBPM(ownBpm, float(deckBpm))));
        return;
    }
    const std::uint32_t capacity = m_capacity.load();
    // Before the data is read, the fit cannot be computed and the factor stays as it was.
    if (capacity == 0 || m_channels <= 0 || m_rate <= 0)
        return;
    // Seconds of sample over seconds per beat: 3.5 s at 90 BPM (0.667 s a beat) is 5.25 beats.
    const double beats = (double(capacity) / (double(m_channels) * m_rate * 4.0)) / (60.0 / deckBpm);
    const double lo = std::trunc(beats);
    const double hi = std::trunc(1.0 + beats);
    double factor = 0.0;
    // Rounds to the nearer whole count, with ties going down: 5.25 beats gives 5/5.25 = 0.952, and
    // 0.6 beats rounds up to one beat, 1.667. Below one beat, rounding down would give zero, so
    // the sample fits a whole fraction of a beat instead: 0.3 beats becomes a third of a beat,
    // 1/(3 × 0.3) = 1.111.
    if (std::abs(beats - lo) > std::abs(beats - hi))
        factor = hi / beats;
    else if (beats < 1.0)
        factor = 1.0 / (std::trunc(1.0 / beats + 0.5) * beats);
    else
        factor = lo / beats;
    m_fitFactor.store(factor);
}

// -------------------------------------------------------------- reporting

void BassSample3::startWaveform(const QString& path)
{
    // Two peak values, one average and one colour per point; the length goes out with the fresh
    // arrays before the scan fills them.
    const int count = BassDetectPeaksThread::pointCount(m_length);
    m_peaks = makeSharedArray<float>(std::size_t(count) * 2);
    m_averages = makeSharedArray<float>(std::size_t(count));
    m_colours = makeSharedArray<unsigned int>(std::size_t(count));
    emitLength(count, false);
    m_scanner = std::make_unique<BassDetectPeaksThread>(path, channelId(), m_peaks, m_averages, m_colours);
    // The scanner's reports leave as the slot's own property signal.
    connect(m_scanner.get(), &BassDetectPeaksThread::peak_detected, this, &BassSample3::sample_property_changed);
    // The scan of a kit opened while the program starts waits for the window.
    BassDetectPeaksThread* scanner = m_scanner.get();
    StartupGate::whenOpen(scanner, [scanner] {
        scanner->start(QThread::InheritPriority);
        // Started at the slot's priority, then lowered.
        scanner->setPriority(QThread::LowestPriority);
    });
}

void BassSample3::stopWaveform()
{
    if (m_scanner) {
        // Stopped before the scanner and the slot's references to its arrays are dropped.
        m_scanner->stop();
        m_scanner.reset();
    }
    m_peaks.reset();
    m_averages.reset();
    m_colours.reset();
}

void BassSample3::emitLength(int count, bool reanalysed)
{
    AUDIOLength length;
    length.length = m_length;
    length.peaks = m_peaks;
    length.averages = m_averages;
    length.colours = m_colours;
    length.count = count;
    length.reanalysed = reanalysed;
    length.path = m_filePath;
    emit sample_property_changed(AUDIO_length, channelId(), QVariant::fromValue(length));
}

void BassSample3::sendProperties()
{
    // Only a loaded sample reports, and the report is marked as reanalysed.
    if (m_length > 0.0)
        emitLength(BassDetectPeaksThread::pointCount(m_length), true);
}

bool BassSample3::isScanningWaveform() const
{
    return m_scanner && m_scanner->isRunning();
}

void BassSample3::reAnalyzePeaks()
{
    if (!m_scanner || !m_stream)
        return;
    m_scanner->stop();
    // Without results yet, the arrays are zeroed and reported before the rescan.
    if (!m_scanner->hasData()) {
        const int count = BassDetectPeaksThread::pointCount(m_length);
        std::fill_n(m_peaks.data(), std::size_t(count) * 2, 0.0f);
        std::fill_n(m_averages.data(), std::size_t(count), 0.0f);
        std::fill_n(m_colours.data(), std::size_t(count), 0u);
        emitLength(count, true);
    }
    BassDetectPeaksThread* scanner = m_scanner.get();
    // Restarts the same scanner once the window is open.
    StartupGate::whenOpen(scanner, [scanner] { scanner->start(QThread::LowestPriority); });
}

void BassSample3::reportError(const QString& text)
{
    const UIDJError error{DJERROR_sample, text, kErrorPriority, 0};
    emit sample_error(DJERROR_sample, channelId(), QVariant::fromValue(error));
}

// ------------------------------------------------- hooks (slot's thread)

void BassSample3::setRecordTimer(int milliseconds)
{
    QTimer* timer = m_recordTimer;
    onTimerThread(timer, [timer, milliseconds] {
        // A positive time (re)starts the single shot; zero or less stops it.
        if (milliseconds > 0)
            timer->start(milliseconds);
        else
            timer->stop();
    });
}

void BassSample3::received_timer_start(int deck, int milliseconds)
{
    // Timers of other decks are ignored.
    if (deck == m_deck)
        setRecordTimer(milliseconds);
}

void BassSample3::received_timer_stop(int deck)
{
    if (deck == m_deck)
        setRecordTimer(0);
}

// Reports this slot's number along with its channel id.
void BassSample3::onRecordTimeout() { emit sample_property_changed(AUDIO_sample_record_timeout, channelId(), m_slot); }

void BassSample3::received_ui_action(UIActionEnum action, int, control_value value)
{
    // Only database updates about the loaded sample's own path matter.
    if (action != ACTION_database)
        return;
    {
        QMutexLocker lock(&m_mediaLock);
        if (m_mediaRecord.mediaInfo.path.isEmpty() || value.text != m_mediaRecord.mediaInfo.path)
            return;
    }
    // The library is asked outside the lock, so the lock is never held across that call.
    const AUDIOTrackInfo record = libraryRecord(value.text, false, -1, ANALYZE_background);
    QMutexLocker lock(&m_mediaLock);
    m_mediaRecord = record;
}

void BassSample3::onWatchTimer()
{
    const bool playing = m_playing.load();
    // exchange clears the flag, so each end is reported once.
    if (m_ended.exchange(false))
        emit sample_property_changed(AUDIO_sample_stopped, channelId(), 0);
    writeNotes();
    // Stops only on a tick that began with the sample not playing, so an end that comes just after
    // the read still gets one more tick to be reported.
    if (!playing)
        m_watchTimer->stop();
}

void BassSample3::writeNotes()
{
    // Relaxed loads are enough because only the counts matter; no other data is published with
    // them.
    const int refusals = m_ratioRefusals.load(std::memory_order_relaxed);
    if (refusals != m_ratioRefusalsNoted) {
        // Writes the count since the last note: 7 against 4 already noted prints 3 times.
        qDebug() << "Stretch and/or pitch ratio not allowed!" << (refusals - m_ratioRefusalsNoted) << "times";
        m_ratioRefusalsNoted = refusals;
    }
    const int errors = m_processErrors.load(std::memory_order_relaxed);
    if (errors != m_processErrorsNoted) {
        qDebug() << "Stretcher  ProcessData error" << m_lastProcessError.load(std::memory_order_relaxed)
                 << (errors - m_processErrorsNoted) << "times";
        m_processErrorsNoted = errors;
    }
}

}  // namespace dj::audio

#include "moc_sample_slot.cpp"
