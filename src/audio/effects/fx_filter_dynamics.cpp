/*
 * Wraps one dynamics engine as a chain filter whose processing follows the application's limiter
 * switch through runsEngine. Each engine hook forwards to the engine and answers 0, false or
 * kBadArgument when there is none; the public mode and link methods do the same under the filter's
 * mutex. The six range rows in minmax match engine parameters by index, so row p is engine
 * parameter p and document element param(p+1). LoadConfig and saveConfigLocked both leave out the
 * ratio element in limiter and noise-gate modes, which keeps written and read documents in step.
 */
#include "audio/effects/fx_filter_dynamics.h"

#include "audio/effects/limiter_switch.h"
#include "dsp/effects/dynamics/dynamics_if.h"

#include <QDomElement>

namespace dj::audio {

// The threshold row runs from 0 down to -120: a higher effect position
// means a lower threshold.
const FxFilterDynamics_minmax_struct FxFilterDynamics_minmax[FxFilterDynamics_minmax_count] = {
    {0, 0.f, -60.f, -120.f, false, false},    {1, 1.f, 50.f, 100.f, false, false},
    {2, 1e-05f, 0.049995f, 0.1f, false, false}, {3, 0.001f, 1.9995f, 4.f, false, false},
    {4, -80.f, 0.f, 80.f, false, false},      {5, 0.f, 0.005f, 0.01f, false, false},
};

namespace {

// Element names are 1-based: index 0 gives "param1", and index 1 (the ratio) gives "param2".
QString dynamicsParamElement(int index) { return QStringLiteral("param%1").arg(index + 1); }

// Every new engine starts as a compressor; the SetMode result is dropped and only the creation
// result is returned.
int makeDynamicsEngine(CDynamicsIf*& engine, float rate, int channels)
{
    const int result = CDynamicsIf::CreateInstance(engine, rate, channels);
    if (engine != nullptr) {
        engine->SetMode(CDynamicsIf::kCompressor);
    }
    return result;
}

} // namespace

FxFilterDynamics::FxFilterDynamics(float rate, int channelCount)
    : FxFilterBase(rate, channelCount)
{
    // Connects this filter to the limiter switch that runsEngine reads.
    followLimiterSwitch();
    std::copy(std::begin(FxFilterDynamics_minmax), std::end(FxFilterDynamics_minmax), minmax.begin());
    // The ranges are copied before the engine is made; if no engine comes back, every hook answers
    // its no-engine value.
    keep(makeDynamicsEngine(engine, rate, channelCount));
}

FxFilterDynamics::FxFilterDynamics(FxFilterDynamics* master)
    : FxFilterBase(master)
{
    followLimiterSwitch();
    keep(makeDynamicsEngine(engine, getSampleRate(), channels));
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterDynamics::~FxFilterDynamics()
{
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CDynamicsIf::DestroyInstance(engine));
    }
}

QString FxFilterDynamics::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[Dynamics].name); }

FxFilterBaseType_enum FxFilterDynamics::filterID() const { return Dynamics; }

QWidget* FxFilterDynamics::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

bool FxFilterDynamics::runsEngine() const { return limiterSwitchOn(); }

int FxFilterDynamics::processLocked(float** in, float** out, int frames)
{
    return engine->Process(in, nullptr, out, frames);
}

float FxFilterDynamics::paramLocked(int index) const
{
    // The row index is cast straight to the engine's parameter number; with no engine the value
    // reads as 0.
    return engine != nullptr ? engine->GetParam(CDynamicsIf::DynParameter_t(index)) : 0.f;
}

int FxFilterDynamics::setParamLocked(int index, float value)
{
    return engine != nullptr ? engine->SetParam(CDynamicsIf::DynParameter_t(index), value) : CDynamicsIf::kBadArgument;
}

int FxFilterDynamics::setBypassLocked(bool bypass)
{
    return engine != nullptr ? engine->SetBypass(bypass) : CDynamicsIf::kBadArgument;
}

// With no engine the filter reads as not bypassed.
bool FxFilterDynamics::bypassLocked() const { return engine != nullptr && engine->GetBypass(); }

int FxFilterDynamics::resetLocked() { return engine != nullptr ? engine->Reset() : CDynamicsIf::kBadArgument; }

FxFilterMinMaxRow* FxFilterDynamics::rangeRow(int index)
{
    return index >= 0 && index < FxFilterDynamics_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterDynamics_minmax_struct FxFilterDynamics::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    return row != nullptr ? *row : FxFilterDynamics_minmax_struct{};
}

// Limiter and noise gate have no ratio, so neither load nor save touches it in those modes.
bool FxFilterDynamics::modeSkipsRatio(int mode) { return mode == CDynamicsIf::kLimiter || mode == CDynamicsIf::kNoiseGate; }

int FxFilterDynamics::SetMode(int mode)
{
    QMutexLocker lock(&mutex);
    // keep receives the result and hands it back to the caller unchanged.
    return keep(engine != nullptr ? engine->SetMode(CDynamicsIf::DynMode_t(mode)) : CDynamicsIf::kBadArgument);
}

int FxFilterDynamics::GetMode()
{
    QMutexLocker lock(&mutex);
    // With no engine the mode reads as 0.
    return engine != nullptr ? int(engine->GetMode()) : 0;
}

int FxFilterDynamics::SetChannelLink(bool link)
{
    QMutexLocker lock(&mutex);
    return keep(engine != nullptr ? engine->SetChannelLink(link) : CDynamicsIf::kBadArgument);
}

bool FxFilterDynamics::GetChannelLink()
{
    QMutexLocker lock(&mutex);
    return engine != nullptr && engine->GetChannelLink();
}

void FxFilterDynamics::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    loadEnabledLocked(element);
    bool ok = false;
    // Any non-zero number links the channels; a missing or unparsable attribute leaves the link as
    // it is.
    const int link = element.attribute(QStringLiteral("channel-link")).toInt(&ok, 10);
    if (ok) {
        keep(engine != nullptr ? engine->SetChannelLink(link != 0) : CDynamicsIf::kBadArgument);
    }
    // A parsable mode goes to the engine; otherwise the engine's mode stays, and the compressor is
    // assumed only to decide whether the ratio is read.
    int mode = element.attribute(QStringLiteral("mode")).toInt(&ok, 10);
    if (ok) {
        keep(engine != nullptr ? engine->SetMode(CDynamicsIf::DynMode_t(mode)) : CDynamicsIf::kBadArgument);
    } else {
        mode = CDynamicsIf::kCompressor;
    }
    for (int p = 0; p < FxFilterDynamics_minmax_count; ++p) {
        // With the limiter mode, for example, param2 is not read and the ratio keeps its value.
        if (p == CDynamicsIf::kRatio && modeSkipsRatio(mode)) {
            continue;
        }
        // Each row's table entry is handed in with its element; when the element is absent,
        // firstChildElement gives a null QDomElement.
        loadParamLocked(element.firstChildElement(dynamicsParamElement(p)), p, FxFilterDynamics_minmax[p]);
    }
}

void FxFilterDynamics::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterDynamics&>(master).minmax; }

void FxFilterDynamics::saveConfigLocked(QDomElement& element)
{
    // With no engine, the element receives no attributes at all.
    if (engine == nullptr) {
        return;
    }
    // enabled is the inverse of the engine's bypass flag.
    element.setAttribute(QStringLiteral("enabled"), engine->GetBypass() ? 0 : 1);
    element.setAttribute(QStringLiteral("channel-link"), engine->GetChannelLink() ? 1 : 0);
    element.setAttribute(QStringLiteral("mode"), int(engine->GetMode()));
    for (int p = 0; p < FxFilterDynamics_minmax_count; ++p) {
        // Tests the engine's current mode, the same test LoadConfig applies to the document's
        // mode.
        if (p == CDynamicsIf::kRatio && modeSkipsRatio(engine->GetMode())) {
            continue;
        }
        saveParamLocked(element, dynamicsParamElement(p), p);
    }
}

bool FxFilterDynamics::SetSampleRate(int rate)
{
    // Everything the user set goes across (the bypass flag too); the
    // detector, gain and delay lines start afresh.
    return replaceEngineForRate(engine, rate, [](const CDynamicsIf* old, CDynamicsIf& fresh) {
        // A missing old engine still leaves the new one in compressor mode, as makeDynamicsEngine
        // does.
        fresh.SetMode(old != nullptr ? old->GetMode() : CDynamicsIf::kCompressor);
        if (old == nullptr) {
            return;
        }
        fresh.SetChannelLink(old->GetChannelLink());
        // Copies every engine parameter, not only the six range rows.
        for (int p = 0; p < CDynamicsIf::kNumOfParameters; ++p) {
            const auto parameter = CDynamicsIf::DynParameter_t(p);
            fresh.SetParam(parameter, old->GetParam(parameter));
        }
        fresh.SetBypass(old->GetBypass());
    });
}

void FxFilterDynamics::doUIConnects() { connectPane(); }

void FxFilterDynamics::sliderMoved(int index, float value, float min, float max)
{
    // SetParam runs before this method takes the mutex; the row then records the value and the
    // slider's range.
    SetParam(index, value);
    QMutexLocker lock(&mutex);
    if (FxFilterMinMaxRow* row = rangeRow(index)) {
        row->value = value;
        row->max = max;
        row->min = min;
    }
}

void FxFilterDynamics::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterDynamics::receiveResetFilter(bool) { Reset(); }

// Slot N moves row N - 1; the mask argument is unused.
void FxFilterDynamics::receiveParam1Changed(float value, float min, float max, int) { sliderMoved(0, value, min, max); }

void FxFilterDynamics::receiveParam2Changed(float value, float min, float max, int) { sliderMoved(1, value, min, max); }

void FxFilterDynamics::receiveParam3Changed(float value, float min, float max, int) { sliderMoved(2, value, min, max); }

void FxFilterDynamics::receiveParam4Changed(float value, float min, float max, int) { sliderMoved(3, value, min, max); }

void FxFilterDynamics::receiveParam5Changed(float value, float min, float max, int) { sliderMoved(4, value, min, max); }

void FxFilterDynamics::receiveParam6Changed(float value, float min, float max, int) { sliderMoved(5, value, min, max); }

// Mapping slots pass the 1-based parameter number.
void FxFilterDynamics::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterDynamics::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterDynamics::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterDynamics::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterDynamics::receiveParam5MappingChanged(int index) { updateParamMap(index, 5); }

void FxFilterDynamics::receiveParam6MappingChanged(int index) { updateParamMap(index, 6); }

void FxFilterDynamics::receiveOperationModeChanged(int index)
{
    // An index of -1 is dropped; any other index goes to SetMode as the mode number, with no check
    // here.
    if (index != -1) {
        SetMode(index);
    }
}

void FxFilterDynamics::receiveChannelLinkChanged(bool link) { SetChannelLink(link); }

} // namespace dj::audio

#include "moc_fx_filter_dynamics.cpp"
