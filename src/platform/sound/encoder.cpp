/*
 * Passes each block from a channel tap to an EncodeOutput, either writing it in the reading thread
 * or pushing it onto an EncodeQueue that a writer thread drains in chunks of at most kWriteChunk.
 * start() attaches the tap and launches the writer. stop() detaches, closes the queue, joins the
 * writer and finishes the output with the count in written_. A failed write, or reaching the
 * output's capacity, sets dead_; after that, incoming blocks are ignored.
 */
#include "platform/sound/encoder.h"

#include "platform/sound/channel.h"
#include "platform/sound/encode_queue.h"
#include "platform/sound/thread_state.h"

#include <algorithm>
#include <system_error>

namespace snd::detail {

namespace {
// The writer thread hands the output at most this much per write, so that
// the counts move while a large queue is written.
constexpr std::size_t kWriteChunk = 64 * 1024;
}  // namespace

Encoder::Encoder(Handle handle, std::shared_ptr<Channel> channel, std::unique_ptr<EncodeOutput> output,
                 std::size_t queueBytes)
    : handle_(handle),
      channel_(std::move(channel)),
      output_(std::move(output)),
      queue_(queueBytes ? std::make_unique<EncodeQueue>(queueBytes) : nullptr)
{
}

Encoder::~Encoder()
{
    // Stopping without draining joins the writer thread before the members are destroyed.
    if (!stopped_)
        stop(false);
}

bool Encoder::start()
{
    tap_ = channel_->addTap(&Encoder::onTap, this);
    if (!tap_)
        return false;
    if (!queue_)
        return true;
    try {
        writer_ = std::thread(&Encoder::writerLoop, this);
    } catch (const std::system_error&) {
        // The tap goes again so the channel never calls an encoder that failed to start.
        channel_->removeTap(tap_);
        tap_ = 0;
        return fail(Error::NoMemory);
    }
    return true;
}

bool Encoder::stop(bool drain)
{
    if (stopped_)
        return !dead();
    stopped_ = true;
    // Interrupting before the join lets a writer blocked on a full pipe return at once instead of
    // holding up the join.
    if (!drain) {
        stopping_.store(true, std::memory_order_release);
        output_->interrupt();  // a write held up by a full pipe returns now
    }
    if (tap_)
        channel_->removeTap(tap_);  // no block reaches us after this
    stopping_.store(true, std::memory_order_release);
    if (queue_) {
        // wait() then hands out what is left and then an empty region; when not draining, the
        // interrupted output makes the writer's next write fail.
        queue_->close();
        if (writer_.joinable())
            writer_.join();
    }
    const bool finished = output_->finish(written_.load(std::memory_order_acquire), drain);
    return finished && !dead();
}

std::uint64_t Encoder::fed() const { return queue_ ? queue_->fed() : written_.load(std::memory_order_acquire); }

std::uint64_t Encoder::queued() const { return queue_ ? queue_->queued() : 0; }

void Encoder::onTap(Handle, Handle, const void* data, std::uint32_t bytes, void* user)
{
    static_cast<Encoder*>(user)->take(data, bytes);
}

void Encoder::take(const void* data, std::uint32_t bytes)
{
    if (stopping_.load(std::memory_order_acquire) || dead())
        return;
    if (!queue_) {
        write(static_cast<const unsigned char*>(data), bytes);
        return;
    }
    // A block that does not fit is dropped whole and only counted, so the reading thread never
    // waits for the writer.
    if (!queue_->push(data, bytes))
        dropped_.fetch_add(bytes, std::memory_order_acq_rel);
}

bool Encoder::write(const unsigned char* data, std::size_t bytes)
{
    // Example: capacity 100 with 90 written and a 16-byte block gives n 10; those 10 bytes are
    // written and then the encoder is marked dead.
    const std::uint64_t room = output_->capacity() - written_.load(std::memory_order_relaxed);
    const std::size_t n = std::size_t(std::min<std::uint64_t>(bytes, room));
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = output_->writeSome(data + done, n - done);
        if (r <= 0) {
            if (r < 0)
                markDead();
            return false;  // failed, or interrupted by a stop at once
        }
        done += std::size_t(r);
        written_.fetch_add(std::uint64_t(r), std::memory_order_acq_rel);
        // Consuming after each partial write keeps queued() and fed() moving during a long write.
        if (queue_)
            queue_->consume(std::size_t(r));
    }
    if (n < bytes) {
        markDead();  // the file has reached its size limit
        return false;
    }
    return true;
}

void Encoder::writerLoop()
{
    for (;;) {
        const EncodeQueue::Region region = queue_->wait(kWriteChunk);
        if (region.bytes == 0)
            return;
        if (!write(region.data, region.bytes)) {
            // After a failure or interrupt the rest is dropped, so queued() reads 0.
            queue_->clear();
            return;
        }
    }
}

void Encoder::markDead() { dead_.store(true, std::memory_order_release); }

}  // namespace snd::detail
