// Built-in filter calls of the public API.
#include "platform/sound/biquad_filter.h"
#include "platform/sound/channel.h"
#include "platform/sound/filter_table.h"
#include "platform/sound/peaking_eq_filter.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/thread_state.h"

namespace snd {

using namespace detail;

namespace {

std::shared_ptr<Filter> makeFilter(FilterType type, const SampleFormat& format)
{
    switch (type) {
    case FilterType::PeakingEq: return std::make_shared<PeakingEqFilter>(format.rate, format.channels);
    case FilterType::Biquad: return std::make_shared<BiquadFilter>(format.rate, format.channels);
    }
    // A type outside the switch gives nullptr, which channelSetFilter turns into BadArgument.
    return nullptr;
}

std::shared_ptr<Filter> findFilter(Handle handle)
{
    auto f = FilterTable::instance().find(handle);
    if (!f)
        threadState().error = Error::BadHandle;
    return f;
}

// Sets the calling thread's error from a filter's answer.
bool answer(Error e)
{
    // The filter's own error becomes the calling thread's error; None counts as success.
    if (e != Error::None)
        return fail(e);
    succeed();
    return true;
}

template <class Parameters>
bool setParameters(Handle filter, const Parameters& p)
{
    // An unknown handle gives false with BadHandle. Otherwise the filter's set or get decides the
    // result, and the overload is chosen by the parameter type.
    auto f = findFilter(filter);
    return f && answer(f->set(p));
}

template <class Parameters>
bool getParameters(Handle filter, Parameters& p)
{
    auto f = findFilter(filter);
    return f && answer(f->get(p));
}

}  // namespace

Handle channelSetFilter(Handle handle, FilterType type, int priority)
{
    auto channel = findChannel(handle);
    if (!channel)
        return 0;
    auto filter = makeFilter(type, channel->format());
    if (!filter)
        return failWith(Error::BadArgument, Handle(0));
    // The DSP receives a raw pointer to the filter. The table entry added below holds the filter
    // for as long as the DSP is registered.
    const Handle h = channel->addDsp(&Filter::dsp, filter.get(), priority);
    // If addDsp fails, its own error stands, and the filter is released when this function
    // returns.
    if (!h)
        return 0;
    // The table records the owning channel handle, which channelRemoveFilter checks.
    FilterTable::instance().add(h, handle, std::move(filter));
    succeed();
    return h;
}

bool filterSetParameters(Handle filter, const PeakingEqBand& band) { return setParameters(filter, band); }
bool filterSetParameters(Handle filter, const BiquadParameters& p) { return setParameters(filter, p); }
bool filterGetParameters(Handle filter, PeakingEqBand& band) { return getParameters(filter, band); }
bool filterGetParameters(Handle filter, BiquadParameters& p) { return getParameters(filter, p); }

bool channelRemoveFilter(Handle handle, Handle filter)
{
    Handle owner = 0;
    // A filter that belongs to another channel is refused with BadHandle, just like an unknown
    // filter.
    if (!FilterTable::instance().find(filter, &owner) || owner != handle)
        return fail(Error::BadHandle);
    auto channel = findChannel(handle);
    if (!channel)
        return false;
    if (!channel->removeDsp(filter))  // waits for a running call of it
        return false;
    // The table entry is erased only after the DSP has been removed, so the filter outlives any
    // running call of it.
    FilterTable::instance().erase(filter);
    succeed();
    return true;
}

}  // namespace snd
