// The delay, chorus/flanger, resonant low-pass and phaser filters on the audio thread allocate and free
// nothing: effect parameters moving, tempo steps, delay transitions (also in
// a block longer than the dry buffers and in one-frame blocks) and the end of
// the effect's fade-out.
#include "audio/effects/fx_filter_phaser.h"
#include "audio/effects/fx_filter_resonance_lp.h"
#include "audio/effects/modulation_filter_fixture.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

using namespace effects_test;

namespace {

TEST(ModulationFilterRealTime, TransitionsAndTempoStepsAllocateNothing)
{
    auto delay = makeDelayFilter(QStringLiteral(R"(<filter><param3 value="4" mappings="1"/></filter>)"));
    auto chorus = makeChorusFilter(QStringLiteral(R"(<filter><param2 value="3" mappings="1"/></filter>)"));
    auto resonance = makeFilter<dj::audio::FxFilterResonanceLp>(
        "Resonance", QStringLiteral(R"(<filter lfo-type="0"><param2 value="5" mappings="1"/></filter>)"));
    auto phaser = makeFilter<dj::audio::FxFilterPhaser>(
        "Phaser", QStringLiteral(R"(<filter><param2 value="3" mappings="1"/><param9 value="5" mappings="1"/></filter>)"));
    delay->nextFilter = chorus.get();
    chorus->nextFilter = resonance.get();
    resonance->nextFilter = phaser.get();
    double bpm = 120.0;
    delay->setCurrentDeckBPM(&bpm);
    chorus->setCurrentDeckBPM(&bpm);
    resonance->setCurrentDeckBPM(&bpm);
    phaser->setCurrentDeckBPM(&bpm);
    StereoBlock signal = noiseBlock(6000, 41);

    const orvane::test::AllocationWatch watch;
    for (int block = 0; block < 120; ++block) {
        if (block % 30 == 0) {
            bpm += 7.0;
        }
        delay->SetEffectParam(0, float((block * 37) % 1000));
        const int frames = block % 40 == 5 ? 6000 : block % 40 == 6 ? 1 : 441;
        processPart(*delay, signal, 0, frames);
    }
    delay->effectWasTurnedOff();
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(delay->getLastResult(), 0);
    delay->nextFilter = nullptr;
    chorus->nextFilter = nullptr;
    resonance->nextFilter = nullptr;
}

} // namespace
