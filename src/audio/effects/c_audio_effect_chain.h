#pragma once
// An effect: a named chain of filters run on one stream by a DSP callback,
// blended with the dry signal through a mix that fades in and out, and driven
// by six parameters (0 .. 1000) that follow their targets smoothly.
//
// Masters are never attached; their copies (one per deck and bank) follow
// them through the notify signals. A master changes itself and emits under
// its mutex, and a copy is built holding it, so each change reaches a copy
// exactly once. The callback only tries the mutex and never allocates.
#include "audio/effects/i_audio_effect.h"
#include "platform/sound/sound.h"

#include <QMutex>
#include <QVector>

#include <array>
#include <atomic>
#include <vector>

class QDomElement;

namespace dj::audio {

class FxFilterBase;

// Identifier source of the plain constructor (shared by a master's copies).
extern std::atomic<int> g_UID_CAudioEffectChain;

class CAudioEffectChain : public IAudioEffect {
    Q_OBJECT
public:
    static constexpr int kParams = 6;

    explicit CAudioEffectChain(int priority);
    CAudioEffectChain(CAudioEffectChain const* master, int priority);
    ~CAudioEffectChain() override;

    void SetChannel(unsigned int channel) override;
    bool ActivateEffect(bool on, int bank) override;
    QString GetName() override;
    int GetNumParams() override { return kParams; }
    QString GetParamName(int index) override;
    float GetParamMin(int index) override;
    float GetParamMax(int index) override;
    float GetParamDefault(int index) override;
    void ModifyParam(int index, float value) override;
    void ModifyDataValue(int row, int index, float value) override;
    void restoreDefaults() override;
    int EffectType() override { return 0; }
    bool SetSampleRate(int rate) override;
    virtual void SetName(QString name);

    float GetParamValue(int index) const;
    QVector<FxFilterBase*> getFilterList() const;
    int getUid() const { return uid; }
    bool getAllwayEnabled() const { return allwayEnabled.load(); }
    bool getHidden() const { return hidden.load(); }
    int getPriority() const { return priority.load(); }
    int getOnTransitionTime() const { return onTransitionTime.load(); }
    int getOffTransitionTime() const { return offTransitionTime.load(); }
    bool getSmoothingEnabled() const { return smoothingEnabled.load(); }
    float getSmoothFactor() const { return float(smoothFactor.load()); }
    float getMix() const { return float(mix.load()); }
    // Switched on by ActivateEffect (an "always" effect runs either way).
    bool isActive() const { return active.load(); }
    // The channel SetChannel attached the effect to; 0 when detached.
    snd::Handle attachedChannel() const { return channel; }
    void setCurrentDeckBPM(double* bpm);

    void LoadConfig(QDomElement const& element, bool buildPanes);
    bool UpdateConfigWithNoFilterReload(QDomElement const& element, bool buildPanes);
    void SaveConfig(QDomElement& parent);

    static void FxDSPProc(snd::Handle handle, snd::Handle channel, float* buffer,
                          std::uint32_t length, void* user);

public slots:
    bool addFilter(dj::audio::FxFilterBase* filter);
    bool removeFilter(int index);
    bool swapFilters(int from, int to);
    void setAllwayEnabled(bool on);
    void setHidden(bool on);
    void setPriority(int value);
    void setOnTransitionTime(int ms);
    void setOffTransitionTime(int ms);
    void setSmoothingEnabled(bool on);
    void setSmoothFactor(float factor);

signals:
    void notifyAddFilter(dj::audio::FxFilterBase* filter);
    void notifyRemoveFilter(int index);
    void notifySwapFilters(int from, int to);
    void notifySetAllwayEnabled(bool on);
    void notifySetHidden(bool on);
    void notifySetPriority(int value);
    void notifySetOnTransitionTime(int ms);
    void notifySetOffTransitionTime(int ms);
    void notifySetSmoothingEnabled(bool on);
    void notifySetSmoothFactor(float factor);

private:
    static double outputRate();
    static void registerTypes();
    static unsigned capacityFor(double rate);
    float fadeStep(int ms) const;
    void setSmoothFactorLocked(float factor);
    void relinkLocked();
    void applyAttributes(QDomElement const& element, bool panes);
    void installDsp();
    void removeDsp();
    // Callback work, with `mutex` held.
    void processLocked(float* buffer, std::uint32_t frames, bool fadingIn);
    bool paramsMoving() const;
    void applyParams(bool perFrame);
    void blend(float* buffer, std::uint32_t frames, int n, bool fadingIn);

    QString name;
    std::atomic<int> priority;
    std::atomic<bool> allwayEnabled{true};
    std::atomic<bool> hidden{false};
    std::atomic<bool> active{false};
    // Kept in double so that a long fade ends on time (a float sum drifts).
    std::atomic<double> mix{0.0};
    std::atomic<bool> smoothingEnabled{true};
    std::atomic<double> smoothFactor{0.0};
    std::atomic<double> smoothStep{double(0.01f)};
    std::atomic<double> sampleRate{44100.0};
    std::atomic<float> fadeInStep{0.0f};
    std::atomic<float> fadeOutStep{0.0f};
    std::atomic<int> onTransitionTime{1000};
    std::atomic<int> offTransitionTime{1000};
    snd::Handle dsp = 0;
    snd::Handle channel = 0;
    std::array<std::atomic<double>, kParams> paramTarget{};
    std::array<double, kParams> paramCurrent{};
    std::array<double, kParams> paramMin{};
    std::array<double, kParams> paramMax{};
    std::array<double, kParams> paramDefault{};
    QVector<FxFilterBase*> filters;
    // Filters a master removed: copies may still duplicate them from queued
    // notifications, so they live as long as the master.
    QVector<FxFilterBase*> retired;
    FxFilterBase* head = nullptr;
    std::vector<float> scratch;
    unsigned scratchCapacity = 0;
    bool isCopy = false;
    int uid = 0;
    mutable QMutex mutex;
    bool buildPanes = false;
    double* deckBpm = nullptr;
};

} // namespace dj::audio
