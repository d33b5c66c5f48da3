#pragma once
// A deck's beat sequencer: four pads by sixteen steps, advanced by the deck's
// tempo clock (eight ticks per beat). It moves one step every
// 8 / steps-per-beat ticks and fires every pad whose flag is set for that
// step; the pads play into the sequencer's own mixer, a source of the deck
// mixer. Its channel id is deck id * 10000; row r (1..4) reports on id + r.
//
// Threads: the sequencer runs an event loop in a thread of its own, where the
// clock's ticks and the steps-per-beat changes arrive queued. The engine
// thread calls the other operations directly. One lock serialises pad
// loading, the pattern copies, the stop and the step firing; only these two
// threads take it, never the mixing thread (it reads the pads' push streams).
// The play state, the started flag and the current step are atomics, read
// by the engine's position monitor without the lock.
#include "audio/deck/arranger_sample.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace dj::audio {

class ArrangerDeck : public QThread {
    Q_OBJECT
public:
    static constexpr int kRows = 4;
    static constexpr int kSteps = BassArrangerSample::kSteps;
    static constexpr int kTicksPerBeat = 8;

    // Starts the sequencer's thread at the highest priority and moves the
    // object into it; it has no Qt parent for that.
    ArrangerDeck();
    ~ArrangerDeck() override;

    // Called each time the deck (re)builds its mixer: deck id * 10000, the
    // deck mixer, its rate. Makes the sequencer mixer, moves the pads into it
    // and reloads them from the "Sequencer Samples" folder.
    bool init(int sequencerId, unsigned deckMixer, int rate);
    // The application's "Sequencer Samples" folder, offered to loadSamplesFrom.
    bool loadConfigSamples();
    // The first four audio files of `folder` that load, in name order
    // ignoring case; a missing folder leaves the pads as they are.
    bool loadSamplesFrom(const QString& folder);
    bool openSample(const QString& path, int row);
    bool setVolume(float volume);
    float getVolume() const { return m_volume.load(std::memory_order_relaxed); }
    bool plugToMixer(int unused);
    bool unplugFromMixer(int unused);
    void playArranger(float unused);
    // Stops at step 0, silences every pad, reports AUDIO_arranger_playing false and position -1.
    bool stopArranger();
    bool pauseArranger();
    bool isPlaying() const { return m_playing.load(std::memory_order_relaxed); }
    // -1 without a mixer or when stopped; step / 16, or 1.0 after a whole round.
    double getPosition() const;
    // Flips one flag (rows 0..3, steps 0..15; anything else changes nothing)
    // and sends the whole configuration.
    void toggleBeat(int row, int step);
    void applyConfig();
    void sendConfig();

    int stepsPerBeat() const { return m_stepsPerBeat.load(std::memory_order_relaxed); }
    int sequencerId() const { return m_id; }
    unsigned sequencerMixer() const { return m_mixer.load(std::memory_order_relaxed); }
    bool beat(int row, int step) const;
    // The pad of a row (0..3), null before init.
    BassArrangerSample* pad(int row) const;

signals:
    void arranger_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void sendEnableBeatTimer(bool on);
    void sample_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    // A tick of the deck's tempo clock; `time` is not used.
    void receiveBeatFromTrack(long long tick, double time);
    // Steps per beat times `factor`, staying 1, 2, 4 or 8.
    void multiplyStepsPerBeat(double factor);

protected:
    void run() override;

private:
    void playSingleStep(long long tick);
    // Row r's flags into pad r (under the lock).
    void copyPatternLocked();
    double positionOf(int step) const;

    using Lock = std::unique_lock<std::recursive_mutex>;
    mutable std::recursive_mutex m_lock;
    QThread* const m_creatorThread;
    std::array<std::unique_ptr<BassArrangerSample>, kRows> m_pads;
    std::array<BassArrangerSample::Pattern, kRows> m_pattern{};
    unsigned m_deckMixer = 0;
    std::atomic<unsigned> m_mixer{0};
    int m_wasPlaying = 0;
    int m_id = 0;
    std::atomic<int> m_step{0};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_playing{false};
    std::atomic<float> m_volume{50.0f};
    std::atomic<int> m_stepsPerBeat{4};
};

}  // namespace dj::audio
