#pragma once
// One sample slot of a deck: a short audio file (at most 31 s) decoded whole
// into memory and played into the deck's mixer, once or as a loop. A looped
// sample is stretched so that it lasts a whole number of beats of the deck's
// track (or, when the library knows the sample's own tempo, that tempo folded
// onto the deck's), follows the deck's speed and starts on a beat of the
// deck's track. The recorder records into a slot through its
// RecordingSampleSlot side; the slot times the recording and plays it.
//
// Threads: the engine thread calls the public operations; the mixing thread
// runs BufferStreamProc; the slot's own thread (HighestPriority, its own
// event loop, the object moved into it) runs its Qt slots, turns the
// callback's end flag into AUDIO_sample_stopped and writes the callback's
// debug lines. The callback only tries the stretch lock and reads the
// playing, loop and wait-for-beat flags, the restart request, the read
// position and the capacity as atomics; the deck's beats arrive through a
// lock-free hand-over. The media record has its own lock, which the mixing
// thread never takes.
//
// Channel id: deck id * 1000 + slot number.
#include "app/vocabulary/control_value.h"
#include "audio/deck/track_beat_hand_over.h"
#include "audio/engine/io/recording_sample_slot.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_track_info.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/dj_error.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/std_mem_buffer.h"
#include "dsp/timestretch/stretch_if.h"
#include "platform/sound/sound.h"

#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace dj::audio {

class BassDetectPeaksThread;
class BassSample3;

// The slot's stream procedure (mixing thread); `slot` is the BassSample3.
snd::ProcResult BufferStreamProc(snd::Handle handle, void* buffer, std::uint32_t length, void* slot);

class BassSample3 : public QThread, public RecordingSampleSlot {
    Q_OBJECT
public:
    static constexpr double kMaxSeconds = 31.0;
    static constexpr int kOutputBlock = 128;  // frames per stretcher block
    static constexpr int kQueueBytes = 4096;
    static constexpr int kQueueLowBytesPerChannel = 176;
    static constexpr int kErrorPriority = 80;
    static constexpr int kWatchIntervalMs = 10;
    using Clock = double (*)();

    BassSample3(int slot, int deck);
    ~BassSample3() override;

    // The deck's mixer, set before `open` and whenever the deck makes a new one.
    void setDeckMixer(snd::Handle mixer) { m_deckMixer = mixer; }
    snd::Handle deckMixer() const { return m_deckMixer; }

    // Loading.
    bool open(const QString& path, bool recorded) override;
    bool close(bool recorded);
    // Moves the slot's own recording to `path` (without its first character
    // when `path` is the recording's own name), or copies a file of the
    // user's there; the slot then names the new file. False (reported) when
    // the file could not be moved or copied; the paths stay as they were.
    bool saveSample(QString path);
    void updateName(const QString& path);
    // Cuts start..end seconds of the track at `path` into a WAV file in the
    // loop-sample folder, gives it tags and a library record derived from the
    // track's, and loads it (sample_slot_loop.cpp). False when the cut
    // failed; the slot then keeps its sample.
    bool openLoop(const QString& path, double start, double end);
    // Writes start..end seconds of `source` (to the first 1024-byte read past
    // `end`) to `target` as 16-bit PCM WAV. False when the source cannot be
    // read, the start lies beyond it or the file cannot be finished.
    static bool clipFile(const QString& source, const QString& target, double start, double end);

    // Transport.
    bool play();
    bool stop() override;
    bool pause();
    void restartSample() { m_restart.store(true); }
    bool isPlaying() const { return m_playing.load(); }
    bool getLoop() const { return m_loop.load(); }
    void setLoop(bool loop) { m_loop.store(loop); }

    // Volume 0..1 and the deck mixer.
    bool setVolume(float volume);
    float getVolume() const { return float(m_volume.value / 100.0); }
    AudioProperty volumeProperty() const { return m_volume; }
    bool plugToMixer(bool unused);
    bool unplugFromMixer(bool unused);

    // Queries.
    double getPos();
    double getLength() const { return m_length; }
    double getSize() const { return m_length; }
    bool isLoaded() const override { return m_stream != 0; }
    QString getName() const { return m_name; }
    QString filePath() const { return m_filePath; }
    QString recordingPath() const { return m_recordingPath; }
    int channelId() const { return m_deck * 1000 + m_slot; }
    int slotNumber() const { return m_slot; }
    snd::Handle streamHandle() const { return m_stream; }

    // Tempo.
    bool setStrechRatio(float ratio);
    void setBeatInfo(const dj::AUDIOBPMResults& grid);
    // The stretch that fits the sample to the deck (a ratio of durations).
    double targetFactor() const { return m_fitFactor.load(); }
    // The deck's stretch ratio, and the last beat of the deck's track.
    double deckRatio() const { return m_deckRatio.load(); }
    TrackBeatHandOver::Beat lastTrackBeat() const { return m_beat.read(); }
    dj::AUDIOTrackInfo mediaRecord() const;

    // Reporting.
    void sendProperties();
    void reAnalyzePeaks();
    // The waveform scan's thread still runs; its reports may follow.
    bool isScanningWaveform() const;

    // The recorder's side.
    int deckNumber() const override { return m_deck; }
    // The slot's recording while it is still temporary: empty once it was
    // kept (opened after the recording), so it is never deleted then.
    QString recordedFile() const override;
    void setRecordedFile(const QString& path) override;
    snd::Handle recordEncoder() const override { return m_recordEncoder; }
    void setRecordEncoder(snd::Handle encoder) override { m_recordEncoder = encoder; }
    QObject* timerReceiver() override { return this; }

    // Test hooks: the clock the start-on-beat check reads (Sys::GetSeconds by
    // default), and the lock every stretcher call takes.
    void setClock(Clock clock) { m_clock.store(clock ? clock : defaultClock()); }
    QMutex& stretchLock() { return m_stretchLock; }

signals:
    void sample_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void sample_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    // A beat of the deck's track on the program clock (any thread; lock-free).
    void receiveBeatFromTrack(long long beatId, double time);

private slots:
    void onRecordTimeout();
    void received_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void received_timer_start(int deck, int milliseconds);
    void received_timer_stop(int deck);
    void onWatchTimer();

protected:
    void run() override;

private:
    friend snd::ProcResult BufferStreamProc(snd::Handle, void*, std::uint32_t, void*);
    enum class Produced { Block, Nothing, LockBusy };

    static Clock defaultClock();
    // Loading steps (sample_slot.cpp).
    bool failOpen();
    bool refuseLoad(const QString& text, snd::Handle decoder, bool recorded);
    bool readWhole(snd::Handle decoder, int channels);
    void startWaveform(const QString& path);
    void stopWaveform();
    bool initStretcher(int channels, int rate);
    void compute_target_bpm();
    dj::AUDIOTrackInfo libraryRecord(const QString& path, bool analyse, int channel, int priority) const;
    void emitLength(int count, bool reanalysed);
    void reportError(const QString& text);
    void setRecordTimer(int milliseconds);

    // Callback steps (sample_slot_stream.cpp).
    snd::ProcResult fill(unsigned char* buffer, std::uint32_t length);
    bool waitingForBeat(std::uint32_t length);
    Produced produceBlock();
    void gather(float* interleaved, int frames);
    void endOfPlay();
    void writeNotes();

    const int m_slot;
    const int m_deck;
    snd::Handle m_deckMixer = 0;
    snd::Handle m_stream = 0;
    QString m_filePath;
    QString m_recordingPath;
    bool m_recordingKept = false;    // kept in the library: never deleted here
    bool m_loadedRecording = false;  // the loaded sample is the recording
    QString m_name;
    snd::Handle m_recordEncoder = 0;
    QTimer* m_recordTimer;
    QTimer* m_watchTimer;
    AudioProperty m_volume{0.0, 100.0, 50.0};
    double m_length = 0.0;
    std::atomic<bool> m_playing{false};
    bool m_wasPlaying = false;
    std::atomic<bool> m_loop{false};
    std::atomic<bool> m_waitForBeat{true};
    std::atomic<bool> m_restart{false};
    std::atomic<bool> m_ended{false};

    // Sample data: interleaved float frames (stereo after loading).
    std::unique_ptr<float[]> m_data;
    std::atomic<std::uint32_t> m_capacity{0};
    std::atomic<std::uint64_t> m_readPos{0};
    int m_channels = 0;
    int m_rate = 0;

    std::atomic<double> m_fitFactor{1.0};
    std::atomic<double> m_deckRatio{1.0};

    // Stretcher and its buffers, made once per load.
    QMutex m_stretchLock;
    DspInstance<CStretchIf> m_stretcher;
    int m_maxFrames = 0;
    std::vector<float> m_work1;  // planar input of the stretcher, interleaved result
    std::vector<float> m_work2;  // interleaved input, planar output of the stretcher
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
    CStdMemBuffer m_queue{kQueueBytes};

    mutable QMutex m_mediaLock;
    dj::AUDIOTrackInfo m_mediaRecord;  // under m_mediaLock
    dj::AUDIOBPMResults m_deckGrid;    // engine thread

    TrackBeatHandOver m_beat;
    std::atomic<Clock> m_clock;

    std::unique_ptr<BassDetectPeaksThread> m_scanner;
    QSharedPointer<float> m_peaks;
    QSharedPointer<float> m_averages;
    QSharedPointer<unsigned int> m_colours;

    // Debug lines of the callback: counted there, written by the slot's thread.
    std::atomic<int> m_ratioRefusals{0};
    std::atomic<int> m_processErrors{0};
    std::atomic<int> m_lastProcessError{0};
    int m_ratioRefusalsNoted = 0;
    int m_processErrorsNoted = 0;

    QThread* const m_creatorThread;
};

}  // namespace dj::audio
