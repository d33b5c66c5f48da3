// The "Delay" filter: tempo divisions from documents and effect positions,
// the fade through the dry signal around a tempo-driven delay change
// (sample by sample against an engine run beside it), the transition
// setting, the master's 90 BPM, unusable tempos, rate changes and copies.
#include "app/base/settings_manager.h"
#include "audio/effects/modulation_filter_fixture.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/delay/delay_if.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using dj::audio::FxFilterDelay;
using namespace effects_test;

namespace {

// Mean delay 0.3 s in tempo mode on "1/4", noise off so that a separate
// engine can run beside the filter.
const QString kQuarterDelay = QStringLiteral(
    R"(<filter enabled="1" lfo-type="2" phase="0" noise-addition="0">)"
    R"(<param1 value="0"/><param2 value="0.7"/><param3 value="4" mappings="1"/><param4 value="0.4"/>)"
    R"(<param5 value="0.707107"/><param6 value="0.707107"/><param7 value="0.2"/><param8 value="0.3"/>)"
    R"(<param9 value="1"/></filter>)");

// Seven divisions, 0..6: "9" is clamped to 6, "-2", a missing value and "abc" give 0, and "2.9" is
// truncated to 2.
TEST(DelayFilter, DocumentValueSelectsTheDivision)
{
    struct Case {
        const char* value;
        int index;
    };
    const Case cases[] = {{"4", 4}, {"9", 6}, {"-2", 0}, {nullptr, 0}, {"2.9", 2}, {"abc", 0}};
    for (const Case& c : cases) {
        const QString param3 = c.value ? QStringLiteral(R"(<param3 value="%1"/>)").arg(QLatin1String(c.value))
                                       : QStringLiteral("<param3/>");
        auto delay = makeDelayFilter(QStringLiteral("<filter>%1</filter>").arg(param3));
        EXPECT_EQ(delay->getBpmIndex(), c.index) << (c.value ? c.value : "missing");
        EXPECT_FLOAT_EQ(delay->GetParam(2), 0.3f); // the engine is not called
    }
}

TEST(DelayFilter, EffectPositionSelectsTheDivision)
{
    auto delay = makeDelayFilter(kQuarterDelay);
    // Positions map to index = position × 6 / 1000, truncated: 166 gives 0 (0.996), 167 gives 1
    // (1.002), 999 gives 5 (5.994).
    const int positions[] = {0, 166, 167, 500, 999, 1000};
    const int indexes[] = {0, 0, 1, 3, 5, 6};
    for (int k = 0; k < 6; ++k) {
        delay->SetEffectParam(0, float(positions[k]));
        EXPECT_EQ(delay->getBpmIndex(), indexes[k]) << positions[k];
    }
}

TEST(DelayFilter, SavesTheDivisionWithoutRangeUntilUseBpmIsCleared)
{
    // In tempo mode param3 is saved as the bare index with its mapping, while other params such as
    // param4 keep their range (max 0.9999).
    auto delay = makeDelayFilter(kQuarterDelay);
    FilterElement saved = parseFilter(savedText(*delay));
    EXPECT_EQ(saved.element.attribute("lfo-type"), "2");
    EXPECT_EQ(saved.element.attribute("phase"), "0");
    EXPECT_EQ(saved.element.attribute("noise-addition"), "0");
    const QDomElement param3 = saved.element.firstChildElement("param3");
    EXPECT_EQ(param3.attribute("value"), "4");
    EXPECT_FALSE(param3.hasAttribute("min"));
    EXPECT_FALSE(param3.hasAttribute("max"));
    EXPECT_EQ(param3.attribute("mappings"), "1");
    EXPECT_EQ(saved.element.firstChildElement("param4").attribute("max"), "0.9999");

    // Once tempo mode is cleared, param3 becomes a delay in seconds and is saved with the range
    // the pane sent.
    delay->receiveUseBPM(false);
    delay->receiveParam3Changed(1.25f, 0.f, 8.f, 0);
    EXPECT_FLOAT_EQ(delay->GetParam(2), 1.25f);
    saved = parseFilter(savedText(*delay));
    EXPECT_EQ(saved.element.firstChildElement("param3").attribute("value"), "1.25");
    EXPECT_EQ(saved.element.firstChildElement("param3").attribute("max"), "8");
}

// The filter on a deck at 120 BPM against an engine with the same settings
// that switches to 0.5 s after exactly L samples: the output fades to the
// dry input over L samples, then the echo at 0.5 s fades back in over L.
void expectFadeAroundTheSwitch(const std::vector<int>& blocks)
{
    auto delay = makeDelayFilter(kQuarterDelay);
    double bpm = 120.0;
    delay->setCurrentDeckBPM(&bpm);
    // 6615 samples is 150 ms at 44.1 kHz.
    const int length = delay->transitionLength();
    ASSERT_EQ(length, 6615);

    // A second engine with the filter's parameters produces the wet signal the filter's fade is
    // compared with.
    DspInstance<CDelayIf> reference;
    ASSERT_EQ(dspCreateInstance(reference, 44100.f, 2, 8.f, 0.f), 0);
    reference->SetLfoType(kFxLfoTriangle);
    reference->SetAddDenormalNoise(false);
    for (int p = 0; p < CDelayIf::kNumOfParameters; ++p) {
        reference->SetParam(CDelayIf::DelParameter_t(p), delay->GetParam(p));
    }

    int total = 0;
    for (int b : blocks) {
        total += b;
    }
    const StereoBlock dry = noiseBlock(total, 21);
    StereoBlock processed = dry;
    StereoBlock filtered = dry;
    float* head[2] = {processed.left.data(), processed.right.data()};
    // The reference runs L samples at the old 0.3 s, then the rest at 0.5 s, one beat at 120 BPM,
    // the target of index 4.
    reference->Process(head, head, length);
    reference->SetParam(CDelayIf::kMeanDelay, 0.5f);
    float* tail[2] = {processed.left.data() + length, processed.right.data() + length};
    reference->Process(tail, tail, total - length);

    int from = 0;
    for (int b : blocks) {
        EXPECT_EQ(processPart(*delay, filtered, from, b), 0);
        from += b;
        // transitionPosition counts down the fade-in still to go: 6615 − 3385 = 3230.
        if (b == 10000) {
            // Faded out over 6615, switched, faded in over the other 3385.
            EXPECT_EQ(delay->transitionPosition(), 3230);
        }
    }
    EXPECT_FLOAT_EQ(delay->GetParam(2), 0.5f);
    EXPECT_FLOAT_EQ(delay->tempoDelay(), 0.5f);
    EXPECT_EQ(delay->transitionPosition(), 0);

    // The dry weight a rises from 1/L to 1 over the first L samples and falls from (L−1)/L to 0
    // over the next L; from 2L on, only the wet signal is expected.
    for (int n = 0; n < total; ++n) {
        float a = 0.f;
        if (n < length) {
            a = float(n + 1) / float(length);
        } else if (n < 2 * length) {
            a = float(2 * length - 1 - n) / float(length);
        }
        for (int c = 0; c < 2; ++c) {
            const float p = c == 0 ? processed.left[std::size_t(n)] : processed.right[std::size_t(n)];
            const float d = c == 0 ? dry.left[std::size_t(n)] : dry.right[std::size_t(n)];
            const float x = float(double(p) * double(1.f - a));
            const float y = d * a;
            const float expected = (x + y) - y * x;
            const float got = c == 0 ? filtered.left[std::size_t(n)] : filtered.right[std::size_t(n)];
            ASSERT_NEAR(got, expected, 1e-6) << "sample " << n << " channel " << c;
        }
    }
}

TEST(DelayFilter, TempoChangeFadesToDrySwitchesAndFadesBack)
{
    expectFadeAroundTheSwitch(std::vector<int>(40, 441));
}

TEST(DelayFilter, LongBlockSwitchesInsideAndTheNextBlockContinuesTheFade)
{
    // One 10000-sample block crosses the switch at 6615; the 441-sample blocks end the fade at
    // 13230, and the 1-sample blocks check single steps after it.
    std::vector<int> blocks{10000};
    blocks.insert(blocks.end(), 10, 441);
    blocks.push_back(1);
    blocks.push_back(1);
    blocks.push_back(2000);
    expectFadeAroundTheSwitch(blocks);
}

TEST(DelayFilter, TempoReturningMidFadeTurnsTheFadeWithoutSwitching)
{
    auto delay = makeDelayFilter(kQuarterDelay);
    double bpm = 120.0;
    delay->setCurrentDeckBPM(&bpm);
    StereoBlock signal = noiseBlock(20000, 22);
    // 14000 samples exceed the 2 × 6615 = 13230 of a full fade out and in, so the switch to 0.5 s
    // is complete.
    processPart(*delay, signal, 0, 14000); // the first switch, to 0.5 s
    ASSERT_EQ(delay->transitionPosition(), 0);

    // At 100 BPM one beat is 0.6 s, so a new fade-out starts and reaches 2000 samples.
    bpm = 100.0; // 0.6 s wanted
    processPart(*delay, signal, 0, 2000);
    EXPECT_EQ(delay->transitionPosition(), 2000);
    // Returning to 120 BPM mid-fade runs the fade backwards: 2000 − 1500 = 500, then 0, with no
    // switch and 0.5 s kept.
    bpm = 120.0;
    processPart(*delay, signal, 0, 1500);
    EXPECT_EQ(delay->transitionPosition(), 500);
    processPart(*delay, signal, 0, 1500);
    EXPECT_EQ(delay->transitionPosition(), 0);
    EXPECT_FLOAT_EQ(delay->GetParam(2), 0.5f);
}

// A deck without a usable tempo (0, negative, not finite) keeps the delay
// in force instead of clamping 60 / 0 to the longest delay.
TEST(DelayFilter, UnusableTempoKeepsTheDelayInForce)
{
    // Seven 2000-sample blocks at 120 BPM, 14000 samples, finish the switch before the tempo
    // becomes unusable again.
    for (double unusable : {0.0, -10.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        auto delay = makeDelayFilter(kQuarterDelay);
        double bpm = unusable;
        delay->setCurrentDeckBPM(&bpm);
        StereoBlock signal = noiseBlock(2000, 23);
        processPart(*delay, signal, 0, 2000);
        EXPECT_EQ(delay->transitionPosition(), 0) << unusable;
        EXPECT_FLOAT_EQ(delay->GetParam(2), 0.3f) << unusable;

        bpm = 120.0;
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        processPart(*delay, signal, 0, 2000);
        ASSERT_FLOAT_EQ(delay->GetParam(2), 0.5f);
        bpm = unusable;
        processPart(*delay, signal, 0, 2000);
        EXPECT_EQ(delay->transitionPosition(), 0) << unusable;
        EXPECT_FLOAT_EQ(delay->GetParam(2), 0.5f) << unusable;
    }
}

TEST(DelayFilter, TransitionSettingSetsTheFadeLength)
{
    // "300" gives 0.3 × 44100 = 13230; "abc" and "-5" leave the previous 300 ms; the setting ends
    // at 150 ms, the 6615 the other tests here expect.
    auto* store = dj::settings_manager::instance();
    const QString key = QStringLiteral("delay-transition-duration-in-ms");
    store->set_property(dj::SETTINGS_effects, key, QStringLiteral("300"));
    EXPECT_EQ(makeDelayFilter()->transitionLength(), 13230);
    store->set_property(dj::SETTINGS_effects, key, QStringLiteral("abc"));
    EXPECT_EQ(makeDelayFilter()->transitionLength(), 13230);
    store->set_property(dj::SETTINGS_effects, key, QStringLiteral("-5"));
    EXPECT_EQ(makeDelayFilter()->transitionLength(), 13230);
    store->set_property(dj::SETTINGS_effects, key, QStringLiteral("150"));
    EXPECT_EQ(makeDelayFilter()->transitionLength(), 6615);
    EXPECT_EQ(FxFilterDelay::TRANSITION_DURATION_IN_MILISECONDS.load(), 150);
}

TEST(DelayFilter, MasterConvertsADivisionWithNinetyBpmAndRunsWithoutTransition)
{
    auto master = makeDelayFilter(kQuarterDelay);
    // Without a deck index 4 is one beat at 90 BPM, 60 / 90 ≈ 0.667 s, and no fade runs.
    master->receiveParam3Changed(4.f, 0.f, 6.f, 0);
    EXPECT_EQ(master->getBpmIndex(), 4);
    EXPECT_FLOAT_EQ(master->GetParam(2), 0.6666667f);
    StereoBlock signal = noiseBlock(1000, 24);
    EXPECT_EQ(processPart(*master, signal, 0, 1000), 0);
    EXPECT_EQ(master->transitionPosition(), 0);
    EXPECT_FLOAT_EQ(master->GetParam(2), 0.6666667f);
}

TEST(DelayFilter, LongestDivisionAtLowTempoIsClampedToTheLine)
{
    // Index 6 is 4 beats: at 20 BPM that is 12 s, clamped to the line's 11.888594 s.
    auto delay = makeDelayFilter(QStringLiteral(R"(<filter noise-addition="0"><param3 value="6"/></filter>)"));
    EXPECT_FLOAT_EQ(dj::audio::g_actual_max_delay.load(), 11.888594f);
    double bpm = 20.0; // "4/4" would be 12 s
    delay->setCurrentDeckBPM(&bpm);
    StereoBlock signal = noiseBlock(14000, 25);
    processPart(*delay, signal, 0, 14000);
    EXPECT_FLOAT_EQ(delay->GetParam(2), 11.888594f);
}

TEST(DelayFilter, RateChangeKeepsSettingsAndBypass)
{
    auto delay = makeDelayFilter(kQuarterDelay);
    delay->SetBypass(true);
    delay->SetParam(3, 0.6f);
    EXPECT_TRUE(delay->SetSampleRate(48000));
    EXPECT_TRUE(delay->GetBypass());
    EXPECT_FLOAT_EQ(delay->GetParam(3), 0.6f);
    EXPECT_EQ(delay->GetLfoType(), 2);
    EXPECT_FALSE(delay->GetAddDenormalNoise());
    // The fade length follows the new rate: 0.15 × 48000 = 7200.
    EXPECT_EQ(delay->transitionLength(), 7200);
    EXPECT_FLOAT_EQ(delay->getSampleRate(), 48000.f);
}

TEST(DelayFilter, CopyTakesTheMastersStateAndUnknownShapeIsRefused)
{
    // The duplicate takes the master's index, shape, channel phase, param3, mapping and fade
    // length; an unknown shape 7 is then refused with 2 and shape 2 stays.
    auto master = makeDelayFilter(kQuarterDelay);
    master->SetLfoPhaseBetweenChannels(3);
    std::unique_ptr<dj::audio::FxFilterBase> copy(dj::audio::FxFilterBase::DuplicateFilterInstance(master.get()));
    ASSERT_NE(copy, nullptr);
    auto* delayCopy = static_cast<FxFilterDelay*>(copy.get());
    EXPECT_TRUE(delayCopy->getIsCopy());
    EXPECT_EQ(delayCopy->getBpmIndex(), 4);
    EXPECT_EQ(delayCopy->GetLfoType(), 2);
    EXPECT_EQ(delayCopy->GetLfoPhaseBetweenChannels(), 3);
    EXPECT_FLOAT_EQ(delayCopy->GetParam(3), 0.4f);
    EXPECT_EQ(delayCopy->getEffectMapingsForFilterParam(2), QVector<int>{1});
    EXPECT_EQ(delayCopy->transitionLength(), 6615);

    EXPECT_EQ(master->SetLfoType(7), 2);
    EXPECT_EQ(master->getLastResult(), 2);
    EXPECT_EQ(master->GetLfoType(), 2);
}

TEST(DelayFilter, EffectTurnedOffSilencesTheEchoes)
{
    // With denormal noise off, silence after effectWasTurnedOff must come out exactly zero, so no
    // echo of the 2000 noise samples remains.
    auto delay = makeDelayFilter(kQuarterDelay);
    delay->SetAddDenormalNoise(false);
    StereoBlock signal = noiseBlock(2000, 26);
    processPart(*delay, signal, 0, 2000);
    delay->effectWasTurnedOff();
    StereoBlock silence{std::vector<float>(20000, 0.f), std::vector<float>(20000, 0.f)};
    processPart(*delay, silence, 0, 20000);
    EXPECT_EQ(silence.left, std::vector<float>(20000, 0.f));
}

} // namespace
