// Normal play through the scratcher's stretcher, pulled from a real ring
// buffer on generated 44.1 kHz files: the output at ratio 1 is the input
// delayed by the stretcher's two frames; tempo and rate shorten it and only
// rate moves the pitch; reverse play; pause and resume; play without a
// stretcher; the position held at the length when playing on past the end;
// the refused-ratio debug line.
#include "scratcher_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

#include <algorithm>
#include <atomic>

namespace {

using namespace orvane::test::deck;

constexpr qint64 kScratchStretcherDelay = 2;

TEST(ScratcherPlay, AtRatioOneTheOutputIsTheInputDelayedByTheStretcher)
{
    ScratchRig rig(sineFile("play-unity.wav", 441.0));
    const qint64 n = 3 * kRate;
    const auto out = rig.render(n, 441);
    double worst = 0.0;
    for (qint64 k = std::max<qint64>(n / 4, 1000); k < n; ++k)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, double(std::abs(out[std::size_t(2 * k + c)] -
                                                    sineSample(k - kScratchStretcherDelay, 441.0 + c))));
    EXPECT_LT(worst, 1e-4);
}

struct FactorCase {
    const char* name;
    double tempo;
    double rate;
    double pitch;  // expected frequency factor
};

class ScratcherFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ScratcherFactors, ShortenTheOutputAndMoveThePitchOnlyWithRate)
{
    const FactorCase& c = GetParam();
    ScratchRig rig(sineFile(std::string("play-") + c.name + ".wav", 500.0, 6 * kRate));
    rig.scratcher->setTempoFactor(c.tempo);
    rig.scratcher->setRateFactor(c.rate);
    const qint64 n = 3 * kRate;
    const auto out = rig.render(n);
    // The audible position runs 1.08 source frames per output frame.
    EXPECT_NEAR(double(rig.scratcher->getPosition(false)), 1.08 * double(n), 0.01 * double(n));
    EXPECT_NEAR(crossingsPerSecond(out, kRate, n), 500.0 * c.pitch, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Scratcher, ScratcherFactors,
                         ::testing::Values(FactorCase{"tempo", 1.08, 1.0, 1.0},
                                           FactorCase{"rate", 1.0, 1.08, 1.08}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScratcherPlay, ReversePlaysBackwardsAndEndsSilentAtFrameZero)
{
    const qint64 length = 3 * kRate;
    const auto path = writeWav("play-ramp.wav", 2, length,
                               [length](std::int64_t f, int) { return float(f) / float(length); });
    ScratchRig rig(path);
    const qint64 start = 40000;
    rig.scratcher->setPendingPosition(start);
    rig.render(2000);  // the seek and its fade-in
    rig.scratcher->setReverse(true);
    const auto out = rig.render(start + 30000);
    // After the turn the ramp runs down one source frame per output frame.
    const float step = 1.0f / float(length);
    // (Compared over 100 frames: the stretcher's float noise is about one step.)
    for (qint64 k = 10000; k < 30000; ++k)
        ASSERT_NEAR(out[std::size_t(2 * k)] - out[std::size_t(2 * (k - 100))], -100.0f * step, 5e-5f) << k;
    // Frame 0 is reached: silence from then on.
    for (qint64 k = start + 20000; k < start + 30000; ++k)
        ASSERT_EQ(out[std::size_t(2 * k)], 0.0f) << k;
    EXPECT_EQ(rig.ring->readPosition(), 0);
}

TEST(ScratcherPlay, PlayingOnPastTheEndKeepsThePositionAtTheLength)
{
    const qint64 length = kRate / 2;
    ScratchRig rig(sineFile("play-past-end.wav", 441.0, length));
    const auto out = rig.render(3 * length);
    // The silence the stretcher is fed after the end never moves the position
    // beyond the last frame.
    EXPECT_EQ(rig.ring->readPosition(), length);
    EXPECT_LE(rig.scratcher->getPosition(false), length);
    EXPECT_GE(rig.scratcher->getPosition(false), length - 2 * rig.scratcher->maxInputBlock());
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(ScratcherPlay, PauseDecaysByTheFactorPerFrameAndResumeFadesIn)
{
    const auto path = writeWav("play-constant.wav", 2, 4 * kRate, [](std::int64_t, int) { return 0.5f; });
    ScratchRig rig(path);
    rig.render(5000);
    rig.scratcher->setPlayFactor(0.0);
    const auto paused = rig.render(3000);
    float expected = 0.5f;
    for (qint64 k = 0; k < 2000; ++k) {
        expected = std::abs(expected) > 1e-4f ? expected * 0.995f : 0.0f;
        ASSERT_EQ(paused[std::size_t(2 * k)], expected) << k;
    }
    EXPECT_EQ(paused.back(), 0.0f);

    rig.scratcher->setPlayFactor(1.0);
    const auto resumed = rig.render(2000);
    for (qint64 k = 0; k < 1000; ++k)
        ASSERT_NEAR(resumed[std::size_t(2 * k)], 0.5f * float(k) / 1000.0f, 1e-4f) << k;
    for (qint64 k = 1000; k < 2000; ++k)
        ASSERT_NEAR(resumed[std::size_t(2 * k)], 0.5f, 1e-4f) << k;
}

TEST(ScratcherPlay, WithoutAStretcherNormalPlayIsSilent)
{
    ScratchRig rig(sineFile("play-nostretcher.wav", 441.0), false);
    const auto out = rig.render(5000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

std::atomic<int> gRefusedRatioLines{0};

void countRefusedRatioLines(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QStringLiteral("Stretch and/or pitch ratio not allowed!")))
        ++gRefusedRatioLines;
}

TEST(ScratcherPlay, ARefusedRatioIsWrittenOnceNotPerBlock)
{
    ScratchRig rig(sineFile("play-refused.wav", 441.0));
    // Stretch 0.1 with pitch 0.25: the product is below the stretcher's range.
    rig.scratcher->setKeyFactor(0.25);
    rig.scratcher->setTempoFactor(10.0);
    const QtMessageHandler previous = qInstallMessageHandler(countRefusedRatioLines);
    gRefusedRatioLines = 0;
    rig.render(20000);
    rig.scratcher.reset();
    qInstallMessageHandler(previous);
    EXPECT_EQ(gRefusedRatioLines.load(), 1);
}

}  // namespace
