// DSP order, block size and in-place processing on decoding streams.
#include "sound_test_support.h"

#include <algorithm>
#include <string>

namespace orvane::test::sound {
namespace {

struct OrderLog {
    std::vector<int> calls;  // tag of each DSP call in the first block
    bool firstBlockDone = false;
};

// Passed as a DSP's user pointer: every DSP of a test shares one log and differs by tag.
struct Tagged {
    OrderLog* log;
    int tag;
};

// The samples are ignored; each call appends its tag, and the 64-entry cap bounds the log however
// many calls occur.
void logDsp(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
{
    auto* t = static_cast<Tagged*>(user);
    if (t->log->calls.size() < 64)
        t->log->calls.push_back(t->tag);
}

class DspChainTest : public SoundTest {};

// Higher priority runs first: {0, 10, -5} runs tag 1 (10), then 0 (0), then 2 (-5); in the fourth
// row both 2000s (tags 1, 3) come before both 1000s (0, 2), each pair in insertion order.
TEST_F(DspChainTest, RunsByPriorityAndEqualPrioritiesInInsertionOrder)
{
    // Each row: priorities in insertion order; the tags (insertion index)
    // expected in calling order.
    struct Case {
        std::vector<int> priorities;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {{0, 10, -5}, {1, 0, 2}},
        {{5, 5, 5}, {0, 1, 2}},
        {{-1000, -10001, -10002, -50000}, {0, 1, 2, 3}},
        {{1000, 2000, 1000, 2000, 100, -5}, {1, 3, 0, 2, 4, 5}},
        {{0, 1, 0, 1}, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        Ramp ramp;
        const snd::Handle h = decodeRamp(ramp);
        OrderLog log;
        std::vector<Tagged> tags;
        // Without the reserve, push_back could reallocate and leave earlier DSPs holding dangling
        // &tags.back() pointers.
        tags.reserve(c.priorities.size());
        for (std::size_t i = 0; i < c.priorities.size(); ++i) {
            tags.push_back({&log, int(i)});
            ASSERT_NE(snd::channelSetDSP(h, &logDsp, &tags.back(), c.priorities[i]), 0u);
        }
        float buf[64];
        // The equality below requires this 256-byte read to call each DSP exactly once.
        ASSERT_EQ(snd::channelGetData(h, buf, sizeof buf), std::int64_t(sizeof buf));
        EXPECT_EQ(log.calls, c.order) << "priorities " << ::testing::PrintToString(c.priorities);
    }
}

// Priorities 3, 2, 1 give order 0, 1, 2; removing the middle one must leave 0, 2.
TEST_F(DspChainTest, RemovedDspIsNotCalledAndOthersKeepTheirOrder)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    OrderLog log;
    Tagged a{&log, 0}, b{&log, 1}, c{&log, 2};
    snd::channelSetDSP(h, &logDsp, &a, 3);
    const snd::Handle mid = snd::channelSetDSP(h, &logDsp, &b, 2);
    snd::channelSetDSP(h, &logDsp, &c, 1);
    ASSERT_TRUE(snd::channelRemoveDSP(h, mid));
    // A second removal of the same handle fails with BadHandle.
    EXPECT_FALSE(snd::channelRemoveDSP(h, mid));
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    float buf[16];
    snd::channelGetData(h, buf, sizeof buf);
    EXPECT_EQ(log.calls, (std::vector<int>{0, 2}));
}

struct BlockStats {
    std::uint32_t largestBytes = 0;
    std::uint64_t totalBytes = 0;
};

// Negating in place lets the test prove the reader gets the DSP's output: a block processed twice
// would come back unnegated.
void statsDsp(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* s = static_cast<BlockStats*>(user);
    s->largestBytes = std::max(s->largestBytes, bytes);
    s->totalBytes += bytes;
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        samples[i] = -samples[i];  // in place: the reader sees the change
}

// 30000 stereo float frames are 240000 bytes asked for in one read.
TEST_F(DspChainTest, ALargeReadReachesDspsInBlocksOfAtMostTheStatedSize)
{
    Ramp ramp;
    ramp.frames = 30000;
    const snd::Handle h = decodeRamp(ramp);
    BlockStats stats;
    snd::channelSetDSP(h, &statsDsp, &stats, 0);
    std::vector<float> buf(30000 * 2);
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), std::int64_t(buf.size() * 4));
    // The largest block must equal the limit, and the total equals the read, so no block is
    // repeated or skipped.
    EXPECT_EQ(stats.largestBytes, snd::kMaxBlockFrames * 2 * 4);
    EXPECT_EQ(stats.totalBytes, buf.size() * 4);
    const auto expected = rampData(0, 30000, 2);
    for (std::size_t i = 0; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], -expected[i]) << i;
}

TEST_F(DspChainTest, SixteenBitStreamGivesFloatsToDspsAndConvertsOnRead)
{
    struct Source {
        static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void*)
        {
            auto* out = static_cast<std::int16_t*>(buffer);
            for (std::uint32_t i = 0; i < bytes / 2; ++i)
                out[i] = std::int16_t(i % 2 ? -16384 : 8192);
            return {bytes, false};
        }
    };
    const snd::Handle h = keep(snd::streamCreate(48000, 2, snd::kDecode, &Source::proc, nullptr));
    ASSERT_NE(h, 0u);
    std::vector<float> seen;
    struct Seen {
        static void dsp(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void* user)
        {
            auto* v = static_cast<std::vector<float>*>(user);
            // Only the first block is kept.
            if (v->empty())
                v->assign(s, s + bytes / 4);
        }
    };
    snd::channelSetDSP(h, &Seen::dsp, &seen, 0);

    std::int16_t raw[8];
    // Eight int16 values are 16 bytes, four stereo frames.
    ASSERT_EQ(snd::channelGetData(h, raw, sizeof raw), std::int64_t(sizeof raw));
    EXPECT_EQ(raw[0], 8192);
    EXPECT_EQ(raw[1], -16384);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);
    EXPECT_FLOAT_EQ(seen[1], -0.5f);

    float asFloat[8];
    // Eight floats are four frames, 16 bytes of the stream, so the position after both reads is 16
    // + 16 = 32.
    ASSERT_EQ(snd::channelGetData(h, asFloat, sizeof asFloat, snd::kDataFloat), std::int64_t(sizeof asFloat));
    EXPECT_FLOAT_EQ(asFloat[0], 0.25f);
    EXPECT_FLOAT_EQ(asFloat[1], -0.5f);
    // The position counts the stream's own (16-bit) bytes.
    EXPECT_EQ(snd::channelGetPosition(h), std::int64_t(sizeof raw + 4 * 2 * 2));
}

// A DSP that reads another decoding stream on the same thread (a side
// chain): the inner read must leave the outer block alone, also when the
// inner stream has more channels.
TEST_F(DspChainTest, ReadingAnotherStreamInsideADspKeepsTheOuterBlock)
{
    Ramp outer;
    outer.frames = 3000;
    Ramp inner;
    inner.channels = 8;
    const snd::Handle a = decodeRamp(outer);
    const snd::Handle b = decodeRamp(inner);
    struct SideChain {
        snd::Handle source;
        // Room for a full block of the 8-channel inner stream.
        std::vector<float> buffer = std::vector<float>(std::size_t(snd::kMaxBlockFrames) * 8);
        static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t bytes, void* user)
        {
            auto* s = static_cast<SideChain*>(user);
            // The outer block is stereo float, 8 bytes a frame; times 4 gives 32 bytes a frame,
            // the same frame count from the 8-channel stream: 1000 frames means 8000 bytes outer,
            // 32000 inner.
            snd::channelGetData(s->source, s->buffer.data(), bytes * 4, snd::kDataFloat);
        }
    } side{b};
    ASSERT_NE(snd::channelSetDSP(a, &SideChain::dsp, &side, 0), 0u);
    std::vector<float> got(3000 * 2);
    // The DSP leaves the samples alone, so the outer read must still equal the plain ramp.
    ASSERT_EQ(snd::channelGetData(a, got.data(), std::uint32_t(got.size() * 4)), std::int64_t(got.size() * 4));
    const auto expected = rampData(0, 3000, 2);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << i;
}

}  // namespace
}  // namespace orvane::test::sound
