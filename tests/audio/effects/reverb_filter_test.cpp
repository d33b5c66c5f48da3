// The "Reverb" filter: its start values, rooms and hold from the pane, the
// XML of its twelve parameters and hold mode, bypass and the rest of the
// chain, a silent restart after a fade-out, rate changes and no allocation
// while processing.
#include "audio/effects/fx_filter_reverb.h"
#include "effect_chain_fixture.h"
#include "filter_fixture.h"

#include "dsp/base/dsp_result.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace reverb_filter_test {

using dj::audio::FxFilterBase;
using dj::audio::FxFilterReverb;
using effects_test::parseFilter;
using effects_test::savedText;

// Hold modes as GetHold and SetHold use them: 0 holds, 1 is off (the start mode), and 2
// accumulates.
constexpr int kHoldOn = 0;
constexpr int kHoldOff = 1;
constexpr int kHoldAccumulate = 2;

// Creates the filter through the factory by name, for two channels at the given rate. EXPECT_NE
// only records a failure, and the static_cast relies on the factory returning a FxFilterReverb for
// "Reverb".
std::unique_ptr<FxFilterReverb> makeReverb(float rate = 44100.f)
{
    FxFilterBase* filter = FxFilterBase::CreateFilterInstance(QStringLiteral("Reverb"), rate, 2);
    EXPECT_NE(filter, nullptr);
    return std::unique_ptr<FxFilterReverb>(static_cast<FxFilterReverb*>(filter));
}

// Two planar channels of `frames` frames.
struct StereoBlock {
    // Both channels start with every frame set to value.
    explicit StereoBlock(int frames, float value = 0.f)
        : left(std::size_t(frames), value)
        , right(std::size_t(frames), value)
    {}
    float* channels[2] = {nullptr, nullptr};
    // The pointers are refreshed on every call, so they follow the vectors' current storage.
    // Passing the same array as input and output makes Process work in place.
    float** planar()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
    // Largest absolute sample over both channels; it is 0 for a block of zero frames.
    float loudest() const
    {
        float m = 0.f;
        for (float x : left) {
            m = std::max(m, std::abs(x));
        }
        for (float x : right) {
            m = std::max(m, std::abs(x));
        }
        return m;
    }
    std::vector<float> left;
    std::vector<float> right;
};

// Runs a one-second burst of a 0.5 square wave through the filter.
void feedBurst(FxFilterBase& filter)
{
    // One 441-frame block is refilled and reused 100 times, giving 44100 frames: one second at the
    // 44.1 kHz the tests create the filter with.
    StereoBlock block(441);
    for (int b = 0; b < 100; ++b) {
        for (int k = 0; k < 441; ++k) {
            // The sign flips every 50 frames, so one period is 100 frames: a 441 Hz square wave at
            // 44.1 kHz.
            block.left[std::size_t(k)] = (k / 50) % 2 ? 0.5f : -0.5f;
            block.right[std::size_t(k)] = block.left[std::size_t(k)];
        }
        // ASSERT_EQ inside a void helper only returns from the helper; the calling test goes on.
        ASSERT_EQ(filter.Process(block.planar(), block.planar(), 441), 0);
    }
}

TEST(ReverbFilter, ANewFilterStandsAtTheFirstRoom)
{
    auto filter = makeReverb();
    EXPECT_EQ(filter->filterID(), dj::audio::Reverb);
    EXPECT_EQ(filter->filterIDString(), QStringLiteral("Reverb"));
    EXPECT_FLOAT_EQ(filter->GetParam(0), 0.2f);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 0.01f);
    // 1.3333334 is parameter 5's start value. It is also what remains after the invalid room
    // requests in the next test.
    EXPECT_FLOAT_EQ(filter->GetParam(5), 1.3333334f);
    EXPECT_EQ(filter->GetHold(), kHoldOff);
    EXPECT_FALSE(filter->GetBypass());
    // The rows keep the table's centres.
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(5).value, 50.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(3).max, 20000.f);
}

TEST(ReverbFilter, RoomsAndHoldFromThePane)
{
    auto filter = makeReverb();
    // Neither room 7 nor room -1 changes parameter 5 from its start value; room 3 does.
    filter->receiveLoadPreset(7);
    filter->receiveLoadPreset(-1);
    EXPECT_FLOAT_EQ(filter->GetParam(5), 1.3333334f);
    filter->receiveLoadPreset(3);
    EXPECT_NEAR(filter->GetParam(5), 4.1035786f, 1e-4f);
    // A hold of -1 is ignored, so the mode stays Off.
    filter->receiveHoldChanged(-1);
    EXPECT_EQ(filter->GetHold(), kHoldOff);
    filter->receiveHoldChanged(kHoldAccumulate);
    EXPECT_EQ(filter->GetHold(), kHoldAccumulate);
}

TEST(ReverbFilter, AClampedValueIsStoredAndReported)
{
    auto filter = makeReverb();
    // 0.5 is above the row's maximum. SetParam reports kDspErrInvalidArgument yet stores the
    // clamped 0.3, and getLastResult keeps the same code.
    EXPECT_EQ(filter->SetParam(1, 0.5f), kDspErrInvalidArgument);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 0.3f);
    EXPECT_EQ(filter->getLastResult(), kDspErrInvalidArgument);
}

TEST(ReverbFilter, SavedElementHoldsTwelveParametersThenTheHold)
{
    auto filter = makeReverb();
    filter->SetHold(kHoldOn);
    // This mapping appears in the saved XML as mappings="2" on param6.
    filter->updateParamMap(2, 6);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("filter"));
    document.appendChild(element);
    // SaveConfig writes param1..param12 in order, then hold, and sets enabled="1" because the
    // filter is not bypassed.
    filter->SaveConfig(element);
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        names << child.tagName();
    }
    EXPECT_EQ(names, QStringList({"param1", "param2", "param3", "param4", "param5", "param6", "param7", "param8",
                                  "param9", "param10", "param11", "param12", "hold"}));
    EXPECT_EQ(element.attribute(QStringLiteral("enabled")), QStringLiteral("1"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("hold")).attribute(QStringLiteral("value")),
              QStringLiteral("0"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("param6")).attribute(QStringLiteral("mappings")),
              QStringLiteral("2"));

    // Loading the saved element into a fresh filter must reproduce the same saved text, so every
    // value, the hold and the mapping make the round trip.
    auto copy = makeReverb();
    copy->LoadConfig(element);
    EXPECT_EQ(savedText(*copy), savedText(*filter));
}

TEST(ReverbFilter, LoadingFallsBackPerElement)
{
    auto filter = makeReverb();
    filter->SetHold(kHoldAccumulate);
    // enabled="0" turns bypass on. The only parameter present is param1, and the hold "x" is not a
    // number, so the hold set before loading must survive.
    const auto f = parseFilter(QStringLiteral(
        "<filter name=\"Reverb\" enabled=\"0\"><param1 value=\"0.75\" min=\"0\" max=\"1\"/>"
        "<hold value=\"x\"/></filter>"));
    filter->LoadConfig(f.element);
    EXPECT_TRUE(filter->GetBypass());
    EXPECT_FLOAT_EQ(filter->GetParam(0), 0.75f);
    // No "param3": the bass boost takes the row's minimum, the centre stays.
    EXPECT_FLOAT_EQ(filter->GetParam(2), -18.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(2).value, 0.f);
    EXPECT_EQ(filter->GetHold(), kHoldAccumulate);
}

TEST(ReverbFilter, ACopyCarriesValuesHoldAndBypass)
{
    auto master = makeReverb();
    master->SetParam(0, 0.6f);
    master->SetParam(7, 4.f);
    master->SetHold(kHoldOn);
    master->SetBypass(true);
    // A duplicate is marked as a copy and carries the master's values, hold and bypass. Parameter
    // 7 is compared with a tolerance, so its stored value may come back slightly changed.
    std::unique_ptr<FxFilterBase> copy(FxFilterBase::DuplicateFilterInstance(master.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getIsCopy());
    EXPECT_TRUE(copy->GetBypass());
    EXPECT_EQ(static_cast<FxFilterReverb*>(copy.get())->GetHold(), kHoldOn);
    EXPECT_FLOAT_EQ(copy->GetParam(0), 0.6f);
    EXPECT_NEAR(copy->GetParam(7), 4.f, 1e-4f);
}

TEST(ReverbFilter, ABypassedFilterLeavesTheBlockAndRunsTheNextFilter)
{
    auto filter = makeReverb();
    // The test filter's AddHalf mode adds 0.5, so 0.25 becomes 0.75 only if the bypassed reverb
    // leaves the block untouched and still calls the next filter.
    effect_chain_test::TestFilter next(effect_chain_test::TestFilter::Mode::AddHalf);
    filter->nextFilter = &next;
    filter->SetParam(1, 0.5f);  // leaves the clamp code behind
    filter->SetBypass(true);
    StereoBlock block(64, 0.25f);
    EXPECT_EQ(filter->Process(block.planar(), block.planar(), 64), 0);
    EXPECT_EQ(block.left, std::vector<float>(64, 0.75f));
    EXPECT_EQ(block.right, std::vector<float>(64, 0.75f));
    // next is a local declared after filter, so it is destroyed first. The pointer is cleared
    // while next still exists.
    filter->nextFilter = nullptr;
}

TEST(ReverbFilter, AFadedOutReverbStartsSilentNextTime)
{
    auto filter = makeReverb();
    // Fully wet, one second of the square burst builds a tail. After effectWasTurnedOff, half a
    // second of silence (22050 frames) must come out below 1e-15, so the tail was cleared.
    filter->SetParam(0, 1.f);
    feedBurst(*filter);
    filter->effectWasTurnedOff();
    StereoBlock silence(22050);
    ASSERT_EQ(filter->Process(silence.planar(), silence.planar(), 22050), 0);
    EXPECT_LT(silence.loudest(), 1e-15f);
}

TEST(ReverbFilter, ARateChangeKeepsTheUsersSettings)
{
    auto filter = makeReverb();
    // Room 2 plus two hand-set parameters; all twelve values are recorded to compare after the
    // rate change.
    filter->receiveLoadPreset(2);
    filter->SetParam(0, 0.7f);
    filter->SetParam(9, 0.3f);
    std::vector<float> before;
    for (int p = 0; p < 12; ++p) {
        before.push_back(filter->GetParam(p));
    }
    feedBurst(*filter);
    filter->SetHold(kHoldOn);
    // The same rate keeps the engine and its tail.
    EXPECT_TRUE(filter->SetSampleRate(44100));
    StereoBlock tail(441);
    filter->Process(tail.planar(), tail.planar(), 441);
    // Silent input still gives a tail above 1e-3, which shows the engine state from the burst
    // survived the same-rate call.
    EXPECT_GT(tail.loudest(), 1e-3f);

    // At a new rate, the hold mode stays On. Parameter 5 reads 1e38 while held, and every other
    // parameter must match within a relative 1e-4 plus 1e-6.
    EXPECT_TRUE(filter->SetSampleRate(48000));
    EXPECT_EQ(filter->getSampleRate(), 48000.f);
    EXPECT_EQ(filter->GetHold(), kHoldOn);
    for (int p = 0; p < 12; ++p) {
        if (p == 5) {
            EXPECT_EQ(filter->GetParam(p), 1e38f);  // held
            continue;
        }
        EXPECT_NEAR(filter->GetParam(p), before[std::size_t(p)], std::abs(before[std::size_t(p)]) * 1e-4f + 1e-6f) << p;
    }
    // Releasing the hold brings back room 2's time, 1.8351762. The rebuilt engine at 48 kHz has no
    // tail, so silent input stays below 1e-15.
    filter->SetHold(kHoldOff);
    EXPECT_NEAR(filter->GetParam(5), 1.8351762f, 1e-4f);  // the room's time came across
    StereoBlock fresh(441);
    filter->Process(fresh.planar(), fresh.planar(), 441);
    EXPECT_LT(fresh.loudest(), 1e-15f);
}

TEST(ReverbFilter, ProcessingAllocatesNothing)
{
    auto filter = makeReverb();
    StereoBlock block(4096, 0.1f);
    // The watch counts allocations from here on. It covers a 4096-frame block, a 441-frame block
    // and 200 one-frame calls at moving offsets, and every count must stay zero.
    orvane::test::AllocationWatch watch;
    filter->Process(block.planar(), block.planar(), 4096);
    filter->Process(block.planar(), block.planar(), 441);
    for (int i = 0; i < 200; ++i) {
        float* frame[2] = {block.left.data() + i, block.right.data() + i};
        filter->Process(frame, frame, 1);
    }
    EXPECT_EQ(watch.counts(), orvane::test::AllocationCounts{});
}

} // namespace reverb_filter_test
