#include "platform/sound/biquad_filter.h"

#include <cmath>

namespace snd::detail {

namespace {

BiquadCoefficients design(double rate, const BiquadParameters& p)
{
    const BiquadWidth width{p.bandwidth, p.q};
    switch (p.kind) {
    case BiquadKind::LowPass: return designLowPass(rate, p.centre, width);
    case BiquadKind::HighPass: return designHighPass(rate, p.centre, width);
    case BiquadKind::Notch: return designNotch(rate, p.centre, width);
    }
    return {};
}

}  // namespace

BiquadFilter::BiquadFilter(int rate, int channels) : Filter(rate, channels)
{
    // Until parameters are set the section passes everything through.
    pending_.coefficients = active_.coefficients = BiquadCoefficients{};
}

Error BiquadFilter::set(const BiquadParameters& p)
{
    const bool knownKind = p.kind == BiquadKind::LowPass || p.kind == BiquadKind::HighPass ||
                           p.kind == BiquadKind::Notch;
    if (!knownKind || !validChannel(p.channel) || !(p.centre > 0.0f) || !std::isfinite(p.centre) ||
        !(p.bandwidth > 0.0f || p.q > 0.0f) || !std::isfinite(p.bandwidth) || !std::isfinite(p.q))
        return Error::BadArgument;
    BiquadParameters kept = p;
    kept.centre = float(std::min<double>(p.centre, highestCentre(rate())));
    const BiquadCoefficients c = design(rate(), kept);
    std::lock_guard lock(pendingMutex_);
    pending_ = Setting{kept, c};
    changed_.store(true, std::memory_order_release);
    return Error::None;
}

Error BiquadFilter::get(BiquadParameters& parameters) const
{
    std::lock_guard lock(pendingMutex_);
    parameters = pending_.parameters;
    return Error::None;
}

void BiquadFilter::takeChanges()
{
    if (!changed_.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(pendingMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    active_ = pending_;
    changed_.store(false, std::memory_order_release);
}

void BiquadFilter::process(float* samples, std::uint32_t frames)
{
    takeChanges();
    const int n = channels();
    const int first = active_.parameters.channel < 0 ? 0 : active_.parameters.channel;
    const int last = active_.parameters.channel < 0 ? n : active_.parameters.channel + 1;
    processSection(active_.coefficients, state_.data(), samples, frames, n, first, last);
}

}  // namespace snd::detail
