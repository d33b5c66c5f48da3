#include "platform/sound/peaking_eq_filter.h"

#include <cmath>

namespace snd::detail {

Error PeakingEqFilter::set(const PeakingEqBand& band)
{
    if (band.band < 0 || band.band >= kMaxEqBands || !validChannel(band.channel))
        return Error::BadArgument;
    if (!(band.centre > 0.0f) || !std::isfinite(band.centre) || !std::isfinite(band.gainDb) ||
        !(band.bandwidth > 0.0f || band.q > 0.0f) || !std::isfinite(band.bandwidth) || !std::isfinite(band.q))
        return Error::BadArgument;
    PeakingEqBand kept = band;
    kept.centre = float(std::min<double>(band.centre, highestCentre(rate())));
    const BiquadCoefficients c = designPeaking(rate(), kept.centre, {kept.bandwidth, kept.q}, kept.gainDb);
    std::lock_guard lock(pendingMutex_);
    pending_[std::size_t(band.band)] = Band{true, kept, c};
    changed_.store(true, std::memory_order_release);
    return Error::None;
}

Error PeakingEqFilter::get(PeakingEqBand& band) const
{
    if (band.band < 0 || band.band >= kMaxEqBands)
        return Error::BadArgument;
    std::lock_guard lock(pendingMutex_);
    const Band& b = pending_[std::size_t(band.band)];
    if (!b.used)
        return Error::BadArgument;
    band = b.parameters;
    return Error::None;
}

void PeakingEqFilter::takeChanges()
{
    if (!changed_.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(pendingMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    active_ = pending_;
    changed_.store(false, std::memory_order_release);
}

void PeakingEqFilter::process(float* samples, std::uint32_t frames)
{
    takeChanges();
    const int n = channels();
    for (std::size_t b = 0; b < active_.size(); ++b) {
        const Band& band = active_[b];
        if (!band.used)
            continue;
        const int first = band.parameters.channel < 0 ? 0 : band.parameters.channel;
        const int last = band.parameters.channel < 0 ? n : band.parameters.channel + 1;
        processSection(band.coefficients, state_[b].data(), samples, frames, n, first, last);
    }
}

}  // namespace snd::detail
