// The packer of audio parameters for the views: control positions on the
// linear and the centred UI scale, and the position soft takeover holds.
#include "audio/engine/types/audio_prop.h"

#include <gtest/gtest.h>

namespace {

using dj::AudioProp;
using dj::audio::audio_prop_variant;

// Checks how audio_prop_variant turns a property into an AudioProp inside a QVariant. Each row
// gives the range, default, value and pending UI value, which property() copies into an
// AudioProperty, plus the expected position and takeover flag. On the linear scale the rows expect
// (value − min)/(max − min)·32766, clamped to 0..32766; for example, 6 on −12..12 gives
// 0.75·32766. On the centred scale the default sits at 16383 and each side fills its own half; for
// example, 2.5 on 0..4 with default 1 gives 16383 + 1.5/3·16383. A pending value of −1 means none,
// while any other value, even 0, replaces the position and sets pending.
struct PropCase {
    const char* what;
    double min, max, def, value;
    int pending;         // the property's pending UI value
    bool centred;
    double uiValue;      // worked out by hand
    bool heldByTakeover;
};

AudioProperty property(const PropCase& c)
{
    AudioProperty p(c.min, c.max, c.def);
    p.value = c.value;
    p.pending_ui_value = c.pending;
    return p;
}

TEST(AudioPropVariant, PositionsOnTheLinearAndCentredScales)
{
    const PropCase cases[] = {
        {"linear quarter", 0.0, 1.0, 0.5, 0.25, -1, false, 32766 / 4.0, false},
        {"linear top", 0.0, 1.0, 0.5, 1.0, -1, false, 32766.0, false},
        {"linear above the range clamps", 0.0, 1.0, 0.5, 1.5, -1, false, 32766.0, false},
        {"linear below the range clamps", 0.0, 1.0, 0.5, -0.5, -1, false, 0.0, false},
        {"linear on -12..12", -12.0, 12.0, 0.0, 6.0, -1, false, 32766 * 0.75, false},
        {"centred at the default", -1.0, 1.0, 0.0, 0.0, -1, true, 16383.0, false},
        {"centred upper half", -1.0, 1.0, 0.0, 0.5, -1, true, 16383 + 16383 / 2.0, false},
        {"centred lower half", -1.0, 1.0, 0.0, -0.5, -1, true, 16383 / 2.0, false},
        {"centred off-centre default, above", 0.0, 4.0, 1.0, 2.5, -1, true, 16383 * 1.5, false},
        {"centred off-centre default, below", 0.0, 4.0, 1.0, 0.25, -1, true, 16383 / 4.0, false},
        {"centred top", 0.0, 4.0, 1.0, 4.0, -1, true, 32766.0, false},
        {"held by takeover", 0.0, 1.0, 0.5, 0.5, 12000, false, 12000.0, true},
        {"held by takeover, centred", -1.0, 1.0, 0.0, 1.0, 12000, true, 12000.0, true},
        {"held at position 0", 0.0, 1.0, 0.5, 1.0, 0, false, 0.0, true},
    };
    for (const PropCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant v = audio_prop_variant(property(c), c.centred, false);
        // Asserts the registered type name first, because value<AudioProp>() on a variant of
        // another type would quietly yield a default AudioProp.
        ASSERT_EQ(v.metaType().name(), QByteArray("dj::AudioProp"));
        const AudioProp prop = v.value<AudioProp>();
        EXPECT_NEAR(prop.uiValue, c.uiValue, 1e-3);
        EXPECT_EQ(prop.pending, c.heldByTakeover);
        // The raw value passes through unclamped, as the 1.5 and −0.5 rows show.
        EXPECT_EQ(prop.value, c.value);
        EXPECT_EQ(prop.defaultValue, c.def);
        EXPECT_FALSE(prop.flag);
    }
}

TEST(AudioPropVariant, TheFlagArgumentTravelsAsGiven)
{
    const AudioProperty p(0.0, 1.0, 0.5);
    EXPECT_TRUE(audio_prop_variant(p, true, true).value<AudioProp>().flag);
    EXPECT_FALSE(audio_prop_variant(p, true, false).value<AudioProp>().flag);
}

} // namespace
