#pragma once
// The decoding ring buffer of a deck's source: random-access stereo float
// frames for the scratcher. A decoding thread keeps four consecutive blocks of
// 65,536 frames decoded around the read position (one block of history behind
// it), plus a fast buffer that the deck points at a loop start so that a loop
// jump never waits for the decoder. Sources: a track file decoded by the sound
// layer, or the deck's live-input time-shift buffer.
//
// Threads: the decoding thread (its own); the mixing thread (getBuffer,
// setPosition); the engine thread (creation, the fast buffer, destruction).
// The mixing thread only tries the locks on the non-blocking path; a blocking
// getBuffer waits at most one update period of the sound layer.
#include "platform/sound/handle_owner.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace dj::audio {

class RecordingCircularBuffer;

class BassCircularBuffer : public QThread {
    Q_OBJECT

public:
    static constexpr qint64 kBlockFrames = 65536;
    static constexpr int kBlocks = 4;
    static constexpr qint64 kWindowFrames = kBlockFrames * kBlocks;
    static constexpr unsigned long kPollMs = 50;

    // What the decoding thread has done, for tests and benchmarks.
    struct Counters {
        qint64 blockReads = 0;  // block reads from the source
        qint64 passes = 0;      // completed decoding passes
        qint64 fastFills = 0;   // fast buffer fills
        qint64 fastHits = 0;    // getBuffer calls served from the fast buffer
    };

    // File source: opens the file on the calling thread's current device.
    explicit BassCircularBuffer(const QString& path, QObject* parent = nullptr);
    // Recording source: reads the time-shift buffer (not owned).
    BassCircularBuffer(const QString& name, RecordingCircularBuffer* source, int sampleRate,
                       QObject* parent = nullptr);
    ~BassCircularBuffer() override;

    // Frames of a file; for a recording source, recorded bytes / 4 x 2.
    quint64 getFileLength() const;
    // Moves the read position; false without a source, after a stop, or for a
    // frame below 0 or beyond the length.
    bool setPosition(qint64 frame);
    // Copies up to `frames` frames from the read position and advances it;
    // 0 when nothing can be delivered now.
    qint64 getBuffer(float (*dst)[2], qint64 frames, bool blocking);
    // The next frame getBuffer delivers.
    qint64 readPosition() const { return readPosition_.load(); }
    void setFastBufferSize(quint64 frames);
    void setFastBufferStart(quint64 frame);

    snd::Handle decoderHandle() const { return decoder_.get(); }
    QString errorText() const { return errorText_; }
    QString path() const { return path_; }
    int sampleRate() const { return sampleRate_; }
    int channelCount() const { return channels_; }
    Counters counters() const;

signals:
    void sendFileError(QString error);

protected:
    void run() override;

private:
    bool hasSource() const { return decoder_ || recording_ != nullptr; }
    qint64 lengthFrames() const { return qint64(getFileLength()); }
    int blocksInUse() const;
    void allocate();
    void fail(const QString& text);

    // Decoding thread.
    void fillFastBuffer(int blocks);
    void fillBlocks(int blocks);
    void fillBlock(int k);
    bool seekSource(qint64 frame);
    qint64 readSource(float* dst, qint64 frames);
    void widen(float* frames, qint64 count) const;
    void reportReadFailure();
    void writeNotes();
    void sleepUntilWoken();

    // Consumer side.
    qint64 readFastBuffer(float (*dst)[2], qint64 pos, qint64 frames);
    qint64 readRecordingTail(float (*dst)[2], qint64 pos, qint64 frames);
    qint64 readBlocks(float (*dst)[2], qint64 frames, bool blocking);
    bool waitForBlocks(int s, int e);
    bool blocksEmpty(int s, int e) const;
    void rotateForward();
    void rotateBackward();
    void wakeDecoder(bool mayWait);

    QString path_;
    RecordingCircularBuffer* recording_ = nullptr;
    snd::HandleOwner decoder_;
    qint64 length_ = 0;
    std::array<std::unique_ptr<float[]>, kBlocks> blockData_;
    std::array<std::atomic<bool>, kBlocks> blockEmpty_{};
    QMutex ringMutex_;
    // Standard waits (the sanitizers see their unlock inside the wait).
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> wakeRequested_{false};
    std::mutex filledMutex_;
    std::condition_variable filled_;  // signalled after each filled block
    std::unique_ptr<float[]> spare_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::atomic<qint64> windowStart_{0};
    std::atomic<qint64> readPosition_{0};
    std::atomic<bool> stop_{false};
    // Set as run() ends: the destructor's read orders the thread's work
    // before the release of the blocks for the sanitizers.
    std::atomic<bool> runEnded_{false};
    QString errorText_;
    bool fileErrorSent_ = false;

    std::unique_ptr<float[]> fast_;
    qint64 fastStart_ = 0;
    std::atomic<bool> fastFilled_{false};  // written under the fast mutex; the decoder peeks without it
    qint64 fastSize_ = 0;
    qint64 fastRead_ = 0;
    QMutex fastMutex_;

    // Debug lines of the mixing thread, written by the decoding thread.
    std::atomic<int> badWindowNotes_{0};
    std::atomic<int> notReadyNotes_{0};
    std::atomic<int> emptyNotes_{0};

    std::atomic<qint64> blockReads_{0};
    std::atomic<qint64> passes_{0};
    std::atomic<qint64> fastFills_{0};
    std::atomic<qint64> fastHits_{0};
};

} // namespace dj::audio
