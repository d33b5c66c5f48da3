#pragma once
// The biquad filter: one RBJ low-pass, high-pass or notch section on every
// channel or on one.

#include "platform/sound/biquad.h"
#include "platform/sound/filter.h"
#include "rt/handover.h"

#include <array>

namespace snd::detail {

class BiquadFilter final : public Filter {
public:
    BiquadFilter(int rate, int channels) : Filter(rate, channels) {}

    FilterType type() const override { return FilterType::Biquad; }
    Error set(const BiquadParameters& parameters) override;
    Error get(BiquadParameters& parameters) const override;

protected:
    void process(float* samples, std::uint32_t frames) override;

private:
    struct Setting {
        BiquadParameters parameters;
        BiquadCoefficients coefficients;
    };

    // Until parameters are set the section passes everything through.
    rt::Handover<Setting> setting_;
    std::array<BiquadState, 32> state_{};
};

}  // namespace snd::detail
