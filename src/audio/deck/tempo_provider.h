#pragma once
// A deck's tempo clock: ticks eight times per beat at the tempo the deck
// plays, in phase with the beats of its track, for the deck's sequencer. In
// manual mode it ignores the track's beats and runs only while the sequencer
// is started.
//
// So far it keeps its settings and never ticks: the clock thread comes with
// the sequencer's pads.
#include "audio/deck/ibeat_notify.h"

#include <QtCore/QObject>

namespace dj::audio {

class TempoProvider : public QObject, public IBeatNotify {
    Q_OBJECT
public:
    explicit TempoProvider(QObject* parent = nullptr);

    // Tick period = beatPeriod / 8 when beatPeriod > 0; speed kept when above 0.01.
    void setBeatInfo(double firstBeat, double beatPeriod, double sampleRate, double speed);
    void setBeatSignalAvailable(bool on);
    void setManualBeats(bool manual);
    bool isManualBeats() const { return m_manual; }
    bool setBPM(float bpm);
    float getBPM() const { return m_bpm; }
    double tickPeriod() const { return m_tickPeriod; }
    double speed() const { return m_speed; }

signals:
    void beatSignal(long long tick, double time);

public slots:
    // A beat of the deck's track (mixing thread); the clock follows it once it ticks.
    void receiveBeatFromTrack(long long beatId, double time) override;

private:
    double m_tickPeriod = 1.0 / 12.0;  // an eighth of a beat at 90 BPM
    double m_speed = 1.0;
    float m_bpm = 0.0f;
    bool m_beatSignalAvailable = false;
    bool m_manual = false;
};

} // namespace dj::audio
