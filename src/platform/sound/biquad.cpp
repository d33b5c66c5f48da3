/*
 * Clamps the centre frequencies used in biquad design and runs one second-order section over
 * interleaved float samples, each channel with its own state. designCentre keeps a centre between
 * 1e-3 and highestCentre(rate), the highest stable centre from rt. processSection has a fast path
 * for full stereo and a general loop over any channel range.
 */
#include "platform/sound/biquad.h"
#include "rt/biquad_design.h"

#include <algorithm>

namespace snd::detail {

double highestCentre(double rate) { return rt::highestStableCentre(rate); }

// A centre above highestCentre(rate) is lowered to it, and one below 1e-3 is raised to 1e-3.
double designCentre(double rate, double centre) { return std::clamp(centre, 1e-3, highestCentre(rate)); }

void processSection(const BiquadCoefficients& c, BiquadState* states, float* samples, std::uint32_t frames,
                    int channels, int first, int last)
{
    // The fast path applies only when both channels of a stereo signal are processed. The states
    // are copied back afterwards, so the recursion carries on into the next block.
    if (first == 0 && last == 2 && channels == 2) {
        // The common stereo case, with both states in registers.
        BiquadState l = states[0];
        BiquadState r = states[1];
        for (std::uint32_t f = 0; f < frames; ++f) {
            samples[2 * f] = l.step(c, samples[2 * f]);
            samples[2 * f + 1] = r.step(c, samples[2 * f + 1]);
        }
        states[0] = l;
        states[1] = r;
        return;
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        float* frame = samples + std::size_t(f) * std::size_t(channels);
        // Only channels in [first, last) are changed; the others pass through untouched.
        for (int ch = first; ch < last; ++ch)
            frame[ch] = states[ch].step(c, frame[ch]);
    }
}

}  // namespace snd::detail
