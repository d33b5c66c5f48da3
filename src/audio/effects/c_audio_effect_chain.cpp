/*
 * Runs a chain of filters on a sound channel's audio inside a DSP callback, crossfading between
 * the dry signal and the filters' output as the effect turns on or off. A master chain owns the
 * user-facing state and, on each change, emits a notification. Its copies, built from it with
 * duplicated filters, apply those notifications to themselves. Parameters and settings are atomics
 * the callback reads without blocking. The filter list is guarded by the mutex, which the callback
 * only tries to take, leaving the block dry when it is held.
 */
#include "audio/effects/c_audio_effect_chain.h"

#include "app/base/app_settings.h"
#include "audio/effects/fx_filter_base.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace dj::audio {

// Each master takes the next id; copies reuse their master's.
std::atomic<int> g_UID_CAudioEffectChain{0};

namespace {
// Starting value of every parameter, the middle of the default 0 to 1000 range.
constexpr double kCentre = 500.0;
// Smoothing step used when the smooth factor is zero or negative.
constexpr float kNoFactorStep = 0.01f;
} // namespace

double CAudioEffectChain::outputRate()
{
    return double(global_settings.sound_params.get().sample_rate);
}

void CAudioEffectChain::registerTypes()
{
    // The notifications cross threads (masters on the GUI thread, copies on
    // the engine thread).
    static const int id = qRegisterMetaType<FxFilterBase*>("dj::audio::FxFilterBase*");
    Q_UNUSED(id);
}

unsigned CAudioEffectChain::capacityFor(double rate)
{
    // Sizes are in floats for both channels: 8820 at 44100 Hz, and 9600 at 48000 Hz (rate * 2 /
    // 10).
    if (rate <= 44100.0)
        return 8820;
    return unsigned(static_cast<long long>(rate * 2.0) / 10);
}

float CAudioEffectChain::fadeStep(int ms) const
{
    // A zero or negative time makes the fade complete within one frame.
    if (ms <= 0)
        return 1.0f;
    // Rates below 44100 count as 44100. At 1000 ms and 48000 Hz the step is 1/48000; blend adds
    // two steps per stereo frame, so a full fade takes 24000 frames.
    return float(1.0 / (std::max(sampleRate.load(), 44100.0) * double(ms) / 1000.0));
}

CAudioEffectChain::CAudioEffectChain(int priorityValue)
    : priority(priorityValue)
{
    registerTypes();
    for (int i = 0; i < kParams; ++i) {
        paramTarget[i].store(kCentre);
        paramCurrent[i] = kCentre;
    }
    // A master's scratch buffer is only allocated by SetChannel; until then processLocked does
    // nothing.
    restoreDefaults();
    uid = g_UID_CAudioEffectChain.fetch_add(1);
    sampleRate.store(outputRate());
    scratchCapacity = capacityFor(sampleRate.load());
    setOnTransitionTime(1000);
    setOffTransitionTime(1000);
    smoothingEnabled.store(true);
    setSmoothFactor(0.0f);
}

CAudioEffectChain::CAudioEffectChain(CAudioEffectChain const* master, int priorityValue)
    : priority(priorityValue)
{
    registerTypes();
    isCopy = true;
    sampleRate.store(outputRate());
    // The master's lock is held for the whole copy, so the copy's settings, parameters and filter
    // set come from one consistent state.
    QMutexLocker masterLock(&master->mutex);
    uid = master->uid;
    allwayEnabled.store(master->allwayEnabled.load());
    hidden.store(master->hidden.load());
    onTransitionTime.store(master->onTransitionTime.load());
    offTransitionTime.store(master->offTransitionTime.load());
    fadeInStep.store(fadeStep(onTransitionTime.load()));
    fadeOutStep.store(fadeStep(offTransitionTime.load()));
    paramMin = master->paramMin;
    paramMax = master->paramMax;
    paramDefault = master->paramDefault;
    paramCurrent = master->paramCurrent;
    for (int i = 0; i < kParams; ++i)
        paramTarget[i].store(master->paramTarget[i].load());
    name = master->name;
    for (FxFilterBase* source : master->filters) {
        // Filters that fail to duplicate are skipped, so a copy can hold fewer filters than its
        // master.
        if (FxFilterBase* copy = FxFilterBase::DuplicateFilterInstance(source)) {
            copy->setCurrentDeckBPM(deckBpm);
            filters.append(copy);
        }
    }
    relinkLocked();
    scratchCapacity = capacityFor(sampleRate.load());
    scratch.assign(scratchCapacity, 0.0f);
    // Copies never emit these notifications themselves, so a change flows one way, from the master
    // to each copy.
    connect(master, &CAudioEffectChain::notifyAddFilter, this, &CAudioEffectChain::addFilter);
    connect(master, &CAudioEffectChain::notifyRemoveFilter, this, &CAudioEffectChain::removeFilter);
    connect(master, &CAudioEffectChain::notifySwapFilters, this, &CAudioEffectChain::swapFilters);
    connect(master, &CAudioEffectChain::notifySetAllwayEnabled, this, &CAudioEffectChain::setAllwayEnabled);
    connect(master, &CAudioEffectChain::notifySetHidden, this, &CAudioEffectChain::setHidden);
    connect(master, &CAudioEffectChain::notifySetPriority, this, &CAudioEffectChain::setPriority);
    connect(master, &CAudioEffectChain::notifySetOnTransitionTime, this, &CAudioEffectChain::setOnTransitionTime);
    connect(master, &CAudioEffectChain::notifySetOffTransitionTime, this, &CAudioEffectChain::setOffTransitionTime);
    connect(master, &CAudioEffectChain::notifySetSmoothingEnabled, this, &CAudioEffectChain::setSmoothingEnabled);
    connect(master, &CAudioEffectChain::notifySetSmoothFactor, this, &CAudioEffectChain::setSmoothFactor);
    smoothingEnabled.store(master->smoothingEnabled.load());
    setSmoothFactorLocked(float(master->smoothFactor.load()));
}

CAudioEffectChain::~CAudioEffectChain()
{
    // The callback is detached before the filters it reads are deleted.
    removeDsp();
    // A master also owns the filters it removed, which it kept in retired.
    qDeleteAll(filters);
    qDeleteAll(retired);
}

// ---- attachment -------------------------------------------------------------

void CAudioEffectChain::removeDsp()
{
    if (dsp)
        snd::channelRemoveDSP(channel, dsp);
    dsp = 0;
}

void CAudioEffectChain::installDsp()
{
    // This chain is the callback's user pointer, and its priority orders it among the channel's
    // DSPs.
    dsp = snd::channelSetDSP(channel, &CAudioEffectChain::FxDSPProc, this, priority.load());
    if (!dsp)
        qDebug() << "dsp could not be installed";
}

void CAudioEffectChain::SetChannel(unsigned int ch)
{
    // The layer waits for a running callback here: never under `mutex`.
    removeDsp();
    channel = ch;
    // Channel 0 only detaches.
    if (!ch)
        return;
    snd::ChannelInfo info;
    unsigned needed = scratchCapacity;
    if (snd::channelGetInfo(ch, info) && info.channels > 0)
        needed = std::max(needed, snd::kMaxBlockFrames * unsigned(info.channels));
    if (scratch.size() < needed) {
        scratchCapacity = needed;
        scratch.assign(needed, 0.0f);
    }
    installDsp();
}

void CAudioEffectChain::setPriority(int value)
{
    {
        QMutexLocker lock(&mutex);
        // The master notifies its copies before the unchanged-value check.
        if (!isCopy)
            emit notifySetPriority(value);
        if (value == priority.load())
            return;
        priority.store(value);
    }
    // The DSP is reinstalled outside the lock, for the same reason as in SetChannel, so the new
    // priority takes effect.
    if (channel) {
        removeDsp();
        installDsp();
    }
}

// ---- parameters -------------------------------------------------------------

bool CAudioEffectChain::ActivateEffect(bool on, int)
{
    active.store(on);
    return true;
}

QString CAudioEffectChain::GetName()
{
    QMutexLocker lock(&mutex);
    return name;
}

void CAudioEffectChain::SetName(QString newName)
{
    QMutexLocker lock(&mutex);
    name = std::move(newName);
}

QString CAudioEffectChain::GetParamName(int index)
{
    return QStringLiteral("Param ") + QString::number(index + 1);
}

float CAudioEffectChain::GetParamMin(int index)
{
    // Out-of-range indexes get 100000 for both min and max.
    return index >= 0 && index < kParams ? float(paramMin[index]) : 100000.0f;
}

float CAudioEffectChain::GetParamMax(int index)
{
    return index >= 0 && index < kParams ? float(paramMax[index]) : 100000.0f;
}

float CAudioEffectChain::GetParamDefault(int index)
{
    return index >= 0 && index < kParams ? float(paramDefault[index]) : 0.0f;
}

float CAudioEffectChain::GetParamValue(int index) const
{
    return index >= 0 && index < kParams ? float(paramTarget[index].load()) : 0.0f;
}

void CAudioEffectChain::ModifyParam(int index, float value)
{
    // Only the target is set; the callback moves the current value toward it.
    if (index >= 0 && index < kParams)
        paramTarget[index].store(double(value));
}

void CAudioEffectChain::ModifyDataValue(int row, int index, float value)
{
    if (index < 0 || index >= kParams)
        return;
    std::array<double, kParams>* rows[] = {&paramMin, &paramMax, &paramDefault};
    // Row 0 sets the minimum, row 1 the maximum, and row 2 the default; other rows are ignored.
    if (row >= 0 && row < 3)
        (*rows[row])[index] = double(value);
}

void CAudioEffectChain::restoreDefaults()
{
    paramMin.fill(0.0);
    paramMax.fill(1000.0);
    paramDefault.fill(0.0);
}

// ---- settings -----------------------------------------------------------------

void CAudioEffectChain::setAllwayEnabled(bool on)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetAllwayEnabled(on);
    allwayEnabled.store(on);
}

void CAudioEffectChain::setHidden(bool on)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetHidden(on);
    hidden.store(on);
}

void CAudioEffectChain::setOnTransitionTime(int ms)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetOnTransitionTime(ms);
    onTransitionTime.store(ms);
    fadeInStep.store(fadeStep(ms));
}

void CAudioEffectChain::setOffTransitionTime(int ms)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetOffTransitionTime(ms);
    offTransitionTime.store(ms);
    fadeOutStep.store(fadeStep(ms));
}

void CAudioEffectChain::setSmoothingEnabled(bool on)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetSmoothingEnabled(on);
    smoothingEnabled.store(on);
}

void CAudioEffectChain::setSmoothFactor(float factor)
{
    QMutexLocker lock(&mutex);
    if (!isCopy)
        emit notifySetSmoothFactor(factor);
    setSmoothFactorLocked(factor);
}

void CAudioEffectChain::setSmoothFactorLocked(float factor)
{
    smoothFactor.store(double(factor));
    // A positive factor is used directly as the per-frame step of parameter smoothing.
    smoothStep.store(factor > 0.0f ? double(factor) : double(kNoFactorStep));
}

void CAudioEffectChain::setCurrentDeckBPM(double* bpm)
{
    QMutexLocker lock(&mutex);
    deckBpm = bpm;
    // Each filter keeps the pointer; filters added later receive it in addFilter and in the copy
    // constructor.
    for (FxFilterBase* f : filters)
        f->setCurrentDeckBPM(bpm);
}

bool CAudioEffectChain::SetSampleRate(int rate)
{
    // The fade steps follow the output rate from the settings, while the filters get the rate
    // passed in. The first filter that fails stops the loop and the call returns false.
    sampleRate.store(outputRate());
    setOnTransitionTime(onTransitionTime.load());
    setOffTransitionTime(offTransitionTime.load());
    QMutexLocker lock(&mutex);
    for (FxFilterBase* f : filters)
        if (!f->SetSampleRate(rate))
            return false;
    return true;
}

// ---- chain ------------------------------------------------------------------

QVector<FxFilterBase*> CAudioEffectChain::getFilterList() const
{
    QMutexLocker lock(&mutex);
    return filters;
}

void CAudioEffectChain::relinkLocked()
{
    // Links the filters in vector order, ending with null; head is the first filter, or null when
    // the list is empty.
    for (qsizetype i = 0; i < filters.size(); ++i)
        filters[i]->nextFilter = i + 1 < filters.size() ? filters[i + 1] : nullptr;
    head = filters.isEmpty() ? nullptr : filters.first();
}

bool CAudioEffectChain::addFilter(FxFilterBase* filter)
{
    if (!filter)
        return false;
    if (isCopy) {
        // A copy gets the master's filter as a notification and runs its own duplicate of it.
        filter = FxFilterBase::DuplicateFilterInstance(filter);
        if (!filter)
            return false;
        QMutexLocker lock(&mutex);
        filter->setCurrentDeckBPM(deckBpm);
        filters.append(filter);
        relinkLocked();
        return true;
    }
    QMutexLocker lock(&mutex);
    // Refused before the notification: a copy told of a filter the master then refuses would gain a filter of its own.
    if (filters.contains(filter) || retired.contains(filter))
        return false;
    if (buildPanes)
        filter->GetSettingsUi(nullptr);
    emit notifyAddFilter(filter);
    filters.append(filter);
    relinkLocked();
    return true;
}

bool CAudioEffectChain::removeFilter(int index)
{
    FxFilterBase* removed = nullptr;
    {
        QMutexLocker lock(&mutex);
        if (index < 0 || index >= filters.size())
            return false;
        // The index is checked before the notification, so copies only hear of valid removals.
        if (!isCopy)
            emit notifyRemoveFilter(index);
        removed = filters.takeAt(index);
        removed->nextFilter = nullptr;
        relinkLocked();
        if (!isCopy) {
            // The master keeps the removed filter until its own destruction; a copy deletes its
            // instance outside the lock.
            retired.append(removed);
            return true;
        }
    }
    delete removed;
    return true;
}

bool CAudioEffectChain::swapFilters(int from, int to)
{
    QMutexLocker lock(&mutex);
    if (from < 0 || to < 0 || from >= filters.size() || to >= filters.size())
        return false;
    if (!isCopy)
        emit notifySwapFilters(from, to);
    filters.swapItemsAt(from, to);
    relinkLocked();
    return true;
}

// ---- XML ---------------------------------------------------------------------

void CAudioEffectChain::applyAttributes(QDomElement const& element, bool panes)
{
    buildPanes = panes;
    SetName(element.attribute(QStringLiteral("name")));
    bool ok = false;
    const auto uintAttr = [&](const char* key) {
        // Each attribute is applied only if it parses as an unsigned decimal, so a missing or
        // malformed one leaves the current value.
        const unsigned v = element.attribute(QLatin1String(key)).toUInt(&ok, 10);
        return v;
    };
    unsigned v = uintAttr("priority");
    if (ok)
        priority.store(int(v));
    v = uintAttr("always");
    if (ok)
        setAllwayEnabled(v != 0);
    v = uintAttr("hidden");
    if (ok)
        setHidden(v != 0);
    v = uintAttr("on-transition-time");
    if (ok)
        setOnTransitionTime(int(v));
    v = uintAttr("off-transition-time");
    if (ok)
        setOffTransitionTime(int(v));
    const float factor = element.attribute(QStringLiteral("smooth-factor")).toFloat(&ok);
    // An absent or unparsable smooth factor turns smoothing off with step 0.01; "0.005" turns it
    // on with step 0.005.
    smoothingEnabled.store(ok);
    setSmoothFactor(ok ? factor : 0.0f);
}

void CAudioEffectChain::LoadConfig(QDomElement const& element, bool panes)
{
    // Loads only into an empty chain.
    if (!getFilterList().isEmpty())
        return;
    applyAttributes(element, panes);
    const float rate = float(outputRate());
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        FxFilterBase* filter =
            FxFilterBase::CreateFilterInstance(child.attribute(QStringLiteral("name")), rate, 2);
        if (!filter)
            continue;
        filter->LoadConfig(child);
        // A filter the chain refuses is deleted here; an accepted one is owned by the chain.
        if (!addFilter(filter))
            delete filter;
    }
}

bool CAudioEffectChain::UpdateConfigWithNoFilterReload(QDomElement const& element, bool panes)
{
    const QVector<FxFilterBase*> chain = getFilterList();
    const int children = element.childNodes().size();
    // Fewer elements than filters are allowed; more return false with nothing changed.
    if (children > chain.size()) {
        qDebug() << "The settings received do not have the same filter count as the current effect";
        return false;
    }
    {
        QMutexLocker lock(&mutex);
        for (int i = 0; i < kParams; ++i) {
            paramTarget[i].store(kCentre);
            paramCurrent[i] = kCentre;
        }
    }
    applyAttributes(element, panes);
    const QDomNodeList nodes = element.childNodes();
    for (int i = 0; i < chain.size(); ++i) {
        // Filters beyond the saved ones are skipped and loaded from an empty element.
        chain[i]->setSkipFilter(i >= children);
        chain[i]->LoadConfig(i < children ? nodes.at(i).toElement() : QDomElement());
    }
    return true;
}

void CAudioEffectChain::SaveConfig(QDomElement& parent)
{
    QDomDocument document = parent.ownerDocument();
    QDomElement effect = document.createElement(QStringLiteral("effect"));
    effect.setAttribute(QStringLiteral("name"), GetName());
    effect.setAttribute(QStringLiteral("priority"), QString::number(priority.load()));
    effect.setAttribute(QStringLiteral("always"), allwayEnabled.load() ? 1 : 0);
    effect.setAttribute(QStringLiteral("hidden"), hidden.load() ? 1 : 0);
    effect.setAttribute(QStringLiteral("on-transition-time"), QString::number(onTransitionTime.load()));
    effect.setAttribute(QStringLiteral("off-transition-time"), QString::number(offTransitionTime.load()));
    // Written only while smoothing is on, with 16 significant digits, matching how applyAttributes
    // reads its absence as smoothing off.
    if (smoothingEnabled.load())
        effect.setAttribute(QStringLiteral("smooth-factor"), QString::number(smoothFactor.load(), 'g', 16));
    for (FxFilterBase* f : getFilterList()) {
        QDomElement child = document.createElement(QStringLiteral("filter"));
        child.setAttribute(QStringLiteral("name"), f->filterIDString());
        f->SaveConfig(child);
        effect.appendChild(child);
    }
    parent.appendChild(effect);
}

// ---- the callback -------------------------------------------------------------

void CAudioEffectChain::FxDSPProc(snd::Handle, snd::Handle, float* buffer, std::uint32_t length,
                                  void* user)
{
    auto* self = static_cast<CAudioEffectChain*>(user);
    const bool fadingIn = self->allwayEnabled.load() || self->active.load();
    // Off with the fade already finished: the block passes untouched.
    if (!fadingIn && self->mix.load() <= 0.0)
        return;
    if (!self->mutex.tryLock())
        return;  // a chain change is under way: this block stays dry
    // Only a stereo head is processed; length counts bytes, so 4096 bytes make 512 frames of 2
    // four-byte floats.
    if (self->head && self->head->getChannels() == 2)
        self->processLocked(buffer, length / (4u * 2u), fadingIn);
    self->mutex.unlock();
}

bool CAudioEffectChain::paramsMoving() const
{
    const double step = smoothStep.load();
    for (int i = 0; i < kParams; ++i)
        if (std::fabs(paramTarget[i].load() - paramCurrent[i]) >= step)
            return true;
    return false;
}

void CAudioEffectChain::applyParams(bool perFrame)
{
    const double step = smoothStep.load();
    for (int i = 0; i < kParams; ++i) {
        const double target = paramTarget[i].load();
        double& current = paramCurrent[i];
        if (perFrame && std::fabs(target - current) >= step)
            current += target > current ? step : -step;
        else if (target != current)
            current = target;
        else
            continue;
        // Only parameters that changed are sent to the head filter.
        head->SetEffectParam(i, float(current));
    }
}

void CAudioEffectChain::processLocked(float* buffer, std::uint32_t frames, bool fadingIn)
{
    constexpr int n = 2;
    const bool moving = paramsMoving();
    const bool perFrame = moving && smoothingEnabled.load();
    // While smoothing, each piece is one frame, so each parameter step lands on its own frame;
    // otherwise pieces fill the scratch buffer.
    const std::uint32_t piece = perFrame ? 1u : std::uint32_t(scratch.size() / n);
    if (scratch.size() < std::size_t(n))
        return;  // never attached through SetChannel: no work buffer
    if (moving && !perFrame)
        applyParams(false);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t m = std::min(piece, frames - done);
        float* block = buffer + std::size_t(done) * n;
        done += m;
        // Faded out earlier in this call: stays dry, and the filters just cleared are not fed audio nobody hears.
        if (!fadingIn && mix.load() <= 0.0)
            continue;
        if (perFrame)
            applyParams(true);
        for (std::uint32_t k = 0; k < m; ++k)
            for (int c = 0; c < n; ++c)
                scratch[std::size_t(c) * m + k] = block[std::size_t(k) * n + std::size_t(c)];
        float* planes[2] = {scratch.data(), scratch.data() + m};
        head->Process(planes, planes, int(m));
        blend(block, m, n, fadingIn);
        // Once the fade-out reaches zero, the head is told the effect is off.
        if (!fadingIn && mix.load() == 0.0)
            head->effectWasTurnedOff();
    }
}

void CAudioEffectChain::blend(float* block, std::uint32_t frames, int n, bool fadingIn)
{
    double level = mix.load();
    const double step = fadingIn ? fadeInStep.load() : -fadeOutStep.load();
    for (std::uint32_t k = 0; k < frames; ++k) {
        // One mix value per frame, advanced by one step per channel.
        if (fadingIn ? level < 1.0 : level > 0.0)
            level = std::clamp(level + step * n, 0.0, 1.0);
        const float wet = float(level);
        for (int c = 0; c < n; ++c) {
            float& out = block[std::size_t(k) * n + std::size_t(c)];
            // The wet sample comes from the planar scratch, the dry one from the block itself.
            out = (1.0f - wet) * out + wet * scratch[std::size_t(c) * frames + k];
        }
    }
    // Stored back so the next block continues the fade where this one stopped.
    mix.store(level);
}

} // namespace dj::audio

#include "moc_c_audio_effect_chain.cpp"
