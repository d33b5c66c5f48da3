#pragma once
// A deck's beat sequencer: four pads by sixteen steps, advanced by the deck's
// tempo clock. Its channel id is deck id * 10000; row r reports on id + r.
//
// So far it has no pads and no sound of its own: it keeps its id, its deck
// mixer, its steps per beat and its play state, and reports its stop.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace dj::audio {

class ArrangerDeck : public QObject {
    Q_OBJECT
public:
    explicit ArrangerDeck(QObject* parent = nullptr);

    // Called each time the deck (re)builds its mixer: deck id * 10000, the deck mixer, its rate.
    bool init(int sequencerId, unsigned deckMixer, int rate);
    bool plugToMixer(int unused);
    bool unplugFromMixer(int unused);
    // Stops at step 0 and reports AUDIO_arranger_playing false and position -1.
    bool stopArranger();
    bool isPlaying() const { return m_playing; }
    // Sequencer position as step / 16, -1 when stopped.
    double getPosition() const;
    int stepsPerBeat() const { return m_stepsPerBeat; }
    int sequencerId() const { return m_id; }

signals:
    void arranger_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void sample_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    // A tick of the deck's tempo clock; nothing plays while the sequencer is stopped.
    void receiveBeatFromTrack(long long tick, double time);
    // Steps per beat times `factor`, staying within 1..8.
    void multiplyStepsPerBeat(double factor);

private:
    int m_id = 0;
    unsigned m_deckMixer = 0;
    int m_wasPlaying = 0;
    int m_step = 0;
    bool m_playing = false;
    int m_stepsPerBeat = 4;
};

} // namespace dj::audio
