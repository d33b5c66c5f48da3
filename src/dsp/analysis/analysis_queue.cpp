/*
 * Runs a background thread that analyses queued audio tracks one at a time. It decodes each track
 * in blocks, feeds them to tempo, key and loudness engines, and emits progress, results and a
 * final status as Qt signals. The queue is a set that rejects duplicates plus a list that keeps
 * the order. The queue and the track counters are shared with other threads under the mutex, while
 * two atomic flags either stop the run or end the current track. A track stays at the head of the
 * list while it is analysed, and finishTrack removes it afterwards.
 */
#include "dsp/analysis/analysis_queue.h"

#include "dsp/analysis/input/analysis_input.h"

#include "app/base/app_settings.h"
#include "app/base/block.h"
#include "app/base/sys_clock.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/error_line.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/beat/beat_filter.h"
#include "dsp/beat/block_preparation.h"
#include "dsp/beat/tempo_track_if.h"
#include "dsp/key/key_scan_if.h"
#include "dsp/metering/loudness_if.h"
#include "rt/flush_denormals.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace dj::audio {

namespace {

// The source name passed to PrintBassError.
constexpr const char* kQueueSource = "analysis_queue";
// The nice value of the analysis thread: Qt's lowest priority does nothing
// for the normal scheduling class on Linux.
constexpr int kAnalysisNice = 10;
// The tempo engine's window length in seconds, given when the engine is created.
constexpr float kTempoWindowSeconds = 30.0f;
constexpr double kProgressInterval = 0.1;  // seconds between progress checks
// 100 goes out only with the finished message.
constexpr double kProgressCeiling = 99.0;  // percent while under way
// The loudness reported when no meter could be made for the track: the
// deck's autogain reference, so such a track plays at 0 dB of gain.
constexpr float kLoudnessWithoutMeter = -15.8f;
// The kind and priority on the error line of a failure message.
constexpr int kAnalyzeErrorKind = 4;
constexpr int kAnalyzeErrorPriority = 50;

// The values of AudioAnalyzeData's state field.
constexpr int kStateUnderWay = 1;
constexpr int kStateFinished = 2;
constexpr int kStateFailed = 3;

// Builds several lines of debug text: the tuning frequency and key name, then rows of 12 values
// for the pitches, the major probabilities (the first 12) and the minor probabilities (the next
// 12).
QString keyDebugLine(const CKeyScan_If::Results_t_tag& result, const float* pitches, const float* probabilities)
{
    QString line = QString::asprintf("Pitch: %5.0fHz, Key: %s", double(result.frequency), result.keyName);
    const auto row = [&line](const char* title, const float* values) {
        line += QLatin1Char('\n') + QLatin1String(title);
        for (int i = 0; i < 12; ++i)
            line += QString::asprintf("\t%.3f", double(values[i]));
    };
    row("Pitches:", pitches);
    row("KeyProbMaj:", probabilities);
    row("KeyProbMin:", probabilities + 12);
    return line;
}

} // namespace

// What one track's analysis holds: the engines, the block buffers, the
// progress and the results found so far.
struct BassDetectBPMThread::Track {
    analysisinput::AnalysisInput input;  // the decoding stream, in this thread only
    int rate = 0;
    int channels = 0;
    CTempoTrack_If::eTempoModes_t mode = CTempoTrack_If::kTempoModeStraight;
    DspInstance<CTempoTrack_If> tempo;
    DspInstance<CKeyScan_If> key;
    DspInstance<CLoudnessIf> meter;  // none when the meter refused the track
    bool simple = false;  // simpleAnalyze's pass
    bool failed = false;
    bool ended = false;   // read to the end of the stream
    // Progress is always checked on the first block; after that, the full pass checks it at most
    // once per kProgressInterval.
    bool progressChecked = false;
    double lastProgressCheck = 0.0;
    // -1, so the first percent is always sent, 0 included.
    int lastPercent = -1;
    float loudness = kLoudnessWithoutMeter;
    AUDIOBPMResults tempoResults;
    AUDIOKeyResults keyResults;
};

// The list takes the set's iteration order, which QSet does not define, so the starting order is
// not the order the caller had.
BassDetectBPMThread::BassDetectBPMThread(QSet<dj::stAnalyzeTracksPriority> tracks)
{
    registerAudioMetaTypes();
    QMutexLocker lock(&mutex);
    pending = std::move(tracks);
    trackCount = int(pending.size());
    queue = QList<dj::stAnalyzeTracksPriority>(pending.cbegin(), pending.cend());
}

BassDetectBPMThread::~BassDetectBPMThread()
{
    stop();
}

// A track already in the set is ignored. An urgent track goes in front of the current head, so it
// becomes the next track once the current one is removed. The count follows the set's size.
void BassDetectBPMThread::UpdateTracksToAnalyze(dj::stAnalyzeTracksPriority track)
{
    QMutexLocker lock(&mutex);
    if (pending.contains(track))
        return;
    pending.insert(track);
    if (track.priority == ANALYZE_urgent)
        queue.prepend(track);
    else
        queue.append(track);
    trackCount = int(pending.size());
}

// Both flags are set first so the block loop and the run loop end. The queue is then emptied so no
// further track is taken. Both flags stay set after the wait.
void BassDetectBPMThread::stop()
{
    stopRequested.store(1);
    abortTrack.store(1);
    {
        QMutexLocker lock(&mutex);
        pending.clear();
        queue.clear();
        trackCount = 0;
    }
    // The lock is free while waiting: the run takes it after every track.
    // The run frees its decoding stream itself before it ends.
    wait();
    qDebug() << "BPM Thread " << this << "stopped!";
}

// Read under the lock because takeNextTrack writes it on the analysis thread.
int BassDetectBPMThread::GetCurrentChannel()
{
    QMutexLocker lock(&mutex);
    return currentChannel;
}

bool BassDetectBPMThread::hasRunDry()
{
    QMutexLocker lock(&mutex);
    return ranDry;
}

// Prepares for a new run; abortTrack is reset by the run itself.
void BassDetectBPMThread::clearStopRequest()
{
    QMutexLocker lock(&mutex);
    ranDry = false;
    stopRequested.store(0);
}

void BassDetectBPMThread::stop_thread_recieved()
{
    // Only the analysis thread touches its stream; it ends the track at the
    // next block and frees the stream itself.
    abortTrack.store(1);
}

void BassDetectBPMThread::run()
{
    runQueue(&BassDetectBPMThread::analyseTrack);
}

// Each track goes through the given pass and then finishTrack. The loop ends on a stop request or
// an empty queue, and abortTrack is left set afterwards.
void BassDetectBPMThread::runQueue(void (BassDetectBPMThread::*analyse)())
{
    // Both settings apply to the calling thread, so they take effect on the analysis thread.
    rt::flushDenormals();
    setpriority(PRIO_PROCESS, id_t(gettid()), kAnalysisNice);
    Block block("virtual void dj::audio::BassDetectBPMThread::run()");
    {
        QMutexLocker lock(&mutex);
        // Track numbering starts at 1 for each run.
        trackNumber = 1;
    }
    // Clears an abort left by stop(), by the end of a previous run, or by stop_thread_recieved.
    abortTrack.store(0);
    while (!stopRequested.load()) {
        if (!takeNextTrack())
            break;
        (this->*analyse)();
        finishTrack();
    }
    abortTrack.store(1);
}

bool BassDetectBPMThread::takeNextTrack()
{
    QMutexLocker lock(&mutex);
    // With nothing pending, the counters are reset and ranDry is set for hasRunDry.
    if (pending.isEmpty()) {
        trackNumber = 1;
        trackCount = 0;
        ranDry = true;
        return false;
    }
    // Only the head's fields are copied, under the lock, so the analysis can use them without
    // holding the lock.
    const dj::stAnalyzeTracksPriority& next = queue.constFirst();
    currentPath = next.path;
    currentChannel = next.channel;
    currentForce = next.force;
    currentBpmHint = next.bpmHint;
    return true;
}

void BassDetectBPMThread::finishTrack()
{
    {
        QMutexLocker lock(&mutex);
        dj::stAnalyzeTracksPriority done;
        done.path = currentPath;
        // If stop() has already emptied the queue, nothing is removed and the number does not
        // advance.
        if (pending.remove(done)) {
            queue.removeOne(done);
            ++trackNumber;
        }
    }
    // Clears the abort that ended this track, so the next track can decode.
    abortTrack.store(0);
}

bool BassDetectBPMThread::stopping() const
{
    return stopRequested.load() != 0;
}

// ------------------------------------------------------------ one track

void BassDetectBPMThread::analyseTrack()
{
    // If the track does not open, the full pass sends no message at all.
    Track track;
    if (openTrack(track)) {
        decodeTrack(track);
        // Unless stopping, 99 goes out once decoding ends, including after an aborted or failed
        // decode.
        if (!stopping())
            sendProgress(kProgressCeiling);
        finishAnalysis(track);
        sendOutcome(track);
    }
    // The decoding stream, the engines and the buffers go with the track.
}

// Unlike analyseTrack, this pass reports a failure when the track does not open.
void BassDetectBPMThread::simpleAnalyze()
{
    Track track;
    track.simple = true;
    // NaN or infinite samples still become 0: they would spoil the engines' sums for the rest of the track.
    track.input.setSampleFloor(false);
    if (!openTrack(track)) {
        sendError();
        return;
    }
    decodeTrack(track);
    // Tempo and key are read here, but finishAnalysis sends nothing for the simple pass.
    finishAnalysis(track);
    sendSimpleOutcome(track);
}

// Skipped while stopping: nothing these steps find would leave the thread,
// and stop() waits for them. The simple pass sends no results.
void BassDetectBPMThread::finishAnalysis(Track& track)
{
    if (stopping())
        return;
    readLoudness(track);
    const bool tracked = trackBeats(track);
    if (stopping())
        return;
    if (tracked) {
        readTempo(track);
        if (!track.simple)
            sendTempo(track);
    }
    // The key is read, and sent in the full pass, even when beat tracking failed.
    if (readKey(track) && !track.simple)
        sendKey(track);
}

void BassDetectBPMThread::readLoudness(Track& track)
{
    if (!track.meter)
        return;
    track.loudness = track.meter->GetProgrammeLoudness();
    float low = 0.0f;
    float high = 0.0f;
    const float range = track.meter->GetLoudnessRange(low, high);
    qDebug() << "Programme loudness:" << track.loudness << "Loudness range:" << range << "Min loudness:" << low
             << "Max range:" << high;
}

bool BassDetectBPMThread::openTrack(Track& track)
{
    // The path reaches the decoder as UTF-8 bytes.
    if (!track.input.open(currentPath.toUtf8().toStdString())) {
        qDebug() << "Error:" << track.input.error().c_str();
        PrintBassError("run", kQueueSource, __LINE__);
        return false;
    }
    track.rate = track.input.rate();
    track.channels = track.input.channelCount();
    if (!createEngines(track))
        return false;
    // bpm stays -1 until readTempo sets it, and sendOutcome passes it on as it is.
    track.tempoResults.bpm = -1.0;
    track.tempoResults.path = currentPath;
    track.keyResults.path = currentPath;
    return true;
}

bool BassDetectBPMThread::createEngines(Track& track)
{
    // All three engines are created with the stream's rate and channel count. A failed or empty
    // instance makes the open fail.
    if (dspCreateInstance(track.tempo, track.rate, track.channels, CTempoTrack_If::kTempoTrack3, kTempoWindowSeconds) !=
            kDspOk ||
        !track.tempo) {
        return false;
    }
    // The mode is read from the settings once per track, and readTempo asks for that mode's
    // results.
    track.mode = global_settings.dynamic_tempo.load() ? CTempoTrack_If::kTempoModeDynamic
                                                      : CTempoTrack_If::kTempoModeStraight;
    // Only the full pass tunes the tempo engine, and a hint of 0 or less is not passed on.
    if (!track.simple) {
        track.tempo->SetBeatMusicOpt(true);
        if (currentBpmHint > 0.0f)
            track.tempo->SetInitialBPMEstimate(currentBpmHint);
    }
    if (dspCreateInstance(track.key, track.rate, track.channels, 0.0f, false) != kDspOk || !track.key)
        return false;
    if (track.simple)
        return true;  // no loudness meter
    // A negative length reaches the meter as 0 frames.
    const auto frames = static_cast<unsigned long long>(std::max<std::int64_t>(track.input.lengthFrames(), 0));
    const int meter = dspCreateInstance(track.meter, track.rate, track.channels, frames, dspbeat::kAnalysisBlockFrames);
    // An invalid-argument answer leaves the track without loudness instead of failing it; any
    // other error makes the open fail.
    if (meter == kDspErrInvalidArgument) {
        track.meter.reset();  // analysed without loudness
        return true;
    }
    return meter == kDspOk && track.meter;
}

void BassDetectBPMThread::decodeTrack(Track& track)
{
    // Decoding ends on an abort (from stop, stop_thread_recieved or a block error), at the end of
    // the stream, or when the tempo engine fails.
    while (!abortTrack.load() && decodeBlock(track)) {
    }
}

bool BassDetectBPMThread::decodeBlock(Track& track)
{
    // Returns the number of frames in the next block, 0 at the end of the stream; failures show up
    // in error().
    const int frames = track.input.next();
    if (!track.input.error().empty()) {
        abortTrack.store(1);
        track.failed = true;
        return false;
    }
    // The end of the stream: the last block has gone to the engines already.
    if (frames == 0) {
        track.ended = true;
        return false;
    }
    float** channels = track.input.channels();
    // Each block goes to the meter (when there is one), then the tempo pre-analysis, then the key
    // scan, all with the same channel buffers.
    if (track.meter)
        track.meter->Process(channels, frames);
    if (track.tempo->PreAnalysis(channels, frames) != kDspOk) {
        abortTrack.store(1);
        track.failed = true;
        return false;
    }
    // A key error marks the track failed, but the full pass keeps decoding so the tempo engine
    // still sees every block.
    const int result = track.key->Process(channels, frames);
    if (result != kDspOk) {
        qDebug() << "Error: key analysis error" << result;
        track.failed = true;
        if (track.simple) {
            abortTrack.store(1);
            return false;
        }
    }
    noteProgress(track);
    return true;
}

void BassDetectBPMThread::noteProgress(Track& track)
{
    const double now = Sys::GetSeconds();
    // The simple pass looks at every block.
    if (!track.simple && track.progressChecked && now - track.lastProgressCheck <= kProgressInterval)
        return;
    track.progressChecked = true;
    track.lastProgressCheck = now;
    const std::int64_t total = track.input.lengthFrames();
    // For example, 4,410,000 of 8,820,000 frames gives 50. A message goes out only when the whole
    // percent changes, and at most 99.
    const double percent = total > 0 ? double(track.input.framesRead()) / double(total) * 100.0 : 0.0;
    if (int(percent) == track.lastPercent)
        return;
    track.lastPercent = int(percent);
    if (!stopping())
        sendProgress(std::min(kProgressCeiling, percent));
}

bool BassDetectBPMThread::trackBeats(Track& track)
{
    // Pre-analysis is ended before tracking runs over what it gathered; marks are read only after
    // a kDspOk.
    track.tempo->FinishPreAnalysis(true);
    return track.tempo->Process(0.0f, 0, false, false) == kDspOk;
}

void BassDetectBPMThread::readTempo(Track& track)
{
    CTempoTrack_If& tempo = *track.tempo;
    qDebug() << "Calc. Overall Tempo (dynamic):" << tempo.GetOverallTempo(CTempoTrack_If::kTempoModeDynamic);
    qDebug() << "Calc. Overall Tempo (straight):" << tempo.GetOverallTempo(CTempoTrack_If::kTempoModeStraight);
    AUDIOBPMResults& results = track.tempoResults;
    // The results come from the track's mode; the two overall tempos above are only logged.
    results.bpm = tempo.GetOverallTempo(track.mode);
    const int marks = tempo.GetNumBeatMarks(track.mode);
    QVector<BeatInfo> all;
    all.reserve(marks);
    for (int i = 0; i < marks; ++i) {
        stBeatInfo mark;
        tempo.GetBeatMark(&mark, i, track.mode);
        // Mark positions are counted in frames, so dividing by the rate gives seconds; for
        // example, 441000 at 44100 Hz is 10 s.
        all.append({double(mark.position) / track.rate, mark.tempo, mark.confidence});
    }
    qDebug() << marks << "beats detected";
    results.timeSignature = tempo.GetTimeSignatureIdx(track.mode);
    qDebug() << "Time Signature:" << results.timeSignature;
    results.firstDownbeat = tempo.GetFirstDownBeatEstimate(0, track.mode);
    results.force = currentForce;
    // The marks come at half-beat spacing: every second one is a beat.
    for (int i : dspbeat::KeptBeatMarks(marks, results.firstDownbeat))
        results.beats.append(all[i]);
}

void BassDetectBPMThread::sendTempo(Track& track)
{
    // Both signals carry the same results, and the stop flag is checked again before each emit.
    if (!stopping())
        emit bpm_results(AUDIO_bpm_results, currentChannel, QVariant::fromValue(track.tempoResults));
    if (!stopping())
        emit beats_results(AUDIO_bpm_results, currentChannel, QVariant::fromValue(track.tempoResults));
}

bool BassDetectBPMThread::readKey(Track& track)
{
    // Twelve pitch values and 24 key probabilities, with the major keys first.
    CKeyScan_If::Results_t_tag result{};
    float pitches[12] = {};
    float probabilities[24] = {};
    if (track.key->GetOverallResults(&result, pitches, probabilities) != kDspOk)
        return false;
    qDebug() << "Final key name" << result.keyName << "Freq in Hz:" << result.frequency;
    AUDIOKeyResults& key = track.keyResults;
    key.key = result.keyIndex;
    key.keyStrength = result.strength;
    key.tuningHz = result.frequency;
    key.force = currentForce;
    qDebug().noquote() << keyDebugLine(result, pitches, probabilities);
    return true;
}

void BassDetectBPMThread::sendKey(Track& track)
{
    if (!stopping())
        emit key_results(AUDIO_key_results, currentChannel, QVariant::fromValue(track.keyResults));
}

void BassDetectBPMThread::sendProgress(double percent)
{
    // A progress message carries only the state, path and percent, plus the counters that
    // sendAnalyzeData adds.
    AudioAnalyzeData data;
    data.state = kStateUnderWay;
    data.path = currentPath;
    data.percent = float(percent);
    sendAnalyzeData(data);
}

void BassDetectBPMThread::sendOutcome(const Track& track)
{
    // A failure found during decoding replaces every result with the error message.
    if (track.failed) {
        sendError();
        return;
    }
    AudioAnalyzeData data;
    data.state = kStateFinished;
    data.percent = 100.0f;
    if (stopping()) {
        // A stopped analysis: receivers store nothing for an empty path.
        emit analyze_message(AUDIO_analyze_status, currentChannel, QVariant::fromValue(data));
        return;
    }
    // length is the stream's duration in seconds.
    data.path = currentPath;
    data.bpm = float(track.tempoResults.bpm);
    data.key = track.keyResults.key;
    data.force = currentForce;
    data.loudness = track.loudness;
    data.length = track.input.seconds();
    sendAnalyzeData(data);
}

// A finished message with the path alone: the simple pass found nothing to store.
void BassDetectBPMThread::sendSimpleOutcome(const Track& track)
{
    // Success needs the stream read to its end with no decode or key error.
    if (!track.ended || track.failed) {
        sendError();
        return;
    }
    AudioAnalyzeData data;
    data.state = kStateFinished;
    data.percent = 100.0f;
    data.path = currentPath;
    // Emitted directly, so this message carries no track counters.
    emit analyze_message(AUDIO_analyze_status, currentChannel, QVariant::fromValue(data));
}

// Also emitted directly, without counters; the error line carries the channel.
void BassDetectBPMThread::sendError()
{
    AudioAnalyzeData data;
    data.state = kStateFailed;
    data.path = currentPath;
    data.error.kind = kAnalyzeErrorKind;
    data.error.text = tr("Error analyzing %1 ...").arg(currentPath);
    data.error.priority = kAnalyzeErrorPriority;
    data.error.channel = currentChannel;
    emit analyze_message(AUDIO_analyze_status, currentChannel, QVariant::fromValue(data));
}

// With the run's track number and the queue's track count.
void BassDetectBPMThread::sendAnalyzeData(AudioAnalyzeData data)
{
    {
        // Read under the lock because UpdateTracksToAnalyze and stop() change trackCount from
        // other threads.
        QMutexLocker lock(&mutex);
        data.trackNumber = trackNumber;
        data.trackCount = trackCount;
    }
    emit analyze_message(AUDIO_analyze_status, currentChannel, QVariant::fromValue(data));
}

} // namespace dj::audio

#include "moc_analysis_queue.cpp"
