/*
 * Wraps one parametric EQ engine as a filter with three parameter rows, stored in the elements
 * "paramFC", "paramQ" and "paramGain". Each EQ type from 0 to 12 has a row in
 * FxFilterPramEQ_available_parameters saying which of the three it uses, and only those are loaded
 * and saved. Engine calls run under `mutex`. Parameter, type, load and rate changes are followed
 * by updateGraph, which redraws the pane's curve; LoadConfig does this after releasing the lock.
 */
#include "audio/effects/fx_filter_pram_eq.h"

#include "dsp/effects/parametric_eq/parametric_eq_if.h"

#include <QDomElement>

namespace dj::audio {

// Default ranges copied into each new filter's minmax; a row index equals the engine parameter
// index passed to GetParam and SetParam.
const FxFilterPramEQ_minmax_struct FxFilterPramEQ_minmax[FxFilterPramEQ_minmax_count] = {
    {0, 20.f, 1000.f, 20000.f, false, false},
    {1, 0.1f, 12.f, 24.f, false, false},
    {2, -24.f, 0.f, 24.f, false, false},
};

// Indexed by EQ type; each row's flags are read through uses(), which returns the flag for one
// parameter row.
const FxFilterPramEQ_available_parameters_struct FxFilterPramEQ_available_parameters[FxFilterPramEQ_type_count] = {
    {0, true, false, false}, {1, true, true, false},  {2, true, false, false}, {3, true, true, false},
    {4, true, true, false},  {5, true, false, true},  {6, true, true, true},   {7, true, false, true},
    {8, true, true, true},   {9, true, true, true},   {10, true, true, false}, {11, true, false, false},
    {12, true, true, false},
};

namespace {

// Element names by parameter row, so row 0 is saved as "paramFC".
const QString kParamElements[FxFilterPramEQ_minmax_count] = {
    QStringLiteral("paramFC"), QStringLiteral("paramQ"), QStringLiteral("paramGain")};

// `index` is a parameter row, 0 to 2; the callers loop only over that range.
bool uses(const FxFilterPramEQ_available_parameters_struct& row, int index)
{
    const bool used[FxFilterPramEQ_minmax_count] = {row.usesFc, row.usesQ, row.usesGain};
    return used[index];
}

} // namespace

// If CreateInstance fails, `engine` stays null and the guarded calls below return kBadArgument, 0
// or false.
FxFilterPramEQ::FxFilterPramEQ(float rate, int channelCount)
    : FxFilterBase(rate, channelCount)
{
    std::copy(std::begin(FxFilterPramEQ_minmax), std::end(FxFilterPramEQ_minmax), minmax.begin());
    keep(CParametricEqIf::CreateInstance(engine, rate, channelCount));
}

// The copy builds its own engine at this filter's rate before it takes the master's state and
// pane.
FxFilterPramEQ::FxFilterPramEQ(FxFilterPramEQ* master)
    : FxFilterBase(master)
{
    keep(CParametricEqIf::CreateInstance(engine, getSampleRate(), channels));
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterPramEQ::~FxFilterPramEQ()
{
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CParametricEqIf::DestroyInstance(engine));
    }
}

// Gives nullptr for a type outside 0..12, which LoadConfig and saveConfigLocked use to skip the
// parameter elements.
const FxFilterPramEQ_available_parameters_struct* FxFilterPramEQ::available(int type)
{
    if (type < 0 || type >= FxFilterPramEQ_type_count) {
        return nullptr;
    }
    return &FxFilterPramEQ_available_parameters[type];
}

QString FxFilterPramEQ::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[ParamEQ].name); }

FxFilterBaseType_enum FxFilterPramEQ::filterID() const { return ParamEQ; }

QWidget* FxFilterPramEQ::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

int FxFilterPramEQ::SetParam(int index, float value)
{
    // The curve is redrawn whatever the base call returns.
    const int result = FxFilterBase::SetParam(index, value);
    updateGraph();
    return result;
}

int FxFilterPramEQ::processLocked(float** in, float** out, int frames) { return engine->Process(in, out, frames); }

float FxFilterPramEQ::paramLocked(int index) const
{
    return engine != nullptr ? engine->GetParam(CParametricEqIf::EqParameter_t(index)) : 0.f;
}

int FxFilterPramEQ::setParamLocked(int index, float value)
{
    return engine != nullptr ? engine->SetParam(CParametricEqIf::EqParameter_t(index), value)
                             : CParametricEqIf::kBadArgument;
}

int FxFilterPramEQ::setBypassLocked(bool bypass)
{
    return engine != nullptr ? engine->SetBypass(bypass) : CParametricEqIf::kBadArgument;
}

bool FxFilterPramEQ::bypassLocked() const { return engine != nullptr && engine->GetBypass(); }

int FxFilterPramEQ::resetLocked() { return engine != nullptr ? engine->Reset() : CParametricEqIf::kBadArgument; }

FxFilterMinMaxRow* FxFilterPramEQ::rangeRow(int index)
{
    return index >= 0 && index < FxFilterPramEQ_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterPramEQ_minmax_struct FxFilterPramEQ::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    return row != nullptr ? *row : FxFilterPramEQ_minmax_struct{};
}

int FxFilterPramEQ::SetEQType(int type)
{
    QMutexLocker lock(&mutex);
    // The type is passed straight to the engine, not checked against the type table; the engine's
    // result is kept.
    return keep(engine != nullptr ? engine->SetType(CParametricEqIf::EqType_t(type)) : CParametricEqIf::kBadArgument);
}

int FxFilterPramEQ::GetEQType()
{
    QMutexLocker lock(&mutex);
    return engine != nullptr ? int(engine->GetType()) : 0;
}

int FxFilterPramEQ::SetAddDenormalNoise(bool add)
{
    QMutexLocker lock(&mutex);
    return keep(engine != nullptr ? engine->SetAddDenormalNoise(add) : CParametricEqIf::kBadArgument);
}

bool FxFilterPramEQ::GetAddDenormalNoise()
{
    QMutexLocker lock(&mutex);
    return engine != nullptr && engine->GetAddDenormalNoise();
}

float FxFilterPramEQ::GetMagnitudeInDb(float frequency)
{
    QMutexLocker lock(&mutex);
    return engine != nullptr ? engine->GetMagnitudeInDb(frequency) : 0.f;
}

void FxFilterPramEQ::LoadConfig(QDomElement const& element)
{
    {
        QMutexLocker lock(&mutex);
        loadEnabledLocked(element);
        // `ok` is reset by each toInt, so noise and type are judged separately.
        bool ok = false;
        const int noise = element.attribute(QStringLiteral("noise-addition")).toInt(&ok, 10);
        if (ok) {
            keep(engine != nullptr ? engine->SetAddDenormalNoise(noise != 0) : CParametricEqIf::kBadArgument);
        }
        const int type = element.attribute(QStringLiteral("eq-type")).toInt(&ok, 10);
        const FxFilterPramEQ_available_parameters_struct* row = ok ? available(type) : nullptr;
        // A type that parses but is outside the table is recorded as kBadArgument and no
        // parameters are loaded; a missing or unparsable type skips them without a record.
        if (ok && row == nullptr) {
            keep(CParametricEqIf::kBadArgument);
        }
        if (row != nullptr && engine != nullptr) {
            keep(engine->SetType(CParametricEqIf::EqType_t(type)));
            for (int p = 0; p < FxFilterPramEQ_minmax_count; ++p) {
                // Only the parameters the type uses are read, each with its static default row.
                if (uses(*row, p)) {
                    loadParamLocked(element.firstChildElement(kParamElements[p]), p, FxFilterPramEQ_minmax[p]);
                }
            }
        }
    }
    // Redrawn after the lock scope ends, even when nothing was loaded.
    updateGraph();
}

void FxFilterPramEQ::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterPramEQ&>(master).minmax; }

void FxFilterPramEQ::saveConfigLocked(QDomElement& element)
{
    if (engine == nullptr) {
        return;
    }
    // Written in this order: "enabled" (the inverse of bypass), "eq-type", "noise-addition", then
    // each used parameter element.
    element.setAttribute(QStringLiteral("enabled"), engine->GetBypass() ? 0 : 1);
    element.setAttribute(QStringLiteral("eq-type"), int(engine->GetType()));
    element.setAttribute(QStringLiteral("noise-addition"), engine->GetAddDenormalNoise() ? 1 : 0);
    const FxFilterPramEQ_available_parameters_struct* row = available(engine->GetType());
    // The row check sits in the loop condition, so an engine type outside the table writes no
    // parameter elements.
    for (int p = 0; row != nullptr && p < FxFilterPramEQ_minmax_count; ++p) {
        if (uses(*row, p)) {
            saveParamLocked(element, kParamElements[p], p);
        }
    }
}

// Reports true whatever replaceEngineForRate returns, and redraws the curve afterwards.
bool FxFilterPramEQ::SetSampleRate(int rate)
{
    // Everything the user set goes across; only the filter state starts afresh.
    replaceEngineForRate(engine, rate, [](const CParametricEqIf* old, CParametricEqIf& fresh) {
        if (old == nullptr) {
            return;
        }
        // The type is set before the parameters are copied, and the bypass last.
        fresh.SetType(old->GetType());
        fresh.SetAddDenormalNoise(old->GetAddDenormalNoise());
        for (int p = 0; p < CParametricEqIf::kNumOfParameters; ++p) {
            const auto parameter = CParametricEqIf::EqParameter_t(p);
            fresh.SetParam(parameter, old->GetParam(parameter));
        }
        fresh.SetBypass(old->GetBypass());
    });
    updateGraph();
    return true;
}

void FxFilterPramEQ::doUIConnects() { connectPane(); }

void FxFilterPramEQ::updateUI() { refreshPane(); }

void FxFilterPramEQ::updateGraph() { redrawPaneCurve(); }

void FxFilterPramEQ::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterPramEQ::receiveResetFilter(bool) { Reset(); }

// The mask is unused; value slot N sets row N - 1, while mapping slot N passes N.
void FxFilterPramEQ::receiveParam1Changed(float value, float min, float max, int) { paramChangedFromUI(0, value, min, max); }

void FxFilterPramEQ::receiveParam2Changed(float value, float min, float max, int) { paramChangedFromUI(1, value, min, max); }

void FxFilterPramEQ::receiveParam3Changed(float value, float min, float max, int) { paramChangedFromUI(2, value, min, max); }

void FxFilterPramEQ::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterPramEQ::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterPramEQ::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterPramEQ::receiveEQTypeChanged(int index)
{
    // -1 comes from an emptied combo box and changes nothing; otherwise the pane is refreshed and
    // the curve redrawn after the type is set.
    if (index == -1) {
        return;
    }
    SetEQType(index);
    updateUI();
    updateGraph();
}

void FxFilterPramEQ::receiveNosieAdditionChanged(bool add) { SetAddDenormalNoise(add); }

} // namespace dj::audio

#include "moc_fx_filter_pram_eq.cpp"
