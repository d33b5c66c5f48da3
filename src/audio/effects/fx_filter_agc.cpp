/*
 * Adapts a dynamics engine as the chain's automatic gain filter. Each instance, master or per-deck
 * copy, starts its own engine and a stereo work buffer. processLocked cuts a block into chunks
 * that fit the buffer, interleaves the first two channels, runs the engine in place and writes the
 * result back unless bypassed. Parameter values stay as floats in the minmax rows but reach the
 * engine truncated to ints. Loading and saving use the base's helpers with elements param1 to
 * param5, and the receive slots forward pane changes to the base.
 */
#include "audio/effects/fx_filter_agc.h"

#include "app/base/app_settings.h"
#include "dsp/effects/agc/effect_dynamics.h"

#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dj::audio {

// The current values at start are the engine's AGC preset.
const FxFilterAGC_minmax_struct FxFilterAGC_minmax[FxFilterAGC_minmax_count] = {
    {{0, -96.f, 0.f, 96.f, false, false}, 6.f, CEffectDynamics::kInputGainDb},
    {{1, -96.f, 0.f, 96.f, false, false}, -42.f, CEffectDynamics::kThresholdDb},
    {{2, -96.f, 0.f, 96.f, false, false}, -12.f, CEffectDynamics::kTargetDb},
    {{3, 0.f, 5000.f, 9999.f, false, false}, 5000.f, CEffectDynamics::kAttackMs},
    {{4, 0.f, 45000.f, 90000.f, false, false}, 35000.f, CEffectDynamics::kReleaseMs},
};

namespace {

// The engine's time constants count frames at this rate.
constexpr float kAgcNominalRate = 44100.f;

// The element names are 1-based: index 0 gives "param1" and index 4 gives "param5".
QString agcParamElement(int index) { return QStringLiteral("param%1").arg(index + 1); }

// A parameter value as the engine takes it: truncated toward zero, held
// within the int range (what is not a number gives 0).
int agcEngineValue(float value)
{
    // Only NaN compares unequal to itself.
    if (!(value == value)) {
        return 0;
    }
    // The clamp is done in double before converting, because converting an out-of-range float to
    // int is undefined. For example, -3.7 gives -3 and 1e12 gives the int maximum.
    const double whole = std::trunc(double(value));
    return int(std::clamp(whole, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

FxFilterAGC::FxFilterAGC(float rate, int channelCount)
    : FxFilterBase(rate, channelCount)
{
    // Every instance starts from the table defaults; the copy constructor then replaces them with
    // the master's state.
    std::copy(std::begin(FxFilterAGC_minmax), std::end(FxFilterAGC_minmax), minmax.begin());
    startEngine();
}

FxFilterAGC::FxFilterAGC(FxFilterAGC* master)
    : FxFilterBase(master)
{
    std::copy(std::begin(FxFilterAGC_minmax), std::end(FxFilterAGC_minmax), minmax.begin());
    startEngine();
    bypass.store(master->bypass.load());
    // takeStateOf copies the master's rows and replays its saved state through LoadConfig. That
    // pushes each value and the saved enabled flag into this engine.
    takeStateOf(*master);
    // Connects this copy to the master's pane, if the master has built one.
    sharePaneOf(*master);
}

FxFilterAGC::~FxFilterAGC()
{
    // Taking the lock makes a Process that holds it finish before the engine is stopped and freed.
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        engine->stop();
        engine.reset();
    }
}

void FxFilterAGC::startEngine()
{
    engine = std::make_unique<CEffectDynamics>(nullptr, kAgcNominalRate);
    engine->start();
    // One second of the output rate, at least one at the nominal rate: the
    // chain's blocks always fit, so processing never allocates.
    const int outputRate = dj::global_settings.sound_params.get().sample_rate;
    // For example, a 48000 Hz output gives 48000 frames and a 22050 Hz output gives 44100.
    workCapacity = std::max(int(kAgcNominalRate), outputRate);
    // Holds workCapacity rows of one left and one right sample.
    work.reset(new float[std::size_t(workCapacity)][2]);
}

QString FxFilterAGC::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[AGC].name); }

FxFilterBaseType_enum FxFilterAGC::filterID() const { return AGC; }

QWidget* FxFilterAGC::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

int FxFilterAGC::SetBypass(bool on)
{
    // The flag is atomic, so no lock is needed; the last kept result is returned unchanged.
    bypass.store(on);
    return lastResult.load();
}

bool FxFilterAGC::GetBypass() { return bypass.load(); }

// The locked base path ends here and uses the same atomic flag.
int FxFilterAGC::setBypassLocked(bool on) { return SetBypass(on); }

bool FxFilterAGC::bypassLocked() const { return bypass.load(); }

void FxFilterAGC::processChunk(float** in, float** out, int first, int frames)
{
    const bool stereo = channels > 1;
    for (int j = 0; j < frames; ++j) {
        work[j][0] = in[0][first + j];
        // A mono stream gives the engine silence on the right, since it always works on stereo
        // frames.
        work[j][1] = stereo ? in[1][first + j] : 0.f;
    }
    // The engine runs even when bypassed, so its level tracking keeps following the input.
    engine->process(work.get(), frames, 0.f);
    if (bypass.load()) {
        // Out is left untouched here; processLocked copies the input across for a bypassed block.
        return;
    }
    for (int j = 0; j < frames; ++j) {
        out[0][first + j] = work[j][0];
        if (stereo) {
            out[1][first + j] = work[j][1];
        }
    }
}

int FxFilterAGC::processLocked(float** in, float** out, int frames)
{
    // Null buffers or an empty block process nothing and return the previous result.
    if (in == nullptr || out == nullptr || frames < 1) {
        return lastResult.load();
    }
    // For example, 100000 frames with a capacity of 48000 run as chunks of 48000, 48000 and 4000.
    for (int first = 0; first < frames; first += workCapacity) {
        processChunk(in, out, first, std::min(workCapacity, frames - first));
    }
    // What the engine leaves alone (a bypassed block, channels beyond the
    // stereo pair) still reaches separate output arrays.
    for (int c = 0; c < channels; ++c) {
        // In-place channels need no copy. Channels past the second are never touched by the
        // engine, so they are copied even when not bypassed.
        if (in[c] != out[c] && (bypass.load() || c > 1)) {
            std::copy(in[c], in[c] + frames, out[c]);
        }
    }
    return lastResult.load();
}

float FxFilterAGC::paramLocked(int index) const
{
    return index >= 0 && index < FxFilterAGC_minmax_count ? minmax[std::size_t(index)].current : 0.f;
}

int FxFilterAGC::setParamLocked(int index, float value)
{
    if (index < 0 || index >= FxFilterAGC_minmax_count) {
        return lastResult.load();
    }
    FxFilterAGC_minmax_struct& row = minmax[std::size_t(index)];
    row.current = value;
    // The row keeps the exact float for the pane and for saving, while the engine gets a truncated
    // int: -42.6 is stored but -42 is sent.
    engine->setparam(row.engineId, agcEngineValue(value));
    // Returns 0; the base's keep records it as the last result.
    return 0;
}

int FxFilterAGC::resetLocked()
{
    engine->clear();
    return lastResult.load();
}

FxFilterMinMaxRow* FxFilterAGC::rangeRow(int index)
{
    return index >= 0 && index < FxFilterAGC_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterAGC_minmax_struct FxFilterAGC::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    // An index outside 0 to 4 gives a value-initialised row.
    return index >= 0 && index < FxFilterAGC_minmax_count ? minmax[std::size_t(index)] : FxFilterAGC_minmax_struct{};
}

void FxFilterAGC::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    loadEnabledLocked(element);
    for (int p = 0; p < FxFilterAGC_minmax_count; ++p) {
        // The table rows are the defaults, so an unreadable min, max or value falls back to them.
        loadParamLocked(element.firstChildElement(agcParamElement(p)), p, FxFilterAGC_minmax[p]);
    }
}

// Runs on the copy with the master's lock held, from takeStateOf; the master must be an
// FxFilterAGC.
void FxFilterAGC::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterAGC&>(master).minmax; }

void FxFilterAGC::saveConfigLocked(QDomElement& element)
{
    // Written inverted: 1 means not bypassed, matching loadEnabledLocked, which bypasses on 0.
    element.setAttribute(QStringLiteral("enabled"), bypass.load() ? 0 : 1);
    for (int p = 0; p < FxFilterAGC_minmax_count; ++p) {
        saveParamLocked(element, agcParamElement(p), p);
    }
}

// Accepts any rate and changes nothing.
bool FxFilterAGC::SetSampleRate(int) { return true; }

void FxFilterAGC::doUIConnects() { connectPane(); }

void FxFilterAGC::updateUI() { refreshPane(); }

void FxFilterAGC::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterAGC::receiveResetFilter(bool) { Reset(); }

void FxFilterAGC::receiveParam1Changed(float value, float min, float max, int) { paramChangedFromUI(0, value, min, max); }

void FxFilterAGC::receiveParam2Changed(float value, float min, float max, int) { paramChangedFromUI(1, value, min, max); }

void FxFilterAGC::receiveParam3Changed(float value, float min, float max, int) { paramChangedFromUI(2, value, min, max); }

// There is no Param4 slot: the slot named Param5 drives row 3, and the one named Param6 drives row
// 4.
void FxFilterAGC::receiveParam5Changed(float value, float min, float max, int) { paramChangedFromUI(3, value, min, max); }

void FxFilterAGC::receiveParam6Changed(float value, float min, float max, int) { paramChangedFromUI(4, value, min, max); }

// updateParamMap takes 1-based filter parameter numbers, so the slot named Param1 passes 1 and the
// one named Param5 passes 4.
void FxFilterAGC::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterAGC::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterAGC::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterAGC::receiveParam5MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterAGC::receiveParam6MappingChanged(int index) { updateParamMap(index, 5); }

} // namespace dj::audio

#include "moc_fx_filter_agc.cpp"
