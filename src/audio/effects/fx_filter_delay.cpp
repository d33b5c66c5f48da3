/*
 * Implements the delay filter around one delay engine built with 8 s lines, plus an optional tempo
 * mode that hides each delay change behind a fade through the dry signal. Control-side methods
 * such as sliderChanged, SetSampleRate and the state getters take the filter's mutex before
 * touching the engine or the fade state. In tempo mode on a deck, processLocked cuts the block
 * into pieces no longer than the dry buffers. Each piece goes through tempoBlockLocked, which
 * copies the dry input, runs the engine through engineRunLocked and mixes in the dry copy with
 * blendDryLocked. transitionPos and transitionLen carry the fade from block to block, and
 * resetPending carries a deferred reset from effectWasTurnedOff to the next processed block.
 */
#include "audio/effects/fx_filter_delay.h"

#include "app/base/settings_manager.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/effects/delay/delay_if.h"
#include "platform/sound/sound.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>

namespace dj::audio {

// Nine range rows, one per filter parameter in slider order (receiveParam1Changed updates row 0);
// row 2 is the mean delay, whose isBpm flag sliderChanged and processLocked consult.
const FxFilterDelay_minmax_struct FxFilterDelay_minmax[FxFilterDelay_minmax_count] = {
    {0, 0.f, 0.f, 0.f, false, false},          {1, 0.1f, 0.7f, 10.f, false, false},
    {2, 0.f, 4.f, 8.f, false, true},           {3, 0.f, 0.49995f, 0.9999f, false, false},
    {4, 0.f, 0.5f, 1.f, false, false},         {5, 0.f, 0.5f, 1.f, false, false},
    {6, 0.f, 0.49995f, 0.9999f, false, false}, {7, 0.f, 0.5f, 1.f, false, false},
    {8, 0.f, 0.5f, 1.f, false, false},
};

// Each length is a fraction of a four-beat bar, turned into seconds as fraction × 4 × 60 / bpm; at
// 120 bpm "1/4" gives 0.25 × 4 × 0.5 = 0.5 s. Slider values index this table after clamping to 0
// .. 6.
const FxFilterBpmRow g_delay_bpm_list[g_delay_bpm_count] = {
    {"1/32", 0.03125f}, {"1/16", 0.0625f}, {"1/8", 0.125f}, {"3/16", 0.1875f},
    {"1/4", 0.25f},     {"3/8", 0.375f},   {"4/4", 1.0f},
};

// Every rate-taking constructor overwrites this; tempoTarget clamps against it, so the rate of the
// newest filter sets the bound for all of them.
std::atomic<float> g_actual_max_delay{8.0f};
// Static, so one value governs every delay filter; only the rate-taking constructor rereads the
// setting, and lengthFor turns the value into samples.
std::atomic<int> FxFilterDelay::TRANSITION_DURATION_IN_MILISECONDS{150};

namespace {

// Index of the mean-delay row in minmax; its isBpm flag turns tempo mode on.
constexpr int kMeanDelayRow = 2;
// Line length in seconds used for every engine creation, and by longestDelayAt, so the delay bound
// matches the engine.
constexpr float kLineSeconds = 8.f;
// Longest accepted transition setting, ms: a minute of fade keeps the
// length in samples far inside an int at any rate.
constexpr int kLongestTransitionMs = 60000;
// Dry-copy length in ms; at 48 kHz this is 4800 frames, unless snd::kMaxBlockFrames is larger.
constexpr double kDryBufferMs = 100.0;

// The longest delay whose tap stays inside lines built for 8 s at `rate`.
float longestDelayAt(float rate)
{
    // The ring capacity for 8 s at this rate; a tap must stay one sample short of it, hence
    // capacity - 1 samples, divided by the rate to give seconds.
    const int capacity = CRingBuffer<float>::CapacityFor(static_cast<unsigned int>(kLineSeconds * rate));
    return float(capacity - 1) / rate;
}

} // namespace

// Text that does not parse as a base-10 integer, empty text included, keeps the current value
// silently; values outside 0 .. 60000 keep it and log a debug message.
void FxFilterDelay::readTransitionSetting()
{
    const QString text = dj::settings_manager::instance()->get_property(
        dj::SETTINGS_effects, QStringLiteral("delay-transition-duration-in-ms"));
    bool ok = false;
    const int ms = text.toInt(&ok, 10);
    if (!ok) {
        return;
    }
    if (ms < 0 || ms > kLongestTransitionMs) {
        qDebug() << "delay-transition-duration-in-ms out of range, kept" << TRANSITION_DURATION_IN_MILISECONDS.load()
                 << ":" << text;
        return;
    }
    TRANSITION_DURATION_IN_MILISECONDS.store(ms);
}

// The setting is read before lengthFor converts it to samples, and the engine is made from the
// base's rate before the ranges and dry buffers are set up.
FxFilterDelay::FxFilterDelay(float rate, int channelCount)
    : FxFilterLfoEngine(rate, channelCount)
{
    readTransitionSetting();
    makeEngine();
    g_actual_max_delay.store(longestDelayAt(rate));
    std::copy(std::begin(FxFilterDelay_minmax), std::end(FxFilterDelay_minmax), minmax.begin());
    transitionLen = lengthFor(rate);
    makeDryBuffers();
}

// Reads no setting: the fade length comes from the shared value as it stands.
FxFilterDelay::FxFilterDelay(FxFilterDelay* master)
    : FxFilterLfoEngine(master)
{
    makeEngine();
    takeStateOf(*master);
    sharePaneOf(*master);
    transitionLen = lengthFor(getSampleRate());
    makeDryBuffers();
}

FxFilterDelay::~FxFilterDelay()
{
    // Holding the mutex here means no other holder of it is inside the engine while the engine is
    // destroyed.
    QMutexLocker lock(&mutex);
    if (engine != nullptr) {
        keep(CDelayIf::DestroyInstance(engine));
    }
}

void FxFilterDelay::makeEngine()
{
    // The creation result goes to keep, and the LFO type is set only when an engine came back.
    keep(CDelayIf::CreateInstance(engine, getSampleRate(), channels, kLineSeconds, 0.f));
    if (engine != nullptr) {
        engine->SetLfoType(kFxLfoSine);
    }
}

void FxFilterDelay::makeDryBuffers()
{
    // Room for every block the sound layer hands over, so that the audio
    // thread never allocates; longer blocks are processed in pieces.
    const int frames = std::max(int(double(getSampleRate()) / 1000.0 * kDryBufferMs), int(snd::kMaxBlockFrames));
    // There are only two dry buffers, so at most channels 0 and 1 are blended; any further
    // channels carry the engine output alone.
    for (std::vector<float>& buffer : dry) {
        buffer.assign(std::size_t(frames), 0.f);
    }
    // One offset pointer per channel for engineRunLocked; a negative channel count gives empty
    // vectors.
    inAt.assign(std::size_t(std::max(channels, 0)), nullptr);
    outAt.assign(std::size_t(std::max(channels, 0)), nullptr);
}

int FxFilterDelay::lengthFor(float rate) const
{
    // Milliseconds times rate over 1000, truncated: 150 ms at 44100 Hz gives 6615 samples. 0 ms
    // gives 0, which makes tempo changes switch at once with no fade.
    return int(double(float(TRANSITION_DURATION_IN_MILISECONDS.load()) * rate) / 1000.0);
}

QString FxFilterDelay::filterIDString() const { return QString::fromLatin1(FxFilterBaseTypes[Delay].name); }

FxFilterBaseType_enum FxFilterDelay::filterID() const { return Delay; }

QWidget* FxFilterDelay::GetSettingsUi(QWidget* parent) { return settingsPane(parent); }

// ---------------------------------------------------------------- processing

int FxFilterDelay::processLocked(float** in, float** out, int frames)
{
    // Performs a reset that effectWasTurnedOff left pending because the mutex was busy; exchange
    // clears the flag in the same step, so the reset happens once.
    if (resetPending.exchange(false)) {
        engine->Reset();
    }
    // Tempo mode needs the flag on the mean-delay row and a deck tempo source, and an empty block
    // skips the fade logic as well.
    if (!minmax[kMeanDelayRow].isBpm || deckBpm == nullptr || frames < 1) {
        // A master (no deck) runs with the delay in force.
        return engine->Process(in, out, frames);
    }
    // A block longer than the dry buffers is cut into pieces: with room 4800 and 10000 frames, the
    // pieces are 4800, 4800 and 400. Only the last piece's engine result is returned.
    const int room = int(dry[0].size());
    int result = 0;
    for (int from = 0; from < frames; from += room) {
        result = tempoBlockLocked(in, out, from, std::min(room, frames - from));
    }
    return result;
}

float FxFilterDelay::tempoTarget() const
{
    float bpm = 0.f;
    // A missing, zero, negative or non-finite tempo returns the delay already in force, so no fade
    // starts.
    if (!deckTempo(bpm) || !std::isfinite(bpm) || !(bpm > 0.f)) {
        return lastBpm;
    }
    const float fraction = bpmRow(g_delay_bpm_list, g_delay_bpm_count, bpmIndex.load()).length;
    // Seconds per beat times four beats times the bar fraction: 128 bpm with "1/8" gives 60/128 ×
    // 4 × 0.125 ≈ 0.234 s.
    const float target = 60.f / bpm * 4.f * fraction;
    // Clamped to the longest delay the lines can hold, so a slow tempo with "4/4" cannot ask for
    // more than that.
    return std::clamp(target, 0.f, g_actual_max_delay.load());
}

int FxFilterDelay::tempoBlockLocked(float** in, float** out, int from, int frames)
{
    // The dry copy is taken before the engine writes to out, so it still holds the input even
    // where out and in share storage.
    const int blended = std::min(channels, 2);
    for (int c = 0; c < blended; ++c) {
        std::copy(in[c] + from, in[c] + from + frames, dry[std::size_t(c)].begin());
    }
    const float target = tempoTarget();
    // transitionPos climbs to transitionLen while the output fades to dry, then falls back to 0
    // while the echo returns. A new target that arrives mid fade-in resumes the fade-out from the
    // current position, so the dry share never jumps.
    const int length = transitionLen;
    int result = 0;
    int done = 0;
    if (target != lastBpm && transitionPos != length) {
        // Fade-out with the old delay in force.
        done = std::min(length - transitionPos, frames);
        result = engineRunLocked(in, out, from, done);
        // The dry share rises by one step per sample from (transitionPos + 1) / transitionLen and
        // reaches 1 at the length. With length 6615 and 512-frame blocks, the 13th block fades 471
        // frames, switches, and fades back in over its last 41.
        blendDryLocked(out, from, 0, done, transitionPos + 1, 1);
        transitionPos += done;
    }
    if (target != lastBpm && transitionPos == length) {
        // Fully dry: switch.
        result = engine->SetParam(CDelayIf::kMeanDelay, target);
        if (result == CDelayIf::kOk) {
            lastBpm = target;
        }
    }
    if (done < frames) {
        // Fade-in or steady state.
        result = engineRunLocked(in, out, from + done, frames - done);
        // The dry share falls from (transitionPos - 1) / transitionLen. In steady state
        // transitionPos is 0, so f is 0 and the output is the engine's alone.
        const int f = std::min(transitionPos, frames - done);
        blendDryLocked(out, from + done, done, f, transitionPos - 1, -1);
        transitionPos -= f;
    }
    return result;
}

int FxFilterDelay::engineRunLocked(float** in, float** out, int from, int frames)
{
    // The channels are only re-pointed, and the pointer vectors were sized up front, so nothing is
    // allocated here.
    for (int c = 0; c < channels; ++c) {
        inAt[std::size_t(c)] = in[c] + from;
        outAt[std::size_t(c)] = out[c] + from;
    }
    return engine->Process(inAt.data(), outAt.data(), frames);
}

void FxFilterDelay::blendDryLocked(float** out, int from, int dryFrom, int frames, int first, int step)
{
    const float length = float(transitionLen);
    const int blended = std::min(channels, 2);
    for (int k = 0; k < frames; ++k) {
        // a is the dry share of sample k; with first 1, step 1 and length 6615 it runs 1/6615,
        // 2/6615, and so on.
        const float a = float(first + step * k) / length;
        const float processedShare = 1.f - a;
        for (int c = 0; c < blended; ++c) {
            float& sample = out[c][from + k];
            const float x = float(double(sample) * double(processedShare));
            const float y = dry[std::size_t(c)][std::size_t(dryFrom + k)] * a;
            sample = (x + y) - y * x;
        }
    }
}

void FxFilterDelay::effectWasTurnedOff()
{
    {
        // With try_to_lock this call never waits on another holder of the mutex; if the mutex is
        // busy, the reset is left to the next processLocked through resetPending.
        std::unique_lock<QMutex> lock(mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            resetPending.store(false);
            if (engine != nullptr) {
                keep(engine->Reset());
            }
        } else {
            resetPending.store(true);
        }
    }
    // The base call comes after the inner scope, once the mutex has been released.
    FxFilterBase::effectWasTurnedOff();
}

// ---------------------------------------------------------------- engine hooks

FxFilterMinMaxRow* FxFilterDelay::rangeRow(int index)
{
    // Indices outside 0 .. 8 give null, which rangeRowCopy and sliderChanged treat as no row.
    return index >= 0 && index < FxFilterDelay_minmax_count ? &minmax[std::size_t(index)] : nullptr;
}

FxFilterDelay_minmax_struct FxFilterDelay::rangeRowCopy(int index)
{
    QMutexLocker lock(&mutex);
    const FxFilterMinMaxRow* row = rangeRow(index);
    // A bad index gives a value-initialised row rather than null.
    return row != nullptr ? *row : FxFilterDelay_minmax_struct{};
}

int FxFilterDelay::transitionLength()
{
    QMutexLocker lock(&mutex);
    return transitionLen;
}

int FxFilterDelay::transitionPosition()
{
    QMutexLocker lock(&mutex);
    return transitionPos;
}

float FxFilterDelay::tempoDelay()
{
    QMutexLocker lock(&mutex);
    return lastBpm;
}

// ---------------------------------------------------------------- XML

void FxFilterDelay::LoadConfig(QDomElement const& element)
{
    QMutexLocker lock(&mutex);
    loadElementLocked(element, FxFilterDelay_minmax, FxFilterDelay_minmax_count);
}

// The cast relies on the master being a FxFilterDelay.
void FxFilterDelay::copyRangesLocked(FxFilterBase& master) { minmax = static_cast<FxFilterDelay&>(master).minmax; }

void FxFilterDelay::saveConfigLocked(QDomElement& element) { saveElementLocked(element, FxFilterDelay_minmax_count); }

// ---------------------------------------------------------------- rate change

bool FxFilterDelay::SetSampleRate(int rate)
{
    // The same rate leaves the engine and the fade state untouched.
    if (float(rate) == getSampleRate()) {
        return true;
    }
    CDelayIf* fresh = nullptr;
    // The engine is created before the mutex is taken, so the mutex is not held during creation.
    const int created = CDelayIf::CreateInstance(fresh, float(rate), channels, kLineSeconds, 0.f);
    {
        QMutexLocker lock(&mutex);
        keep(created);
        // If creation failed, the old engine stays in place and the call still reports true.
        if (fresh == nullptr) {
            return true;
        }
        if (engine != nullptr) {
            copySettings(*engine, *fresh);
        }
        // After the swap, fresh holds the old engine, which is destroyed once the mutex is
        // released.
        std::swap(engine, fresh);
        sampleRate.store(float(rate));
        transitionLen = lengthFor(float(rate));
        // A fade in progress is kept within the new length: position 6000 against a new length of
        // 4800 (150 ms at 32 kHz) becomes 4800.
        transitionPos = std::clamp(transitionPos, 0, transitionLen);
    }
    if (fresh != nullptr) {
        keep(CDelayIf::DestroyInstance(fresh));
    }
    return true;
}

// ---------------------------------------------------------------- pane

void FxFilterDelay::doUIConnects() { connectPane(); }

void FxFilterDelay::updateUI() { refreshPane(); }

void FxFilterDelay::sliderChanged(int index, float value, float min, float max)
{
    QMutexLocker lock(&mutex);
    FxFilterMinMaxRow* row = rangeRow(index);
    if (row == nullptr) {
        return;
    }
    row->max = max;
    row->min = min;
    if (!row->isBpm) {
        keep(setParamLocked(index, value));
        return;
    }
    // In tempo mode the slider value is a division index: 4.7 truncates to 4, which is "1/4", and
    // values outside 0 .. 6 clamp to the ends.
    const int division = std::clamp(int(value), 0, g_delay_bpm_count - 1);
    bpmIndex.store(division);
    // The division in seconds at the tempo sliderTempo reports: at 120 this gives 0.25 × 4 × 60 /
    // 120 = 0.5 s.
    keep(setParamLocked(index, g_delay_bpm_list[division].length * 4.f * 60.f / sliderTempo()));
}

void FxFilterDelay::receiveEnableFilter(bool enabled) { enableFromUI(enabled); }

void FxFilterDelay::receiveResetFilter(bool) { Reset(); }

// Slot N updates row N - 1; the mask argument is unused.
void FxFilterDelay::receiveParam1Changed(float value, float min, float max, int) { sliderChanged(0, value, min, max); }

void FxFilterDelay::receiveParam2Changed(float value, float min, float max, int) { sliderChanged(1, value, min, max); }

void FxFilterDelay::receiveParam3Changed(float value, float min, float max, int) { sliderChanged(2, value, min, max); }

void FxFilterDelay::receiveParam4Changed(float value, float min, float max, int) { sliderChanged(3, value, min, max); }

void FxFilterDelay::receiveParam5Changed(float value, float min, float max, int) { sliderChanged(4, value, min, max); }

void FxFilterDelay::receiveParam6Changed(float value, float min, float max, int) { sliderChanged(5, value, min, max); }

void FxFilterDelay::receiveParam7Changed(float value, float min, float max, int) { sliderChanged(6, value, min, max); }

void FxFilterDelay::receiveParam8Changed(float value, float min, float max, int) { sliderChanged(7, value, min, max); }

void FxFilterDelay::receiveParam9Changed(float value, float min, float max, int) { sliderChanged(8, value, min, max); }

// Mapping slots pass the 1-based parameter number.
void FxFilterDelay::receiveParam1MappingChanged(int index) { updateParamMap(index, 1); }

void FxFilterDelay::receiveParam2MappingChanged(int index) { updateParamMap(index, 2); }

void FxFilterDelay::receiveParam3MappingChanged(int index) { updateParamMap(index, 3); }

void FxFilterDelay::receiveParam4MappingChanged(int index) { updateParamMap(index, 4); }

void FxFilterDelay::receiveParam5MappingChanged(int index) { updateParamMap(index, 5); }

void FxFilterDelay::receiveParam6MappingChanged(int index) { updateParamMap(index, 6); }

void FxFilterDelay::receiveParam7MappingChanged(int index) { updateParamMap(index, 7); }

void FxFilterDelay::receiveParam8MappingChanged(int index) { updateParamMap(index, 8); }

void FxFilterDelay::receiveParam9MappingChanged(int index) { updateParamMap(index, 9); }

void FxFilterDelay::receiveUseBPM(bool checked)
{
    {
        QMutexLocker lock(&mutex);
        // Only the flag changes; the engine keeps its delay until tempoBlockLocked next finds a
        // different target.
        minmax[kMeanDelayRow].isBpm = checked;
    }
    updateUI();
}

} // namespace dj::audio

#include "moc_fx_filter_delay.cpp"
