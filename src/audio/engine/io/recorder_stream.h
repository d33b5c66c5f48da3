#pragma once
// The master recorder's front end, as the engine uses it: held by value in the
// engine, built without a parent, called from the engine thread. Recording
// itself is not there yet: the recorder thread never runs.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace dj::audio {

class AudioMixer;

class BassRecordStream : public QObject {
    Q_OBJECT
public:
    BassRecordStream();
    ~BassRecordStream() override;

    // Stores the master mixer (null: none).
    void SetMixer(AudioMixer* mixer);
    AudioMixer* mixer() const { return m_mixer; }
    // Stops the recorder thread if it runs; true.
    bool encodeStop();
    // Removes the recorder from the master mixer and stops its thread.
    void close();
    // Deletes the files of the last master recording; true when one was deleted.
    bool removeRecordedFiles();
    // Whether the recorder thread runs.
    bool isThreadRunning() const;
    // The gain applied to every recorded sample, 0..1.
    float getRecordingVolume() const;
    // Clamped to 0..1.
    void setRecordingVolume(float volume);

signals:
    void recorder_property_changed(dj::DJErrorEnum property, int channel, QVariant value);
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

private:
    AudioMixer* m_mixer = nullptr;
    float m_recordingVolume = 1.0f;
};

} // namespace dj::audio
