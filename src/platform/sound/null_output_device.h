#pragma once
// The no-sound output device: an output that renders on its own thread,
// paced by a replaceable clock, and sends the result nowhere (or to capture).

#include "platform/sound/output_device.h"

#include <memory>
#include <thread>

namespace snd {
class OutputClock;
}

namespace snd::detail {

class NullOutputDevice final : public OutputDevice {
public:
    explicit NullOutputDevice(int index);
    ~NullOutputDevice() override;

    bool init(int rate) override;
    OutputInfo outputInfo() const override;

    bool setClock(std::shared_ptr<OutputClock> clock);  // only while not initialised
    // The device's own rate; the rate given to init does not change it.
    void setNominalRate(int rate) { nominalRate_.store(rate, std::memory_order_relaxed); }
    int nominalRate() const { return nominalRate_.load(std::memory_order_relaxed); }

private:
    void stopRendering() override;
    void run();

    std::shared_ptr<OutputClock> clock_;
    std::thread thread_;
    std::atomic<int> nominalRate_{44100};
    std::vector<float> mix_;
};

}  // namespace snd::detail
