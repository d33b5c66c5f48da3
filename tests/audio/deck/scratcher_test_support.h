#pragma once
// A deck source for the scratcher tests: a real decoding ring buffer on a
// generated file and a scratcher on it, pulled the way the deck's stream pulls
// (asking again until each block is full), plus a recording beat receiver.
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/ibeat_notify.h"
#include "audio/deck/scratcher.h"

#include "deck_test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace orvane::test::deck {

using dj::audio::BassCircularBuffer;
using dj::audio::Scratcher;

constexpr int kRate = 44100;

inline float sineSample(std::int64_t frame, double hz, float amplitude = 0.5f)
{
    return amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(frame) / kRate));
}

// A stereo sine file, the right channel 1 Hz above the left.
inline fs::path sineFile(const std::string& name, double hz, qint64 frames = 4 * kRate)
{
    return writeWav(name, 2, frames, [hz](std::int64_t f, int c) { return sineSample(f, hz + c); });
}

// Rising zero crossings per second of the left channel in [from, to).
inline double crossingsPerSecond(const std::vector<float>& out, qint64 from, qint64 to)
{
    int rising = 0;
    qint64 first = -1;
    qint64 last = -1;
    for (qint64 k = from + 1; k < to; ++k) {
        if (out[std::size_t(2 * (k - 1))] < 0.0f && out[std::size_t(2 * k)] >= 0.0f) {
            if (first < 0)
                first = k;
            else
                ++rising;
            last = k;
        }
    }
    return double(rising) * kRate / double(last - first);
}

struct ScratchRig {
    std::unique_ptr<BassCircularBuffer> ring;
    std::unique_ptr<Scratcher> scratcher;
    qint64 pulled = 0;  // frames handed out so far

    // Plays from frame 0 (the deck's initial pending seek) at play factor 1.
    explicit ScratchRig(const fs::path& file, bool withStretcher = true)
        : ring(std::make_unique<BassCircularBuffer>(QString::fromStdString(file.string())))
        , scratcher(std::make_unique<Scratcher>())
    {
        scratcher->setDefaultPlayBackRate(ring->sampleRate());
        if (withStretcher) {
            EXPECT_TRUE(scratcher->initStretcher(2, ring->sampleRate()));
            ring->setFastBufferSize(quint64(scratcher->maxInputBlock()));
        }
        scratcher->setPendingPosition(0);
        scratcher->setPlayFactor(1.0);
    }

    unsigned call(float* dst, qint64 frames)
    {
        return Scratcher::WriteScratchStream(ring.get(), dst, unsigned(frames * 8), scratcher.get()) / 8;
    }

    // Pulls `frames` frames in blocks of `block`; each block is asked for
    // again until it is full or 20 s have passed. Frames delivered; allocates
    // nothing.
    qint64 pull(float* dst, qint64 frames, qint64 block = 256)
    {
        qint64 done = 0;
        while (done < frames) {
            const qint64 want = std::min(block, frames - done);
            qint64 got = 0;
            QDeadlineTimer deadline(20000);
            while (got < want) {
                const unsigned n = call(dst + 2 * (done + got), want - got);
                got += n;
                pulled += n;
                if (n == 0) {
                    if (deadline.hasExpired())
                        return done + got;
                    QThread::yieldCurrentThread();
                }
            }
            done += got;
        }
        return done;
    }

    std::vector<float> render(qint64 frames, qint64 block = 256)
    {
        std::vector<float> out(std::size_t(2 * frames), 0.0f);
        EXPECT_EQ(pull(out.data(), frames, block), frames);
        return out;
    }
};

// Beats reported by the scratcher, with the frames handed out when each came.
struct BeatLog : dj::audio::IBeatNotify {
    const qint64* clock = nullptr;
    std::vector<long long> ids;
    std::vector<qint64> at;
    void receiveBeatFromTrack(long long beatId, double) override
    {
        ids.push_back(beatId);
        at.push_back(clock ? *clock : 0);
    }
};

}  // namespace orvane::test::deck
