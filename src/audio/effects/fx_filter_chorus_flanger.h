#pragma once
// The "ChorusFlanger" filter: one chorus/flanger engine with nine filter
// parameters and the engine's five presets. While its oscillator frequency is
// in tempo mode (row 1's isBpm) the frequency follows the deck's tempo: one
// oscillator period lasts the chosen division.
#include "audio/effects/fx_filter_lfo_engine.h"

#include <array>

#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"

namespace dj::audio {

using FxFilterChorusFlanger_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterChorusFlanger_minmax_count = 9;
extern const FxFilterChorusFlanger_minmax_struct FxFilterChorusFlanger_minmax[FxFilterChorusFlanger_minmax_count];

// The oscillator period's divisions, in bars of four beats.
inline constexpr int g_chorus_bpm_count = g_bar_bpm_count;
inline constexpr const FxFilterBpmRow* g_chorus_bpm_list = g_bar_bpm_list;

class FxFilterChorusFlanger : public FxFilterLfoEngine<CChorusFlangerIf, CChorusFlangerIf::ChFlParameter_t> {
    Q_OBJECT
public:
    FxFilterChorusFlanger(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterChorusFlanger(FxFilterChorusFlanger* master);
    ~FxFilterChorusFlanger() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    bool SetSampleRate(int rate) override;

    FxFilterChorusFlanger_minmax_struct rangeRowCopy(int index);
    // The engine's preset (the last one chosen).
    int GetPreset();
    // The oscillator period last given to the engine in tempo mode, seconds.
    float tempoPeriod();

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();
    void updateUI();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam4Changed(float value, float min, float max, int mask);
    void receiveParam5Changed(float value, float min, float max, int mask);
    void receiveParam6Changed(float value, float min, float max, int mask);
    void receiveParam7Changed(float value, float min, float max, int mask);
    void receiveParam8Changed(float value, float min, float max, int mask);
    void receiveParam9Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);
    void receiveParam5MappingChanged(int index);
    void receiveParam6MappingChanged(int index);
    void receiveParam7MappingChanged(int index);
    void receiveParam8MappingChanged(int index);
    void receiveParam9MappingChanged(int index);
    // Presets 0 .. 4 of the engine; other indexes are ignored. A tempo-mode
    // frequency stays at the preset's until the tempo or division changes.
    void receiveLoadPreset(int index);
    void receiveUseBPM(bool checked);

protected:
    int processLocked(float** in, float** out, int frames) override;
    FxFilterMinMaxRow* rangeRow(int index) override;
    int tempoDivisionCentre() const override { return 5; }

private:
    void makeEngine();
    void sliderChanged(int index, float value, float min, float max);
    void saveConfigLocked(QDomElement& element) override;
    void copyRangesLocked(FxFilterBase& master) override;

    std::array<FxFilterChorusFlanger_minmax_struct, FxFilterChorusFlanger_minmax_count> minmax;
};

} // namespace dj::audio
