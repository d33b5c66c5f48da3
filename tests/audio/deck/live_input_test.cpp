// A line input (the scripted fake backend) recorded into the time-shift
// buffer from the recording thread, as the deck's input DSP hands it over,
// and played back through the recording-source ring buffer frame for frame.
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/recording_circular_buffer.h"

#include "deck_test_support.h"
#include "platform/sound/hw_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dj::audio::BassCircularBuffer;
using dj::audio::RecordingCircularBuffer;
using namespace orvane::test::deck;
using orvane::test::sound::card;

// The fake card is added under this name and its chunks are delivered to the same name, so both
// calls must use it.
constexpr const char* kLineIn = "alsa:line-in:0";

// The recording callback passes each captured block, as raw bytes, to the time-shift buffer given
// as the user pointer, and returns true for every block.
bool queueInput(snd::Handle, const void* buffer, std::uint32_t bytes, void* user)
{
    static_cast<RecordingCircularBuffer*>(user)->queueRecordingBuffer(static_cast<const char*>(buffer), bytes);
    return true;
}

class LiveInput : public orvane::test::sound::HwTest {};

TEST_F(LiveInput, RecordedInputPlaysBackFrameForFrame)
{
    fake->add(card(kLineIn, "Line In", 0, 2));
    list();
    ASSERT_TRUE(snd::recordInit(0));
    RecordingCircularBuffer timeShift(QStringLiteral("CircularRecordingDeck1"), nullptr, nullptr);
    // 8 MB holds the whole take: 40 chunks of 4410 frames × 8 bytes come to 1,411,200 bytes, so
    // the ring never fills and never cancels the recording.
    timeShift.setBufferSize(8);
    timeShift.setRecording(true);
    // Stereo float at 44.1 kHz gives the 8 bytes per frame that the length checks below count.
    const snd::Handle recording = snd::recordStart(44100, 2, snd::kFloat, &queueInput, &timeShift);
    ASSERT_NE(recording, 0u);

    constexpr qint64 kChunk = 4410;
    constexpr qint64 kFrames = 40 * kChunk;  // 4 s: more than the 512 KiB tail
    std::vector<float> input(2 * kChunk);
    for (qint64 first = 0; first < kFrames; first += kChunk) {
        for (qint64 f = 0; f < kChunk; ++f) {
            input[std::size_t(2 * f)] = indexSample(first + f, 0);
            input[std::size_t(2 * f + 1)] = indexSample(first + f, 1);
        }
        ASSERT_TRUE(fake->deliver(kLineIn, input.data(), std::uint32_t(kChunk)));
        // Each chunk must be taken into the buffer before the next is delivered. After the first
        // chunk, for example, the pseudo length is 4410 × 8 = 35,280 bytes.
        ASSERT_TRUE(waitUntil([&] { return timeShift.getPseudoLength() >= (first + kChunk) * 8; }));
    }
    ASSERT_TRUE(snd::recordStop(recording));
    ASSERT_EQ(timeShift.getPseudoLength(), kFrames * 8);

    // The source opens the time-shift buffer by its name and pointer and returns stereo float
    // frames at the recording's rate.
    BassCircularBuffer source(QStringLiteral("CircularRecordingDeck1"), &timeShift, 44100);
    ASSERT_TRUE(source.setPosition(0));
    std::vector<float> out(2 * kFrames, -1.0f);
    qint64 done = 0;
    ASSERT_TRUE(waitUntil([&] {
        // Each blocking read continues at float 2 × done, because every frame is two interleaved
        // floats.
        done += source.getBuffer(reinterpret_cast<float(*)[2]>(out.data() + 2 * done), kFrames - done, true);
        return done == kFrames;
    }));
    for (qint64 f = 0; f < kFrames; ++f) {
        if (out[std::size_t(2 * f)] != indexSample(f, 0) || out[std::size_t(2 * f + 1)] != indexSample(f, 1)) {
            // The loop stops at the first wrong frame, so one failure is reported instead of
            // thousands.
            ADD_FAILURE() << "frame " << f << " is " << out[std::size_t(2 * f)];
            break;
        }
    }
}

} // namespace
