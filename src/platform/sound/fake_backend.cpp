/*
 * A test Backend that keeps a device Snapshot, the ids whose opens fail, per-id stream rates, the
 * open streams and the rendered samples, all behind one mutex. open() registers each stream with
 * its client and period, and the stream's destructor removes that entry through closed(). pump()
 * and deliver() drive those clients on the calling thread with the lock released, so clients may
 * call back into the backend. The callbacks stored by watch() are called the same way.
 */
#include "platform/sound/fake_backend.h"

#include <algorithm>

namespace snd::hw {

class FakeBackend::FakeStream final : public Stream {
public:
    FakeStream(FakeBackend& owner, int rate, int channels) : owner_(owner), rate_(rate), channels_(channels) {}
    // The stream reaches back into its owner here, so the backend has to outlive its streams.
    ~FakeStream() override { owner_.closed(this); }
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    int latencyMs() const override { return 20; }

private:
    FakeBackend& owner_;
    int rate_;
    int channels_;
};

void FakeBackend::setDefault(bool present, DeviceDesc desc)
{
    std::lock_guard lock(mutex_);
    snapshot_.hasDefault = present;
    // Clearing the default changes only the flag and keeps the old description.
    if (present)
        snapshot_.systemDefault = std::move(desc);
}

void FakeBackend::add(DeviceDesc desc)
{
    std::lock_guard lock(mutex_);
    auto& list = snapshot_.devices;
    auto it = std::find_if(list.begin(), list.end(), [&](const DeviceDesc& d) { return d.id == desc.id; });
    // An id already listed is replaced in place and keeps its position in the list.
    if (it != list.end())
        *it = std::move(desc);
    else
        list.push_back(std::move(desc));
}

void FakeBackend::remove(const std::string& id)
{
    std::lock_guard lock(mutex_);
    auto& list = snapshot_.devices;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const DeviceDesc& d) { return d.id == id; }),
               list.end());
}

void FakeBackend::setOpenFails(const std::string& id, bool fails)
{
    std::lock_guard lock(mutex_);
    if (fails)
        failing_.insert(id);
    else
        failing_.erase(id);
}

void FakeBackend::changeRateExternally(const std::string& id, int rate)
{
    std::function<void(const std::string&, int)> report;
    {
        std::lock_guard lock(mutex_);
        for (auto& d : snapshot_.devices)
            if (d.id == id)
                d.rate = rate;
        // The callback is copied under the lock and called after it is released, so it may
        // re-enter the backend without deadlock.
        report = events_.rateChanged;
    }
    if (report)
        report(id, rate);
}

void FakeBackend::notifyListChanged()
{
    std::function<void()> report;
    {
        std::lock_guard lock(mutex_);
        report = events_.listChanged;
    }
    if (report)
        report();
}

void FakeBackend::setStreamRate(const std::string& id, int rate)
{
    std::lock_guard lock(mutex_);
    streamRates_[id] = rate;
}

bool FakeBackend::pump(const std::string& id, std::uint32_t frames)
{
    std::unique_lock lock(mutex_);
    // Only the first open output stream of the id is rendered.
    auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id && !o.input; });
    if (it == open_.end())
        return false;
    // The entry is copied so the lock can be dropped while the client renders.
    const Open o = *it;
    lock.unlock();
    // The stream's client is only called here, by one thread at a time per test.
    std::vector<float> block(std::size_t(o.period) * std::size_t(o.channels));
    std::vector<float> all;
    while (frames > 0) {
        // Frames are rendered in period-sized blocks: a period of 256 and 600 frames give blocks
        // of 256, 256 and 88.
        const std::uint32_t n = std::min(frames, o.period);
        o.client->fill(block.data(), n);
        // Only the samples of the n frames are kept, interleaved across the stream's channels.
        all.insert(all.end(), block.begin(), block.begin() + std::ptrdiff_t(n) * o.channels);
        frames -= n;
    }
    lock.lock();
    auto& kept = rendered_[id];
    // Samples are appended, so repeated pumps accumulate until takeRendered().
    kept.insert(kept.end(), all.begin(), all.end());
    return true;
}

std::vector<float> FakeBackend::takeRendered(const std::string& id)
{
    std::lock_guard lock(mutex_);
    std::vector<float> out;
    // Swapping leaves an empty vector for the next pump.
    out.swap(rendered_[id]);
    return out;
}

bool FakeBackend::deliver(const std::string& id, const float* frames, std::uint32_t count)
{
    std::vector<Open> inputs;
    {
        std::lock_guard lock(mutex_);
        for (const Open& o : open_)
            if (o.id == id && o.input)
                inputs.push_back(o);
    }
    for (const Open& o : inputs)
        for (std::uint32_t done = 0; done < count;) {
            const std::uint32_t n = std::min(count - done, o.period);
            // The source is read at the stream's channel count, so frame `done` begins at sample
            // done × channels.
            o.client->take(frames + std::size_t(done) * std::size_t(o.channels), n);
            done += n;
        }
    return !inputs.empty();
}

int FakeBackend::openStreams(const std::string& id, bool input) const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id && o.input == input; }));
}

Snapshot FakeBackend::enumerate()
{
    std::lock_guard lock(mutex_);
    return snapshot_;
}

std::unique_ptr<Stream> FakeBackend::open(const StreamRequest& request, StreamClient& client)
{
    std::lock_guard lock(mutex_);
    const std::string& id = request.device->id;
    const bool listed = (snapshot_.hasDefault && snapshot_.systemDefault.id == id) ||
                        std::any_of(snapshot_.devices.begin(), snapshot_.devices.end(),
                                    [&](const DeviceDesc& d) { return d.id == id; });
    // Only ids in the current snapshot, as the default or as a device, can open, and none that are
    // marked failing.
    if (!listed || failing_.count(id))
        return nullptr;
    const auto r = streamRates_.find(id);
    // A positive rate from setStreamRate() overrides the request; 0 or no entry keeps the
    // requested rate.
    const int rate = r != streamRates_.end() && r->second > 0 ? r->second : request.rate;
    auto stream = std::make_unique<FakeStream>(*this, rate, request.channels);
    // A period of at least 1 keeps the block loops in pump() and deliver() advancing.
    open_.push_back({stream.get(), &client, id, request.input, request.channels,
                     std::max<std::uint32_t>(1, request.periodFrames)});
    return stream;
}

void FakeBackend::watch(Events events)
{
    std::lock_guard lock(mutex_);
    // Replaces any earlier callbacks.
    events_ = std::move(events);
}

void FakeBackend::closed(FakeStream* stream)
{
    std::lock_guard lock(mutex_);
    open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const Open& o) { return o.stream == stream; }),
                open_.end());
}

}  // namespace snd::hw
