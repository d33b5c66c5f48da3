#pragma once
// Fans one source of the mix (a deck's output, a line input) out to several
// output mixers: one split stream per target mixer, each added paused with
// the mixer's channel matrix and started together so that all outputs stay
// in step. The first split stream carries a peak meter whose reading is the
// source's output level. The base of the deck and of the line input; it
// also plugs the deck's prelisten stream into the headphone mixers.
//
// Engine thread, except VUMeterDspCallback (the first target mixer's render
// thread), which only tries the meter mutex and skips a block while the
// engine thread reads the level.
#include "audio/engine/io/audio_element.h"
#include "audio/engine/io/audio_splitter.h"
#include "platform/sound/sound.h"

#include <QtCore/QObject>
#include <QtCore/QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CMeteringIf;

namespace dj::audio {

class AudioMixer;

// Factor applied to every level read (the general setting "vumeter-scale-factor").
extern std::atomic<double> g_vumeterscale;

class SplitterManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMeterBufferEntries = 0x20000;
    static constexpr int kMeterPriority = -50000;
    static constexpr int kStartTries = 50;
    static constexpr std::chrono::milliseconds kStartWait{10};

    // Called between the checks of PlaySplitters' start-up wait (sleeps by default).
    using Waiter = std::function<void(std::chrono::milliseconds)>;
    // Seconds of a monotonic clock (Sys::GetSeconds by default).
    using SecondsClock = std::function<double()>;

    explicit SplitterManager(QObject* parent = nullptr);
    ~SplitterManager() override;
    SplitterManager(const SplitterManager&) = delete;
    SplitterManager& operator=(const SplitterManager&) = delete;

    // Replaces all splitters: one for each mixer (in list order) whose route
    // is Master, Headphones or of `type`.
    void CreateSplitters(snd::Handle source, const QVector<AudioMixer*>& mixers, AudioElementType type);
    void DestroySplitters();
    bool PlaySplitters();
    bool PauseSplitters();
    // The headphone splitters (headphones true) or all the others.
    bool SetVolumeSplitters(float volume, bool headphones);
    bool setPrelistenVolume(float volume);
    float GetDeckRealVolume();
    snd::Handle GetFirstSplitterHandle() const;
    bool SplitterArePlaying() const;
    void GetCurrentOutputLevel(float& left, float& right);
    // `stream` 0: the prelisten stream.
    void PlugStreamToHeadphones(snd::Handle stream);
    void UnplugStreamFromHeadphones(snd::Handle stream);
    void PrintVolumes();

    static void VUMeterDspCallback(snd::Handle dsp, snd::Handle channel, float* buffer, std::uint32_t length,
                                   void* user);

    const std::vector<std::unique_ptr<AudioSplitter>>& splitters() const { return m_splitters; }
    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }
    // Set before the splitters are made: the meter stage reads it.
    void setClock(SecondsClock clock) { m_clock = std::move(clock); }

protected:
    // A stream that the subclass plays only on the headphones; 0 when none.
    snd::Handle prelistenStream = 0;

private:
    void installMeter(snd::Handle split);
    void waitForMixerPosition(const AudioMixer& mixer);
    void meterBlock(float* buffer, std::uint32_t length);

    std::vector<std::unique_ptr<AudioSplitter>> m_splitters;
    snd::Handle m_meterStage = 0;
    CMeteringIf* m_meter = nullptr;
    unsigned m_bytesPerFrame = 0;
    int m_meterRate = 0;
    std::vector<float> m_meterBuffer;
    double m_lastMeterTime = -1.0;
    int m_lastMeterFrames = 0;
    std::mutex m_meterMutex;
    Waiter m_waiter;
    SecondsClock m_clock;
};

} // namespace dj::audio
