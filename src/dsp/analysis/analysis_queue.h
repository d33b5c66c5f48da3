#pragma once
// The background analyser of the track library: a low-priority thread that
// works through a queue of tracks. Each track is decoded once, in 32-bit
// floats and blocks of 4096 frames, through the input the analysis tools
// read too (dsp/analysis/input), so the stored answers equal the tools'
// answers; every block goes to the beat tracker, the key detector and the
// loudness meter together. The thread reports progress and results with
// queued signals: tempo and beat grid (bpm_results, beats_results), key
// (key_results), and progress and outcome with the programme loudness
// (analyze_message).
//
// The library owns the one thread: it creates it with the first requests,
// feeds further requests while it runs, restarts it when it has run dry
// (clearStopRequest, then start(QThread::LowestPriority)) and stops it.
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_enum.h"
#include "dsp/analysis/analyze_request.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <atomic>

namespace dj::audio {

class BassDetectBPMThread : public QThread {
    Q_OBJECT

public:
    // The queue holds the given tracks in the set's order (not by priority).
    explicit BassDetectBPMThread(QSet<dj::stAnalyzeTracksPriority> tracks);
    // Stops the thread first.
    ~BassDetectBPMThread() override;

    // Queues a track unless one with its path is pending (the track being
    // analysed included): urgent tracks come next, others last. Does not
    // start the thread.
    void UpdateTracksToAnalyze(dj::stAnalyzeTracksPriority track);
    // Empties the queue, cuts the current track short (its results are not
    // sent, its outcome is) and waits for the thread. Never call it from the
    // analysis thread.
    void stop();
    // The channel of the track taken last.
    int GetCurrentChannel();

    // The run has left its queue because the queue was empty; not set when
    // stop() ended it. A track queued after that waits for a restart.
    bool hasRunDry();
    // Before a restart: clears the stop request and the run-dry flag.
    void clearStopRequest();

public slots:
    // Cuts the current track short; its results are still sent.
    void stop_thread_recieved();

signals:
    // Each (property, channel of the track's request, payload), emitted in
    // the analysis thread: AUDIO_bpm_results (dj::AUDIOBPMResults) twice,
    // AUDIO_key_results (dj::AUDIOKeyResults), AUDIO_analyze_status
    // (dj::AudioAnalyzeData).
    void bpm_results(AUDIOEnum property, int channel, QVariant value);
    void beats_results(AUDIOEnum property, int channel, QVariant value);
    void key_results(AUDIOEnum property, int channel, QVariant value);
    void analyze_message(AUDIOEnum property, int channel, QVariant value);

protected:
    void run() override;
    // The run's loop over the queue, with `analyse` as each track's analysis.
    void runQueue(void (BassDetectBPMThread::*analyse)());
    // A simpler analysis of the current track, which the run does not use:
    // the beat tracker and key detector only, without the beat tracker's
    // options, the sample floor or a loudness meter; progress at every whole
    // percent; the tempo, beats and key go to the debug output only. The
    // outcome is a finished message with the path when the track was read to
    // its end, else the error message (also when the track cannot be opened
    // or an engine cannot be made, and when a key block fails, which ends the
    // decoding).
    void simpleAnalyze();

private:
    struct Track;

    bool takeNextTrack();
    void finishTrack();

    void analyseTrack();
    bool openTrack(Track& track);
    bool createEngines(Track& track);
    void decodeTrack(Track& track);
    bool decodeBlock(Track& track);
    void noteProgress(Track& track);
    void finishAnalysis(Track& track);
    void readLoudness(Track& track);
    bool trackBeats(Track& track);
    void readTempo(Track& track);
    bool readKey(Track& track);
    void sendTempo(Track& track);
    void sendKey(Track& track);
    void sendProgress(double percent);
    void sendOutcome(const Track& track);
    void sendSimpleOutcome(const Track& track);
    void sendError();
    void sendAnalyzeData(dj::AudioAnalyzeData data);
    bool stopping() const;

    std::atomic<int> stopRequested{0};
    QSet<dj::stAnalyzeTracksPriority> pending;
    QList<dj::stAnalyzeTracksPriority> queue;
    QMutex mutex;
    int trackNumber = 1;
    int trackCount = 0;
    QString currentPath;
    int currentChannel = 0;
    bool currentForce = false;
    float currentBpmHint = 0.0f;
    std::atomic<int> abortTrack{0};
    bool ranDry = false;            // guarded by mutex
};

} // namespace dj::audio
