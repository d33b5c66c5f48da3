#pragma once
// The peaking EQ filter: up to kMaxEqBands peaking sections, each on every
// channel or on one, applied in band order.

#include "platform/sound/biquad.h"
#include "platform/sound/filter.h"

#include <array>
#include <atomic>
#include <mutex>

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
    void takeChanges();

    mutable std::mutex pendingMutex_;  // held for a copy of the bands only
    Bands pending_;
    std::atomic<bool> changed_{false};
    Bands active_;  // the DSP's own
    std::array<std::array<BiquadState, 32>, kMaxEqBands> state_{};
};

}  // namespace snd::detail
