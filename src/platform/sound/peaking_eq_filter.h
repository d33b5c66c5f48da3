#pragma once
// The peaking EQ filter: up to kMaxEqBands peaking sections, each on every
// channel or on one, applied in band order.

#include "platform/sound/biquad.h"
#include "platform/sound/filter.h"
#include "rt/handover.h"

#include <array>

namespace snd::detail {

class PeakingEqFilter final : public Filter {
public:
    PeakingEqFilter(int rate, int channels) : Filter(rate, channels) {}

    FilterType type() const override { return FilterType::PeakingEq; }
    Error set(const PeakingEqBand& band) override;
    Error get(PeakingEqBand& band) const override;

protected:
    void process(float* samples, std::uint32_t frames) override;

private:
    struct Band {
        bool used = false;
        PeakingEqBand parameters;
        BiquadCoefficients coefficients;
    };
    using Bands = std::array<Band, kMaxEqBands>;

    rt::Handover<Bands> bands_;
    std::array<std::array<BiquadState, 32>, kMaxEqBands> state_{};
};

}  // namespace snd::detail
