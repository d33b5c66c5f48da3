#pragma once
// A scriptable backend for tests: devices appear, vanish and return, fail to
// open, change their rate "from another program"; output streams render when
// the test pumps them and input streams capture what the test delivers.

#include "platform/sound/hw_backend.h"

#include <map>
#include <mutex>
#include <set>

namespace snd::hw {

class FakeBackend final : public Backend {
public:
    FakeBackend() = default;

    // --- scripting (the test thread)
    void setDefault(bool present, DeviceDesc desc = {});
    void add(DeviceDesc desc);               // appears, or returns with this description
    void remove(const std::string& id);      // vanishes (its open streams stay, fed nothing)
    void setOpenFails(const std::string& id, bool fails);
    void changeRateExternally(const std::string& id, int rate);  // reports the change
    void notifyListChanged();                // what the udev monitor reports
    // Hardware rate of streams opened on a device next (0: as requested).
    void setStreamRate(const std::string& id, int rate);

    // --- streams
    // Renders `frames` from the open output stream of `id` (false: none open).
    bool pump(const std::string& id, std::uint32_t frames);
    std::vector<float> takeRendered(const std::string& id);
    // Hands captured frames (the device's channels, interleaved) to the open
    // input streams of `id`, in blocks of the stream's period. False: none open.
    bool deliver(const std::string& id, const float* frames, std::uint32_t count);
    int openStreams(const std::string& id, bool input) const;

    // --- Backend
    Snapshot enumerate() override;
    std::unique_ptr<Stream> open(const StreamRequest& request, StreamClient& client) override;
    void watch(Events events) override;

private:
    class FakeStream;
    struct Open {
        FakeStream* stream;
        StreamClient* client;
        std::string id;
        bool input;
        int channels;
        std::uint32_t period;
    };
    void closed(FakeStream* stream);

    mutable std::mutex mutex_;
    Snapshot snapshot_;
    std::set<std::string> failing_;
    std::map<std::string, int> streamRates_;
    std::vector<Open> open_;
    std::map<std::string, std::vector<float>> rendered_;
    Events events_;
};

}  // namespace snd::hw
