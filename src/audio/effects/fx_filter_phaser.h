#pragma once
// The "Phaser" filter: one phaser engine with nine filter parameters, the
// engine's eight and the number of stages (row 8, set only through
// SetNumOfStages, the "number-of-stages" attribute, effect positions and its
// slider). While the oscillator frequency is in tempo mode (row 1's isBpm)
// one sweep period lasts the chosen division of the deck's tempo.
#include "audio/effects/fx_filter_lfo_engine.h"
#include "dsp/effects/phaser/phaser_if.h"

#include <array>


namespace dj::audio {

using FxFilterPhaser_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterPhaser_minmax_count = 9;
extern const FxFilterPhaser_minmax_struct FxFilterPhaser_minmax[FxFilterPhaser_minmax_count];

// The sweep period's divisions, in bars of four beats.
inline constexpr int g_phaser_bpm_count = g_bar_bpm_count;
inline constexpr const FxFilterBpmRow* g_phaser_bpm_list = g_bar_bpm_list;

class FxFilterPhaser : public FxFilterLfoEngine<CPhaserIf, CPhaserIf::PhParameter_t> {
    Q_OBJECT
public:
    FxFilterPhaser(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterPhaser(FxFilterPhaser* master);
    ~FxFilterPhaser() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    // Keeps the parameters, the oscillator, the noise flag, the stage count
    // and the bypass.
    bool SetSampleRate(int rate) override;

    int SetNumOfStages(int stages);
    int GetNumOfStages();
    FxFilterPhaser_minmax_struct rangeRowCopy(int index);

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
    // The stage count: newValue truncated.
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
    void receiveUseBPM(bool checked);

protected:
    int processLocked(float** in, float** out, int frames) override;
    float paramLocked(int index) const override;
    int setUIValueLocked(int index, float value) override;
    FxFilterMinMaxRow* rangeRow(int index) override;
    int tempoDivisionCentre() const override { return 5; }
    void loadOwnAttributesLocked(QDomElement const& element) override;
    void saveOwnAttributesLocked(QDomElement& element) const override;

private:
    void makeEngine();
    void sliderChanged(int index, float value, float min, float max);
    void saveConfigLocked(QDomElement& element) override;
    void copyRangesLocked(FxFilterBase& master) override;

    std::array<FxFilterPhaser_minmax_struct, FxFilterPhaser_minmax_count> minmax;
};

} // namespace dj::audio
