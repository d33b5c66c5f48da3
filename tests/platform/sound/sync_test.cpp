// Position and end syncs of decoding streams.
#include "sound_test_support.h"

#include <thread>

namespace orvane::test::sound {
namespace {

struct SyncLog {
    int fired = 0;
    std::vector<std::int64_t> positionsAtFire;
    std::thread::id thread;
};

void countSync(snd::Handle, snd::Handle channel, std::uint32_t, void* user)
{
    auto* log = static_cast<SyncLog*>(user);
    ++log->fired;
    log->positionsAtFire.push_back(snd::channelGetPosition(channel));
    log->thread = std::this_thread::get_id();
}

class SyncTest : public SoundTest {};

TEST_F(SyncTest, PositionSyncFiresOncePerCrossingWhateverTheReadSize)
{
    // One frame is 2 float channels × 4 bytes, and sync positions and positions are in bytes.
    const std::uint64_t frameBytes = 8;
    // Sync position (frames) and read size (frames).
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> cases = {
        {0, 1}, {0, 500}, {100, 1}, {100, 100}, {100, 101}, {1023, 1024}, {1024, 1024}, {5000, 4096}, {9999, 7},
    };
    for (const auto& [syncFrame, readFrames] : cases) {
        Ramp ramp;
        ramp.frames = 10000;
        const snd::Handle h = decodeRamp(ramp);
        SyncLog log;
        ASSERT_NE(snd::channelSetSync(h, snd::SyncType::Position, syncFrame * frameBytes, &countSync, &log), 0u);
        readAll(h, readFrames * 8);
        EXPECT_EQ(log.fired, 1) << "sync at " << syncFrame << ", reads of " << readFrames;
        ASSERT_EQ(log.positionsAtFire.size(), 1u);
        // Fired with the block that holds the position, after the position moved past it.
        EXPECT_GT(std::uint64_t(log.positionsAtFire[0]), syncFrame * frameBytes);
        // For a sync at frame 100, the position at the fire must exceed 800 bytes and be at most
        // 800 + kMaxBlockFrames × 8.
        EXPECT_LE(std::uint64_t(log.positionsAtFire[0]), syncFrame * frameBytes + snd::kMaxBlockFrames * frameBytes);

        // Going back before the position makes the next crossing fire again.
        ASSERT_TRUE(snd::channelSetPosition(h, 0));
        // Without this, the Ramp is already at its end and gives nothing after the rewind, so the
        // position could not cross the sync a second time.
        ramp.next = 0;
        readAll(h, readFrames * 8);
        EXPECT_EQ(log.fired, 2);
    }
}

TEST_F(SyncTest, PositionSyncPastTheEndNeverFires)
{
    Ramp ramp;
    ramp.frames = 100;
    const snd::Handle h = decodeRamp(ramp);
    SyncLog log;
    // 800 bytes is the exact end of the 100-frame stream. The position reaches it but never moves
    // past it, so the sync does not fire.
    snd::channelSetSync(h, snd::SyncType::Position, 100 * 8, &countSync, &log);
    readAll(h, 64);
    EXPECT_EQ(log.fired, 0);
}

TEST_F(SyncTest, EndSyncFiresInsideTheReadOnTheReadingThread)
{
    Ramp ramp;
    ramp.frames = 300;
    const snd::Handle h = decodeRamp(ramp);
    SyncLog log;
    snd::channelSetSync(h, snd::SyncType::End, 0, &countSync, &log);
    std::thread reader([&] {
        std::vector<float> buf(1000 * 2);
        const std::int64_t n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4));
        // The read asks for 1000 frames but only 300 exist, so it returns 300 × 8 = 2400 bytes.
        EXPECT_EQ(n, 300 * 8);  // the end comes first
        EXPECT_EQ(log.fired, 1);  // already fired when the read returns
        EXPECT_EQ(snd::channelGetData(h, buf.data(), 64), snd::kReadEnded);
        EXPECT_EQ(snd::lastError(), snd::Error::Ended);
    });
    const auto readerId = reader.get_id();
    reader.join();
    EXPECT_EQ(log.fired, 1);
    EXPECT_EQ(log.thread, readerId);
    ASSERT_EQ(log.positionsAtFire.size(), 1u);
    EXPECT_EQ(log.positionsAtFire[0], 300 * 8);
}

// Rewinds the Ramp and the channel on the first two ends and lets the third end stand, so three
// passes are played.
struct Rewinder {
    int ends = 0;
    Ramp* ramp;
    static void sync(snd::Handle, snd::Handle channel, std::uint32_t, void* user)
    {
        auto* r = static_cast<Rewinder*>(user);
        if (++r->ends < 3) {
            r->ramp->next = 0;
            snd::channelSetPosition(channel, 0);  // from inside the sync: loops the stream
        }
    }
};

TEST_F(SyncTest, EndSyncMaySetThePositionToLoopTheStream)
{
    Ramp ramp;
    ramp.frames = 100;
    const snd::Handle h = decodeRamp(ramp);
    Rewinder rewinder{0, &ramp};
    snd::channelSetSync(h, snd::SyncType::End, 0, &Rewinder::sync, &rewinder);
    const auto all = readAll(h, 48);
    EXPECT_EQ(rewinder.ends, 3);
    // Three passes of 100 frames × 2 floats give 600 samples.
    EXPECT_EQ(all.size(), 3u * 100 * 2);
}

TEST_F(SyncTest, RemovedSyncDoesNotFire)
{
    Ramp ramp;
    ramp.frames = 100;
    const snd::Handle h = decodeRamp(ramp);
    SyncLog log;
    const snd::Handle s = snd::channelSetSync(h, snd::SyncType::End, 0, &countSync, &log);
    ASSERT_TRUE(snd::channelRemoveSync(h, s));
    readAll(h, 64);
    EXPECT_EQ(log.fired, 0);
}

}  // namespace
}  // namespace orvane::test::sound
