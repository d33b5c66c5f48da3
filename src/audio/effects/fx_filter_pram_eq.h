#pragma once
// The "ParamEQ" filter: one parametric equaliser engine with three filter
// parameters (fc, Q, gain; numbered 1, 2, 3 in the mappings), an equaliser
// type and a noise flag. The deck equalisers, the deck low- and high-pass
// filters and the band limits of several effects are made of it.
#include "audio/effects/fx_filter_base.h"

#include <array>

class CParametricEqIf;

namespace dj::audio {

using FxFilterPramEQ_minmax_struct = FxFilterMinMaxRow;
inline constexpr int FxFilterPramEQ_minmax_count = 3;
extern const FxFilterPramEQ_minmax_struct FxFilterPramEQ_minmax[FxFilterPramEQ_minmax_count];

// Which parameters each equaliser type uses.
struct FxFilterPramEQ_available_parameters_struct {
    int type;
    bool usesFc;
    bool usesQ;
    bool usesGain;
};
inline constexpr int FxFilterPramEQ_type_count = 13;
extern const FxFilterPramEQ_available_parameters_struct FxFilterPramEQ_available_parameters[FxFilterPramEQ_type_count];

class FxFilterPramEQ : public FxFilterBase {
    Q_OBJECT
public:
    FxFilterPramEQ(float sampleRate, int channels);
    // A per-deck copy: own engine, the master's state and pane.
    explicit FxFilterPramEQ(FxFilterPramEQ* master);
    ~FxFilterPramEQ() override;

    int SetParam(int index, float value) override;
    void LoadConfig(QDomElement const& element) override;
    QWidget* GetSettingsUi(QWidget* parent) override;
    QString filterIDString() const override;
    FxFilterBaseType_enum filterID() const override;
    bool SetSampleRate(int rate) override;

    int SetEQType(int type);
    int GetEQType();
    int SetAddDenormalNoise(bool add);
    bool GetAddDenormalNoise();
    // The magnitude of the configured response at `frequency` Hz, in dB.
    float GetMagnitudeInDb(float frequency);
    // A copy of range row `index` (0 .. 2).
    FxFilterPramEQ_minmax_struct rangeRowCopy(int index);

    // Pane parts, forwarded to the installed pane builder (nothing without one).
    void doUIConnects();
    void updateUI();
    void updateGraph();

public slots:
    void receiveEnableFilter(bool enabled);
    void receiveResetFilter(bool);
    void receiveParam1Changed(float value, float min, float max, int mask);
    void receiveParam2Changed(float value, float min, float max, int mask);
    void receiveParam3Changed(float value, float min, float max, int mask);
    void receiveParam1MappingChanged(int index);
    void receiveParam2MappingChanged(int index);
    void receiveParam3MappingChanged(int index);
    void receiveEQTypeChanged(int index);
    void receiveNosieAdditionChanged(bool add);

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
    bool runsEngine() const override { return !skipFilter.load(); }

private:
    // The availability row of `type`, null for a type outside the table.
    static const FxFilterPramEQ_available_parameters_struct* available(int type);

    CParametricEqIf* engine = nullptr;
    std::array<FxFilterPramEQ_minmax_struct, FxFilterPramEQ_minmax_count> minmax;
};

} // namespace dj::audio
