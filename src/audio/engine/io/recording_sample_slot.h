#pragma once
// What the recorder needs of a sampler slot to record a deck's mix into it.
// The deck's slot class implements it; the recorder lies below the deck and
// knows the slot only through this interface. Engine thread only.
#include "platform/sound/sound.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace dj::audio {

class RecordingSampleSlot {
public:
    virtual ~RecordingSampleSlot() = default;

    // 1 or 2; the slot's channel id is deck x 1000 + slot number.
    virtual int deckNumber() const = 0;
    // The file of the slot's last recording while it is a temporary file, which
    // the next recording deletes; empty when the slot holds none or has kept it.
    virtual QString recordedFile() const = 0;
    virtual void setRecordedFile(const QString& path) = 0;
    // The encoder of the running recording; 0 when the slot is not recording.
    virtual snd::Handle recordEncoder() const = 0;
    virtual void setRecordEncoder(snd::Handle encoder) = 0;
    // True when the slot holds a sample.
    virtual bool isLoaded() const = 0;
    // Stops the slot's playback.
    virtual bool stop() = 0;
    // Loads a file; `recorded` makes it the slot's recorded file.
    virtual bool open(const QString& path, bool recorded) = 0;
    // The object whose slots `received_timer_start(int, int)` and
    // `received_timer_stop(int)` run the slot's record timer.
    virtual QObject* timerReceiver() = 0;
};

}  // namespace dj::audio
