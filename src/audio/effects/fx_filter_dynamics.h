#pragma once
// The "Dynamics" filter: one dynamics engine (compressor, limiter, expander,
// noise gate) with six filter parameters (threshold, ratio, attack, release,
// post gain, look-ahead; numbered 1 .. 6 in the mappings), a mode and a
// channel link. Every dynamics filter runs only while the application's
// limiter switch is on; while it is off the block passes unchanged and the
// rest of the chain still runs.
#include "audio/effects/fx_filter_base.h"

#include <array>

class CDynamicsIf;

namespace dj::audio {

using FxFilterDynamics_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterDynamics_minmax_count = 6;
extern const FxFilterDynamics_minmax_struct FxFilterDynamics_minmax[FxFilterDynamics_minmax_count];

class FxFilterDynamics : public FxFilterBase {
    Q_OBJECT
public:
    FxFilterDynamics(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterDynamics(FxFilterDynamics* master);
    ~FxFilterDynamics() override;

    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    // A new engine for the rate with the mode, link, parameters and bypass of
    // the old one; its detector, gain and delay lines start afresh.
    bool SetSampleRate(int rate) override;

    int SetMode(int mode);
    int GetMode();
    int SetChannelLink(bool link);
    bool GetChannelLink();
    // A copy of range row `index` (0 .. 5).
    FxFilterDynamics_minmax_struct rangeRowCopy(int index);

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam4Changed(float value, float min, float max, int mask);
    void receiveParam5Changed(float value, float min, float max, int mask);
    void receiveParam6Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveParam4MappingChanged(int index);
    void receiveParam5MappingChanged(int index);
    void receiveParam6MappingChanged(int index);
    void receiveOperationModeChanged(int index);
    void receiveChannelLinkChanged(bool link);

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
    bool runsEngine() const override;

private:
    // Modes without a ratio: their documents have no "param2".
    static bool modeSkipsRatio(int mode);
    // The pane's slider slot: the value, then the whole row (centre included).
    void sliderMoved(int index, float value, float min, float max);

    CDynamicsIf* engine = nullptr;
    std::array<FxFilterDynamics_minmax_struct, FxFilterDynamics_minmax_count> minmax;
};

} // namespace dj::audio
