/*
 * Wraps one phaser engine as a filter with nine parameter rows: rows 0 to 7 go to the engine's
 * parameters, and row 8 is the stage count, handled through GetNumOfStages and SetNumOfStages.
 * Every slider slot goes through frequencySliderChanged. When row 1's tempo flag is on, its value
 * picks a division of g_phaser_bpm_list, and while processing a filter with a deck derives the
 * sweep frequency from the deck's tempo again. Configuration load and save and rate changes carry
 * the stage count alongside the shared oscillator settings.
 */
#include "audio/effects/fx_filter_phaser.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

namespace dj::audio {

// Default ranges, copied into each new filter's own minmax; row 1 is the sweep frequency row and
// row 8 the stage count.
const FxFilterPhaser_minmax_struct FxFilterPhaser_minmax[FxFilterPhaser_minmax_count] = {
    {0, 0.f, 0.5f, 1.f, false, false},    {1, 0.f, 10.f, 20.f, false, true},   {2, 0.f, 0.5f, 0.9999f, false, false},
    {3, 0.f, 0.5f, 1.f, false, false},    {4, 0.f, 0.5f, 1.f, false, false},   {5, 0.f, 0.5f, 0.9999f, false, false},
    {6, 0.f, 0.5f, 1.f, false, false},    {7, 0.f, 0.5f, 1.f, false, false},   {8, 1.f, 5.f, 10.f, true, false},
};

namespace {
constexpr int kPhaserSweepRow = 1;
constexpr int kStagesRow = 8;
} // namespace

// The engine is built before the ranges are copied; if creation fails, `engine` stays null and the
// guarded hooks report kBadArgument or 0.
FxFilterPhaser::FxFilterPhaser(float rate, int channelCount)
    : FxFilterLfoEngine(rate, channelCount)
{
    makeEngine();
    std::copy(std::begin(FxFilterPhaser_minmax), std::end(FxFilterPhaser_minmax), minmax.begin());
}

// A per-deck copy gets a fresh engine, set to sine like any new one, before it takes the master's
// state and pane.
FxFilterPhaser::FxFilterPhaser(FxFilterPhaser* master)
    : FxFilterLfoEngine(master)
{
    makeEngine();
    takeStateOf(*master);
    sharePaneOf(*master);
}

FxFilterPhaser::~FxFilterPhaser()
{
    // The engine is destroyed under the mutex that the Locked hooks run with, so it is not freed
    // in the middle of a hook.
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CPhaserIf::DestroyInstance(engine));
    }
}

void FxFilterPhaser::makeEngine()
{
    keep(CPhaserIf::CreateInstance(engine, getSampleRate(), channels));
    if (engine != nullptr) {
        engine->SetLfoType(kFxLfoSine);
    }
}

QString FxFilterPhaser::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[Phaser].name); }

FxFilterBaseType_enum FxFilterPhaser::filterID() const { return Phaser; }

QWidget* FxFilterPhaser::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

int FxFilterPhaser::processLocked(float** in, float** out, int frames)
{
    // The tempo step runs only in tempo mode and only with a deck; a master in tempo mode keeps
    // the frequency its slider set at 90 BPM.
    if (minmax[kPhaserSweepRow].isBpm && deckBpm != nullptr) {
        tempoFrequencyStepLocked(g_phaser_bpm_list, g_phaser_bpm_count, CPhaserIf::kModulationFreq);
    }
    return engine->Process(in, out, frames);
}

float FxFilterPhaser::paramLocked(int index) const
{
    // Row 8 is read with GetNumOfStages instead of GetParam.
    if (index == kStagesRow) {
        return engine != nullptr ? float(engine->GetNumOfStages()) : 0.f;
    }
    return FxFilterLfoEngine::paramLocked(index);
}

int FxFilterPhaser::setUIValueLocked(int index, float value)
{
    if (index == kStagesRow) {
        // The slider value is truncated, so 5.9 sets 5 stages.
        return engine != nullptr ? engine->SetNumOfStages(int(value)) : CPhaserIf::kBadArgument;
    }
    return setParamLocked(index, value);
}

FxFilterMinMaxRow* FxFilterPhaser::rangeRow(int index)
{
    // Indices outside 0..8 give nullptr, which makes frequencySliderChanged ignore the change.
    return index >= 0 && index < FxFilterPhaser_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterPhaser_minmax_struct FxFilterPhaser::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    // Copied under the mutex; an index outside the table gives a value-initialised row.
    return row != nullptr ? *row : FxFilterPhaser_minmax_struct{};
}

int FxFilterPhaser::SetNumOfStages(int stages)
{
    QMutexLocker lock(&mutex);
    return keep(engine != nullptr ? engine->SetNumOfStages(stages) : CPhaserIf::kBadArgument);
}

int FxFilterPhaser::GetNumOfStages()
{
    QMutexLocker lock(&mutex);
    return engine != nullptr ? engine->GetNumOfStages() : 0;
}

void FxFilterPhaser::loadOwnAttributesLocked(QDomElement const& element)
{
    bool ok = false;
    const int stages = element.attribute(QStringLiteral("number-of-stages")).toInt(&ok, 10);
    if (ok) {
        // Reached only through loadElementLocked, which has already returned when the engine is
        // null.
        keep(engine->SetNumOfStages(stages));
    }
}

void FxFilterPhaser::saveOwnAttributesLocked(QDomElement& element) const
{
    element.setAttribute(QStringLiteral("number-of-stages"), engine->GetNumOfStages());
}

void FxFilterPhaser::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    // Reads "enabled", the oscillator attributes, "number-of-stages", then "param1" to "param9".
    loadElementLocked(element, FxFilterPhaser_minmax, FxFilterPhaser_minmax_count);
}

void FxFilterPhaser::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterPhaser&>(master).minmax; }

void FxFilterPhaser::saveConfigLocked(QDomElement& element) { saveElementLocked(element, FxFilterPhaser_minmax_count); }

bool FxFilterPhaser::SetSampleRate(int rate)
{
    // A rate change keeps the user's settings, the stage count and the bypass included.
    return replaceEngineForRate(engine, rate, [](const CPhaserIf* old, CPhaserIf& fresh) {
        if (old == nullptr) {
            return;
        }
        copySettings(*old, fresh);
        // copySettings does not touch the stage count, so it is carried over here.
        fresh.SetNumOfStages(old->GetNumOfStages());
    });
}

void FxFilterPhaser::doUIConnects() { connectPane(); }

void FxFilterPhaser::updateUI() { refreshPane(); }

void FxFilterPhaser::sliderChanged(int index, float value, float min, float max)
{
    frequencySliderChanged(index, value, min, max, g_phaser_bpm_list, g_phaser_bpm_count);
}

void FxFilterPhaser::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterPhaser::receiveResetFilter(bool) { Reset(); }

// The mask argument is unused; slot N drives row N - 1.
void FxFilterPhaser::receiveParam1Changed(float value, float min, float max, int) { sliderChanged(0, value, min, max); }

void FxFilterPhaser::receiveParam2Changed(float value, float min, float max, int) { sliderChanged(1, value, min, max); }

void FxFilterPhaser::receiveParam3Changed(float value, float min, float max, int) { sliderChanged(2, value, min, max); }

void FxFilterPhaser::receiveParam4Changed(float value, float min, float max, int) { sliderChanged(3, value, min, max); }

void FxFilterPhaser::receiveParam5Changed(float value, float min, float max, int) { sliderChanged(4, value, min, max); }

void FxFilterPhaser::receiveParam6Changed(float value, float min, float max, int) { sliderChanged(5, value, min, max); }

void FxFilterPhaser::receiveParam7Changed(float value, float min, float max, int) { sliderChanged(6, value, min, max); }

void FxFilterPhaser::receiveParam8Changed(float value, float min, float max, int) { sliderChanged(7, value, min, max); }

void FxFilterPhaser::receiveParam9Changed(float value, float min, float max, int) { sliderChanged(8, value, min, max); }

// Mapping slots pass the one-based slot number, unlike the zero-based rows of the value slots.
void FxFilterPhaser::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterPhaser::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterPhaser::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterPhaser::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterPhaser::receiveParam5MappingChanged(int index) { updateParamMap(index, 5); }

void FxFilterPhaser::receiveParam6MappingChanged(int index) { updateParamMap(index, 6); }

void FxFilterPhaser::receiveParam7MappingChanged(int index) { updateParamMap(index, 7); }

void FxFilterPhaser::receiveParam8MappingChanged(int index) { updateParamMap(index, 8); }

void FxFilterPhaser::receiveParam9MappingChanged(int index) { updateParamMap(index, 9); }

void FxFilterPhaser::receiveUseBPM(bool checked)
{
    {
        QMutexLocker lock(&mutex);
        // The flag is read in processLocked; the lock is released before updateUI refreshes the
        // pane.
        minmax[kPhaserSweepRow].isBpm = checked;
    }
    updateUI();
}

} // namespace dj::audio

#include "moc_fx_filter_phaser.cpp"
