#pragma once
// The master recorder's front end: records the master output mix into WAV
// or MP3 files (through the recorder thread and the DSP on the master mixer),
// keeps the files of the last recording for the Ogg re-encoder, deletes them
// on request, and records a deck's mix into a sampler slot. Held by value in
// the engine, built without a parent and moved into the engine thread, from
// which every operation is called.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>

namespace dj::audio {

class AudioMixer;
class BassRecordThread;
class RecordingSampleSlot;
class VorbisEncodeThread;

// The DSP on the master mixer stream: copies each block, times the recording
// volume, into the recorder's ring. `user` is the front end. Mixing thread;
// allocates nothing, takes no lock, emits nothing.
void EncodingDSP(snd::Handle dsp, snd::Handle channel, float* buffer, std::uint32_t length, void* user);

class BassRecordStream : public QObject {
    Q_OBJECT
public:
    // Runs before the master volume stage and the limiter of the stream.
    static constexpr int kDspPriority = -1000;
    static constexpr int kSampleRecordMs = 30000;

    BassRecordStream();
    ~BassRecordStream() override;

    // Stores the master mixer (null: none).
    void SetMixer(AudioMixer* mixer);
    AudioMixer* mixer() const { return m_mixer; }
    // Starts a master recording; false when one runs or there is no master mixer.
    bool encodeStart();
    // Stops the recording if one runs; everything mixed before is written. True.
    bool encodeStop();
    // Stops the recording and removes the recorder from the master mixer.
    void close();
    // Hands the last recording's files to the Ogg re-encoder (sharing the
    // result when asked). Refused while the re-encoder or a recording runs:
    // the user is told that the recording stays as WAV files. 0.
    int encodeVorbisStart(bool share);
    // Deletes the files of the last master recording; nothing while one
    // runs. True when one was deleted.
    bool removeRecordedFiles();
    // Deletes the files handed to the last re-encoding (once its Ogg file is
    // complete), whatever recording runs now. True when one was deleted.
    bool removeEncodedFiles();
    QStringList recordedFiles() const;
    // Records `channel` (the deck's mix) into the slot; true when started.
    bool recordSampleStart(RecordingSampleSlot* slot, snd::Handle channel);
    // Ends the slot's recording, deleting the file (`discard`) or keeping it
    // in the library and in the slot. False when the file could not be
    // finished; true when the slot was not recording.
    bool recordSampleStop(RecordingSampleSlot* slot, bool discard);
    // Reinstalls the recorder on the master mixer without recording; the
    // argument is not used. The DSP handle.
    snd::Handle OpenEncoder(AudioMixer* mixer);

    // Whether the recorder thread runs.
    bool isThreadRunning() const;
    // Whether a re-encoding runs or its end has not been handled yet.
    bool isEncoding() const { return m_encodePending; }
    // The last sampler recording, or the Ogg file of the last re-encoding.
    QString lastFile() const { return m_lastFile; }
    // The gain applied to every recorded sample, 0..1.
    float getRecordingVolume() const;
    // Clamped to 0..1.
    void setRecordingVolume(float volume);

    // Lists a kept sampler recording in the library (installed by the
    // engine; none: nothing is listed).
    using LibraryAdder = std::function<void(const QString& path)>;
    void setLibraryAdder(LibraryAdder adder) { m_libraryAdder = std::move(adder); }

    BassRecordThread& recorderThread() { return *m_thread; }

signals:
    void recorder_property_changed(dj::DJErrorEnum property, int channel, QVariant value);
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_timer_start(int deck, int milliseconds);
    void send_timer_stop(int deck);

public slots:
    void received_recorder_thread_finished();
    void received_vorbis_thread_finished();
    void received_encode_progress(dj::AUDIOEnum property, int channel, QVariant value);

private:
    friend void EncodingDSP(snd::Handle, snd::Handle, float*, std::uint32_t, void*);

    void installDsp();
    void removeDsp();
    void finishRecording();
    void timerStart(RecordingSampleSlot* slot);
    void timerStop(RecordingSampleSlot* slot);

    std::unique_ptr<BassRecordThread> m_thread;
    std::unique_ptr<VorbisEncodeThread> m_vorbis;
    QString m_lastFile;
    AudioMixer* m_mixer = nullptr;
    snd::Handle m_dsp = 0;
    snd::Handle m_dspStream = 0;
    std::atomic<float> m_recordingVolume{1.0f};
    bool m_shareRequested = false;
    bool m_encodePending = false;
    bool m_encodeFinished = false;  // the running re-encoding reported its Ogg file
    QStringList m_encodedFiles;     // the files handed to the re-encoder
    bool m_finishPending = false;
    LibraryAdder m_libraryAdder;
};

}  // namespace dj::audio
