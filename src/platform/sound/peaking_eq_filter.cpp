/*
 * Keeps a table of peaking EQ bands. set() checks a band, designs its coefficients on the calling
 * thread and hands the table over through bands_. process() takes the latest table and runs each
 * used band, in index order, over its channels with that band's own per-channel state.
 */
#include "platform/sound/peaking_eq_filter.h"

#include <cmath>

namespace snd::detail {

Error PeakingEqFilter::set(const PeakingEqBand& band)
{
    if (band.band < 0 || band.band >= kMaxEqBands || !validChannel(band.channel))
        return Error::BadArgument;
    // The centre must be positive and finite, the gain finite, and at least one of bandwidth and q
    // positive, with both finite.
    if (!(band.centre > 0.0f) || !std::isfinite(band.centre) || !std::isfinite(band.gainDb) ||
        !(band.bandwidth > 0.0f || band.q > 0.0f) || !std::isfinite(band.bandwidth) || !std::isfinite(band.q))
        return Error::BadArgument;
    PeakingEqBand kept = band;
    // The clamped centre is stored, so get() returns it rather than the value given.
    kept.centre = float(std::min<double>(band.centre, highestCentre(rate())));
    const BiquadCoefficients c = rt::designPeaking(rate(), designCentre(rate(), kept.centre), {kept.bandwidth, kept.q}, kept.gainDb);
    bands_.update([&](Bands& bands) { bands[std::size_t(band.band)] = Band{true, kept, c}; });
    return Error::None;
}

Error PeakingEqFilter::get(PeakingEqBand& band) const
{
    if (band.band < 0 || band.band >= kMaxEqBands)
        return Error::BadArgument;
    const Band b = bands_.read([&](const Bands& bands) { return bands[std::size_t(band.band)]; });
    if (!b.used)
        return Error::BadArgument;
    band = b.parameters;
    return Error::None;
}

void PeakingEqFilter::process(float* samples, std::uint32_t frames)
{
    const Bands& active = bands_.take();
    const int n = channels();
    for (std::size_t b = 0; b < active.size(); ++b) {
        const Band& band = active[b];
        if (!band.used)
            continue;
        // A negative channel means all channels [0, n); channel 2 means [2, 3) only.
        const int first = band.parameters.channel < 0 ? 0 : band.parameters.channel;
        const int last = band.parameters.channel < 0 ? n : band.parameters.channel + 1;
        processSection(band.coefficients, state_[b].data(), samples, frames, n, first, last);
    }
}

}  // namespace snd::detail
