/*
 * Mixes one channel into the mixer's interleaved buffer. Each block pulls frames from the source,
 * through a resampler when the source rate differs, and adds each source column into a mixer row,
 * scaled by a matrix entry and the source volume. setMatrix writes pending_ under a mutex. The
 * mixing side copies pending_ into active_ only when that mutex is free and reduces it to the list
 * of nonzero gains. A new seek generation or a flush request drops frames already resampled.
 */
#include "platform/sound/mixer_source.h"

#include "platform/sound/channel.h"
#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd::detail {

// The matrix is row-major, with mixer rows and source columns. A mono source feeds the first two
// rows, so 2×1 gives {1, 1]. Otherwise source channel c feeds row c, and extra rows or columns
// stay silent; 2×6 keeps only the first two source channels.
void defaultMatrix(int rows, int columns, float* out)
{
    std::fill_n(out, std::size_t(rows) * std::size_t(columns), 0.0f);
    if (columns == 1) {
        for (int r = 0; r < std::min(rows, 2); ++r)
            out[std::size_t(r) * std::size_t(columns)] = 1.0f;
        return;
    }
    for (int c = 0; c < std::min(rows, columns); ++c)
        out[std::size_t(c) * std::size_t(columns) + std::size_t(c)] = 1.0f;
}

MixerSource::MixerSource(std::shared_ptr<Channel> source, int mixerRate, int mixerChannels, std::uint32_t flags)
    : source_(std::move(source)),
      rows_(mixerChannels),
      columns_(source_->format().channels),
      addFlags_(flags & (kMixerBuffer | kMixerMatrix)),
      paused_((flags & kMixerPaused) != 0),
      gains_(std::size_t(rows_) * std::size_t(columns_)),
      active_(std::size_t(rows_) * std::size_t(columns_)),
      pending_(std::size_t(rows_) * std::size_t(columns_)),
      seenGeneration_(source_->seekGeneration()),
      input_(std::size_t(kMaxBlockFrames) * std::size_t(columns_))
{
    defaultMatrix(rows_, columns_, active_.data());
    buildGains(active_.data());
    // A rounded rate equal to the mixer's, or a non-positive one, means no resampler, and frames
    // go straight from the source.
    const int sourceRate = int(std::lround(source_->rateAttribute.load(std::memory_order_relaxed)));
    if (sourceRate != mixerRate && sourceRate > 0) {
        resampler_ = std::make_unique<Resampler>();
        valid_ = resampler_->open(sourceRate, mixerRate, columns_, kMaxBlockFrames);
        // Room for one block of the mixer plus the most one pull can give.
        pulled_.resize(std::size_t(kMaxBlockFrames + resampler_->maxOutput(kMaxBlockFrames)) *
                       std::size_t(columns_));
    }
}

std::uint32_t MixerSource::flags() const { return addFlags_ | (paused() ? kMixerPaused : 0u); }

void MixerSource::setMatrix(const float* matrix)
{
    std::lock_guard lock(pendingMutex_);
    std::copy_n(matrix, pending_.size(), pending_.begin());
    matrixChanged_.store(true, std::memory_order_release);
}

void MixerSource::matrix(float* out) const
{
    std::lock_guard lock(pendingMutex_);
    if (matrixChanged_.load(std::memory_order_acquire))
        std::copy(pending_.begin(), pending_.end(), out);
    else
        std::copy(active_.begin(), active_.end(), out);
}

void MixerSource::takeNewMatrix()
{
    // Never waits: a matrix being written now is taken with the next block.
    if (!matrixChanged_.load(std::memory_order_acquire))
        return;
    // try_to_lock lets mixing skip rather than block behind setMatrix; matrixChanged_ stays set,
    // so a later block retries.
    std::unique_lock lock(pendingMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    std::copy(pending_.begin(), pending_.end(), active_.begin());
    matrixChanged_.store(false, std::memory_order_release);
    lock.unlock();
    // Runs after unlocking because it reads only active_, which nothing but takeNewMatrix writes
    // after construction.
    buildGains(active_.data());
}

void MixerSource::buildGains(const float* matrix)
{
    // gains_ holds rows×columns slots, so every nonzero entry fits, and zero entries cost nothing
    // in addFrames.
    gainCount_ = 0;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const float g = matrix[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            if (g != 0.0f)
                gains_[gainCount_++] = Gain{r, c, g};
        }
}

std::uint32_t MixerSource::mixInto(float* out, std::uint32_t frames)
{
    takeNewMatrix();
    const std::uint32_t generation = source_->seekGeneration();
    // exchange consumes the flush request, and the generation check catches seeks made on the
    // source itself.
    if (generation != seenGeneration_ || flushRequested_.exchange(false, std::memory_order_acq_rel)) {
        seenGeneration_ = generation;
        pulledFrames_ = 0;  // what was buffered belongs to the old position
    }
    if (resampler_) {
        const std::uint32_t got = pullResampled(frames);
        addFrames(out, pulled_.data(), got, source_->volume.load(std::memory_order_relaxed));
        // Frames converted beyond this block move to the front of pulled_ for the next call.
        const std::size_t rest = std::size_t(pulledFrames_ - got) * std::size_t(columns_);
        std::memmove(pulled_.data(), pulled_.data() + std::size_t(got) * std::size_t(columns_), rest * sizeof(float));
        pulledFrames_ -= got;
        return got;
    }
    const std::uint32_t got = pull(frames);
    addFrames(out, input_.data(), got, source_->volume.load(std::memory_order_relaxed));
    return got;
}

std::uint32_t MixerSource::pull(std::uint32_t frames)
{
    std::uint32_t got = 0;
    // process can return fewer frames than asked. A zero-frame or ended block stops the loop, so
    // the result can be short and only that many frames are mixed.
    while (got < frames) {
        float* at = input_.data() + std::size_t(got) * std::size_t(columns_);
        const Channel::Block b = source_->process(at, frames - got);
        got += b.frames;
        if (b.frames == 0 || b.ended)
            break;
    }
    return got;
}

std::uint32_t MixerSource::pullResampled(std::uint32_t frames)
{
    const std::uint32_t capacity = std::uint32_t(pulled_.size() / std::size_t(columns_));
    while (pulledFrames_ < frames) {
        // Ask for about what the missing frames need at the source's rate;
        // the converter keeps a few frames of history, so ask at least 16.
        const std::uint32_t missing = frames - pulledFrames_;
        std::uint32_t ask = resampler_->inputFor(missing);
        // The upper bound is input_'s capacity in frames.
        ask = std::clamp<std::uint32_t>(ask, 16, kMaxBlockFrames);
        const Channel::Block b = source_->process(input_.data(), ask);
        if (b.frames == 0)
            break;
        // The space left in pulled_ bounds what convert may write.
        pulledFrames_ += resampler_->convert(input_.data(), b.frames,
                                             pulled_.data() + std::size_t(pulledFrames_) * std::size_t(columns_),
                                             capacity - pulledFrames_);
        if (b.ended)
            break;
    }
    // More than frames can be buffered, but only frames are reported as mixed.
    return std::min(pulledFrames_, frames);
}

void MixerSource::addFrames(float* out, const float* in, std::uint32_t frames, float volume) const
{
    const std::size_t outStride = std::size_t(rows_);
    const std::size_t inStride = std::size_t(columns_);
    // Works gain by gain, then frame by frame; each pass adds one source column into one mixer
    // row, stepping by each layout's channel count.
    for (std::size_t i = 0; i < gainCount_; ++i) {
        const Gain& g = gains_[i];
        const float gain = g.gain * volume;
        float* o = out + g.row;
        const float* s = in + g.column;
        for (std::uint32_t f = 0; f < frames; ++f)
            o[std::size_t(f) * outStride] += s[std::size_t(f) * inStride] * gain;
    }
}

}  // namespace snd::detail
