#pragma once
// A built-in filter: runs as a DSP of its channel. Parameters are set from
// any thread; the DSP takes the new coefficients at the start of a block
// without waiting (a set that is being written is taken one block later).

#include "platform/sound/sound_mixer.h"

#include <cstdint>

namespace snd::detail {

class Filter {
public:
    Filter(int rate, int channels) : rate_(rate), channels_(channels) {}
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter() = default;

    virtual FilterType type() const = 0;
    // Failures answer the error code; Error::None on success.
    virtual Error set(const PeakingEqBand&) { return Error::NotAvailable; }
    virtual Error set(const BiquadParameters&) { return Error::NotAvailable; }
    virtual Error get(PeakingEqBand&) const { return Error::NotAvailable; }
    virtual Error get(BiquadParameters&) const { return Error::NotAvailable; }

    // The DSP procedure; `user` is the filter.
    static void dsp(Handle, Handle, float* samples, std::uint32_t bytes, void* user);

protected:
    virtual void process(float* samples, std::uint32_t frames) = 0;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Checks a channel selector: -1 (every channel) or a channel index.
    bool validChannel(int channel) const { return channel >= -1 && channel < channels_; }

private:
    const int rate_;
    const int channels_;
};

}  // namespace snd::detail
