// The ParamEQ filter: its document attributes (the availability table
// decides what is read and written), duplication, the sample-rate change,
// the skip flag and the pane slots' filter-side work.
#include "audio/effects/filter_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using dj::audio::FxFilterBase;
using dj::audio::FxFilterPramEQ;
using namespace effects_test;

namespace {

// A document carrying all three parameter elements, with %1 filled by the eq-type. Its values 3
// and 6 differ from the Q of 1 and gain of 0 that a type not reading them keeps.
const QString kAllThree = QStringLiteral(
    R"(<filter eq-type="%1"><paramFC value="2000" min="30" max="15000"/><paramQ value="3" min="0.5" max="9"/>)"
    R"(<paramGain value="6" min="-12" max="12"/></filter>)");

TEST(ParamEqFilter, AvailabilityTableDecidesWhatIsReadAndWritten)
{
    // Which of Q and gain a type reads and writes. The fc value is read and written for every
    // type.
    struct Case {
        int type;
        bool q, gain;
    };
    // Types 0 to 12. For example, type 5 reads only the gain, so Q stays 1 and no paramQ element
    // is saved.
    const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, false}, {3, true, false}, {4, true, false},
                          {5, false, true},  {6, true, true},   {7, false, true},  {8, true, true},  {9, true, true},
                          {10, true, false}, {11, false, false}, {12, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto eq = makeEqFilter();
        loadEqFilter(*eq, kAllThree.arg(c.type));
        EXPECT_EQ(eq->GetEQType(), c.type);
        EXPECT_FLOAT_EQ(eq->GetParam(0), 2000.f);
        EXPECT_FLOAT_EQ(eq->GetParam(1), c.q ? 3.f : 1.f);
        EXPECT_FLOAT_EQ(eq->GetParam(2), c.gain ? 6.f : 0.f);
        // A type that skips the gain also skips its row, so the row keeps a minimum of -24 instead
        // of the document's -12.
        EXPECT_FLOAT_EQ(eq->rangeRowCopy(2).min, c.gain ? -12.f : -24.f);

        const FilterElement saved = parseFilter(savedText(*eq));
        EXPECT_EQ(saved.element.attribute("eq-type"), QString::number(c.type));
        // The document has no enabled or noise-addition attribute, yet both are saved as "1".
        EXPECT_EQ(saved.element.attribute("enabled"), "1");
        EXPECT_EQ(saved.element.attribute("noise-addition"), "1");
        EXPECT_FALSE(saved.element.firstChildElement("paramFC").isNull());
        EXPECT_EQ(saved.element.firstChildElement("paramQ").isNull(), !c.q);
        EXPECT_EQ(saved.element.firstChildElement("paramGain").isNull(), !c.gain);
    }
}

TEST(ParamEqFilter, WrittenElementsInOrderWithTheirAttributes)
{
    auto eq = makeEqFilter();
    // The gain element comes first here; saving must still write FC, Q and Gain in that order.
    loadEqFilter(*eq, R"(<filter enabled="0" noise-addition="0" eq-type="6">)"
                      R"(<paramGain value="-3" min="-24" max="12" mappings="1"/>)"
                      R"(<paramFC value="6215.27" min="20" max="20000"/>)"
                      R"(<paramQ value="0.70710677" min="1e-05" max="24"/></filter>)");
    const FilterElement saved = parseFilter(savedText(*eq));
    EXPECT_EQ(saved.element.attribute("enabled"), "0");
    EXPECT_EQ(saved.element.attribute("eq-type"), "6");
    EXPECT_EQ(saved.element.attribute("noise-addition"), "0");
    struct Expected {
        const char* name;
        const char* value;
        const char* min;
        const char* max;
        const char* mappings;
    };
    // "0.70710677" is expected back as "0.707107". A null mappings entry means the attribute must
    // be absent.
    const Expected expected[] = {{"paramFC", "6215.27", "20", "20000", nullptr},
                                 {"paramQ", "0.707107", "1e-05", "24", nullptr},
                                 {"paramGain", "-3", "-24", "12", "1"}};
    QDomElement child = saved.element.firstChildElement();
    for (const Expected& e : expected) {
        ASSERT_EQ(child.tagName(), e.name);
        EXPECT_EQ(child.attribute("value"), e.value) << e.name;
        EXPECT_EQ(child.attribute("min"), e.min) << e.name;
        EXPECT_EQ(child.attribute("max"), e.max) << e.name;
        EXPECT_EQ(child.hasAttribute("mappings"), e.mappings != nullptr) << e.name;
        if (e.mappings) {
            EXPECT_EQ(child.attribute("mappings"), e.mappings);
        }
        child = child.nextSiblingElement();
    }
    // Only these three elements are written.
    EXPECT_TRUE(child.isNull());
}

TEST(ParamEqFilter, TypeThatDoesNotConvertChangesNothing)
{
    // nullptr stands for an absent eq-type. "abc" does not convert, and "13" and "-1" lie outside
    // 0..12. In every case the whole load is expected to be refused, fc included.
    for (const char* type : std::initializer_list<const char*>{nullptr, "abc", "13", "-1"}) {
        SCOPED_TRACE(type ? type : "absent");
        auto eq = makeEqFilter();
        loadEqFilter(*eq, kAllThree.arg(9));
        const QString before = savedText(*eq);
        // The %1 becomes either an eq-type attribute or nothing.
        QString document = R"(<filter %1><paramFC value="300" min="10" max="400"/></filter>)";
        document = document.arg(type ? QStringLiteral("eq-type=\"%1\"").arg(type) : QString());
        loadEqFilter(*eq, document);
        EXPECT_EQ(savedText(*eq), before);
        EXPECT_EQ(eq->GetEQType(), 9);
    }
}

TEST(ParamEqFilter, MissingOrBadValuesFallBack)
{
    auto eq = makeEqFilter();
    loadEqFilter(*eq, kAllThree.arg(9));
    // No fc value: fc becomes the row minimum, the row's centre stays.
    // A gain outside the engine's range is refused, the row takes it.
    loadEqFilter(*eq, R"(<filter eq-type="9"><paramFC min="x" max="nan"/><paramQ value="2" min="1"/>)"
                      R"(<paramGain value="30"/></filter>)");
    // The row minimum is 20 because min "x" and max "nan" leave the row's 20..20000 untouched, as
    // the next lines check.
    EXPECT_FLOAT_EQ(eq->GetParam(0), 20.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(0).value, 2000.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(0).min, 20.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(0).max, 20000.f);
    // Only min is given for Q, and its max of 24 is kept.
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(1).max, 24.f);
    // The live gain keeps the 6 from the first load, while the row records the refused 30.
    EXPECT_FLOAT_EQ(eq->GetParam(2), 6.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(2).value, 30.f);
    // 2 is the same result that SetEQType(13) gives further down for a refused value.
    EXPECT_EQ(eq->getLastResult(), 2);
}

// The document's "1" on paramQ is reached through effect parameter index 0.
TEST(ParamEqFilter, MappingsOnTheQMapTheQ)
{
    auto eq = makeEqFilter();
    loadEqFilter(*eq, R"(<filter eq-type="4"><paramFC value="500"/><paramQ value="12" min="0.1" max="24" mappings="1"/>)"
                      R"(</filter>)");
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(1), QVector<int>({1}));
    EXPECT_TRUE(eq->getEffectMapingsForFilterParam(0).isEmpty());
    eq->SetEffectParam(0, 1000.f);
    // An effect position of 1000 drives Q to the top of its row (24). The unmapped fc stays at
    // 500.
    EXPECT_FLOAT_EQ(eq->GetParam(1), 24.f);
    EXPECT_FLOAT_EQ(eq->GetParam(0), 500.f);
}

// After the rate change, the saved text, the bypass and noise flags and the response must equal
// those of a filter built at 48000 from the same text.
TEST(ParamEqFilter, SampleRateChangeCarriesTheWholeState)
{
    auto eq = makeEqFilter(44100.f);
    loadEqFilter(*eq, R"(<filter enabled="0" noise-addition="0" eq-type="8"><paramFC value="3200"/>)"
                      R"(<paramQ value="0.65"/><paramGain value="-7" mappings="2"/></filter>)");
    const QString before = savedText(*eq);
    EXPECT_TRUE(eq->SetSampleRate(48000));
    EXPECT_EQ(eq->getSampleRate(), 48000.f);
    EXPECT_EQ(savedText(*eq), before);
    EXPECT_TRUE(eq->GetBypass());
    EXPECT_FALSE(eq->GetAddDenormalNoise());

    auto reference = makeEqFilter(48000.f);
    loadEqFilter(*reference, before);
    EXPECT_FLOAT_EQ(eq->GetMagnitudeInDb(10000.f), reference->GetMagnitudeInDb(10000.f));
    // Setting the rate the filter already has also returns true.
    EXPECT_TRUE(eq->SetSampleRate(48000));
}

// Each buffer holds the left channel in its first 256 floats and the right in the next 256. Both
// filters run 128 frames, one gets a same-rate SetSampleRate, then both run the next 128.
// Bit-equal output shows the filter's history was not reset.
TEST(ParamEqFilter, SameRateKeepsTheFilterState)
{
    auto eq = makeEqFilter(44100.f);
    auto reference = makeEqFilter(44100.f);
    std::vector<float> a(512, 1.f), b(512, 1.f);
    float* pa[2] = {a.data(), a.data() + 256};
    float* pb[2] = {b.data(), b.data() + 256};
    for (auto* f : {eq.get(), reference.get()}) {
        loadEqFilter(*f, R"(<filter noise-addition="0" eq-type="1"><paramFC value="200"/><paramQ value="1"/></filter>)");
    }
    eq->Process(pa, pa, 128);
    reference->Process(pb, pb, 128);
    EXPECT_TRUE(eq->SetSampleRate(44100));
    pa[0] += 128;
    pa[1] += 128;
    pb[0] += 128;
    pb[1] += 128;
    eq->Process(pa, pa, 128);
    reference->Process(pb, pb, 128);
    EXPECT_EQ(a, b);
}

TEST(ParamEqFilter, SkippedFilterPassesTheBlockOn)
{
    auto skipped = makeEqFilter();
    auto next = makeEqFilter();
    auto alone = makeEqFilter();
    // The skipped filter is a low-pass at 100 Hz. If it were applied, the chain's output would
    // differ from `alone`.
    loadEqFilter(*skipped, R"(<filter noise-addition="0" eq-type="1"><paramFC value="100"/><paramQ value="1"/></filter>)");
    for (auto* f : {next.get(), alone.get()}) {
        loadEqFilter(*f, R"(<filter noise-addition="0" eq-type="9"><paramFC value="1000"/><paramQ value="1"/>)"
                         R"(<paramGain value="6"/></filter>)");
    }
    skipped->setSkipFilter(true);
    skipped->nextFilter = next.get();
    std::vector<float> l(512), r(512);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // A sawtooth of period 37 in -0.5..0.5, with the right channel its negative.
        l[i] = float(i % 37) / 37.f - 0.5f;
        r[i] = -l[i];
    }
    std::vector<float> l2 = l, r2 = r;
    float* chain[2] = {l.data(), r.data()};
    float* single[2] = {l2.data(), r2.data()};
    EXPECT_EQ(skipped->Process(chain, chain, 512), 0);
    EXPECT_EQ(alone->Process(single, single, 512), 0);
    // The chain's output must equal `alone` processing by itself, so the skipped filter only hands
    // the block to `next`.
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);
    // Locals are destroyed in reverse order, `next` before `skipped`, so the pointer is cleared
    // first.
    skipped->nextFilter = nullptr;
}

// The copy must be flagged as a copy, keep the source's rate and channel count, save identical
// text and hold the same ranges. This includes a Q with two mappings ("1,3") and no range in the
// document.
TEST(ParamEqFilter, DuplicateSavesWhatItsSourceSaves)
{
    auto master = makeEqFilter(48000.f);
    loadEqFilter(*master, R"(<filter enabled="0" noise-addition="0" eq-type="9"><paramFC value="500" min="50" max="900"/>)"
                          R"(<paramQ value="2" mappings="1,3"/><paramGain value="-5" min="-24" max="12" mappings="1"/></filter>)");
    std::unique_ptr<FxFilterBase> copy(FxFilterBase::DuplicateFilterInstance(master.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getIsCopy());
    EXPECT_EQ(copy->getSampleRate(), 48000.f);
    EXPECT_EQ(copy->getChannels(), 2);
    EXPECT_EQ(savedText(*copy), savedText(*master));
    auto* eqCopy = static_cast<FxFilterPramEQ*>(copy.get());
    for (int p = 0; p < 3; ++p) {
        EXPECT_FLOAT_EQ(eqCopy->rangeRowCopy(p).min, master->rangeRowCopy(p).min);
        EXPECT_FLOAT_EQ(eqCopy->rangeRowCopy(p).max, master->rangeRowCopy(p).max);
    }
    // A null source gives a null copy.
    EXPECT_EQ(FxFilterBase::DuplicateFilterInstance(nullptr), nullptr);
}

TEST(ParamEqFilter, PaneSlotsDoTheirFilterSideWork)
{
    auto eq = makeEqFilter();
    loadEqFilter(*eq, kAllThree.arg(9));
    // The slot sets the live Q and the row's range, but the row's value stays at the document's 3.
    eq->receiveParam2Changed(5.f, 1.f, 10.f, 7);
    EXPECT_FLOAT_EQ(eq->GetParam(1), 5.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(1).min, 1.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(1).max, 10.f);
    EXPECT_FLOAT_EQ(eq->rangeRowCopy(1).value, 3.f);
    eq->receiveParam3MappingChanged(2);
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(2), QVector<int>({2}));
    // -1 is ignored and the type stays 9.
    eq->receiveEQTypeChanged(-1);
    EXPECT_EQ(eq->GetEQType(), 9);
    eq->receiveEQTypeChanged(1);
    EXPECT_EQ(eq->GetEQType(), 1);
    // The gain is kept even though type 1 does not use it.
    EXPECT_FLOAT_EQ(eq->GetParam(2), 6.f); // kept for a switch back
    eq->receiveEnableFilter(false);
    EXPECT_TRUE(eq->GetBypass());
    // Disabling twice leaves the filter bypassed; a single enable clears it.
    eq->receiveEnableFilter(false);
    EXPECT_TRUE(eq->GetBypass());
    eq->receiveEnableFilter(true);
    EXPECT_FALSE(eq->GetBypass());
    eq->receiveNosieAdditionChanged(false);
    EXPECT_FALSE(eq->GetAddDenormalNoise());
    // Type 13 is refused with 2 and the current type is left as it was.
    EXPECT_EQ(eq->SetEQType(13), 2);
    EXPECT_EQ(eq->GetEQType(), 1);
}

} // namespace
