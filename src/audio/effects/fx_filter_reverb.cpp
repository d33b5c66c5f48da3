/*
 * Wraps the plate reverb engine's flat interface as a filter. Each of the twelve range rows
 * carries the engine's setter and getter, so parameter reads, writes and rate changes all go
 * through the table instead of code for each parameter. Processing turns the planar channels into
 * interleaved pieces inside a buffer sized once from the global output rate, and the bypass is an
 * atomic flag held in this object. Config load and save handle the enable flag, twelve "paramN"
 * elements and a "hold" element. A rate change builds a new engine, moves the room, values and
 * hold mode across, then destroys the old engine.
 */
#include "audio/effects/fx_filter_reverb.h"

#include "app/base/app_settings.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace dj::audio {

// For example, on row 3 the effect scale maps 0 to 100 Hz, 500 to 2000 Hz and 1000 to 20000 Hz.
// Row 5's minimum is 1e-10, not zero.
const FxFilterReverb_minmax_struct FxFilterReverb_minmax[FxFilterReverb_minmax_count] = {
    {{0, 0.f, 0.5f, 1.f, false, false}, Reverb_SetWetness, Reverb_GetWetness},
    {{1, 0.f, 0.15f, 0.3f, false, false}, Reverb_SetPreDelay, Reverb_GetPreDelay},
    {{2, -18.f, 0.f, 18.f, false, false}, Reverb_SetBassBoost, Reverb_GetBassBoost},
    {{3, 100.f, 2000.f, 20000.f, false, false}, Reverb_SetHighCut, Reverb_GetHighCut},
    {{4, 0.0005f, 0.5f, 0.9995f, false, false}, Reverb_SetLPAmount, Reverb_GetLPAmount},
    {{5, 1e-10f, 50.f, 100.f, false, false}, Reverb_SetReverbTime, Reverb_GetReverbTime},
    {{6, -1.f, 0.f, 1.f, false, false}, Reverb_SetERLRBalance, Reverb_GetERLRBalance},
    {{7, -12.f, 0.f, 12.f, false, false}, Reverb_SetERGain, Reverb_GetERGain},
    {{8, -12.f, 0.f, 12.f, false, false}, Reverb_SetLRGain, Reverb_GetLRGain},
    {{9, 0.f, 0.5f, 1.f, false, false}, Reverb_SetLiveness, Reverb_GetLiveness},
    {{10, 0.f, 0.5f, 1.f, false, false}, Reverb_SetDiffusion, Reverb_GetDiffusion},
    {{11, 0.f, 0.5f, 1.f, false, false}, Reverb_SetBuildUpSteepness, Reverb_GetBuildUpSteepness},
};

// The order is the room number given to Reverb_SetPreset, and receiveLoadPreset checks indices
// against kReverbPresets (7).
const char* const FxFilterReverb::kPresetNames[7] = {
    "Medium sized concert hall", "Large concert hall", "Rich plate", "Large cathedral",
    "Small room", "Alternative room 1", "Alternative room 2"};

namespace {

constexpr int kReverbPresets = 7;
// The hold value reported when there is no engine, and the value put on the old engine before a
// rate change.
constexpr int kReverbHoldOff = 1;

// Element names count from 1: index 0 becomes "param1" and index 11 becomes "param12".
QString reverbParamElement(int index) { return QStringLiteral("param%1").arg(index + 1); }

} // namespace

// Uses the global output rate, not this filter's rate. At 44100 Hz or below the buffer holds 8820
// floats; above that it holds rate / 5, so 48000 gives 9600 and 96000 gives 19200. The size is set
// only at construction, and SetSampleRate never resizes it.
int FxFilterReverb::interleaveCapacity()
{
    const int rate = global_settings.sound_params.get().sample_rate;
    return rate <= 44100 ? 8820 : rate / 5;
}

FxFilterReverb::FxFilterReverb(float rate, int channelCount)
    : FxFilterBase(rate, channelCount)
    , interleaveFloats(interleaveCapacity())
{
    interleave = std::make_unique<float[]>(std::size_t(interleaveFloats));
    std::copy(std::begin(FxFilterReverb_minmax), std::end(FxFilterReverb_minmax), minmax.begin());
    keep(Reverb_CreateInstance(&engine, int(rate), channelCount, quality));
    // Each standalone filter starts with room 0, the first name in kPresetNames.
    Reverb_SetPreset(engine, 0);
}

FxFilterReverb::FxFilterReverb(FxFilterReverb* master)
    : FxFilterBase(master)
    , interleaveFloats(interleaveCapacity())
{
    interleave = std::make_unique<float[]>(std::size_t(interleaveFloats));
    // Quality is copied before the engine is created, so the per-deck engine is built the same way
    // as the master's.
    quality = master->quality;
    keep(Reverb_CreateInstance(&engine, int(getSampleRate()), channels, quality));
    takeStateOf(*master);
    // The engine has no bypass, so the master's flag is copied here.
    bypass.store(master->bypass.load());
    sharePaneOf(*master);
}

FxFilterReverb::~FxFilterReverb()
{
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(Reverb_DestroyInstance(&engine));
    }
}

QString FxFilterReverb::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[Reverb].name); }

FxFilterBaseType_enum FxFilterReverb::filterID() const { return Reverb; }

QWidget* FxFilterReverb::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

// The effect hands over planar channels; the engine takes interleaved
// frames, in pieces of the buffer's size, and writes interleaved stereo into
// the same buffer (a mono input sits in its upper half, where the output
// never overtakes it). A refused piece is left as it was.
int FxFilterReverb::processLocked(float** in, float** out, int frames)
{
    // At most two channels are read and written; any further channels are left untouched.
    const int inputs = std::min(channels, 2);
    if (bypass.load()) {
        for (int c = 0; c < inputs; ++c) {
            // When processing is in place, the copy is skipped.
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + frames, out[c]);
            }
        }
        return 0;
    }
    // A piece is half the buffer in frames, because the stereo output takes two floats per frame.
    // With 8820 floats, 10000 frames run as 4410, 4410 and 1180.
    const int piece = interleaveFloats / 2;
    float* buffer = interleave.get();
    for (int done = 0; done < frames; done += piece) {
        const int n = std::min(piece, frames - done);
        // A stereo input starts at offset 0. A mono input of n frames starts at offset n; for
        // example, with n = 4 it sits in floats 4 .. 7, and the output fills floats 0 .. 7.
        float* input = buffer + (2 - inputs) * n;
        for (int k = 0; k < n; ++k) {
            for (int c = 0; c < inputs; ++c) {
                input[k * inputs + c] = in[c][done + k];
            }
        }
        const int result = Reverb_Process(engine, input, buffer, n);
        // The engine's error is returned at once. Earlier pieces are already in out, and this
        // piece and all later ones are not written.
        if (result != 0) {
            return result;
        }
        for (int k = 0; k < n; ++k) {
            for (int c = 0; c < inputs; ++c) {
                // Only the first `inputs` output channels are taken, so a mono output receives the
                // left channel.
                out[c][done + k] = buffer[2 * k + c];
            }
        }
    }
    return 0;
}

float FxFilterReverb::paramLocked(int index) const
{
    // An index outside 0 .. 11 reads as 0.
    return index >= 0 && index < FxFilterReverb_minmax_count ? minmax[std::size_t(index)].getter(engine) : 0.f;
}

int FxFilterReverb::setParamLocked(int index, float value)
{
    // An index outside 0 .. 11 changes nothing and returns the stored last result.
    return index >= 0 && index < FxFilterReverb_minmax_count ? minmax[std::size_t(index)].setter(engine, value)
                                                             : lastResult.load();
}

int FxFilterReverb::setBypassLocked(bool on)
{
    bypass.store(on);
    return lastResult.load();
}

int FxFilterReverb::SetBypass(bool on)
{
    // Unlike setBypassLocked, this takes no mutex; the flag is atomic, and processLocked reads it
    // on every call.
    bypass.store(on);
    return lastResult.load();
}

bool FxFilterReverb::GetBypass() { return bypass.load(); }

int FxFilterReverb::resetLocked()
{
    // Clears the engine's signal state.
    Reverb_Reset(engine);
    return lastResult.load();
}

FxFilterMinMaxRow* FxFilterReverb::rangeRow(int index)
{
    return index >= 0 && index < FxFilterReverb_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterReverb_minmax_struct FxFilterReverb::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    // An unknown index gives a row whose setter and getter are null, so they must not be called.
    return index >= 0 && index < FxFilterReverb_minmax_count ? minmax[std::size_t(index)]
                                                             : FxFilterReverb_minmax_struct{};
}

int FxFilterReverb::SetHold(int hold)
{
    QMutexLocker lock(&mutex);
    // The hold value goes to the engine unchecked.
    return keep(Reverb_SetHold(engine, hold));
}

int FxFilterReverb::GetHold()
{
    QMutexLocker lock(&mutex);
    // Without an engine, the hold reads as off.
    return engine != nullptr ? Reverb_GetHold(engine) : kReverbHoldOff;
}

void FxFilterReverb::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    // Without an engine nothing is loaded, not even the enable flag.
    if (engine == nullptr) {
        return;
    }
    loadEnabledLocked(element);
    for (int p = 0; p < FxFilterReverb_minmax_count; ++p) {
        // Each element is read against the constant default row, not the current ranges.
        loadParamLocked(element.firstChildElement(reverbParamElement(p)), p, FxFilterReverb_minmax[p]);
    }
    bool ok = false;
    // The hold is applied only when the attribute parses as a base-10 integer; otherwise the
    // current hold stays.
    const int hold = element.firstChildElement(QStringLiteral("hold")).attribute(QStringLiteral("value")).toInt(&ok, 10);
    if (ok) {
        keep(Reverb_SetHold(engine, hold));
    }
}

void FxFilterReverb::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterReverb&>(master).minmax; }

void FxFilterReverb::saveConfigLocked(QDomElement& element)
{
    if (engine == nullptr) {
        return;
    }
    // The "enabled" attribute is the inverse of the bypass: 1 when the filter is not bypassed.
    element.setAttribute(QStringLiteral("enabled"), bypass.load() ? 0 : 1);
    for (int p = 0; p < FxFilterReverb_minmax_count; ++p) {
        saveParamLocked(element, reverbParamElement(p), p);
    }
    QDomElement hold = element.ownerDocument().createElement(QStringLiteral("hold"));
    hold.setAttribute(QStringLiteral("value"), Reverb_GetHold(engine));
    element.appendChild(hold);
}

// A new engine at the new rate receives the room, the twelve values and the
// hold mode; its signal state starts afresh.
bool FxFilterReverb::SetSampleRate(int rate)
{
    // At an unchanged rate nothing happens; every path through this method returns true.
    if (float(rate) == getSampleRate()) {
        return true;
    }
    ReverbHandle fresh = nullptr;
    QMutexLocker lock(&mutex);
    // If creation fails or yields no handle, the old engine and the old rate stay in force.
    if (keep(Reverb_CreateInstance(&fresh, rate, channels, quality)) != 0 || fresh == nullptr) {
        return true;
    }
    if (engine != nullptr) {
        // A held tank reads as an endless time: the old engine leaves its
        // hold first so that the time in force before it comes across.
        const int hold = Reverb_GetHold(engine);
        Reverb_SetHold(engine, kReverbHoldOff);
        // The room is set first, so its values are the baseline that the loop compares against.
        Reverb_SetPreset(fresh, Reverb_GetPreset(engine));
        // Values the room already gives stay as the room wrote them (some
        // lie outside what the setters accept, such as room 2's damping).
        for (const FxFilterReverb_minmax_struct& row : minmax) {
            const float value = row.getter(engine);
            if (row.getter(fresh) != value) {
                row.setter(fresh, value);
            }
        }
        // Only the fresh engine gets the hold back, because the old engine is destroyed straight
        // after.
        Reverb_SetHold(fresh, hold);
        keep(Reverb_DestroyInstance(&engine));
    }
    // With no old engine, the fresh engine keeps its creation defaults and no room is loaded.
    engine = fresh;
    sampleRate.store(float(rate));
    return true;
}

void FxFilterReverb::effectWasTurnedOff()
{
    {
        QMutexLocker lock(&mutex);
        // The engine is reset under the lock, before the base class handles the turn-off.
        Reverb_Reset(engine);
    }
    FxFilterBase::effectWasTurnedOff();
}

void FxFilterReverb::doUIConnects() { connectPane(); }

void FxFilterReverb::updateUI() { refreshPane(); }

void FxFilterReverb::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterReverb::receiveResetFilter(bool) { Reset(); }

void FxFilterReverb::receiveHoldChanged(int index)
{
    // An index of -1 is ignored.
    if (index != -1) {
        SetHold(index);
    }
}

void FxFilterReverb::receiveLoadPreset(int index)
{
    // The unsigned comparison rejects negative indices and indices of 7 or more in a single test,
    // because -1 becomes a very large value.
    if (unsigned(index) >= unsigned(kReverbPresets)) {
        return;
    }
    {
        QMutexLocker lock(&mutex);
        keep(Reverb_SetPreset(engine, index));
    }
    // The pane is refreshed after the lock is released, so it shows the new room's values.
    updateUI();
}

// Slider slots number parameters from 0 and ignore the mask.
void FxFilterReverb::receiveParam1Changed(float v, float min, float max, int) { paramChangedFromUI(0, v, min, max); }
void FxFilterReverb::receiveParam2Changed(float v, float min, float max, int) { paramChangedFromUI(1, v, min, max); }
void FxFilterReverb::receiveParam3Changed(float v, float min, float max, int) { paramChangedFromUI(2, v, min, max); }
void FxFilterReverb::receiveParam4Changed(float v, float min, float max, int) { paramChangedFromUI(3, v, min, max); }
void FxFilterReverb::receiveParam5Changed(float v, float min, float max, int) { paramChangedFromUI(4, v, min, max); }
void FxFilterReverb::receiveParam6Changed(float v, float min, float max, int) { paramChangedFromUI(5, v, min, max); }
void FxFilterReverb::receiveParam7Changed(float v, float min, float max, int) { paramChangedFromUI(6, v, min, max); }
void FxFilterReverb::receiveParam8Changed(float v, float min, float max, int) { paramChangedFromUI(7, v, min, max); }
void FxFilterReverb::receiveParam9Changed(float v, float min, float max, int) { paramChangedFromUI(8, v, min, max); }
void FxFilterReverb::receiveParam10Changed(float v, float min, float max, int) { paramChangedFromUI(9, v, min, max); }
void FxFilterReverb::receiveParam11Changed(float v, float min, float max, int) { paramChangedFromUI(10, v, min, max); }
void FxFilterReverb::receiveParam12Changed(float v, float min, float max, int) { paramChangedFromUI(11, v, min, max); }

// Mapping slots number parameters from 1.
void FxFilterReverb::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }
void FxFilterReverb::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }
void FxFilterReverb::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }
void FxFilterReverb::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }
void FxFilterReverb::receiveParam5MappingChanged(int index) { updateParamMap(index, 5); }
void FxFilterReverb::receiveParam6MappingChanged(int index) { updateParamMap(index, 6); }
void FxFilterReverb::receiveParam7MappingChanged(int index) { updateParamMap(index, 7); }
void FxFilterReverb::receiveParam8MappingChanged(int index) { updateParamMap(index, 8); }
void FxFilterReverb::receiveParam9MappingChanged(int index) { updateParamMap(index, 9); }
void FxFilterReverb::receiveParam10MappingChanged(int index) { updateParamMap(index, 10); }
void FxFilterReverb::receiveParam11MappingChanged(int index) { updateParamMap(index, 11); }
void FxFilterReverb::receiveParam12MappingChanged(int index) { updateParamMap(index, 12); }

} // namespace dj::audio

#include "moc_fx_filter_reverb.cpp"
