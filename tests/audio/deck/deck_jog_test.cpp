// Jog scratching on a deck with an installed track pair: the jog target
// the scratcher gets (gain, sensitivity, the track's bounds), the end of a
// scratch by release or time-out, and a render that follows the target.
#include "deck_on_track_support.h"

#include "app/base/app_settings.h"

#include <QtCore/QTimer>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test::deck;

constexpr double kFullScaleSeconds = 1.8181818181818181;

class DeckJog : public ::testing::Test {
protected:
    DeckJog()
        : t(writeIndexWav("jog.wav", 2, 6 * kRate))
    {
        setSensitivity(50);
        EXPECT_TRUE(t.deck.setSecPosition(1.0, 0));
    }
    ~DeckJog() override { setSensitivity(saved); }

    void setSensitivity(int percent)
    {
        dj::global_settings.general.update([percent](dj::cfg_general& g) { g.scratch_sensitivity = percent; });
    }
    double target() const { return t.rig.scratcher->jogTargetSeconds(); }
    bool timeoutRunning()
    {
        for (QTimer* timer : t.deck.findChildren<QTimer*>())
            if (timer->isActive() && timer->isSingleShot() && timer->interval() == 200)
                return true;
        return false;
    }

    void scratchHalfAScaleAhead(bool blockBeforeTheMove);

    int saved = dj::global_settings.general.get().scratch_sensitivity;
    DeckOnTrack t;
};

TEST_F(DeckJog, MovementsMoveTheTargetBySensitivityWithinTheTrack)
{
    const struct {
        int sensitivity;
        int value;
        double moved;
    } cases[] = {
        {50, 32766, kFullScaleSeconds},
        {50, -16383, -kFullScaleSeconds / 2.0},
        {100, 8191, 4.0 * kFullScaleSeconds * 8191.0 / 32766.0},
        {25, 32766, kFullScaleSeconds / 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        setSensitivity(c.sensitivity);
        t.deck.scratchTo(123);  // the first movement only starts the scratch
        EXPECT_TRUE(t.deck.isJogScratching());
        EXPECT_TRUE(t.rig.scratcher->scratching());
        EXPECT_DOUBLE_EQ(target(), 1.0);
        t.deck.scratchTo(c.value);
        EXPECT_NEAR(target(), 1.0 + c.moved, 1e-9);
        t.deck.scratchStop();
        EXPECT_FALSE(t.rig.scratcher->scratching());
    }
}

TEST_F(DeckJog, TheTargetIsHeldBeforeTheEndAndAtTheStart)
{
    t.deck.scratchTo(0);
    for (int i = 0; i < 4; ++i)
        t.deck.scratchTo(32766);
    EXPECT_NEAR(target(), 6.0 - 0.01, 1e-9);
    t.deck.scratchTo(-32766);
    EXPECT_NEAR(target(), 6.0 - 0.01 - kFullScaleSeconds, 1e-9) << "the held offset is where it moves from";
    for (int i = 0; i < 4; ++i)
        t.deck.scratchTo(-32766);
    EXPECT_EQ(target(), 0.0);
}

TEST_F(DeckJog, ATouchWheelStandingStillEndsTheScratch)
{
    t.deck.scratchTo(0);
    EXPECT_FALSE(timeoutRunning()) << "a jog wheel scratches until released";
    t.deck.scratchTo(1000, true);
    EXPECT_TRUE(timeoutRunning());
    runSlot(t.deck, "receive_scratch_timed_out");
    EXPECT_FALSE(t.deck.isJogScratching());
    EXPECT_FALSE(t.rig.scratcher->scratching());
    EXPECT_FALSE(timeoutRunning());
}

TEST_F(DeckJog, StoppingWithoutAScratchIsHarmless)
{
    t.deck.scratchStop();
    EXPECT_FALSE(t.deck.isJogScratching());
    EXPECT_FALSE(t.rig.scratcher->scratching());
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 1.0);

    TestDeck bare(2);
    bare.scratchTo(32766, true);
    bare.scratchStop();
    EXPECT_FALSE(bare.isJogScratching()) << "no track: nothing to scratch";
}

// Scratches from 1 s by half the full scale, with or without a callback
// block between the grab and the move; what is heard follows the target.
void DeckJog::scratchHalfAScaleAhead(bool blockBeforeTheMove)
{
    settle(*t.rig.ring);
    t.deck.scratchTo(0);
    if (blockBeforeTheMove)
        t.rig.render(64, 64);  // the scratch path starts at the position
    t.deck.scratchTo(16383);
    const double goal = (1.0 + kFullScaleSeconds / 2.0) * kRate;
    std::vector<float> out(2 * 256);
    for (int block = 0; block < 2000 && std::abs(double(t.rig.scratcher->pendingPosition()) - goal) > 2.0; ++block)
        ASSERT_EQ(t.rig.pull(out.data(), 256), 256);
    EXPECT_NEAR(double(t.rig.scratcher->pendingPosition()), goal, 2.0);
    // The index file: what is heard is the source at the scratch position.
    EXPECT_NEAR(out[2 * 255], goal, 4.0);
    t.deck.scratchStop();
    EXPECT_NEAR(t.deck.getOriginalSecPosition() * kRate, goal, 2.0) << "normal play resumes there";
}

TEST_F(DeckJog, ARenderWhileScratchingFollowsTheTarget)
{
    scratchHalfAScaleAhead(true);
}

// The engine can handle a burst of jog moves between two callbacks: a move
// made before the first scratch block is not lost.
TEST_F(DeckJog, AMoveBeforeTheFirstScratchBlockIsFollowed)
{
    scratchHalfAScaleAhead(false);
}

}  // namespace
