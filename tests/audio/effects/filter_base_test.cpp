// The filter base: value arithmetic of the effect scale, the mapping lists
// and their texts, the float form of the documents and the factory.
#include "audio/effects/filter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using dj::audio::FxFilterBase;
using namespace effects_test;

namespace {

TEST(FilterBase, ComputeValueFromUI)
{
    // Each case gives a UI position, the minimum, centre and maximum of the row, whether the
    // result is rounded to an integer, and the value expected.
    struct Case {
        int position;
        float min, centre, max;
        bool integer;
        float expected;
    };
    // Positions 0 to 500 run linearly from min to centre and 500 to 1000 from centre to max,
    // extrapolated outside 0 to 1000: 1200 gives 8 + 700/500*8 = 19.2, and 999 on 20/1000/20000
    // gives 1000 + 499/500*19000 = 19962. In the integer case, 100 on -10/0/10 gives -8, and -8 +
    // 0.5 truncated is -7.
    const Case cases[] = {
        {500, 1, 8, 16, false, 8},      {0, 1, 8, 16, false, 1},         {1000, 1, 8, 16, false, 16},
        {250, 1, 8, 16, false, 4.5f},   {750, 1, 8, 16, false, 12},      {250, 0, -60, -120, false, -30},
        {250, 1, 8, 16, true, 5},       {1200, 1, 8, 16, false, 19.2f},  {-100, 1, 8, 16, false, -0.4f},
        {100, -10, 0, 10, true, -7},    {40, -10, 0, 10, true, -8},      {999, 20, 1000, 20000, false, 19962.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FxFilterBase::computeValueFromUI(c.position, c.min, c.centre, c.max, c.integer), c.expected, 1e-3f)
            << c.position << " " << c.min << " " << c.centre << " " << c.max;
    }
    // Integer rounding adds 0.5 and truncates toward zero: -2.6 gives -2.
    EXPECT_EQ(FxFilterBase::computeValueFromUI(0, -2.6f, 0, 1, true), -2.f);
    // Position 0 returns the minimum itself, so 4.5 + 0.5 truncates to 5.
    EXPECT_EQ(FxFilterBase::computeValueFromUI(0, 4.5f, 0, 1, true), 5.f);
}

TEST(FilterBase, TempoIndexStaysInTheList)
{
    struct Case {
        int position, centre, expected;
    };
    // The expectations fit position*2*centre/1000 truncated and clamped to 0..2*centre: with
    // centre 3, 166 gives 0.996, so 0, and 167 gives 1.002, so 1. Positions beyond either end stay
    // on the first or last index.
    const Case cases[] = {{0, 3, 0},   {166, 3, 0},  {167, 3, 1},    {500, 3, 3},       {1000, 3, 6},
                          {2000, 3, 6}, {-700, 3, 0}, {999, 5, 9},    {1000, 5, 10},     {1000000, 5, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(FxFilterBase::bpmIndexFromUI(c.position, c.centre, false), c.expected) << c.position;
    }
}

TEST(FilterBase, PositionInRowAndZeroWidthRows)
{
    // The value's share of the row from min to max is scaled to 0..1000, so -30 is a quarter of
    // the way to -120 and gives 250, even though the row runs downward.
    EXPECT_EQ(FxFilterBase::positionInRow(10, 0, 20), 500);
    EXPECT_EQ(FxFilterBase::positionInRow(-30, 0, -120), 250);
    // When min equals max there is no share to compute, and the position is 0 whatever the value.
    EXPECT_EQ(FxFilterBase::positionInRow(5, 0, 0), 0);
    EXPECT_EQ(FxFilterBase::positionInRow(0, 0, 0), 0);

    // A zero-width row through the filter: the value still moves, the
    // returned position is 0.
    auto eq = makeEqFilter();
    // The row has min and max both 500 around the value 1000.
    loadEqFilter(*eq, R"(<filter eq-type="9"><paramFC value="1000" min="500" max="500"/></filter>)");
    // Position 700 gives 1000 + 200/500*(500-1000) = 800, while the position reported back for the
    // zero-width row is 0.
    EXPECT_EQ(eq->setParamFromUI(0, 700), 0);
    EXPECT_FLOAT_EQ(eq->GetParam(0), 800.f);
}

TEST(FilterBase, MappingTexts)
{
    struct Case {
        const char* text;
        QVector<int> values;
    };
    // Empty and non-numeric items are dropped, including "x7". Negative numbers and duplicates are
    // kept in order.
    const Case cases[] = {{"1,,3", {1, 3}}, {"a,2", {2}}, {"", {}}, {",", {}}, {"4", {4}}, {"1,1", {1, 1}},
                          {"-2,x7,8", {-2, 8}}};
    for (const Case& c : cases) {
        EXPECT_EQ(FxFilterBase::intVectorFromString(QString::fromLatin1(c.text)), c.values) << c.text;
    }
    EXPECT_EQ(FxFilterBase::stringFromIntVector({1, 3}), QStringLiteral("1,3"));
    // An empty list gives a null string, not "0" or a separator.
    EXPECT_EQ(FxFilterBase::stringFromIntVector({}), QString());
}

TEST(FilterBase, FloatForm)
{
    // The expected texts keep six significant digits, drop trailing zeros and switch to exponent
    // form for very small values.
    EXPECT_EQ(FxFilterBase::floatText(0.70710677f), QStringLiteral("0.707107"));
    EXPECT_EQ(FxFilterBase::floatText(6215.27f), QStringLiteral("6215.27"));
    EXPECT_EQ(FxFilterBase::floatText(1e-5f), QStringLiteral("1e-05"));
    EXPECT_EQ(FxFilterBase::floatText(20000.f), QStringLiteral("20000"));
    EXPECT_EQ(FxFilterBase::floatText(-24.f), QStringLiteral("-24"));
}

TEST(FilterBase, ParamMapFromDocumentAndCombo)
{
    auto eq = makeEqFilter();
    loadEqFilter(*eq, R"(<filter eq-type="9"><paramFC value="1000"/><paramQ value="1" mappings="1,3"/>
                         <paramGain value="0" mappings="2"/></filter>)");
    // The mappings attribute of each parameter element is read with the same parsing as
    // intVectorFromString.
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(1), QVector<int>({1, 3}));
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(2), QVector<int>({2}));
    // With 2 as the second argument, parameter 1's list is replaced by the single effect 4, and
    // parameter 2 is untouched.
    eq->updateParamMap(4, 2);
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(1), QVector<int>({4}));
    // Repeating the same update leaves one entry, not a duplicate.
    eq->updateParamMap(4, 2);
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(1), QVector<int>({4}));
    // Effect 0 clears parameter 1's list instead of adding 0.
    eq->updateParamMap(0, 2);
    EXPECT_TRUE(eq->getEffectMapingsForFilterParam(1).isEmpty());
    EXPECT_EQ(eq->getEffectMapingsForFilterParam(2), QVector<int>({2}));
}

TEST(FilterBase, EffectParametersReachTheMappedParametersAlongTheChain)
{
    auto first = makeEqFilter();
    auto second = makeEqFilter();
    loadEqFilter(*first, R"(<filter eq-type="9"><paramFC value="1000" mappings="1"/><paramQ value="1"/>
                            <paramGain value="0" min="-24" max="12" mappings="1"/></filter>)");
    loadEqFilter(*second, R"(<filter eq-type="9"><paramFC value="1000"/><paramQ value="1"/>
                             <paramGain value="0" min="-12" max="0" mappings="1"/></filter>)");
    first->nextFilter = second.get();
    // Effect parameter 0 reaches the parameters whose mappings list 1: FC and Gain in the first
    // filter, then Gain in the second through nextFilter. The call returns that count of 3.
    EXPECT_EQ(first->SetEffectParam(0, 999.9f), 3);
    // 999.9 is position 999 (truncated).
    EXPECT_FLOAT_EQ(first->GetParam(0), FxFilterBase::computeValueFromUI(999, 20, 1000, 20000, false));
    EXPECT_FLOAT_EQ(first->GetParam(2), FxFilterBase::computeValueFromUI(999, -24, 0, 12, false));
    EXPECT_FLOAT_EQ(second->GetParam(2), FxFilterBase::computeValueFromUI(999, -12, 0, 0, false));
    EXPECT_EQ(first->SetEffectParam(0, 0.f), 3);
    // Position 0 sets each mapped parameter to its own minimum.
    EXPECT_FLOAT_EQ(first->GetParam(2), -24.f);
    EXPECT_FLOAT_EQ(second->GetParam(2), -12.f);
    // No parameter lists effect 5, so nothing changes and 0 is returned.
    EXPECT_EQ(first->SetEffectParam(4, 500.f), 0);
    // second is declared after first and so is destroyed before it. Clearing the link keeps first
    // from holding a pointer to a destroyed filter.
    first->nextFilter = nullptr;
}

TEST(FilterBase, FactoryByNameAndType)
{
    auto eq = makeEqFilter(48000.f);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->filterIDString(), QStringLiteral("ParamEQ"));
    EXPECT_EQ(eq->filterID(), dj::audio::ParamEQ);
    EXPECT_EQ(eq->getSampleRate(), 48000.f);
    EXPECT_EQ(eq->getChannels(), 2);
    EXPECT_FALSE(eq->getIsCopy());
    EXPECT_EQ(eq->GetSettingsUi(nullptr), nullptr);

    // Name lookup is exact and case-sensitive: a wrong case, a trailing space or an empty name
    // gives null.
    for (const char* name : {"paramEQ", "ParamEQ ", "", "bitcrush", "Dynamics ", "agc", "delay", "reverb",
                             "ResonanceLp"}) {
        EXPECT_EQ(FxFilterBase::CreateFilterInstance(QString::fromLatin1(name), 44100.f, 2), nullptr) << name;
    }
    for (const char* name : {"BitCrush", "ChorusFlanger", "Delay", "Dynamics", "Phaser", "Resonance", "Reverb", "AGC"}) {
        const std::unique_ptr<FxFilterBase> made(FxFilterBase::CreateFilterInstance(QString::fromLatin1(name), 44100.f, 2));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->filterIDString(), QString::fromLatin1(name));
        EXPECT_STREQ(dj::audio::FxFilterBaseTypes[made->filterID()].name, name);
        // The copy is flagged with getIsCopy and must save the same document text as its source.
        const std::unique_ptr<FxFilterBase> copy(FxFilterBase::DuplicateFilterInstance(made.get()));
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(copy->filterID(), made->filterID());
        EXPECT_TRUE(copy->getIsCopy());
        EXPECT_EQ(savedText(*copy), savedText(*made)) << name;
    }
    // The type count is nine, so type 9 and negative types are out of range and give null.
    EXPECT_EQ(FxFilterBase::CreateFilterInstance(dj::audio::FxFilterBaseType_enum(9), 44100.f, 2), nullptr);
    EXPECT_EQ(FxFilterBase::CreateFilterInstance(dj::audio::FxFilterBaseType_enum(-1), 44100.f, 2), nullptr);
    const char* names[] = {"BitCrush", "ChorusFlanger", "Delay", "Dynamics", "ParamEQ",
                           "Phaser",   "Resonance",     "Reverb", "AGC"};
    // The type table is indexed by enum value, and each entry's type field equals its index.
    for (int i = 0; i < dj::audio::FxFilterBaseTypeCount; ++i) {
        EXPECT_EQ(dj::audio::FxFilterBaseTypes[i].type, i);
        EXPECT_STREQ(dj::audio::FxFilterBaseTypes[i].name, names[i]);
    }
}

} // namespace
