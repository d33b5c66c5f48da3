/*
 * Wraps one bit crusher engine as a chain filter: the two constructors build the engine and either
 * take the static range table or copy a master's rows, state and pane. The *Locked hooks pass
 * calls to the engine under the base's mutex and give defaults when no engine exists. LoadConfig
 * and saveConfigLocked map the four filter parameters to elements "param1" .. "param4". A rate
 * change swaps in a fresh engine that takes over the old engine's parameters and bypass. The pane
 * slots hand slider, check box and mapping changes to the base helpers.
 */
#include "audio/effects/fx_filter_bit_crush.h"

#include "dsp/effects/bitcrush/bit_crush_if.h"

#include <QDomElement>

namespace dj::audio {

// The threshold row's centre 48 lies outside the engine's range: position
// 500 on a threshold whose centre no document set is refused by the engine.
const FxFilterBitCrush_minmax_struct FxFilterBitCrush_minmax[FxFilterBitCrush_minmax_count] = {
    {0, 1.f, 8.f, 16.f, true, false},
    {1, 1.f, 5.f, 10.f, true, false},
    {2, -96.f, 48.f, 0.f, false, false},
    {3, 0.f, 1.f, 1.f, false, false},
};

namespace {

// Filter parameter index 0 .. 3 becomes element name "param1" .. "param4"; for example, index 2
// gives "param3".
QString bitCrushParamElement(int index) { return QStringLiteral("param%1").arg(index + 1); }

} // namespace

FxFilterBitCrush::FxFilterBitCrush(float rate, int channelCount)
    : FxFilterBase(rate, channelCount)
{
    std::copy(std::begin(FxFilterBitCrush_minmax), std::end(FxFilterBitCrush_minmax), minmax.begin());
    keep(CBitCrushIf::CreateInstance(engine, rate, channelCount));
}

FxFilterBitCrush::FxFilterBitCrush(FxFilterBitCrush* master)
    : FxFilterBase(master)
{
    // The copy's base already holds the source's rate and channels. The engine is made before
    // takeStateOf because setParamLocked refuses every value while there is no engine.
    keep(CBitCrushIf::CreateInstance(engine, getSampleRate(), channels));
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterBitCrush::~FxFilterBitCrush()
{
    QMutexLocker lock(&mutex);
    // The mutex is held so no locked hook can reach the engine while it is being destroyed.
    if (engine != nullptr) {
        keep(CBitCrushIf::DestroyInstance(engine));
    }
}

QString FxFilterBitCrush::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[BitCrush].name); }

FxFilterBaseType_enum FxFilterBitCrush::filterID() const { return BitCrush; }

QWidget* FxFilterBitCrush::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

int FxFilterBitCrush::processLocked(float** in, float** out, int frames) { return engine->Process(in, out, frames); }

float FxFilterBitCrush::paramLocked(int index) const
{
    return engine != nullptr ? engine->GetParam(CBitCrushIf::BitCrushParameter_t(index)) : 0.f;
}

int FxFilterBitCrush::setParamLocked(int index, float value)
{
    // The filter index is cast straight to the engine's parameter enum, so filter parameter 0 is
    // engine parameter 0. Without an engine the result is kBadArgument.
    return engine != nullptr ? engine->SetParam(CBitCrushIf::BitCrushParameter_t(index), value) : CBitCrushIf::kBadArgument;
}

int FxFilterBitCrush::setBypassLocked(bool bypass)
{
    return engine != nullptr ? engine->SetBypass(bypass) : CBitCrushIf::kBadArgument;
}

bool FxFilterBitCrush::bypassLocked() const { return engine != nullptr && engine->GetBypass(); }

int FxFilterBitCrush::resetLocked() { return engine != nullptr ? engine->Reset() : CBitCrushIf::kBadArgument; }

FxFilterMinMaxRow* FxFilterBitCrush::rangeRow(int index)
{
    // Indexes outside 0 .. 3 give null, and callers must check for it.
    return index >= 0 && index < FxFilterBitCrush_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterBitCrush_minmax_struct FxFilterBitCrush::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    // A bad index gives a value-initialised row. The copy is taken under the mutex, so the caller
    // can read it after the lock is released.
    return row != nullptr ? *row : FxFilterBitCrush_minmax_struct{};
}

void FxFilterBitCrush::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    loadEnabledLocked(element);
    for (int p = 0; p < FxFilterBitCrush_minmax_count; ++p) {
        // A missing child comes back from firstChildElement as a null element, so loadParamLocked
        // falls back to the static table's row and not to the filter's current rows.
        loadParamLocked(element.firstChildElement(bitCrushParamElement(p)), p, FxFilterBitCrush_minmax[p]);
    }
}

// The static_cast depends on the caller passing a master of this same class.
void FxFilterBitCrush::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterBitCrush&>(master).minmax; }

void FxFilterBitCrush::saveConfigLocked(QDomElement& element)
{
    // Without an engine, nothing is written, not even "enabled".
    if (engine == nullptr) {
        return;
    }
    // "enabled" is the inverse of bypass, which matches loadEnabledLocked: bypass is set when the
    // value is 0.
    element.setAttribute(QStringLiteral("enabled"), engine->GetBypass() ? 0 : 1);
    for (int p = 0; p < FxFilterBitCrush_minmax_count; ++p) {
        saveParamLocked(element, bitCrushParamElement(p), p);
    }
}

bool FxFilterBitCrush::SetSampleRate(int rate)
{
    // Everything the user set goes across (the bypass flag too); the
    // factor's copy also sets the new counter to it.
    return replaceEngineForRate(engine, rate, [](const CBitCrushIf* old, CBitCrushIf& fresh) {
        // With no earlier engine, the fresh engine keeps the values it was created with.
        if (old == nullptr) {
            return;
        }
        // Every engine parameter, counted up to kNumOfParameters, is read from the old engine and
        // written to the fresh one. This runs under the mutex before the fresh engine is
        // installed.
        for (int p = 0; p < CBitCrushIf::kNumOfParameters; ++p) {
            const auto parameter = CBitCrushIf::BitCrushParameter_t(p);
            fresh.SetParam(parameter, old->GetParam(parameter));
        }
        fresh.SetBypass(old->GetBypass());
    });
}

void FxFilterBitCrush::doUIConnects() { connectPane(); }

void FxFilterBitCrush::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

// The signal's bool is ignored, and every reset goes through the locking Reset.
void FxFilterBitCrush::receiveResetFilter(bool) { Reset(); }

// The slider's mask is ignored. Slider slots pass 0-based indexes, while the mapping slots below
// pass 1-based filter parameter numbers.
void FxFilterBitCrush::receiveParam1Changed(float value, float min, float max, int) { paramChangedFromUI(0, value, min, max); }

void FxFilterBitCrush::receiveParam2Changed(float value, float min, float max, int) { paramChangedFromUI(1, value, min, max); }

void FxFilterBitCrush::receiveParam3Changed(float value, float min, float max, int) { paramChangedFromUI(2, value, min, max); }

void FxFilterBitCrush::receiveParam4Changed(bool on)
{
    // Any nonzero overflow value counts as on. The value is written only when the box state
    // differs from it, so a repeated signal with the same state writes nothing.
    if (on != (GetParam(CBitCrushIf::kOverflow) != 0.f)) {
        SetParam(CBitCrushIf::kOverflow, on ? 1.f : 0.f);
    }
}

// Filter parameter numbers in mappings start at 1: number 1 here is filter parameter index 0.
void FxFilterBitCrush::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterBitCrush::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterBitCrush::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterBitCrush::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

} // namespace dj::audio

#include "moc_fx_filter_bit_crush.cpp"
