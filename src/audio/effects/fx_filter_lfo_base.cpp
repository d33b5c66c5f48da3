/*
 * Locked wrappers and pane slots pass the oscillator shape, the phase offset between channels and
 * the noise flag to the engine hooks and keep each result. The Locked helpers load and save those
 * three attributes and the numbered parameter elements, and expect `mutex` to be held already. A
 * tempo division becomes an oscillator frequency at the deck's tempo, or at 90 BPM without a deck.
 * The chosen division is kept in bpmIndex for the tempo step run while processing.
 */
#include "audio/effects/fx_filter_lfo_base.h"

#include <QDomElement>

#include <algorithm>
#include <atomic>

namespace dj::audio {

const FxFilterBpmRow g_bar_bpm_list[g_bar_bpm_count] = {
    {"16 bars", 16.f}, {"8 bars", 8.f}, {"4 bars", 4.f},     {"2 bars", 2.f}, {"4/4", 1.f},      {"2/4", 0.5f},
    {"3/8", 0.375f},   {"1/4", 0.25f},  {"3/16", 0.1875f}, {"1/8", 0.125f}, {"1/16", 0.0625f},
};

namespace {
constexpr float kMasterTempo = 90.f;
}

// Each setter takes the mutex, runs the engine hook and returns the hook's result after passing it
// through keep.
int FxFilterLfoBase::SetLfoType(int type)
{
    QMutexLocker lock(&mutex);
    return keep(setLfoTypeLocked(type));
}

int FxFilterLfoBase::SetLfoPhaseBetweenChannels(int offset)
{
    QMutexLocker lock(&mutex);
    return keep(setLfoPhaseLocked(offset));
}

int FxFilterLfoBase::SetAddDenormalNoise(bool add)
{
    QMutexLocker lock(&mutex);
    return keep(setNoiseLocked(add));
}

int FxFilterLfoBase::GetLfoType()
{
    QMutexLocker lock(&mutex);
    return lfoTypeLocked();
}

int FxFilterLfoBase::GetLfoPhaseBetweenChannels()
{
    QMutexLocker lock(&mutex);
    return lfoPhaseLocked();
}

bool FxFilterLfoBase::GetAddDenormalNoise()
{
    QMutexLocker lock(&mutex);
    return noiseLocked();
}

void FxFilterLfoBase::receiveLfoTypeChanged(int type)
{
    if (type != -1) {
        SetLfoType(type);
    }
}

void FxFilterLfoBase::receivePhaseBetweenChanged(int offset)
{
    if (offset != -1) {
        SetLfoPhaseBetweenChannels(offset);
    }
}

void FxFilterLfoBase::receiveNosieAdditionChanged(bool add) { SetAddDenormalNoise(add); }

// Each toInt call resets `ok`, so each attribute is applied only when its own text parses as a
// base-10 integer; any non-zero noise value turns the flag on.
void FxFilterLfoBase::loadLfoAttributesLocked(QDomElement const& element)
{
    bool ok = false;
    const int type = element.attribute(QStringLiteral("lfo-type")).toInt(&ok, 10);
    if (ok) {
        keep(setLfoTypeLocked(type));
    }
    const int phase = element.attribute(QStringLiteral("phase")).toInt(&ok, 10);
    if (ok) {
        keep(setLfoPhaseLocked(phase));
    }
    const int noise = element.attribute(QStringLiteral("noise-addition")).toInt(&ok, 10);
    if (ok) {
        keep(setNoiseLocked(noise != 0));
    }
}

void FxFilterLfoBase::saveLfoAttributesLocked(QDomElement& element) const
{
    element.setAttribute(QStringLiteral("lfo-type"), lfoTypeLocked());
    element.setAttribute(QStringLiteral("phase"), lfoPhaseLocked());
    element.setAttribute(QStringLiteral("noise-addition"), noiseLocked() ? 1 : 0);
}

// Element names are one-based, so parameter 0 reads "param1"; `defaults` must hold at least
// `count` rows.
void FxFilterLfoBase::loadNumberedParamsLocked(QDomElement const& element, const FxFilterMinMaxRow* defaults,
                                               int count)
{
    for (int p = 0; p < count; ++p) {
        loadParamLocked(element.firstChildElement(QStringLiteral("param%1").arg(p + 1)), p, defaults[p]);
    }
}

void FxFilterLfoBase::saveNumberedParamsLocked(QDomElement& element, int count)
{
    for (int p = 0; p < count; ++p) {
        saveParamLocked(element, QStringLiteral("param%1").arg(p + 1), p);
    }
}

// `bpm` is left untouched when there is no deck, which lets sliderTempo keep its 90 BPM default.
bool FxFilterLfoBase::deckTempo(float& bpm) const
{
    if (deckBpm == nullptr) {
        return false;
    }
    // The deck writes its tempo on the engine thread the same way.
    bpm = float(std::atomic_ref<double>(*deckBpm).load(std::memory_order_relaxed));
    return true;
}

float FxFilterLfoBase::sliderTempo() const
{
    float bpm = kMasterTempo;
    deckTempo(bpm);
    return bpm;
}

// A bar lasts 60 / tempo * 4 seconds. At 120 BPM a bar is 2 s, so "1/4" (0.25 bars) gives a 0.5 s
// period, or 2 Hz; at 90 BPM "4 bars" lasts about 10.67 s, or about 0.094 Hz.
float FxFilterLfoBase::sliderFrequency(const FxFilterBpmRow& row) const
{
    return 1.f / (row.length * (60.f / sliderTempo() * 4.f));
}

void FxFilterLfoBase::frequencySliderChanged(int index, float value, float min, float max,
                                             const FxFilterBpmRow* list, int count)
{
    QMutexLocker lock(&mutex);
    FxFilterMinMaxRow* row = rangeRow(index);
    if (row == nullptr) {
        return;
    }
    row->max = max;
    row->min = min;
    if (row->isBpm) {
        // The slider value is truncated to a division index and held inside the list, so 7.6 picks
        // row 7, "1/4"; bpmIndex lets the audio-thread tempo step follow the same division.
        const int division = std::clamp(int(value), 0, count - 1);
        bpmIndex.store(division);
        value = sliderFrequency(list[division]);
    }
    keep(setUIValueLocked(index, value));
}

const FxFilterBpmRow& FxFilterLfoBase::bpmRow(const FxFilterBpmRow* list, int count, int index)
{
    return list[std::clamp(index, 0, count - 1)];
}

} // namespace dj::audio

#include "moc_fx_filter_lfo_base.cpp"
