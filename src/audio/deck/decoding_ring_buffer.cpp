/*
 * Keeps four decoded blocks of stereo float frames around a read position, filled by this object's
 * own thread from a sound-layer file stream or a recording buffer. The mixing thread calls
 * getBuffer, which tries the fast buffer, then the recording tail, then the blocks. Reading in the
 * first or last block rotates the window by one block and wakes the decoder. Each decoding pass
 * fills the fast buffer, then refills empty blocks through a spare buffer swapped in under
 * ringMutex_, then sleeps until woken. windowStart_, readPosition_ and the empty flags are shared;
 * rotations and swaps happen only under ringMutex_.
 */
#include "audio/deck/decoding_ring_buffer.h"

#include "audio/deck/recording_circular_buffer.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_file.h"
#include "rt/flush_denormals.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace dj::audio {

namespace {

// Two 4-byte samples; consumers always get stereo frames, since mono sources are widened in place.
constexpr qint64 kFrameBytes = 8;  // one stereo float frame

// Floor division (positions before the window give negative blocks).
qint64 blockOf(qint64 offset)
{
    // Example with 65,536-frame blocks: offset 70,000 gives block 1, while offsets -1 and -65,536
    // both give block -1, where plain division would round -1 to block 0.
    return offset >= 0 ? offset / BassCircularBuffer::kBlockFrames
                       : -((-offset + BassCircularBuffer::kBlockFrames - 1) / BassCircularBuffer::kBlockFrames);
}

} // namespace

BassCircularBuffer::BassCircularBuffer(const QString& path, QObject* parent)
    : QThread(parent), path_(path)
{
    const QByteArray utf8 = path.toUtf8();
    decoder_ = snd::HandleOwner(snd::streamCreateFile(
        utf8.toStdString(), snd::kDecode | snd::kPrescan | snd::kFloat | snd::kSoftware));
    if (!decoder_) {
        qDebug() << "Cannot open" << path << "sound error" << snd::lastErrorCode();
        fail(tr("Unsupported file format."));
        return;
    }
    snd::ChannelInfo info;
    const std::int64_t bytes = snd::channelGetLength(decoder_.get());
    // Without its format the stream could never be decoded: a load error, not a loaded track that stays silent.
    if (!snd::channelGetInfo(decoder_.get(), info) || bytes < 0) {
        PrintBassError(QStringLiteral("BassCircularBuffer"), QStringLiteral("basscircularbuffer"), __LINE__);
        decoder_.reset();
        fail(tr("Unsupported file format."));
        return;
    }
    const qint64 bytesPerSample = (info.flags & snd::kFloat) != 0 ? 4 : 2;
    sampleRate_ = info.rate;
    channels_ = info.channels;
    // Example: a 10 s stereo float stream at 44,100 Hz is 3,528,000 bytes, so 3,528,000 / (4 × 2)
    // = 441,000 frames.
    length_ = bytes / (bytesPerSample * channels_);
    if (channels_ > 2) {
        decoder_.reset();
        fail(tr("Channels number not supported."));
        return;
    }
    allocate();
    start(QThread::HighestPriority);
}

BassCircularBuffer::BassCircularBuffer(const QString& name, RecordingCircularBuffer* source,
                                       int sampleRate, QObject* parent)
    : QThread(parent), path_(name), recording_(source), sampleRate_(sampleRate), channels_(2)
{
    // A recording source is always read as stereo float, so channels_ is fixed at 2 and no decoder
    // is opened.
    allocate();
    start(QThread::HighestPriority);
}

BassCircularBuffer::~BassCircularBuffer()
{
    // Set first so the decoding loop, fillBlocks and a blocking waitForBlocks all see it and exit.
    stop_.store(true);
    wakeDecoder(true);
    {
        std::lock_guard lock(filledMutex_);
        // Notified under filledMutex_ so a mixing thread blocked in waitForBlocks wakes, sees
        // stop_ and returns 0.
        filled_.notify_all();
    }
    // Joins the decoding thread before the blocks and the decoder are released.
    wait();
    runEnded_.load(std::memory_order_acquire);
}

void BassCircularBuffer::fail(const QString& text)
{
    errorText_ = text;
    // The constructors that call this return before start(), so the thread never runs; stop_ makes
    // getBuffer and setPosition refuse, and errorText() holds the reason.
    stop_.store(true);
}

void BassCircularBuffer::allocate()
{
    // Not cleared: a block is read only once the decoder has filled it
    // (readSource leaves no frame of it undefined), so the 2.5 MiB of a deck
    // become resident only as a source is decoded into them.
    for (int k = 0; k < kBlocks; ++k) {
        blockData_[k].reset(new float[kBlockFrames * 2]);
        blockEmpty_[k].store(true);
    }
    // The spare is what fillBlock reads into outside the ring mutex before swapping it with a ring
    // block.
    spare_.reset(new float[kBlockFrames * 2]);
}

quint64 BassCircularBuffer::getFileLength() const
{
    if (recording_ != nullptr)
        return quint64(recording_->getPseudoLength() / 4 * channels_);
    return quint64(length_);
}

BassCircularBuffer::Counters BassCircularBuffer::counters() const
{
    // Each counter is loaded on its own, so the four values need not come from the same pass.
    return {blockReads_.load(), passes_.load(), fastFills_.load(), fastHits_.load()};
}

int BassCircularBuffer::blocksInUse() const
{
    const qint64 length = lengthFrames();
    if (length <= 0)
        return 0;
    // Example: 100,000 frames need (100,000 + 65,535) / 65,536 = 2 blocks; any length over 262,144
    // frames uses all 4.
    return int(std::min<qint64>(kBlocks, (length + kBlockFrames - 1) / kBlockFrames));
}

// ------------------------------------------------------------ decoding thread

void BassCircularBuffer::run()
{
    rt::flushDenormals();
    while (!stop_.load()) {
        // Counts gathered on the mixing thread are printed here, so qDebug runs only on this
        // thread.
        writeNotes();
        // Recomputed each pass, since a recording source's length grows as it records.
        const int blocks = blocksInUse();
        fillFastBuffer(blocks);
        fillBlocks(blocks);
        passes_.fetch_add(1);
        sleepUntilWoken();
    }
    runEnded_.store(true, std::memory_order_release);
}

void BassCircularBuffer::sleepUntilWoken()
{
    std::unique_lock lock(wakeMutex_);
    // The flag is read under wakeMutex_, which wakeDecoder takes before notifying when it can, so
    // such a wake cannot be lost; with no wake the pass repeats after kPollMs.
    if (!wakeRequested_.load() && !stop_.load())
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs));
    wakeRequested_.store(false);
}

void BassCircularBuffer::writeNotes()
{
    if (const int n = badWindowNotes_.exchange(0))
        qDebug() << "this is bad" << n;
    if (const int n = notReadyNotes_.exchange(0))
        qDebug() << "buffer not ready blocking" << n;
    if (const int n = emptyNotes_.exchange(0))
        qDebug() << "buffer empty" << n;
}

void BassCircularBuffer::fillFastBuffer(int blocks)
{
    // blocks == 0 means the source has no frames yet.
    if (fastFilled_.load() || blocks == 0)
        return;  // without the lock: the mixing thread's try-lock finds it free
    QMutexLocker lock(&fastMutex_);
    // Rechecked under the lock, as setFastBufferSize or setFastBufferStart may have run since the
    // unlocked peek.
    if (!fast_ || fastFilled_.load())
        return;
    if (!seekSource(fastStart_)) {
        // Reading on would label whatever comes next as the loop start.
        qDebug() << "setSourcePosition() falied at" << 178 << fastStart_ * 4 * channels_;
        return;
    }
    const qint64 bytes = readSource(fast_.get(), fastSize_);
    if (bytes >= 1) {
        // fastRead_ counts only frames actually read, so readFastBuffer never serves the zeroed
        // rest. Example: a mono read of 4,000 bytes is 4,000 / 4 = 1,000 frames.
        fastRead_ = bytes / (4 * channels_);
        widen(fast_.get(), fastRead_);
        fastFilled_.store(true);
        fastFills_.fetch_add(1);
    } else {
        fastRead_ = 0;
        PrintBassError(QStringLiteral("run"), QStringLiteral("basscircularbuffer"), 183);
    }
}

void BassCircularBuffer::fillBlocks(int blocks)
{
    for (int k = 0; k < blocks && !stop_.load(); ++k) {
        if (blockEmpty_[k].load())
            fillBlock(k);
    }
}

// Reads block k into the spare block outside the ring mutex, then exchanges
// it with the block when the window did not move meanwhile.
void BassCircularBuffer::fillBlock(int k)
{
    const bool file = recording_ == nullptr;
    // Read once outside the lock; the comparison under ringMutex_ below tells whether the decoded
    // frames still belong to block k.
    qint64 window = windowStart_.load();
    for (;;) {
        const qint64 first = window + k * kBlockFrames;
        if (file && first >= length_)
            return;  // nothing of the file there; getBuffer never reaches it
        // For a recording, a refused seek means the frames are not recorded yet or no longer held;
        // the block stays empty and a later pass retries.
        if (!seekSource(first) && !file) {
            QThread::msleep(1);
            return;
        }
        const qint64 bytes = readSource(spare_.get(), kBlockFrames);
        blockReads_.fetch_add(1);
        if (bytes < 0) {
            PrintBassError(QStringLiteral("run"), QStringLiteral("basscircularbuffer"), 259);
            reportReadFailure();
        }
        // A file block may be short at the end (readSource zero-filled the rest), but a recording
        // block is kept only when whole, so no stored block has undefined frames.
        const bool accepted = file ? bytes >= 0 : bytes == kBlockFrames * kFrameBytes;
        if (accepted)
            widen(spare_.get(), kBlockFrames);

        QMutexLocker lock(&ringMutex_);
        // The window rotated during the read, so the frames belong elsewhere: block k is reread
        // for the new window unless the rotation already brought a filled block there. The lock
        // ends with this iteration, before the next read.
        if (windowStart_.load() != window) {
            window = windowStart_.load();
            if (!blockEmpty_[k].load())
                return;
            continue;
        }
        if (!accepted || !blockEmpty_[k].load())
            return;
        // Pointers are exchanged, not frames; the old buffer becomes the next spare.
        std::swap(spare_, blockData_[k]);
        blockEmpty_[k].store(false);
        // The flag is stored before this mutex is taken, and waitForBlocks tests it under the same
        // mutex, so a waiter either sees it or gets this notification.
        std::lock_guard filledLock(filledMutex_);
        filled_.notify_all();
        return;
    }
}

// A file that went away (a removed drive) is reported once.
void BassCircularBuffer::reportReadFailure()
{
    // Only a file source whose path no longer exists is reported, and only once; other read errors
    // are printed but not signalled.
    if (recording_ != nullptr || fileErrorSent_ || QFileInfo::exists(path_))
        return;
    fileErrorSent_ = true;
    emit sendFileError(tr("File %1 could not be read").arg(path_));
}

bool BassCircularBuffer::seekSource(qint64 frame)
{
    // Example: frame 65,536 of a stereo source is byte 65,536 × 4 × 2 = 524,288.
    const qint64 bytes = frame * 4 * channels_;
    if (recording_ != nullptr) {
        // An equal position is not set again, so consecutive reads continue without a seek.
        if (recording_->getPseudoPosition() == bytes)
            return true;
        return recording_->setPseudoPosition(bytes);
    }
    if (snd::channelGetPosition(decoder_.get()) == bytes)
        return true;
    return snd::channelSetPosition(decoder_.get(), std::uint64_t(bytes));
}

// Bytes read (source format), or -1 when the source ended or failed.
qint64 BassCircularBuffer::readSource(float* dst, qint64 frames)
{
    const qint64 bytes = frames * 4 * channels_;
    if (recording_ != nullptr)
        return recording_->getRecordingBuffer(reinterpret_cast<char*>(dst), bytes);
    const std::int64_t got = snd::channelGetData(decoder_.get(), dst, std::uint32_t(bytes), snd::kDataFloat);
    // Frames past the file's end (a short last block) are silence.
    const qint64 kept = std::clamp<qint64>(got, 0, bytes);
    std::memset(reinterpret_cast<char*>(dst) + kept, 0, std::size_t(bytes - kept));
    return got < 0 ? -1 : got;
}

// Mono samples at the start of `frames` become left and right, in place.
void BassCircularBuffer::widen(float* frames, qint64 count) const
{
    if (channels_ != 1)
        return;
    // Runs downward: frame i writes floats 2i and 2i + 1, both at or past i, so no mono sample is
    // overwritten before it is read. Example: [a, b] becomes [a, a, b, b].
    for (qint64 i = count - 1; i >= 0; --i) {
        frames[2 * i + 1] = frames[i];
        frames[2 * i] = frames[i];
    }
}

// ----------------------------------------------------------------- consumers

void BassCircularBuffer::wakeDecoder(bool mayWait)
{
    std::unique_lock lock(wakeMutex_, std::defer_lock);
    // setPosition and readBlocks pass false so the mixing thread never blocks here; the
    // fast-buffer setters and the destructor pass true.
    if (mayWait)
        lock.lock();
    else
        lock.try_lock();  // busy: the decoder is between its check and its wait, and at worst sleeps one poll
    wakeRequested_.store(true);
    wake_.notify_all();
}

void BassCircularBuffer::setFastBufferSize(quint64 frames)
{
    {
        QMutexLocker lock(&fastMutex_);
        fastSize_ = qint64(frames);
        // Two floats per frame leave room for the stereo form of a mono read.
        fast_.reset(new float[frames * 2]());
        // The old contents are discarded, so readFastBuffer serves nothing until the decoder
        // refills.
        fastFilled_.store(false);
        fastRead_ = 0;
    }
    wakeDecoder(true);
}

void BassCircularBuffer::setFastBufferStart(quint64 frame)
{
    {
        QMutexLocker lock(&fastMutex_);
        if (qint64(frame) == fastStart_)
            return;
        fastStart_ = qint64(frame);
        fastFilled_.store(false);
    }
    wakeDecoder(true);
}

bool BassCircularBuffer::setPosition(qint64 frame)
{
    // A frame equal to the length is accepted; getBuffer then returns 0.
    if (!hasSource() || stop_.load() || frame < 0 || frame > lengthFrames())
        return false;
    const qint64 length = lengthFrames();
    bool moved = false;
    {
        QMutexLocker lock(&ringMutex_);
        readPosition_.store(frame);
        const qint64 window = windowStart_.load();
        const qint64 distance = frame - window;
        // A jump of a whole window or more empties every block; nearer moves rotate block by block
        // and keep decoded blocks still inside the window.
        if (distance >= kWindowFrames || distance <= -kWindowFrames) {
            for (auto& empty : blockEmpty_)
                empty.store(true);
            // Example: frame 300,000 gives 300,000 / 65,536 = 4, so the window starts at 262,144
            // with the frame in block 0.
            windowStart_.store(frame / kBlockFrames * kBlockFrames);
            moved = true;
        } else {
            const qint64 d = frame / kBlockFrames - window / kBlockFrames;
            // Starting at 1 rotates d − 1 times, leaving the frame in block 1 with one block of
            // history behind it; d = 3 rotates twice. No rotation passes the source's end.
            for (qint64 i = 1; i < d; ++i) {
                if (windowStart_.load() + kWindowFrames < length) {
                    rotateForward();
                    moved = true;
                }
            }
            // A frame before the window rotates back until it lies in block 0, stopping at frame
            // 0.
            for (qint64 i = 0; i < -d; ++i) {
                if (windowStart_.load() != 0) {
                    rotateBackward();
                    moved = true;
                }
            }
        }
    }
    if (moved)
        wakeDecoder(false);
    return true;
}

// Under the ring mutex: block 0 goes to the end, empty.
void BassCircularBuffer::rotateForward()
{
    // std::rotate moves pointers, not frames; the empty flags are shifted by hand to stay paired
    // with their buffers.
    std::rotate(blockData_.begin(), blockData_.begin() + 1, blockData_.end());
    for (int k = 0; k + 1 < kBlocks; ++k)
        blockEmpty_[k].store(blockEmpty_[k + 1].load());
    blockEmpty_[kBlocks - 1].store(true);
    windowStart_.fetch_add(kBlockFrames);
}

// Under the ring mutex: block 3 comes to the front, empty.
void BassCircularBuffer::rotateBackward()
{
    std::rotate(blockData_.begin(), blockData_.end() - 1, blockData_.end());
    for (int k = kBlocks - 1; k > 0; --k)
        blockEmpty_[k].store(blockEmpty_[k - 1].load());
    blockEmpty_[0].store(true);
    windowStart_.fetch_sub(kBlockFrames);
}

qint64 BassCircularBuffer::getBuffer(float (*dst)[2], qint64 frames, bool blocking)
{
    if (!hasSource() || stop_.load())
        return 0;
    if (windowStart_.load() < 0) {
        badWindowNotes_.fetch_add(1);
        return 0;
    }
    const qint64 pos = readPosition_.load();
    // Example: with 1,000 frames left and 4,096 asked for, 1,000 are delivered.
    frames = std::min(frames, lengthFrames() - pos);
    if (frames <= 0)
        return 0;
    // Each call serves from one source only; a source that cannot serve pos returns 0 and the next
    // is tried.
    if (const qint64 n = readFastBuffer(dst, pos, frames))
        return n;
    if (recording_ != nullptr) {
        if (const qint64 n = readRecordingTail(dst, pos, frames))
            return n;
    }
    return readBlocks(dst, frames, blocking);
}

qint64 BassCircularBuffer::readFastBuffer(float (*dst)[2], qint64 pos, qint64 frames)
{
    // Only tried, so the mixing thread never waits while the decoder fills the fast buffer; a busy
    // lock falls through.
    if (!fastMutex_.tryLock())
        return 0;
    qint64 n = 0;
    if (fast_ && fastFilled_.load() && pos >= fastStart_ && pos < fastStart_ + fastRead_) {
        // Example: fastStart_ 1,000, fastRead_ 500, pos 1,200, 512 asked: 300 frames are copied
        // and the reader moves to 1,500.
        n = std::min(frames, fastStart_ + fastRead_ - pos);
        std::memcpy(dst, fast_.get() + (pos - fastStart_) * 2, std::size_t(n * kFrameBytes));
        readPosition_.store(pos + n);
        fastHits_.fetch_add(1, std::memory_order_relaxed);
    }
    fastMutex_.unlock();
    return n;
}

qint64 BassCircularBuffer::readRecordingTail(float (*dst)[2], qint64 pos, qint64 frames)
{
    const qint64 bytes = recording_->getFastBuffer(reinterpret_cast<char*>(dst), pos * kFrameBytes,
                                                   frames * kFrameBytes);
    const qint64 n = bytes / kFrameBytes;
    if (n < 1)
        return 0;
    // Measured before the advance; when the tail serves beyond the window, setPosition moves the
    // window so the blocks follow.
    const bool beyondWindow = pos - windowStart_.load() >= kWindowFrames;
    readPosition_.store(pos + n);
    if (beyondWindow)
        setPosition(pos + n);
    return n;
}

bool BassCircularBuffer::blocksEmpty(int s, int e) const
{
    return blockEmpty_[s].load() || blockEmpty_[e].load();
}

// Waits for the decoder's next filled blocks, at most one update period.
bool BassCircularBuffer::waitForBlocks(int s, int e)
{
    // At least 1 ms, so a zero or negative setting still gives a bounded wait.
    const int periodMs = std::max(1, snd::configGet(snd::Config::UpdatePeriodMs));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
    std::unique_lock lock(filledMutex_);
    filled_.wait_until(lock, deadline, [&] { return !blocksEmpty(s, e) || stop_.load(); });
    return !blocksEmpty(s, e) && !stop_.load();
}

qint64 BassCircularBuffer::readBlocks(float (*dst)[2], qint64 frames, bool blocking)
{
    // A busy ring makes this call deliver 0 rather than wait.
    if (!ringMutex_.tryLock())
        return 0;
    const qint64 window = windowStart_.load();
    const qint64 pos = readPosition_.load();
    const qint64 offset = pos - window;
    const qint64 s = blockOf(offset);
    const qint64 o = offset - s * kBlockFrames;
    // e is s or s + 1. Example: offset 70,000 gives s = 1 and o = 4,464, so at most 126,608
    // frames.
    frames = std::min(frames, 2 * kBlockFrames - o);  // what blocks s and s + 1 hold
    const qint64 e = blockOf(offset + frames - 1);
    ringMutex_.unlock();
    // A reader outside the window gets nothing now; setPosition re-anchors the window for the next
    // call.
    if (s < 0 || e >= kBlocks) {
        setPosition(pos);  // re-anchor the window around the read position
        return 0;
    }
    // An empty block wakes the decoder; a non-blocking call returns 0 at once, a blocking one
    // waits at most one update period.
    if (blocksEmpty(int(s), int(e))) {
        wakeDecoder(false);
        if (!blocking)
            return 0;
        notReadyNotes_.fetch_add(1, std::memory_order_relaxed);
        if (!waitForBlocks(int(s), int(e)))
            return 0;
    }

    QMutexLocker lock(&ringMutex_);
    // A rotation or setPosition while unlocked would make the copy serve the wrong frames.
    if (blocksEmpty(int(s), int(e)) || windowStart_.load() != window || readPosition_.load() != pos) {
        emptyNotes_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    const qint64 first = std::min(frames, kBlockFrames - o);
    std::memcpy(dst, blockData_[s].get() + o * 2, std::size_t(first * kFrameBytes));
    if (first < frames)
        std::memcpy(dst + first, blockData_[e].get(), std::size_t((frames - first) * kFrameBytes));

    bool moved = false;
    // Reading in block 0 rotates back to restore one block of history; reading in the last block
    // rotates forward, unless the window reaches the end, so the blocks ahead get decoded.
    if (s == 0 && window != 0) {
        rotateBackward();
        moved = true;
    } else if ((s == kBlocks - 1 || e == kBlocks - 1) && window + kWindowFrames < lengthFrames()) {
        rotateForward();
        moved = true;
    }
    readPosition_.store(pos + frames);
    lock.unlock();
    if (moved)
        wakeDecoder(false);
    return frames;
}

} // namespace dj::audio

#include "moc_decoding_ring_buffer.cpp"
