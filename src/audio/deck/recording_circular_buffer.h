#pragma once
// The live-input time-shift buffer of a deck: the input is recorded as raw
// interleaved stereo float frames into a ring kept in a temporary file in the
// user folder, so that the deck can play it back behind the live head, scratch,
// loop and seek in it. Recording byte r always lives at file offset
// r mod capacity; bytes newer than the last complete 1 MiB block stay in
// memory, and the newest 512 KiB recorded are also kept in a tail that the
// mixing thread reads without waiting for file access.
//
// Threads: the input DSP hands blocks to queueRecordingBuffer (no allocation,
// no signal); the buffer's own thread drains them every few milliseconds and
// records them (receiveRecordBuffer); the deck's recording-source ring buffer
// reads from its decoding thread; the mixing thread reads the tail and the
// length.
#include "rt/spsc_ring.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <memory>

namespace dj::audio {

class RecordingCircularBuffer : public QThread {
    Q_OBJECT

public:
    // Called in the buffer's thread after every received buffer with the data,
    // its byte count, the fill of the in-memory block and the user pointer.
    using Callback = void (*)(QByteArray data, int bytes, int blockFill, void* user);

    static constexpr qint64 kBlockBytes = 0x100000;     // 1 MiB, the unit of file writes
    static constexpr qint64 kTailBytes = 0x80000;       // 512 KiB kept for the mixing thread
    static constexpr qint64 kDefaultCapacity = 0xC800000;  // 200 MiB
    static constexpr qint64 kQueueBytes = 0x200000;     // 2 MiB: over 1 s of stereo float at 192 kHz
    static constexpr int kDrainIntervalMs = 5;

    // name: the file's base name ("CircularRecordingDeck1"); the file is
    // <user folder>/tmp/<name>.tmp.
    RecordingCircularBuffer(const QString& name, Callback callback, void* user,
                            QObject* parent = nullptr);
    ~RecordingCircularBuffer() override;

    void resetBuffer();
    // Empties the ring; capacity = megabytes MiB, at least 1 MiB.
    void setBufferSize(int megabytes);
    int getBufferSizeInMB() const;

    // The deck turns recording on and off directly.
    void setRecording(bool on) { recording_.store(on); }
    bool isRecording() const { return recording_.load(); }

    // From the input DSP: copies the block into a preallocated queue; a full
    // queue drops the block (counted, logged by the drain). Never allocates.
    void queueRecordingBuffer(const char* data, qint64 bytes);

    // Reads up to `bytes` from the pseudo position and advances it; never
    // beyond what was recorded. Returns the bytes read.
    qint64 getRecordingBuffer(char* dst, qint64 bytes);
    // Accepted for max(0, recorded - capacity) <= pos < recorded.
    bool setPseudoPosition(qint64 pos);
    qint64 getPseudoPosition() const;
    // Bytes recorded since the last reset; never waits.
    qint64 getPseudoLength() const { return recorded_.load(); }
    // fraction 1: the live head; 0: the oldest byte still held.
    qint64 getPseudoPlaybackPosition(double fraction) const;
    // Copies from the in-memory tail when pos lies in it (the mixing thread:
    // only tries the tail's lock). Returns the bytes copied, 0 otherwise.
    qint64 getFastBuffer(char* dst, qint64 pos, qint64 bytes);

    QString filePath() const { return file_.fileName(); }

signals:
    void newBufferArived(QByteArray buff);
    void recordingCanceled();
    void recordingBufferLevel(double level);

public slots:
    void receiveRecordBuffer(QByteArray buff);
    // Hands what the input DSP queued to receiveRecordBuffer (the buffer's
    // thread, on its timer).
    void drainQueue();

protected:
    void run() override;

private:
    bool openFile();
    qint64 record(const char* data, qint64 bytes);
    void writeBlock();
    void appendToTail(const char* data, qint64 bytes);
    void stopRecording();
    qint64 readFile(char* dst, qint64 from, qint64 bytes);

    bool fileOpen_ = false;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    qint64 capacity_ = kDefaultCapacity;
    std::atomic<qint64> recorded_{0};
    QFile file_;
    mutable QRecursiveMutex ringMutex_;
    std::unique_ptr<char[]> block_;
    qint64 blockFill_ = 0;
    qint64 writeOffset_ = 0;
    qint64 readOffset_ = 0;
    qint64 pseudoPosition_ = 0;
    std::atomic<bool> recording_{false};
    std::unique_ptr<char[]> tail_;
    qint64 tailStart_ = 0;
    qint64 tailFill_ = 0;
    QMutex tailMutex_;
    rt::SpscRing<char> queue_{std::size_t(kQueueBytes)};
    std::atomic<qint64> dropped_{0};
    QThread* creatorThread_ = nullptr;
    std::atomic<bool> runEnded_{false};  // orders the thread's work before the destructor's
};

} // namespace dj::audio
