// Encoder calls of the public API.
#include "platform/sound/channel.h"
#include "platform/sound/command_output.h"
#include "platform/sound/encoder.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound_encode.h"
#include "platform/sound/thread_state.h"
#include "platform/sound/wav_file_output.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace snd {

using namespace detail;

namespace {

// Any flag outside this set makes prepare fail with BadArgument.
constexpr std::uint32_t kKnownEncodeFlags = kEncodeQueue;

// Holds each running encoder by its handle, from a successful launch until encoderStop takes it
// out. Each member locks the table's mutex, so the table can be used from any thread.
class EncoderTable {
public:
    static EncoderTable& instance()
    {
        static EncoderTable table;
        return table;
    }
    void add(std::shared_ptr<Encoder> encoder)
    {
        std::lock_guard lock(mutex_);
        const Handle h = encoder->handle();
        // emplace keeps an entry that already exists under the same handle.
        encoders_.emplace(h, std::move(encoder));
    }
    std::shared_ptr<Encoder> find(Handle h) const
    {
        std::lock_guard lock(mutex_);
        const auto it = encoders_.find(h);
        return it == encoders_.end() ? nullptr : it->second;
    }
    // The entry is removed here, so a second stop of the same handle finds nothing and fails with
    // BadHandle.
    std::shared_ptr<Encoder> take(Handle h)
    {
        std::lock_guard lock(mutex_);
        const auto it = encoders_.find(h);
        if (it == encoders_.end())
            return nullptr;
        auto encoder = std::move(it->second);
        encoders_.erase(it);
        return encoder;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<Handle, std::shared_ptr<Encoder>> encoders_;
};

std::shared_ptr<Encoder> findEncoder(Handle h)
{
    auto encoder = EncoderTable::instance().find(h);
    if (!encoder)
        threadState().error = Error::BadHandle;
    return encoder;
}

std::size_t queueBytes(const SampleFormat& format, std::uint32_t flags, std::uint32_t queueMs)
{
    // Without the queue flag there is no queue, and the size is 0.
    if (!(flags & kEncodeQueue))
        return 0;
    // The product is formed in 64 bits so that rate times milliseconds cannot overflow 32 bits.
    // For example, 44100 Hz and 500 ms give 22050 frames.
    const std::uint64_t frames = std::uint64_t(format.rate) * queueMs / 1000;
    // Room for a couple of blocks at least, whatever was asked.
    const std::uint64_t atLeast = 2ull * kMaxBlockFrames;
    // The larger of the two frame counts is turned into bytes. For example, 22050 frames at 8
    // bytes per frame give 176400 bytes, unless 2 * kMaxBlockFrames is larger.
    return std::size_t(std::max(frames, atLeast) * format.bytesPerFrame());
}

// Checks the arguments common to both kinds; the channel on success.
std::shared_ptr<Channel> prepare(Handle channel, std::uint32_t flags)
{
    // Unknown flags are rejected before the channel is looked up.
    if (flags & ~kKnownEncodeFlags)
        return failWith(Error::BadArgument, std::shared_ptr<Channel>());
    return findChannel(channel);
}

Handle launch(std::shared_ptr<Channel> channel, std::unique_ptr<EncodeOutput> output, std::uint32_t flags,
              std::uint32_t queueMs)
{
    std::shared_ptr<Encoder> encoder;
    try {
        const std::size_t queue = queueBytes(channel->format(), flags, queueMs);
        encoder = std::make_shared<Encoder>(Registry::instance().newHandle(), std::move(channel),
                                            std::move(output), queue);
    } catch (const std::bad_alloc&) {
        // Running out of memory while building the encoder gives NoMemory and handle 0.
        return failWith(Error::NoMemory, Handle(0));
    }
    if (!encoder->start()) {
        // The error that start left is read before stop(false) runs, so stop cannot replace it. A
        // missing error becomes Unknown, so a failed start never reports success.
        const Error e = lastError();
        encoder->stop(false);
        return failWith(e == Error::None ? Error::Unknown : e, Handle(0));
    }
    // Only an encoder that started successfully enters the table.
    EncoderTable::instance().add(encoder);
    succeed();
    return encoder->handle();
}

}  // namespace

Handle encoderStartWav(Handle channel, const std::string& utf8Path, std::uint32_t flags, std::uint32_t queueMs)
{
    auto c = prepare(channel, flags);
    if (!c)
        return 0;
    // The channel is checked first, then the path; the file is opened before any encoder exists.
    if (utf8Path.empty())
        return failWith(Error::BadArgument, Handle(0));
    auto output = std::make_unique<WavFileOutput>(c->format());
    if (!output->open(utf8Path))
        return failWith(Error::NotAvailable, Handle(0));
    return launch(std::move(c), std::move(output), flags, queueMs);
}

Handle encoderStartCommand(Handle channel, const std::string& program, const std::vector<std::string>& arguments,
                           std::uint32_t flags, std::uint32_t queueMs)
{
    auto c = prepare(channel, flags);
    if (!c)
        return 0;
    if (program.empty())
        return failWith(Error::BadArgument, Handle(0));
    auto output = std::make_unique<CommandOutput>(c->format());
    // A program that cannot be started gives NotAvailable, and no encoder is created.
    if (!output->start(program, arguments))
        return failWith(Error::NotAvailable, Handle(0));
    return launch(std::move(c), std::move(output), flags, queueMs);
}

bool encoderStop(Handle encoder, bool drain)
{
    auto e = EncoderTable::instance().take(encoder);
    if (!e)
        return fail(Error::BadHandle);
    // The encoder has already left the table. A failed stop reports Ended if the encoder was dead
    // before or after the stop, and Unknown otherwise.
    const bool wasDead = e->dead();
    if (e->stop(drain)) {
        succeed();
        return true;
    }
    return fail(wasDead || e->dead() ? Error::Ended : Error::Unknown);
}

std::int64_t encoderGetCount(Handle encoder, EncoderCount count)
{
    auto e = findEncoder(encoder);
    if (!e)
        return -1;
    // The thread's error is cleared before the switch, so a count value the switch does not know
    // can still set BadArgument below.
    succeed();
    switch (count) {
    case EncoderCount::Fed:
        return std::int64_t(e->fed());
    case EncoderCount::Queued:
        return std::int64_t(e->queued());
    case EncoderCount::Dropped:
        return std::int64_t(e->dropped());
    }
    return failWith(Error::BadArgument, std::int64_t(-1));
}

EncoderState encoderGetState(Handle encoder)
{
    auto e = findEncoder(encoder);
    // An unknown handle reads as Stopped; findEncoder has already set BadHandle.
    if (!e)
        return EncoderState::Stopped;
    succeed();
    return e->dead() ? EncoderState::Dead : EncoderState::Running;
}

}  // namespace snd
