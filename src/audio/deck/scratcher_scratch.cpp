// The scratch path: while the deck is scratched the stretcher is bypassed and
// every output frame is interpolated from the source at a position that
// chases the jog target through a moving average of the distance. Runs in the
// mixing thread; the smoothing ring lives in the scratcher, so no allocation.
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {
constexpr double kScratchStillDistance = 1.0;

// The 6-point, 5th-order polynomial interpolator optimised for 2x-oversampled
// signals (z-form), at z = x - 1/2 between y[0] and y[1]; y points at y[-2].
float interpolateSixPoint(const float* y, int stride, float z)
{
    const auto at = [&](int k) { return y[(k + 2) * stride]; };
    const float even1 = at(1) + at(0), odd1 = at(1) - at(0);
    const float even2 = at(2) + at(-1), odd2 = at(2) - at(-1);
    const float even3 = at(3) + at(-2), odd3 = at(3) - at(-2);
    const float c0 = float(even1 * 0.42685983409379380 + even2 * 0.07238123511170030 +
                           even3 * 0.00075893079450573);
    const float c1 = float(odd1 * 0.35831772348893259 + odd2 * 0.20451644554758297 +
                           odd3 * 0.00562658797241955);
    const float c2 = float(even1 * -0.217009177221292431 + even2 * 0.20051376594086157 +
                           even3 * 0.01649541128040211);
    const float c3 = float(odd1 * -0.25112715343740988 + odd2 * 0.04223025992200458 +
                           odd3 * 0.02488727472995134);
    const float c4 = float(even1 * 0.04166946673533273 + even2 * -0.06250420114356986 +
                           even3 * 0.02083473440841799);
    const float c5 = float(odd1 * 0.08349799235675044 + odd2 * -0.04174912841630993 +
                           odd3 * 0.00834987866042734);
    return ((((c5 * z + c4) * z + c3) * z + c2) * z + c1) * z + c0;
}
} // namespace

void Scratcher::BeganScratching(BassCircularBuffer*)
{
    qDebug() << "BeganScratching";
    // The target starts where the deck stands; only the engine thread moves
    // it from here on, so a move made before the callback's first scratch
    // block is kept.
    jogTarget_.store(double(getPosition(false)), std::memory_order_relaxed);
    scratchStart_.store(true, std::memory_order_relaxed);
    scratching_.store(true, std::memory_order_relaxed);
}

void Scratcher::SetTimeOffset(double seconds)
{
    jogTarget_.store(seconds * playbackRate_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

double Scratcher::GetTimeOffset()
{
    return double(getPosition(false)) / playbackRate_.load(std::memory_order_relaxed);
}

void Scratcher::EndedScratching(BassCircularBuffer*)
{
    qDebug() << "EndedScratching";
    scratching_.store(false, std::memory_order_relaxed);
    scratchStart_.store(false, std::memory_order_relaxed);
}

void Scratcher::startScratchPath(BassCircularBuffer& source)
{
    fresh_ = false;
    const qint64 length = qint64(source.getFileLength());
    const qint64 p = std::clamp<qint64>(ownPosition(), 0, length);
    source.setPosition(p);
    sourcePos_ = double(p);
    resetStretcher();
    smoothIndex_ = 0;
    smoothSum_ = 0.0;
    std::fill_n(smoothRing_->begin(), std::clamp(SMOOTH_BUFFER_SIZE, 1, kSmoothCapacity), 0.0);
    fadeCounter_ = kFadeFrames;
    fadeFrom_ = lastOut_;
}

double Scratcher::smoothedDistance(double delta, int size)
{
    double& slot = (*smoothRing_)[std::size_t(smoothIndex_)];
    smoothSum_ -= slot;
    slot = delta / size;
    smoothSum_ += slot;
    smoothIndex_ = (smoothIndex_ + 1) % size;
    return std::abs(smoothSum_) < kScratchStillDistance ? 0.0 : smoothSum_;
}

unsigned Scratcher::writeScratchBlock(BassCircularBuffer& source, float* dst, unsigned frames,
                                      qint64 length)
{
    if (scratchStart_.exchange(false, std::memory_order_relaxed))
        startScratchPath(source);
    const int size = std::clamp(SMOOTH_BUFFER_SIZE, 1, kSmoothCapacity);
    if (smoothIndex_ >= size)
        smoothIndex_ = 0;
    const double speed = rate_.load(std::memory_order_relaxed) * key_.load(std::memory_order_relaxed);
    const double gain = SCRATCH_MAX_SPEED / playbackRate_.load(std::memory_order_relaxed) * speed;
    const double top = double(std::max<qint64>(length - 4, 0));
    const double target = jogTarget_.load(std::memory_order_relaxed);
    unsigned produced = 0;
    for (; produced < frames; ++produced) {
        sourcePos_ = std::clamp(sourcePos_ + smoothedDistance(target - sourcePos_, size) * gain, 0.0, top);
        if (!do_interpolation(&source, dst + 2 * produced, sourcePos_))
            break;
    }
    fadeIn(dst, produced);
    pending_.store(sourcePos_, std::memory_order_relaxed);
    if (produced > 1) {
        lastOut_[0] = dst[2 * (produced - 1)];
        lastOut_[1] = dst[2 * (produced - 1) + 1];
    }
    publish();
    return produced * 8;
}

bool Scratcher::do_interpolation(BassCircularBuffer* source, float* out, double position)
{
    const qint64 length = qint64(source->getFileLength());
    const qint64 i = std::max<qint64>(2, qint64(position + 0.5));
    if (i >= length - 4) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        return true;
    }
    if (!source->setPosition(i - 2))
        return false;
    float y[6][2];
    if (source->getBuffer(y, 6, false) < 6)
        return false;
    const float z = float((position - double(i)) - 0.5);
    out[0] = interpolateSixPoint(&y[0][0], 2, z);
    out[1] = interpolateSixPoint(&y[0][1], 2, z);
    return true;
}

} // namespace dj::audio
