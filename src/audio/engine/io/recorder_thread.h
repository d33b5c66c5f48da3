#pragma once
// The master recorder's thread: every 2 ms it moves what the recorder's DSP
// put into the ring into a push stream, whose split stream carries the file
// encoder (a WAV writer or an external MP3 encoder), and opens the next
// numbered file when the current one reaches the split size.
//
// startThread and stopThread run in the engine thread, insert_item in the
// mixing thread (lock-free), the loop in the thread itself. The ring is the
// only state the mixing thread shares; the streams and the encoder belong to
// the loop while it runs and to the engine thread otherwise. The loop takes
// from the ring only inside a round, under the round lock, which stop() and
// delete_item() take to know that no round is under way.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound.h"
#include "rt/spsc_ring.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace dj::audio {

class AudioMixer;

// What a master recording is made with, read from the settings once, when
// it starts.
struct MasterRecordingSettings {
    QString folder;
    QString fileName;  // with the format's extension
    int format = 0;    // 0 wave, 1 mp3
    QString encoder;   // the MP3 encoder program; empty: none set
    QString bitrate;   // kbit/s, as text
    double splitBytes = 0.0;
};

class BassRecordThread : public QThread {
    Q_OBJECT
public:
    // 10 s of stereo float at 44.1 kHz.
    static constexpr std::size_t kRingBytes = 3528000;

    BassRecordThread();
    ~BassRecordThread() override;

    // Engine thread. Makes the streams, opens the first file and starts the
    // loop; nothing when it runs.
    void startThread(AudioMixer* mixer, const MasterRecordingSettings& settings);
    // Engine thread. Stops the loop, which first moves everything the ring
    // holds into the file and lets the encoder finish its queue. 1 when the
    // thread had already finished, else 0.
    int stopThread();
    // Whether the mixing thread's blocks are taken.
    bool isAccepting() const { return m_accepting.load(std::memory_order_acquire); }

    // Mixing thread: stores a block of the mixer's interleaved float frames
    // times `volume`, whole or not at all. 0 stored, -1 no data, -3 the ring
    // is too full: its free space is not above the block's (the block is
    // dropped and the loop reports it).
    int insert_item(const float* samples, std::uint32_t bytes, float volume = 1.0f);

    // Bytes waiting in the ring (any thread; a snapshot).
    std::size_t bufferedBytes() const { return m_ring.available() * sizeof(float); }

    // Every file opened since the last start, in order (a file whose
    // encoder could not start is not one).
    QStringList getRecordedFiles() const;

    // The clock the file names are stamped with (null: the local time).
    using Clock = QDateTime (*)();
    static void setClock(Clock clock);

    // Engine thread. The loop leaves the ring alone from the return on: what
    // the mixing thread stores waits there (a ring that fills up ends the
    // recording as one the encoder cannot keep up with). The stop of the
    // recording still writes it all.
    void stop();
    // Any thread: the loop takes from the ring again.
    void resume() { m_paused.store(false, std::memory_order_release); }
    // Engine thread: throws away what the ring holds, never written; waits
    // for a round under way. The mixing thread goes on storing.
    void delete_item();

signals:
    void recorder_property_changed(dj::DJErrorEnum property, int channel, QVariant value);
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void run() override;

private:
    bool makeStreams(AudioMixer* mixer);
    void releaseStreams();
    // One round of the loop: checks the encoder, then moves the ring's
    // content into it. False when the recording has to end.
    bool round();
    // One round under the round lock, unless stopped.
    void roundUnlessStopped();
    bool remove_item(std::size_t bytes);
    bool encoderHealthy();
    bool removePiece(std::size_t floats);
    void feed(std::size_t floats);
    bool switchToNewFile();
    bool startEncoder(const QString& path);
    void stopEncoder();
    void fail(const QString& text);

    rt::SpscRing<float> m_ring{kRingBytes / sizeof(float)};
    // What a round takes from the ring on its way to the encoder, twice the
    // ring; not cleared (only taken values are passed on), so unused until a
    // recording.
    static constexpr std::size_t kTransferBytes = 7056000;
    static constexpr std::size_t kTransferFloats = kTransferBytes / sizeof(float);
    std::unique_ptr<float[]> m_transfer;
    std::vector<char> m_discard;
    std::atomic<bool> m_accepting{false};
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stop{false};
    QMutex m_roundMutex;
    bool m_failed = false;

    MasterRecordingSettings m_settings;
    snd::Handle m_encoder = 0;
    snd::Handle m_push = 0;
    snd::Handle m_split = 0;
    int m_mixerChannels = 2;
    int m_recordChannels = 2;
    int m_fileCounter = 0;

    mutable QMutex m_filesMutex;
    QStringList m_recordedFiles;
};

}  // namespace dj::audio
