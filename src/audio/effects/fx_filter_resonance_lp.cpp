/*
 * Builds the Resonance filter on its oscillator-engine base. The range table holds the defaults of
 * the four parameters, and each constructor creates a CResonanceLpIf engine and applies fixed
 * start settings; a per-deck copy also takes over the master's state and pane. Before each process
 * call, when row 1 is in tempo mode and a deck tempo is present, the oscillator frequency is
 * stepped from the bar division list, and then the engine runs. The pane slots forward slider and
 * mapping changes by parameter number, and the tempo checkbox flips row 1's isBpm under the mutex
 * before refreshing the pane.
 */
#include "audio/effects/fx_filter_resonance_lp.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace dj::audio {

// Each row is index, min, centre, max, isInt, isBpm. For row 0 the effect scale maps 0 to 20 Hz,
// 500 to 2000 Hz and 1000 to 19980 Hz. Row 1 starts in tempo mode, so its 0 .. 20 span with centre
// 10 is read as an index into the division list.
const FxFilterResonanceLp_minmax_struct FxFilterResonanceLp_minmax[FxFilterResonanceLp_minmax_count] = {
    {0, 20.f, 2000.f, 19980.f, false, false},
    {1, 0.f, 10.f, 20.f, false, true},
    {2, 20.f, 2000.f, 20000.f, false, false},
    {3, 0.f, 2.f, 4.f, false, false},
};

namespace {
// The oscillator frequency row: processLocked reads its isBpm flag on every call, and
// receiveUseBPM sets it.
constexpr int kSweepFrequencyRow = 1;
}

// The engine must be non-null; makeEngine calls this only after creation produced an engine.
void initResonanceLpFilter(CResonanceLpIf* engine)
{
    engine->SetLfoType(kFxLfoNone);
    engine->SetLfoPhaseBetweenChannels(kFxPhase90);
    engine->SetParam(CResonanceLpIf::kDepth, 5000.f);
    engine->SetParam(CResonanceLpIf::kModulationFreq, 0.2f);
    engine->SetParam(CResonanceLpIf::kCutOff, 1000.f);
    engine->SetParam(CResonanceLpIf::kResonance, 3.f);
    engine->SetAddDenormalNoise(true);
    engine->SetBypass(false);
}

FxFilterResonanceLp::FxFilterResonanceLp(float rate, int channelCount)
    : FxFilterLfoEngine(rate, channelCount)
{
    // If creation fails, engine stays null and the start settings are skipped.
    makeEngine();
    // Each filter holds its own copy of the range table, so range edits never touch the constant
    // defaults.
    std::copy(std::begin(FxFilterResonanceLp_minmax), std::end(FxFilterResonanceLp_minmax), minmax.begin());
}

FxFilterResonanceLp::FxFilterResonanceLp(FxFilterResonanceLp* master)
    : FxFilterLfoEngine(master)
{
    // The engine is created first, so it exists when the master's state is taken over.
    makeEngine();
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterResonanceLp::~FxFilterResonanceLp()
{
    // The engine is destroyed under the mutex, so no locked call can run against it at the same
    // time.
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CResonanceLpIf::DestroyInstance(engine));
    }
}

void FxFilterResonanceLp::makeEngine()
{
    keep(CResonanceLpIf::CreateInstance(engine, getSampleRate(), channels));
    if (engine != nullptr) {
        initResonanceLpFilter(engine);
    }
}

QString FxFilterResonanceLp::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[Resonance].name); }

FxFilterBaseType_enum FxFilterResonanceLp::filterID() const { return Resonance; }

QWidget* FxFilterResonanceLp::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

int FxFilterResonanceLp::processLocked(float** in, float** out, int frames)
{
    // Without tempo mode or a deck tempo source, the oscillator frequency keeps its last value.
    if (minmax[kSweepFrequencyRow].isBpm && deckBpm != nullptr) {
        tempoFrequencyStepLocked(g_resonance_bpm_list, g_resonance_bpm_count, CResonanceLpIf::kModulationFreq);
    }
    return engine->Process(in, out, frames);
}

FxFilterMinMaxRow* FxFilterResonanceLp::rangeRow(int index)
{
    // An index outside 0 .. 3 gives null, and callers must check for it.
    return index >= 0 && index < FxFilterResonanceLp_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterResonanceLp_minmax_struct FxFilterResonanceLp::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    // An unknown index yields a value-initialised row, with zero values and false flags.
    return row != nullptr ? *row : FxFilterResonanceLp_minmax_struct{};
}

void FxFilterResonanceLp::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    loadElementLocked(element, FxFilterResonanceLp_minmax, FxFilterResonanceLp_minmax_count);
}

// The cast holds only when the master is also a FxFilterResonanceLp.
void FxFilterResonanceLp::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterResonanceLp&>(master).minmax; }

void FxFilterResonanceLp::saveConfigLocked(QDomElement& element)
{
    saveElementLocked(element, FxFilterResonanceLp_minmax_count);
}

bool FxFilterResonanceLp::SetSampleRate(int rate)
{
    // A rate change keeps the user's settings, the bypass included.
    return replaceEngineForRate(engine, rate, [](const CResonanceLpIf* old, CResonanceLpIf& fresh) {
        // With no old engine there is nothing to copy, so the fresh engine is left as it is.
        if (old == nullptr) {
            return;
        }
        copySettings(*old, fresh);
    });
}

void FxFilterResonanceLp::doUIConnects() { connectPane(); }

void FxFilterResonanceLp::updateUI() { refreshPane(); }

void FxFilterResonanceLp::sliderChanged(int index, float value, float min, float max)
{
    // Passing the bar list lets a slider on a tempo-mode row choose a division instead of a
    // frequency.
    frequencySliderChanged(index, value, min, max, g_resonance_bpm_list, g_resonance_bpm_count);
}

void FxFilterResonanceLp::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterResonanceLp::receiveResetFilter(bool) { Reset(); }

void FxFilterResonanceLp::receiveParam1Changed(float value, float min, float max, int)
{
    // Slider slots number parameters from 0 and ignore the mask.
    sliderChanged(0, value, min, max);
}

void FxFilterResonanceLp::receiveParam2Changed(float value, float min, float max, int)
{
    sliderChanged(1, value, min, max);
}

void FxFilterResonanceLp::receiveParam3Changed(float value, float min, float max, int)
{
    sliderChanged(2, value, min, max);
}

void FxFilterResonanceLp::receiveParam4Changed(float value, float min, float max, int)
{
    sliderChanged(3, value, min, max);
}

// Mapping slots number parameters from 1.
void FxFilterResonanceLp::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterResonanceLp::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterResonanceLp::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterResonanceLp::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterResonanceLp::receiveUseBPM(bool checked)
{
    {
        // The flag is written under the lock because processLocked reads it; the pane refresh runs
        // only after the lock is released.
        QMutexLocker lock(&mutex);
        minmax[kSweepFrequencyRow].isBpm = checked;
    }
    updateUI();
}

} // namespace dj::audio

#include "moc_fx_filter_resonance_lp.cpp"
