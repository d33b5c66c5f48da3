#pragma once
// The "BitCrush" filter: one bit crusher engine with four filter parameters
// (bit depth, downsample factor, clipping threshold, overflow; numbered
// 1 .. 4 in the mappings). Effect positions drive the bit depth and the
// factor continuously; the engine uses their whole parts.
#include "audio/effects/fx_filter_base.h"

#include <array>

class CBitCrushIf;

namespace dj::audio {

using FxFilterBitCrush_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterBitCrush_minmax_count = 4;
extern const FxFilterBitCrush_minmax_struct FxFilterBitCrush_minmax[FxFilterBitCrush_minmax_count];

class FxFilterBitCrush : public FxFilterBase {
    Q_OBJECT
public:
    FxFilterBitCrush(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterBitCrush(FxFilterBitCrush* master);
    ~FxFilterBitCrush() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    // A new engine for the rate with the parameters and bypass of the old one.
    bool SetSampleRate(int rate) override;

    // A copy of range row `index` (0 .. 3).
    FxFilterBitCrush_minmax_struct rangeRowCopy(int index);

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    // The overflow check box.
    void receiveParam4Changed(bool on);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);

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
    bool wholeNumbersFromUI(FxFilterMinMaxRow const&) const override { return false; }

private:
    CBitCrushIf* engine = nullptr;
    std::array<FxFilterBitCrush_minmax_struct, FxFilterBitCrush_minmax_count> minmax;
};

} // namespace dj::audio
