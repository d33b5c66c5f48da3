/*
 * Puts one chorus/flanger engine into a chain as a filter built on the LFO engine base. Each new
 * engine starts at the default chorus preset. When row 1 is in tempo mode and a deck tempo is
 * attached, each processed block first lets the base's tempo step set the engine's modulation
 * frequency from the bar division list. LoadConfig and saveConfigLocked go through the base's
 * element helpers with the nine-row table. A rate change moves the preset and then the settings to
 * a fresh engine. All nine slider slots meet in sliderChanged, and the preset and tempo slots
 * change engine or row state and then refresh the pane.
 */
#include "audio/effects/fx_filter_chorus_flanger.h"

#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace dj::audio {

// Row 1, the oscillator frequency, is the only row whose last flag is set, so a filter built from
// this table starts in tempo mode. Rows 7 and 8 place their centre at 0.05, well off the midpoint
// of 0 .. 1.
const FxFilterChorusFlanger_minmax_struct FxFilterChorusFlanger_minmax[FxFilterChorusFlanger_minmax_count] = {
    {0, 0.f, 0.05f, 0.1f, false, false},        {1, 0.f, 10.f, 20.f, false, true},
    {2, 0.f, 0.075f, 0.15f, false, false},      {3, -0.9999f, 0.f, 0.9999f, false, false},
    {4, 0.f, 0.5f, 1.f, false, false},          {5, 0.f, 0.5f, 1.f, false, false},
    {6, 0.f, 0.49995f, 0.9999f, false, false},  {7, 0.f, 0.05f, 1.f, false, false},
    {8, 0.f, 0.05f, 1.f, false, false},
};

namespace {

constexpr int kFrequencyRow = 1;

} // namespace

FxFilterChorusFlanger::FxFilterChorusFlanger(float rate, int channelCount)
    : FxFilterLfoEngine(rate, channelCount)
{
    // The master's engine exists before the rows are copied. A failed creation leaves engine null,
    // and makeEngine then skips the preset.
    makeEngine();
    std::copy(std::begin(FxFilterChorusFlanger_minmax), std::end(FxFilterChorusFlanger_minmax), minmax.begin());
}

FxFilterChorusFlanger::FxFilterChorusFlanger(FxFilterChorusFlanger* master)
    : FxFilterLfoEngine(master)
{
    // makeEngine first gives the copy an engine at the default chorus preset, so the state that
    // takeStateOf transfers has an engine to land in.
    makeEngine();
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterChorusFlanger::~FxFilterChorusFlanger()
{
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CChorusFlangerIf::DestroyInstance(engine));
    }
}

void FxFilterChorusFlanger::makeEngine()
{
    // Uses the base's rate and channels, so the same code serves the master and the copy.
    keep(CChorusFlangerIf::CreateInstance(engine, getSampleRate(), channels));
    if (engine != nullptr) {
        engine->SetPreset(CChorusFlangerIf::kDefaultChorus);
    }
}

QString FxFilterChorusFlanger::filterIDString() const
{
    return QString::fromLatin1(FxFilterBaseTypes[ChorusFlanger].name);
}

FxFilterBaseType_enum FxFilterChorusFlanger::filterID() const { return ChorusFlanger; }

QWidget* FxFilterChorusFlanger::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

// ---------------------------------------------------------------- processing

int FxFilterChorusFlanger::processLocked(float** in, float** out, int frames)
{
    // Both conditions must hold. Without a deck tempo pointer, or outside tempo mode, the engine
    // keeps whatever frequency it last had.
    if (minmax[kFrequencyRow].isBpm && deckBpm != nullptr) {
        tempoFrequencyStepLocked(g_chorus_bpm_list, g_chorus_bpm_count, CChorusFlangerIf::kModulationFreq);
    }
    return engine->Process(in, out, frames);
}

// ---------------------------------------------------------------- engine hooks

FxFilterMinMaxRow* FxFilterChorusFlanger::rangeRow(int index)
{
    // Indexes outside 0 .. 8 give null.
    return index >= 0 && index < FxFilterChorusFlanger_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterChorusFlanger_minmax_struct FxFilterChorusFlanger::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    return row != nullptr ? *row : FxFilterChorusFlanger_minmax_struct{};
}

int FxFilterChorusFlanger::GetPreset()
{
    QMutexLocker lock(&mutex);
    // The preset enum is returned as an int, and 0 when there is no engine.
    return engine != nullptr ? int(engine->GetPreset()) : 0;
}

float FxFilterChorusFlanger::tempoPeriod()
{
    // Reads lastBpm under the mutex, because processLocked, which runs with the mutex held, is
    // where tempo mode does its work.
    QMutexLocker lock(&mutex);
    return lastBpm;
}

// ---------------------------------------------------------------- XML

void FxFilterChorusFlanger::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    // The static table supplies the defaults for values that are missing or do not convert.
    loadElementLocked(element, FxFilterChorusFlanger_minmax, FxFilterChorusFlanger_minmax_count);
}

void FxFilterChorusFlanger::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterChorusFlanger&>(master).minmax; }

// All nine rows are written through the base's element helper.
void FxFilterChorusFlanger::saveConfigLocked(QDomElement& element) { saveElementLocked(element, FxFilterChorusFlanger_minmax_count); }

// ---------------------------------------------------------------- rate change

bool FxFilterChorusFlanger::SetSampleRate(int rate)
{
    // A rate change keeps the user's settings, the preset and the bypass included.
    return replaceEngineForRate(engine, rate, [](const CChorusFlangerIf* old, CChorusFlangerIf& fresh) {
        // With no old engine, the fresh one stays as CreateInstance made it. It does not get the
        // default chorus preset, because only makeEngine sets that.
        if (old == nullptr) {
            return;
        }
        // The preset first: it resets the oscillator, which the settings
        // then bring back.
        fresh.SetPreset(old->GetPreset());
        // copySettings runs after SetPreset, so the old settings overwrite what the preset
        // changed.
        copySettings(*old, fresh);
    });
}

// ---------------------------------------------------------------- pane

void FxFilterChorusFlanger::doUIConnects() { connectPane(); }

// Rebuilds the pane from the filter's current state; preset and tempo changes call this.
void FxFilterChorusFlanger::updateUI() { refreshPane(); }

void FxFilterChorusFlanger::sliderChanged(int index, float value, float min, float max)
{
    // Every slider, frequency or not, goes through the base's frequency helper with the bar tempo
    // list. The helper receives the 0-based index.
    frequencySliderChanged(index, value, min, max, g_chorus_bpm_list, g_chorus_bpm_count);
}

void FxFilterChorusFlanger::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterChorusFlanger::receiveResetFilter(bool) { Reset(); }

// The mask is ignored; slot N passes index N - 1.
void FxFilterChorusFlanger::receiveParam1Changed(float value, float min, float max, int)
{
    sliderChanged(0, value, min, max);
}

void FxFilterChorusFlanger::receiveParam2Changed(float value, float min, float max, int)
{
    sliderChanged(1, value, min, max);
}

void FxFilterChorusFlanger::receiveParam3Changed(float value, float min, float max, int)
{
    sliderChanged(2, value, min, max);
}

void FxFilterChorusFlanger::receiveParam4Changed(float value, float min, float max, int)
{
    sliderChanged(3, value, min, max);
}

void FxFilterChorusFlanger::receiveParam5Changed(float value, float min, float max, int)
{
    sliderChanged(4, value, min, max);
}

void FxFilterChorusFlanger::receiveParam6Changed(float value, float min, float max, int)
{
    sliderChanged(5, value, min, max);
}

void FxFilterChorusFlanger::receiveParam7Changed(float value, float min, float max, int)
{
    sliderChanged(6, value, min, max);
}

void FxFilterChorusFlanger::receiveParam8Changed(float value, float min, float max, int)
{
    sliderChanged(7, value, min, max);
}

void FxFilterChorusFlanger::receiveParam9Changed(float value, float min, float max, int)
{
    sliderChanged(8, value, min, max);
}

// Mapping numbers start at 1, one above the slider indexes.
void FxFilterChorusFlanger::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterChorusFlanger::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterChorusFlanger::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterChorusFlanger::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterChorusFlanger::receiveParam5MappingChanged(int index) { updateParamMap(index, 5); }

void FxFilterChorusFlanger::receiveParam6MappingChanged(int index) { updateParamMap(index, 6); }

void FxFilterChorusFlanger::receiveParam7MappingChanged(int index) { updateParamMap(index, 7); }

void FxFilterChorusFlanger::receiveParam8MappingChanged(int index) { updateParamMap(index, 8); }

void FxFilterChorusFlanger::receiveParam9MappingChanged(int index) { updateParamMap(index, 9); }

void FxFilterChorusFlanger::receiveLoadPreset(int index)
{
    // Only 0 .. kNumOfPresets - 1 are accepted. Any other index changes nothing and does not
    // refresh the pane.
    if (index < 0 || index >= CChorusFlangerIf::kNumOfPresets) {
        return;
    }
    {
        QMutexLocker lock(&mutex);
        if (engine != nullptr) {
            // The engine's result is kept. The pane refresh below runs after the lock is released,
            // so it never runs under this filter's mutex.
            keep(engine->SetPreset(CChorusFlangerIf::ChFlPreset_t(index)));
        }
    }
    updateUI();
}

void FxFilterChorusFlanger::receiveUseBPM(bool checked)
{
    {
        QMutexLocker lock(&mutex);
        // The flag is changed under the mutex because processLocked reads it with the mutex held.
        // The next block follows the tempo when a deck tempo is attached.
        minmax[kFrequencyRow].isBpm = checked;
    }
    updateUI();
}

} // namespace dj::audio

#include "moc_fx_filter_chorus_flanger.cpp"
