/*
 * Validates and designs the biquad filter's single section, and applies it on the audio path. set
 * checks the parameters, clamps the centre, builds the coefficients and hands over one Setting.
 * process takes the newest Setting and runs processSection over one channel or all of them. get
 * returns the parameters as they were kept. The per-channel state is not reset when a new Setting
 * arrives.
 */
#include "platform/sound/biquad_filter.h"

#include <cmath>

namespace snd::detail {

namespace {

BiquadCoefficients design(double rate, const BiquadParameters& p)
{
    const BiquadWidth width{p.bandwidth, p.q};
    const double centre = designCentre(rate, p.centre);
    switch (p.kind) {
    case BiquadKind::LowPass: return rt::designLowPass(rate, centre, width);
    case BiquadKind::HighPass: return rt::designHighPass(rate, centre, width);
    case BiquadKind::Notch: return rt::designNotch(rate, centre, width);
    }
    // A kind outside the switch gives default coefficients; set rejects such kinds before design
    // is called.
    return {};
}

}  // namespace

Error BiquadFilter::set(const BiquadParameters& p)
{
    const bool knownKind = p.kind == BiquadKind::LowPass || p.kind == BiquadKind::HighPass ||
                           p.kind == BiquadKind::Notch;
    // The centre must be positive and finite, and at least one of bandwidth or q must be positive.
    // Both must be finite, and a NaN fails the greater-than tests.
    if (!knownKind || !validChannel(p.channel) || !(p.centre > 0.0f) || !std::isfinite(p.centre) ||
        !(p.bandwidth > 0.0f || p.q > 0.0f) || !std::isfinite(p.bandwidth) || !std::isfinite(p.q))
        return Error::BadArgument;
    BiquadParameters kept = p;
    // The kept centre is clamped to the highest stable one, so get reports the centre that was
    // actually designed.
    kept.centre = float(std::min<double>(p.centre, highestCentre(rate())));
    const BiquadCoefficients c = design(rate(), kept);
    // Parameters and coefficients are replaced together, so process never pairs one with the
    // other's old value.
    setting_.update([&](Setting& s) { s = Setting{kept, c}; });
    return Error::None;
}

Error BiquadFilter::get(BiquadParameters& parameters) const
{
    parameters = setting_.read([](const Setting& s) { return s.parameters; });
    return Error::None;
}

void BiquadFilter::process(float* samples, std::uint32_t frames)
{
    const Setting& active = setting_.take();
    const int n = channels();
    // A negative channel means every channel; for example, channel 1 of 2 gives the range [1, 2).
    const int first = active.parameters.channel < 0 ? 0 : active.parameters.channel;
    const int last = active.parameters.channel < 0 ? n : active.parameters.channel + 1;
    processSection(active.coefficients, state_.data(), samples, frames, n, first, last);
}

}  // namespace snd::detail
