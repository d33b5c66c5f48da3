#pragma once
// The biquad filter: one RBJ low-pass, high-pass or notch section on every
// channel or on one.

#include "platform/sound/biquad.h"
#include "platform/sound/filter.h"

#include <array>
#include <atomic>
#include <mutex>

namespace snd::detail {

class BiquadFilter final : public Filter {
public:
    BiquadFilter(int rate, int channels);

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
    void takeChanges();

    mutable std::mutex pendingMutex_;  // held for a copy of the setting only
    Setting pending_;
    std::atomic<bool> changed_{false};
    Setting active_;  // the DSP's own
    std::array<BiquadState, 32> state_{};
};

}  // namespace snd::detail
