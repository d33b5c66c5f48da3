#pragma once
// The "AGC" filter: the automatic gain control preset of the stereo
// gain-riding engine, which levels the signal towards a target loudness. The
// engine works on interleaved stereo at the nominal 44100 Hz whatever the
// stream's rate and takes whole-number parameters; the filter keeps its own
// bypass flag (the engine keeps adapting while bypassed) and its own copy of
// the parameter values (numbered 1 .. 5 in the mappings).
#include "audio/effects/fx_filter_base.h"

#include <array>
#include <atomic>
#include <memory>

class CEffectDynamics;

namespace dj::audio {

// A range row with the parameter's current value and its engine parameter id.
struct FxFilterAGC_minmax_struct : FxFilterMinMaxRow {
    float current;
    int engineId;
};
inline constexpr int FxFilterAGC_minmax_count = 5;
extern const FxFilterAGC_minmax_struct FxFilterAGC_minmax[FxFilterAGC_minmax_count];

class FxFilterAGC : public FxFilterBase {
    Q_OBJECT
public:
    // The engine runs at the nominal 44100 Hz; `sampleRate` is only recorded.
    FxFilterAGC(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state, bypass and pane.
    explicit FxFilterAGC(FxFilterAGC* master);
    ~FxFilterAGC() override;

    // The filter's own flag, without lock; the engine keeps running.
    int SetBypass(bool bypass) override;
    bool GetBypass() override;
    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    // The engine keeps its nominal rate, gain and state: nothing changes.
    bool SetSampleRate(int rate) override;

    // A copy of range row `index` (0 .. 4).
    FxFilterAGC_minmax_struct rangeRowCopy(int index);
    // Stereo frames the work buffer holds (one engine call at most).
    int workFrames() const { return workCapacity; }

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();
    void updateUI();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam5Changed(float value, float min, float max, int mask);
    void receiveParam6Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam5MappingChanged(int index);
    void receiveParam6MappingChanged(int index);

protected:
    bool hasEngineLocked() const override { return engine != nullptr; }
    int processLocked(float** in, float** out, int frames) override;
    float paramLocked(int index) const override;
    int setParamLocked(int index, float value) override;
    int setBypassLocked(bool bypass) override;
    bool bypassLocked() const override;
    int resetLocked() override;
    FxFilterMinMaxRow* rangeRow(int index) override;
    void saveConfigLocked(QDomElement& element) override;
    void copyRangesLocked(FxFilterBase& master) override;

private:
    void startEngine();
    // One engine call on `frames` (at most workCapacity) frames from `first`.
    void processChunk(float** in, float** out, int first, int frames);

    std::unique_ptr<CEffectDynamics> engine;
    std::unique_ptr<float[][2]> work;
    int workCapacity = 0;
    std::atomic<bool> bypass{false};
    std::array<FxFilterAGC_minmax_struct, FxFilterAGC_minmax_count> minmax;
};

} // namespace dj::audio
