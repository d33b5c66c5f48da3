#pragma once
// The "Resonance" filter: one resonant low-pass engine with four filter
// parameters (depth, oscillator frequency, cut-off, resonance). While the
// oscillator frequency is in tempo mode (row 1's isBpm) one sweep period
// lasts the chosen division of the deck's tempo.
#include "audio/effects/fx_filter_lfo_engine.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"

#include <array>


namespace dj::audio {

using FxFilterResonanceLp_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterResonanceLp_minmax_count = 4;
extern const FxFilterResonanceLp_minmax_struct FxFilterResonanceLp_minmax[FxFilterResonanceLp_minmax_count];

// The sweep period's divisions, in bars of four beats.
inline constexpr int g_resonance_bpm_count = g_bar_bpm_count;
inline constexpr const FxFilterBpmRow* g_resonance_bpm_list = g_bar_bpm_list;

// The filter's start settings: no oscillator, 90 degrees between channels,
// depth 5000 Hz, 0.2 Hz, cut-off 1000 Hz, resonance 3, noise on, not bypassed.
void initResonanceLpFilter(CResonanceLpIf* engine);

class FxFilterResonanceLp
    : public FxFilterLfoEngine<CResonanceLpIf, CResonanceLpIf::RlpParameter_t> {
    Q_OBJECT
public:
    FxFilterResonanceLp(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterResonanceLp(FxFilterResonanceLp* master);
    ~FxFilterResonanceLp() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    bool SetSampleRate(int rate) override;

    FxFilterResonanceLp_minmax_struct rangeRowCopy(int index);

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
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);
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

    std::array<FxFilterResonanceLp_minmax_struct, FxFilterResonanceLp_minmax_count> minmax;
};

} // namespace dj::audio
