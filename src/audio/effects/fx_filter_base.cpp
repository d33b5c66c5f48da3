/*
 * The shared behaviour of the chain's filters: a per-filter mutex around the *Locked hooks
 * subclasses implement, and a chain linked through nextFilter that Process, SetEffectParam and
 * effectWasTurnedOff walk. A map from effect knob keys to lists of filter parameter numbers, both
 * 1-based, lets one knob position drive several filter parameters. The audio path never waits:
 * Process and SetEffectParam only try the lock. When the lock is busy, audio passes through
 * unchanged and knob positions are parked in atomics for the next Process that gets it. keep
 * records the last result, which also decides whether Process continues down the chain.
 */
#include "audio/effects/fx_filter_base.h"

#include "audio/effects/fx_pane_builder.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace dj::audio {

namespace {

// Effect parameter keys that the mapping update walks.
constexpr int kFirstMappingKey = 1;
// Keys 1 to 7 inclusive are walked when mappings are changed or listed.
constexpr int kLastMappingKey = 7;

// A float attribute; a text that does not convert or is not finite fails.
float readFloat(QDomElement const& element, QString const& name, bool* ok)
{
    const float value = element.attribute(name).toFloat(ok);
    *ok = *ok && std::isfinite(value);
    return value;
}

void passOn(float** in, float** out, int frames, int channels)
{
    // One shared pointer array means every channel is in place, so there is nothing to copy.
    if (in == nullptr || out == nullptr || in == out || frames < 1) {
        return;
    }
    for (int c = 0; c < channels; ++c) {
        if (in[c] != out[c]) {
            std::copy(in[c], in[c] + frames, out[c]);
        }
    }
}

} // namespace

FxFilterBase::FxFilterBase(float rate, int channelCount)
    : sampleRate(rate)
    , channels(channelCount)
{}

FxFilterBase::FxFilterBase(const FxFilterBase* source)
    : sampleRate(source->getSampleRate())
    , channels(source->channels)
    , isCopy(true)
{}

// Hands the pane, if any, to the builder and marks the filter released.
FxFilterBase::~FxFilterBase() { releaseSettingsUi(); }

// ---- settings pane -------------------------------------------------------------

QWidget* FxFilterBase::settingsPane(QWidget* parent)
{
    // The builder is fetched before locking and used outside the lock.
    FxPaneBuilder* builder = paneBuilder();
    {
        QMutexLocker lock(&mutex);
        // Only a master with a builder, no pane yet and no release builds; every other call
        // returns the current pane or null.
        if (pane != nullptr || isCopy || paneReleased || builder == nullptr)
            return pane;
    }
    // Building runs with the mutex released; the result is stored under the lock afterwards.
    QWidget* built = builder->buildPane(*this, parent);
    {
        QMutexLocker lock(&mutex);
        pane = built;
    }
    if (built != nullptr)
        builder->connectPane(*this, built);
    return built;
}

void FxFilterBase::sharePaneOf(FxFilterBase& master)
{
    FxPaneBuilder* builder = paneBuilder();
    // Locks the master's mutex, because the pane being read belongs to the master.
    QMutexLocker lock(&master.mutex);
    if (builder != nullptr && master.pane != nullptr)
        builder->connectPane(*this, master.pane);
}

void FxFilterBase::connectPane()
{
    FxPaneBuilder* builder = paneBuilder();
    QMutexLocker lock(&mutex);
    if (builder != nullptr && pane != nullptr)
        builder->connectPane(*this, pane);
}

void FxFilterBase::refreshPane()
{
    FxPaneBuilder* builder = paneBuilder();
    if (builder != nullptr && pane != nullptr)
        builder->refreshPane(*this, pane);
}

void FxFilterBase::redrawPaneCurve()
{
    FxPaneBuilder* builder = paneBuilder();
    if (builder != nullptr && pane != nullptr)
        builder->redrawCurve(*this, pane);
}

void FxFilterBase::releaseSettingsUi()
{
    QWidget* released = nullptr;
    {
        QMutexLocker lock(&mutex);
        paneReleased = true;
        // Swapping leaves pane null, and paneReleased stops any later settingsPane from building
        // again.
        std::swap(released, pane);
    }
    FxPaneBuilder* builder = paneBuilder();
    if (released != nullptr && builder != nullptr)
        builder->releasePane(released);
}

int FxFilterBase::keep(int result)
{
    // lastResult is atomic because Process and the AGC bypass read it without the mutex.
    lastResult.store(result);
    return result;
}

int FxFilterBase::Process(float** in, float** out, int frames)
{
    {
        // The audio thread never waits on an editing thread; a busy filter passes the block
        // through.
        std::unique_lock<QMutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            passOn(in, out, frames, channels);
        } else {
            // Parked knob positions are applied first, so this block already uses them.
            applyPendingLocked();
            if (!hasEngineLocked()) {
                // Without an engine nothing is copied and the chain walk stops here.
                return lastResult.load();
            }
            if (runsEngine()) {
                keep(processLocked(in, out, frames));
            } else {
                // When runsEngine says no, the block is copied across unprocessed.
                passOn(in, out, frames, channels);
            }
        }
    }
    // The chain continues only while the result is 0; a nonzero result ends the walk and is
    // returned.
    if (nextFilter != nullptr && lastResult.load() == 0) {
        // The next filter's result becomes this filter's last result.
        return keep(nextFilter->Process(in, out, frames));
    }
    return lastResult.load();
}

void FxFilterBase::SaveConfig(QDomElement& element)
{
    QMutexLocker lock(&mutex);
    saveConfigLocked(element);
}

void FxFilterBase::takeStateOf(FxFilterBase& master)
{
    // The state is copied through a detached DOM element that is never saved to a file.
    QDomDocument document;
    QDomElement state = document.createElement(QStringLiteral("filter"));
    {
        QMutexLocker lock(&master.mutex);
        // Fills this filter's rows from the master under the master's lock; LoadConfig then takes
        // this filter's own lock.
        copyRangesLocked(master);
        master.saveConfigLocked(state);
    }
    LoadConfig(state);
}

float FxFilterBase::GetParam(int index)
{
    QMutexLocker lock(&mutex);
    return paramLocked(index);
}

int FxFilterBase::SetParam(int index, float value)
{
    QMutexLocker lock(&mutex);
    return keep(setParamLocked(index, value));
}

int FxFilterBase::SetBypass(bool bypass)
{
    QMutexLocker lock(&mutex);
    return keep(setBypassLocked(bypass));
}

bool FxFilterBase::GetBypass()
{
    QMutexLocker lock(&mutex);
    return bypassLocked();
}

int FxFilterBase::Reset()
{
    QMutexLocker lock(&mutex);
    return keep(resetLocked());
}

int FxFilterBase::setParamFromUI(int index, int position)
{
    QMutexLocker lock(&mutex);
    return setParamFromUILocked(index, position);
}

int FxFilterBase::setParamFromUILocked(int index, int position)
{
    FxFilterMinMaxRow* row = rangeRow(index);
    if (row == nullptr) {
        // An unknown index changes nothing and reports 0.
        return 0;
    }
    if (row->isBpm) {
        // Tempo rows store a division index, not a parameter value.
        bpmIndex.store(bpmIndexFromUI(position, tempoDivisionCentre(), row->isInt));
        return 0;
    }
    const float value = computeValueFromUI(position, row->min, row->value, row->max, wholeNumbersFromUI(*row));
    // An unchanged value skips the engine call and returns 0.
    if (value == paramLocked(index)) {
        return 0;
    }
    keep(setUIValueLocked(index, value));
    // Returns the new position; for example, a value of 25 in a 0 to 100 row gives 250.
    return positionInRow(paramLocked(index), row->min, row->max);
}

void FxFilterBase::effectWasTurnedOff()
{
    // The base keeps nothing to clear; the chain link is the effect's, so the
    // walk needs no lock of this filter.
    if (nextFilter != nullptr) {
        nextFilter->effectWasTurnedOff();
    }
}

float FxFilterBase::computeValueFromUI(int position, float min, float centre, float max, bool integer)
{
    // Positions 0 to 1000 map in two halves. With min 0, centre 10 and max 100, position 250 gives
    // 5 and position 750 gives 55.
    const float f = float(position) / 1000.f;
    float result = f < 0.5f ? (centre - min) * (2.f * f) + min : (max - centre) * (2.f * (f - 0.5f)) + centre;
    if (integer) {
        // Rounds half away from zero for positives: 2.5 gives 3, while -2.5 gives trunc(-2.0),
        // which is -2.
        result = float(std::trunc(double(result) + 0.5));
    }
    return result;
}

float FxFilterBase::computeBpmFromUI(int position, float min, float centre, float max, bool integer)
{
    return computeValueFromUI(position, min, centre, max, integer);
}

int FxFilterBase::bpmIndexFromUI(int position, int centre, bool integer)
{
    // The indices run from 0 to 2 times centre: with centre 4, position 500 gives 4 and position
    // 1000 gives 8.
    const float index = computeBpmFromUI(position, 0.f, float(centre), float(2 * centre), integer);
    // Also turns NaN into 0.
    if (!(index > 0.f)) {
        return 0;
    }
    // Caps the top: with centre 4, position 1200 gives 9.6, which becomes 8.
    return index >= float(2 * centre) ? 2 * centre : int(index);
}

int FxFilterBase::positionInRow(float value, float min, float max)
{
    // Linear over min to max, ignoring the centre: min -96, max 96 and value 0 give 500.
    const float position = (value - min) / (max - min) * 1000.f;
    // An equal min and max divide by zero; the result is inf or NaN, which gives 0.
    if (!std::isfinite(position)) {
        return 0;
    }
    // Clamping to half the int range keeps the float to int conversion defined.
    constexpr float kLimit = float(std::numeric_limits<int>::max() / 2);
    return int(std::clamp(position, -kLimit, kLimit));
}

QString FxFilterBase::stringFromIntVector(QVector<int> const& values)
{
    QStringList parts;
    for (int v : values) {
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char(','));
}

QVector<int> FxFilterBase::intVectorFromString(QString const& text)
{
    QVector<int> values;
    // Empty parts are skipped and unparsable ones dropped: "1,,x,3" gives 1 and 3.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.toInt(&ok, 10);
        if (ok) {
            values.append(v);
        }
    }
    return values;
}

// Six significant digits: 0.1234567 is written as "0.123457".
QString FxFilterBase::floatText(float value) { return QString::number(double(value), 'g', 6); }

int FxFilterBase::SetEffectParam(int effectParam, float value)
{
    int addressed = 0;
    {
        std::unique_lock<QMutex> lock(mutex, std::try_to_lock);
        // Only keys 0 to kEffectParams - 1 can be parked, one bit each in pendingMask.
        const bool pendable = effectParam >= 0 && effectParam < kEffectParams;
        if (lock.owns_lock()) {
            if (pendable) {
                // Clears any parked position for this key, so an older value cannot overwrite this
                // newer one at the next Process.
                pendingMask.fetch_and(~(1 << effectParam));
            }
            // The knob value is truncated to an int position.
            addressed = applyEffectParamLocked(effectParam, int(value));
        } else if (pendable) {
            // The value is stored before its bit is set, so applyPendingLocked reads this value
            // once it sees the bit.
            pendingValue[effectParam].store(value);
            pendingMask.fetch_or(1 << effectParam);
        }
    }
    // The walk continues whether or not the lock was taken; the return value is the total count of
    // filter parameters addressed along the chain.
    if (nextFilter != nullptr) {
        addressed += nextFilter->SetEffectParam(effectParam, value);
    }
    return addressed;
}

int FxFilterBase::applyEffectParamLocked(int effectParam, int position)
{
    // Keys are 1-based: effect parameter 0 looks up key 1.
    const auto it = paramMap.constFind(effectParam + 1);
    if (it == paramMap.constEnd()) {
        return 0;
    }
    for (int p : *it) {
        // Stored numbers are 1-based, hence p - 1 as the row index.
        setParamFromUILocked(p - 1, position);
    }
    return int(it->size());
}

void FxFilterBase::applyPendingLocked()
{
    // Takes and clears every bit at once; a position parked after this waits for the next block.
    const int mask = pendingMask.exchange(0);
    for (int e = 0; mask != 0 && e < kEffectParams; ++e) {
        if (mask & (1 << e)) {
            applyEffectParamLocked(e, int(pendingValue[e].load()));
        }
    }
}

void FxFilterBase::updateParamMap(int effectParamNumber, int filterParamNumber)
{
    QMutexLocker lock(&mutex);
    // Removes the filter parameter from every key in 1 to 7 first, so afterwards it sits under at
    // most the one new key.
    for (int e = kFirstMappingKey; e <= kLastMappingKey; ++e) {
        const auto it = paramMap.find(e);
        if (it != paramMap.end()) {
            it->removeOne(filterParamNumber);
        }
    }
    // A number of 0 or below leaves the parameter unmapped.
    if (effectParamNumber > 0) {
        QVector<int>& list = paramMap[effectParamNumber];
        if (!list.contains(filterParamNumber)) {
            list.append(filterParamNumber);
        }
    }
}

QVector<int> FxFilterBase::getEffectMapingsForFilterParam(int filterParam)
{
    QMutexLocker lock(&mutex);
    return mappingsLocked(filterParam);
}

QVector<int> FxFilterBase::mappingsLocked(int filterParam) const
{
    QVector<int> effects;
    for (int e = kFirstMappingKey; e <= kLastMappingKey; ++e) {
        const auto it = paramMap.constFind(e);
        // filterParam is 0-based here, while stored numbers are 1-based.
        if (it != paramMap.constEnd() && it->contains(filterParam + 1)) {
            effects.append(e);
        }
    }
    return effects;
}

void FxFilterBase::loadEnabledLocked(QDomElement const& element)
{
    bool ok = false;
    const int enabled = element.attribute(QStringLiteral("enabled")).toInt(&ok, 10);
    if (ok) {
        // An enabled value of 0 bypasses the filter; a missing or unparsable attribute leaves
        // bypass as it was.
        keep(setBypassLocked(enabled == 0));
    }
}

void FxFilterBase::loadParamLocked(QDomElement const& param, int index, FxFilterMinMaxRow const& defaults)
{
    FxFilterMinMaxRow* row = rangeRow(index);
    if (row == nullptr) {
        return;
    }
    bool ok = false;
    const float min = readFloat(param, QStringLiteral("min"), &ok);
    row->min = ok ? min : defaults.min;
    const float max = readFloat(param, QStringLiteral("max"), &ok);
    row->max = ok ? max : defaults.max;
    const float value = readFloat(param, QStringLiteral("value"), &ok);
    if (row->isBpm) {
        const int last = 2 * tempoDivisionCentre();
        // The float clamp keeps the int conversion defined. With centre 4 the last index is 8: 9.7
        // becomes 9 and then 8, while -0.5 becomes 0.
        bpmIndex.store(ok ? std::clamp(int(std::clamp(value, -1.f, float(last + 1))), 0, last) : 0);
    } else if (ok) {
        keep(setParamLocked(index, value));
        // The loaded value also becomes the row's centre, which computeValueFromUI uses to split
        // the knob range.
        row->value = value;
    } else {
        // An unreadable value sets the default minimum and leaves the centre as it was.
        keep(setParamLocked(index, defaults.min));
    }
    for (int effect : intVectorFromString(param.attribute(QStringLiteral("mappings")))) {
        // Mappings are appended as read, each stored as the 1-based parameter number.
        paramMap[effect].append(index + 1);
    }
}

void FxFilterBase::saveParamLocked(QDomElement& element, QString const& name, int index)
{
    const FxFilterMinMaxRow* row = rangeRow(index);
    if (row == nullptr) {
        return;
    }
    QDomElement param = element.ownerDocument().createElement(name);
    if (row->isBpm) {
        // A tempo row keeps only its division.
        param.setAttribute(QStringLiteral("value"), bpmIndex.load());
    } else {
        param.setAttribute(QStringLiteral("value"), floatText(paramLocked(index)));
        param.setAttribute(QStringLiteral("min"), floatText(row->min));
        param.setAttribute(QStringLiteral("max"), floatText(row->max));
    }
    const QString mappings = stringFromIntVector(mappingsLocked(index));
    // A parameter with no mappings is saved without the attribute.
    if (!mappings.isEmpty()) {
        param.setAttribute(QStringLiteral("mappings"), mappings);
    }
    element.appendChild(param);
}

void FxFilterBase::paramChangedFromUI(int index, float value, float min, float max)
{
    // SetParam takes and releases the mutex itself, so the lock for the range update is taken only
    // after it returns.
    SetParam(index, value);
    QMutexLocker lock(&mutex);
    if (FxFilterMinMaxRow* row = rangeRow(index)) {
        row->max = max;
        row->min = min;
    }
}

void FxFilterBase::enableFromUI(bool enabled)
{
    // Equality means the state differs from the request: enabled with bypass on clears bypass, and
    // a matching state makes no call.
    if (enabled == GetBypass()) {
        SetBypass(!enabled);
    }
}

} // namespace dj::audio

#include "moc_fx_filter_base.cpp"
