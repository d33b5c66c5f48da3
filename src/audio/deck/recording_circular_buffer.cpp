#include "audio/deck/recording_circular_buffer.h"

#include "app/base/folders.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstring>

namespace dj::audio {

namespace {

QString tmpDirectory()
{
    return get_user_directory() + QStringLiteral("/tmp/");
}

} // namespace

RecordingCircularBuffer::RecordingCircularBuffer(const QString& name, Callback callback, void* user,
                                                 QObject* parent)
    : QThread(parent),
      callback_(callback),
      user_(user),
      file_(tmpDirectory() + name + QStringLiteral(".tmp")),
      // The block is not cleared: only what was recorded into it is read
      // (blockFill_), and it is written under the ring's lock, which the
      // mixing thread never takes, so its pages stay unused until a
      // recording. The tail is cleared, its pages made resident here: it is
      // written under the lock the mixing thread tries, and first writes
      // into fresh pages there made those tries fail more often.
      block_(new char[kBlockBytes]),
      tail_(new char[kTailBytes]()),
      creatorThread_(QThread::currentThread())
{
    resetBuffer();
    connect(this, &RecordingCircularBuffer::newBufferArived, this,
            &RecordingCircularBuffer::receiveRecordBuffer);
    // A parent would keep the object in the creator's thread; the owner
    // deletes a buffer that has none.
    if (parent == nullptr)
        moveToThread(this);
    start(QThread::InheritPriority);
}

RecordingCircularBuffer::~RecordingCircularBuffer()
{
    quit();
    wait();
    runEnded_.load(std::memory_order_acquire);
    file_.close();
    QFile::remove(file_.fileName());
}

void RecordingCircularBuffer::run()
{
    QTimer drain;
    drain.setInterval(kDrainIntervalMs);
    connect(&drain, &QTimer::timeout, this, &RecordingCircularBuffer::drainQueue);
    drain.start();
    exec();
    drain.stop();
    if (thread() == this)
        moveToThread(creatorThread_);
    runEnded_.store(true, std::memory_order_release);
}

void RecordingCircularBuffer::resetBuffer()
{
    QMutexLocker lock(&ringMutex_);
    recorded_.store(0);
    blockFill_ = 0;
    writeOffset_ = 0;
    readOffset_ = 0;
    pseudoPosition_ = 0;
    stopRecording();
    emit recordingBufferLevel(0.0);
    QMutexLocker tailLock(&tailMutex_);
    tailStart_ = 0;
    tailFill_ = 0;
}

void RecordingCircularBuffer::setBufferSize(int megabytes)
{
    QMutexLocker lock(&ringMutex_);
    // The new size first: the reset's level 0 tells the deck to size its
    // live waveform for it.
    capacity_ = qint64(std::max(1, megabytes)) * kBlockBytes;
    resetBuffer();
}

int RecordingCircularBuffer::getBufferSizeInMB() const
{
    QMutexLocker lock(&ringMutex_);
    return int(capacity_ / kBlockBytes);
}

void RecordingCircularBuffer::queueRecordingBuffer(const char* data, qint64 bytes)
{
    if (bytes <= 0)
        return;
    if (!queue_.push(data, std::size_t(bytes)))
        dropped_.fetch_add(bytes, std::memory_order_relaxed);
}

void RecordingCircularBuffer::drainQueue()
{
    const qint64 dropped = dropped_.exchange(0, std::memory_order_relaxed);
    if (dropped > 0)
        qDebug() << "Time-shift input: queue full, dropped" << dropped << "bytes";
    const std::size_t waiting = queue_.available();
    if (waiting == 0)
        return;
    QByteArray buff(qsizetype(waiting), Qt::Uninitialized);
    queue_.pop(buff.data(), waiting);
    emit newBufferArived(buff);
}

void RecordingCircularBuffer::receiveRecordBuffer(QByteArray buff)
{
    const qint64 n = buff.size();
    qint64 taken = 0;
    qint64 recordedAfter = 0;
    qint64 blockFill = 0;
    {
        QMutexLocker lock(&ringMutex_);
        if (recording_.load() && openFile()) {
            taken = record(buff.constData(), n);
            if (recorded_.load() == pseudoPosition_ + capacity_)
                stopRecording();
            emit recordingBufferLevel(double(std::min(recorded_.load(), capacity_)) /
                                      double(capacity_));
        }
        recordedAfter = recorded_.load();
        blockFill = blockFill_;
    }
    if (taken > 0) {
        QMutexLocker tailLock(&tailMutex_);
        appendToTail(buff.constData() + (taken - std::min(taken, kTailBytes)),
                     std::min(taken, kTailBytes));
        tailStart_ = recordedAfter - tailFill_;
    }
    if (callback_ != nullptr)
        callback_(buff, int(n), int(blockFill), user_);
}

bool RecordingCircularBuffer::openFile()
{
    if (fileOpen_)
        return true;
    QDir().mkpath(tmpDirectory());
    fileOpen_ = file_.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!fileOpen_) {
        qDebug() << "Time-shift file" << file_.fileName() << "could not be opened:" << file_.errorString();
        stopRecording();
    }
    return fileOpen_;
}

// Appends to the in-memory block while there is room for unread data; a full
// block goes to the file at the write offset. A block cut short by the room
// stays in memory and the write offset stays, so byte r always lands at file
// offset r mod capacity.
qint64 RecordingCircularBuffer::record(const char* data, qint64 bytes)
{
    qint64 room = pseudoPosition_ + capacity_ - recorded_.load();
    qint64 taken = 0;
    while (taken < bytes && room > 0) {
        const qint64 take = std::min({bytes - taken, kBlockBytes - blockFill_, room});
        std::memcpy(block_.get() + blockFill_, data + taken, std::size_t(take));
        blockFill_ += take;
        recorded_.fetch_add(take);
        taken += take;
        room -= take;
        if (blockFill_ == kBlockBytes)
            writeBlock();
    }
    return taken;
}

void RecordingCircularBuffer::writeBlock()
{
    if (!file_.seek(writeOffset_) || file_.write(block_.get(), kBlockBytes) != kBlockBytes)
        qDebug() << "Time-shift file" << file_.fileName() << "write failed:" << file_.errorString();
    blockFill_ = 0;
    writeOffset_ += kBlockBytes;
    if (writeOffset_ >= capacity_)
        writeOffset_ = 0;
}

// Under the tail mutex: the tail keeps the newest bytes recorded, at most its capacity.
void RecordingCircularBuffer::appendToTail(const char* data, qint64 bytes)
{
    if (tailFill_ + bytes > kTailBytes) {
        const qint64 keep = kTailBytes - bytes;
        std::memmove(tail_.get(), tail_.get() + (tailFill_ - keep), std::size_t(keep));
        tailFill_ = keep;
    }
    std::memcpy(tail_.get() + tailFill_, data, std::size_t(bytes));
    tailFill_ += bytes;
}

void RecordingCircularBuffer::stopRecording()
{
    if (recording_.exchange(false))
        emit recordingCanceled();
}

qint64 RecordingCircularBuffer::getRecordingBuffer(char* dst, qint64 bytes)
{
    QMutexLocker lock(&ringMutex_);
    if (!fileOpen_)
        return 0;
    const qint64 recorded = recorded_.load();
    const qint64 wanted = std::min(bytes, recorded - pseudoPosition_);
    if (wanted <= 0)
        return 0;
    const qint64 blockStart = recorded - blockFill_;
    qint64 done = 0;
    if (pseudoPosition_ < blockStart) {
        const qint64 fromFile = std::min(wanted, blockStart - pseudoPosition_);
        done = readFile(dst, pseudoPosition_, fromFile);
        if (done < fromFile)
            qDebug() << "Time-shift file" << file_.fileName() << "read failed:" << file_.errorString();
    }
    if (done < wanted && pseudoPosition_ + done >= blockStart) {
        const qint64 fromMemory = wanted - done;
        std::memcpy(dst + done, block_.get() + (pseudoPosition_ + done - blockStart),
                    std::size_t(fromMemory));
        done += fromMemory;
    }
    pseudoPosition_ += done;
    readOffset_ = pseudoPosition_ % capacity_;
    return done;
}

// Recording bytes [from, from + bytes) from the file, continuing at offset 0
// where the ring's end comes first.
qint64 RecordingCircularBuffer::readFile(char* dst, qint64 from, qint64 bytes)
{
    qint64 done = 0;
    while (done < bytes) {
        const qint64 offset = (from + done) % capacity_;
        const qint64 chunk = std::min(bytes - done, capacity_ - offset);
        if (!file_.seek(offset))
            break;
        const qint64 got = file_.read(dst + done, chunk);
        if (got > 0)
            done += got;
        if (got != chunk)
            break;
    }
    return done;
}

bool RecordingCircularBuffer::setPseudoPosition(qint64 pos)
{
    QMutexLocker lock(&ringMutex_);
    const qint64 recorded = recorded_.load();
    if (pos < std::max<qint64>(0, recorded - capacity_) || pos >= recorded)
        return false;
    pseudoPosition_ = pos;
    readOffset_ = pos % capacity_;
    return true;
}

qint64 RecordingCircularBuffer::getPseudoPosition() const
{
    QMutexLocker lock(&ringMutex_);
    return pseudoPosition_;
}

qint64 RecordingCircularBuffer::getPseudoPlaybackPosition(double fraction) const
{
    QMutexLocker lock(&ringMutex_);
    const qint64 recorded = recorded_.load();
    const qint64 held = std::min(recorded, capacity_);
    if (held == 0)
        return 0;
    return recorded - qint64((1.0 - fraction) * double(held));
}

qint64 RecordingCircularBuffer::getFastBuffer(char* dst, qint64 pos, qint64 bytes)
{
    if (!tailMutex_.tryLock())
        return 0;
    qint64 copied = 0;
    if (pos >= tailStart_ && pos < tailStart_ + tailFill_) {
        copied = std::min(bytes, tailStart_ + tailFill_ - pos);
        std::memcpy(dst, tail_.get() + (pos - tailStart_), std::size_t(copied));
    }
    tailMutex_.unlock();
    return copied;
}

} // namespace dj::audio

#include "moc_recording_circular_buffer.cpp"
