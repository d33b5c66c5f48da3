#pragma once
// The "Reverb" filter: one plate reverb engine reached through its flat
// interface, its twelve continuous parameters as filter parameters 0 .. 11,
// the hold mode and the seven rooms ("Load preset"). The filter keeps its
// own bypass (the engine has none) and an interleave buffer sized once.
#include "audio/effects/fx_filter_base.h"

#include "dsp/effects/reverb/reverb_interface.h"

#include <array>
#include <atomic>
#include <memory>


namespace dj::audio {

// A range row with the engine's setter and getter of its parameter.
struct FxFilterReverb_minmax_struct : FxFilterMinMaxRow {
    int (*setter)(ReverbHandle, float);
    float (*getter)(ReverbHandle);
};
inline constexpr int FxFilterReverb_minmax_count = 12;
extern const FxFilterReverb_minmax_struct FxFilterReverb_minmax[FxFilterReverb_minmax_count];

class FxFilterReverb : public FxFilterBase {
    Q_OBJECT
public:
    // The room names of the "Load preset" list, by room number.
    static const char* const kPresetNames[7];

    FxFilterReverb(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's parameters, hold mode and bypass.
    explicit FxFilterReverb(FxFilterReverb* master);
    ~FxFilterReverb() override;

    int SetBypass(bool bypass) override;
    bool GetBypass() override;
    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    bool SetSampleRate(int rate) override;
    void effectWasTurnedOff() override;

    int SetHold(int hold);
    int GetHold();
    // A copy of range row `index` (0 .. 11).
    FxFilterReverb_minmax_struct rangeRowCopy(int index);

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();
    void updateUI();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveHoldChanged(int index);
    void receiveLoadPreset(int index);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam4Changed(float value, float min, float max, int mask);
    void receiveParam5Changed(float value, float min, float max, int mask);
    void receiveParam6Changed(float value, float min, float max, int mask);
    void receiveParam7Changed(float value, float min, float max, int mask);
    void receiveParam8Changed(float value, float min, float max, int mask);
    void receiveParam9Changed(float value, float min, float max, int mask);
    void receiveParam10Changed(float value, float min, float max, int mask);
    void receiveParam11Changed(float value, float min, float max, int mask);
    void receiveParam12Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);
    void receiveParam5MappingChanged(int index);
    void receiveParam6MappingChanged(int index);
    void receiveParam7MappingChanged(int index);
    void receiveParam8MappingChanged(int index);
    void receiveParam9MappingChanged(int index);
    void receiveParam10MappingChanged(int index);
    void receiveParam11MappingChanged(int index);
    void receiveParam12MappingChanged(int index);

protected:
    bool hasEngineLocked() const override { return engine != nullptr; }
    int processLocked(float** in, float** out, int frames) override;
    float paramLocked(int index) const override;
    int setParamLocked(int index, float value) override;
    int setBypassLocked(bool bypass) override;
    bool bypassLocked() const override { return bypass.load(); }
    int resetLocked() override;
    FxFilterMinMaxRow* rangeRow(int index) override;
    void saveConfigLocked(QDomElement& element) override;
    void copyRangesLocked(FxFilterBase& master) override;

private:
    // The interleave buffer's size in floats for the output rate in force.
    static int interleaveCapacity();

    ReverbHandle engine = nullptr;
    int quality = 0;
    std::unique_ptr<float[]> interleave;
    int interleaveFloats = 0;
    std::atomic<bool> bypass{false};
    std::array<FxFilterReverb_minmax_struct, FxFilterReverb_minmax_count> minmax;
};

} // namespace dj::audio
