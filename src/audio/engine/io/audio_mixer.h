#pragma once
// One output route played on its sound card: a mixer stream with as many
// channels as the device has, into which the sources of the mix (decks, line
// inputs, the prelisten player) are added through a channel matrix that
// places a stereo source on the route's channels. Master and deck routes also
// get the master volume stage (+3 dB) and the master limiter; the headphone
// route gets neither.
//
// Engine thread only, except MasterVolumeDSP and StallSyncProc, which run on
// the device's render thread.
#include "audio/engine/io/audio_element.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace dj::audio {

class CAudioEffectChain;

// Live mixers, for the debug lines.
extern std::atomic<int> g_autio_mixer_count;

// The volume stage's state: the engine's master volume (not owned) and the
// ramped value the stage has reached.
struct MasterVolumeState {
    std::atomic<float>* source = nullptr;
    float current = 1.0f;
};

// Multiplies the block by the master volume (ramped over up to 100 samples
// after a change above 0.001) and then by +3 dB. `user` is a MasterVolumeState.
void MasterVolumeDSP(snd::Handle dsp, snd::Handle channel, float* buffer, std::uint32_t length, void* user);
// Counts a stall or a resume of the mixer (user); the engine thread writes
// the debug line for each through AudioMixer::reportStall.
void StallSyncProc(snd::Handle sync, snd::Handle channel, std::uint32_t data, void* user);

class AudioMixer : public QObject {
    Q_OBJECT
public:
    static constexpr float kPlusThreeDb = 1.4125376f;
    static constexpr int kVolumePriority = -10001;
    static constexpr int kLimiterPriority = -10002;

    explicit AudioMixer(AudioElement route, QObject* parent = nullptr);
    explicit AudioMixer(QObject* parent = nullptr);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the route's device and the mixer stream. `sharedStream` is the
    // stream of an earlier mixer with the same placement (0: make one).
    bool init(int rate, unsigned int sharedStream, std::atomic<float>* volume);
    void close();

    snd::Handle stream() const { return m_stream; }
    // Device channels x 2, row-major; empty before init.
    const std::vector<float>& matrix() const { return m_matrix; }
    int matrixRows() const { return int(m_matrix.size() / 2); }
    const AudioElement& route() const { return m_route; }
    int rate() const { return m_rate; }
    snd::Handle volumeStage() const { return m_volumeStage; }
    CAudioEffectChain* limiter() const { return m_limiter.get(); }
    bool ownsStream() const { return m_ownsStream; }

    // Engine thread: writes the stall line once for each stall or resume the
    // render thread reported since the last call; how many there were.
    int reportStall();

signals:
    void mixer_property_changed(dj::DJErrorEnum error, int channel, QVariant value);

private:
    friend void StallSyncProc(snd::Handle, snd::Handle, std::uint32_t, void*);

    bool openOwnStream(std::atomic<float>* volume, int& channels);
    void installVolumeStage(std::atomic<float>* volume);
    void installLimiter(int rate);
    bool routeFits(int channels) const;
    bool buildMatrix(int channels);
    bool deviceUsedByOtherMixer() const;

    AudioElement m_route;
    snd::Handle m_stream = 0;
    bool m_ownsStream = false;
    std::vector<float> m_matrix;
    MasterVolumeState m_volume;
    int m_rate = 0;
    snd::Handle m_volumeStage = 0;
    std::unique_ptr<CAudioEffectChain> m_limiter;
    std::atomic<int> m_stallReports{0};
};

} // namespace dj::audio
