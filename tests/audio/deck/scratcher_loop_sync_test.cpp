// Loops, syncs and beat reports of the scratcher's normal play. Loops are
// checked on the frames gathered for the stretcher (the input tap) of a file
// whose samples are their frame index, not on the smeared output.
#include "audio/deck/loop_interval.h"

#include "scratcher_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>

namespace {

using dj::audio::LoopInterval;
using namespace orvane::test::deck;

// Left samples of every gathered block, block by block.
struct Gathered {
    // One vector per tap call, holding the left samples cast to integers; because each sample of
    // an index file equals its frame index, every value is the source frame number that was read.
    std::vector<std::vector<qint64>> blocks;

    // Static trampoline for the scratcher's C-style callback: self is the Gathered given to
    // setInputTap, and frames are interleaved stereo, so frames[2 * i] is the left sample of frame
    // i. Every call opens a new block, so block boundaries match the calls.
    static void tap(void* self, const float* frames, int count)
    {
        auto& blocks = static_cast<Gathered*>(self)->blocks;
        blocks.emplace_back();
        for (int i = 0; i < count; ++i)
            blocks.back().push_back(qint64(frames[2 * i]));
    }
    // Concatenates the blocks in call order into one frame sequence; blocks {7, 8} and {9} give
    // {7, 8, 9}.
    std::vector<qint64> all() const
    {
        std::vector<qint64> frames;
        for (const auto& b : blocks)
            frames.insert(frames.end(), b.begin(), b.end());
        return frames;
    }
};

// An index-sample file played with the input tap installed.
struct LoopRig : ScratchRig {
    Gathered gathered;
    // Owned by the rig so the pointer handed to setLoop stays valid for every render.
    LoopInterval loop;
    explicit LoopRig(const std::string& name, qint64 frames = 8 * B)
        : ScratchRig(writeIndexWav(name, 2, frames))
    {
        // Installed before any render, so the first block fed to the stretcher is already
        // recorded.
        scratcher->setInputTap(&Gathered::tap, &gathered);
    }
    void setLoop(qint64 start, qint64 end, bool sync)
    {
        {
            // The bounds are written under the loop's own lock, and the lock is released before
            // setLoop is called.
            QMutexLocker lock(&loop.lock);
            loop.start = quint64(start);
            loop.end = quint64(end);
            loop.sync = sync;
        }
        scratcher->setLoop(&loop);
    }
};

// The odd bounds 10007 and 20011 keep the end off block edges. Inside each block, neighbouring
// frames must either step by one or be the wrap from le - 1 back to ls. After the first pass ends
// at 20011, laps of 10004 frames fit the 40000 rendered frames at least twice.
TEST(ScratcherLoop, AnEndInsideTheNextBlockContinuesAtTheStartInTheSameBlock)
{
    LoopRig rig("loop-inside.wav");
    const qint64 ls = 10007;
    const qint64 le = 20011;
    rig.setLoop(ls, le, false);
    rig.render(40000);
    int joinsInsideABlock = 0;
    for (const auto& block : rig.gathered.blocks)
        for (std::size_t i = 1; i < block.size(); ++i) {
            if (block[i - 1] == le - 1 && block[i] == ls)
                ++joinsInsideABlock;
            else
                ASSERT_EQ(block[i], block[i - 1] + 1) << "at " << block[i - 1];
        }
    EXPECT_GE(joinsInsideABlock, 2);
    const auto frames = rig.gathered.all();
    // The end is exclusive: no frame at or past le is ever read, even across wraps.
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), le - 1);
}

struct BehindCase {
    const char* name;
    bool sync;
};

class ScratcherLoopBehind : public ::testing::TestWithParam<BehindCase> {};

// 30000 frames are rendered first, so the loop 5000 .. 9000 lies behind the read position. With
// sync the phase is kept: if next were 30100, (30100 - 9000) % 4000 = 1100, so play continues at
// 6100; without sync it continues at 5000.
TEST_P(ScratcherLoopBehind, JumpsToTheSamePhaseWithSyncAndToTheStartWithout)
{
    LoopRig rig(std::string("loop-behind-") + GetParam().name + ".wav");
    rig.render(30000);
    // The frame after the last one gathered is where the ring reads next.
    const qint64 next = rig.gathered.all().back() + 1;  // the read position
    const qint64 ls = 5000;
    const qint64 le = 9000;
    rig.setLoop(ls, le, GetParam().sync);
    const std::size_t before = rig.gathered.blocks.size();
    rig.render(5000);
    ASSERT_GT(rig.gathered.blocks.size(), before);
    // The first block gathered after the loop was set, which holds the frame right after the jump.
    const qint64 first = rig.gathered.blocks[before].front();  // (the tap skips empty blocks)
    EXPECT_EQ(first, GetParam().sync ? ls + (next - le) % (le - ls) : ls);
}

// The name lambda turns each case's name into the test suffix, giving .../sync and .../nosync.
INSTANTIATE_TEST_SUITE_P(Scratcher, ScratcherLoopBehind,
                         ::testing::Values(BehindCase{"sync", true}, BehindCase{"nosync", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither loop may bend the frame sequence. The first loop has its end before its start; the
// second starts at 5000, already far behind, so a working loop would have jumped back.
TEST(ScratcherLoop, AnInvertedOrUnsetLoopPlaysOnAsNoLoop)
{
    LoopRig rig("loop-inverted.wav");
    rig.setLoop(20000, 10000, true);
    rig.render(15000);
    rig.setLoop(5000, qint64(LoopInterval::kUnset), true);
    rig.render(15000);
    const auto frames = rig.gathered.all();
    for (std::size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], frames[i - 1] + 1) << i;
    EXPECT_GT(frames.back(), 30000);
}

// Syncs fired, with the ring buffer's read position and the audible
// position at the moment (recorded inside the callback: the slot only notes).
struct SyncLog {
    std::vector<int> ids;
    std::vector<qint64> readAt;
    std::vector<qint64> audibleAt;
    std::vector<qint64> pulledAt;
    // DirectConnection runs the lambda in whichever thread emits syncSignal, during the callback,
    // so the positions are those at the moment of firing. The rig is captured by reference, so the
    // log must not outlive the rig.
    SyncLog(ScratchRig& rig)
    {
        QObject::connect(rig.scratcher.get(), &Scratcher::syncSignal, rig.scratcher.get(),
                         [this, &rig](int id) {
                             ids.push_back(id);
                             readAt.push_back(rig.ring->readPosition());
                             audibleAt.push_back(rig.scratcher->getPosition(false));
                             pulledAt.push_back(rig.pulled);
                         },
                         Qt::DirectConnection);
    }
};

// The sync must fire once the read position reaches 50000, within one maximum input block of it.
// The 64-frame blocks keep that window tight.
TEST(ScratcherSync, FiresOnTheReadPositionAheadOfTheAudiblePosition)
{
    ScratchRig rig(writeIndexWav("sync-read.wav", 2, 4 * B));
    SyncLog log(rig);
    const qint64 at = 50000;
    EXPECT_EQ(rig.scratcher->setSyncSignal(Scratcher::kSyncAutomix, at), 1);
    rig.render(60000, 64);
    ASSERT_EQ(log.ids, std::vector<int>{1});
    EXPECT_GE(log.readAt[0], at);
    EXPECT_LT(log.readAt[0], at + rig.scratcher->maxInputBlock());
    // The stretcher holds frames: the audible position is still before it.
    EXPECT_LT(log.audibleAt[0], at);
}

// On a 2 * B file, playing 20000 frames past the end fires once, not per block. Seeking to 5000
// before the end re-arms the entry, which keeps id 1.
TEST(ScratcherSync, EndOfTrackFiresOnceAndASeekArmsItAgain)
{
    const qint64 length = 2 * B;
    ScratchRig rig(writeIndexWav("sync-end.wav", 2, length));
    SyncLog log(rig);
    EXPECT_EQ(rig.scratcher->setSyncSignal(Scratcher::kSyncEndOfTrack, 0), 1);
    rig.render(length + 20000);
    EXPECT_EQ(log.ids, std::vector<int>{1});
    rig.scratcher->setPendingPosition(length - 5000);
    rig.render(30000);
    EXPECT_EQ(log.ids, (std::vector<int>{1, 1}));
}

// Ids are handed out 1, 2, 3 in call order, and removing 3 leaves the two entries at 30000. Equal
// pulled counts and read positions show that both fired in the same callback.
TEST(ScratcherSync, TwoEntriesAtOnePositionFireInTheSameBlockInIdOrder)
{
    ScratchRig rig(writeIndexWav("sync-two.wav", 2, 2 * B));
    SyncLog log(rig);
    EXPECT_EQ(rig.scratcher->setSyncSignal(Scratcher::kSyncAutomix, 30000), 1);
    EXPECT_EQ(rig.scratcher->setSyncSignal(Scratcher::kSyncAutomix, 30000), 2);
    EXPECT_EQ(rig.scratcher->setSyncSignal(Scratcher::kSyncAutomix, 20000), 3);
    EXPECT_TRUE(rig.scratcher->removeSyncSignal(3));
    rig.render(40000);
    ASSERT_EQ(log.ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.pulledAt[0], log.pulledAt[1]);
    EXPECT_EQ(log.readAt[0], log.readAt[1]);
}

// With one entry in a fresh scratcher, only id 1 is accepted; 0, -1 and 2 are refused.
TEST(ScratcherSync, RemovingAnIdOutsideTheTableFails)
{
    Scratcher scratcher;
    scratcher.setSyncSignal(Scratcher::kSyncAutomix, 10);
    EXPECT_FALSE(scratcher.removeSyncSignal(0));
    EXPECT_FALSE(scratcher.removeSyncSignal(2));
    EXPECT_FALSE(scratcher.removeSyncSignal(-1));
    EXPECT_TRUE(scratcher.removeSyncSignal(1));
}

// Results with the given bpm and two beat entries that carry it.
dj::AUDIOBPMResults gridOf(float bpm)
{
    dj::AUDIOBPMResults results;
    results.bpm = bpm;
    results.beats = {dj::BeatInfo{0.25, bpm, 1.0f}, dj::BeatInfo{0.75, bpm, 1.0f}};
    return results;
}

TEST(ScratcherBeats, A120BpmGridReportsEveryBeatHalfASecondApart)
{
    ScratchRig rig(writeWav("beats-120.wav", 2, 6 * kRate, [](std::int64_t f, int) { return sineSample(f, 300.0); }));
    BeatLog beats;
    beats.clock = &rig.pulled;
    rig.scratcher->setBeatListener(&beats);
    rig.scratcher->setBeatInfo(gridOf(120.0f), kRate);
    // 11025 is 0.25 × 44100, and the period 22050 is 44100 × 60 / 120.
    EXPECT_EQ(rig.scratcher->firstBeat(), 11025);
    EXPECT_DOUBLE_EQ(rig.scratcher->beatPeriod(), 22050.0);
    const qint64 block = 256;
    // Over 5 s, beats at 11025 + 22050k fall before 220500 for k = 0 .. 9. Ids count up from 0,
    // and the block size of 256 bounds the timing error of each gap.
    rig.render(5 * kRate, block);
    ASSERT_GE(beats.ids.size(), 9u);
    for (std::size_t i = 0; i < beats.ids.size(); ++i)
        EXPECT_EQ(beats.ids[i], qint64(i));
    for (std::size_t i = 1; i < beats.at.size(); ++i)
        EXPECT_NEAR(double(beats.at[i] - beats.at[i - 1]), 22050.0, double(block)) << i;
}

TEST(ScratcherBeats, AGridWithoutTempoReportsNoBeat)
{
    ScratchRig rig(writeWav("beats-0.wav", 2, 3 * kRate, [](std::int64_t f, int) { return sineSample(f, 300.0); }));
    BeatLog beats;
    rig.scratcher->setBeatListener(&beats);
    rig.scratcher->setBeatInfo(gridOf(0.0f), kRate);
    // With bpm 0 there is no first beat (-1) and the listener is never called.
    EXPECT_EQ(rig.scratcher->firstBeat(), -1);
    rig.render(2 * kRate);
    EXPECT_TRUE(beats.ids.empty());
}

}  // namespace
