// The channel arithmetic of sample slot and sequencer row actions, and the
// classification of a learned control from the values it sends.
#include "controllers/editor/mapping_mode_rules.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Each row gives a channel, a multiplier and the result the test expects. For example, channel 3
// at multiplier 1000 expects 3000, 1003 at 1000 stays 1003, and 20003 at 1000 expects 2000.
// Channels of 0 or -1 expect the multiplier itself, at both 1000 and 10000.
TEST(MappingChannelRules, ChannelsAreReExpressedForTheMultiplier)
{
    struct Case {
        int channel;
        int multiplier;
        int expected;
    };
    const Case cases[] = {
        {1, 1000, 1000},      {-1, 1000, 1000},     {0, 1000, 1000},      {3, 1000, 3000},
        {1003, 1000, 1003},   {2004, 1000, 2004},   {20003, 1000, 2000},  {10002, 1000, 1000},
        {2, 10000, 20000},    {2002, 10000, 20002}, {10005, 10000, 10005}, {-1, 10000, 10000},
    };
    // The streamed channel and multiplier name the failing row in the output, because all rows
    // share one EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(dj::getChannelWithMultipler(c.channel, c.multiplier), c.expected)
            << c.channel << " with " << c.multiplier;
}

// A default-constructed message is what these tests treat as a toggle; the cases expect a press
// (127) and a release (0) to leave it unchanged.
dj::InputConsoleMessage toggle() { return {}; }

// The encoder is built by feeding 64 to a default message, as detection itself would, so this
// helper only matches expectedEncoder while the "64 makes an encoder" case holds.
dj::InputConsoleMessage encoder()
{
    dj::InputConsoleMessage input;
    dj::detectMIDICoontrolType(64, input);
    return input;
}

// The fader is built directly with the interval type and the given range, so cases can compare a
// result against an exact min and max.
dj::InputConsoleMessage fader(int min, int max)
{
    dj::InputConsoleMessage input;
    input.type = dj::CONSOLE_MESSAGE_interval;
    input.min = min;
    input.max = max;
    return input;
}

TEST(MappingControlDetection, ValuesTellButtonsFadersAndEncodersApart)
{
    // This is the full message that 1, 63 and 64 must produce from a toggle. Whole messages are
    // compared with EXPECT_EQ, so every field set here has to match, not just the type.
    dj::InputConsoleMessage expectedEncoder;
    expectedEncoder.type = dj::CONSOLE_MESSAGE_interval;
    expectedEncoder.incremental = true;
    expectedEncoder.leftMin = 0x7F;
    expectedEncoder.leftMax = 0x40;
    expectedEncoder.rightMin = 0x01;
    expectedEncoder.rightMax = 0x3F;
    expectedEncoder.stepsPerTurn = 128;
    // Only the type is set; the cases expect neither 64 nor 50 to touch a pad.
    dj::InputConsoleMessage pad;
    pad.type = dj::CONSOLE_MESSAGE_pad_interval;

    // Each case feeds one value to a copy of `before`, then expects the return value (whether the
    // message changed) and the whole resulting message.
    struct Case {
        const char* what;
        dj::InputConsoleMessage before;
        int value;
        dj::InputConsoleMessage after;
        bool changed;
    };
    // An encoder that sends 0 keeps its codes but no longer counts them.
    dj::InputConsoleMessage absolute = expectedEncoder;
    // Only `incremental` differs from the encoder, so the codes and the 128 steps are expected to
    // survive the switch to absolute.
    absolute.incremental = false;
    // This toggle's 40 steps per turn differs from the encoder's 128, to show that detection
    // overwrites the field rather than keeping it.
    dj::InputConsoleMessage slowToggle = toggle();
    slowToggle.stepsPerTurn = 40;
    // From a toggle, 1, 63 and 64 expect an encoder and 50 expects a fader over 0..127. Once a
    // message is a fader or a pad, no value changes it and the return is false.
    const Case cases[] = {
        {"a press keeps a toggle", toggle(), 127, toggle(), false},
        {"a release keeps a toggle", toggle(), 0, toggle(), false},
        {"64 makes an encoder", toggle(), 64, expectedEncoder, true},
        {"63 makes an encoder", toggle(), 63, expectedEncoder, true},
        {"1 makes an encoder", toggle(), 1, expectedEncoder, true},
        {"an encoder gets 128 steps", slowToggle, 1, expectedEncoder, true},
        {"50 makes a fader", toggle(), 50, fader(0, 127), true},
        {"an encoder sending 0 becomes a fader", encoder(), 0, absolute, true},
        {"an encoder keeps turning", encoder(), 0x7F, expectedEncoder, false},
        {"a fader is not made an encoder", fader(0, 127), 64, fader(0, 127), false},
        {"a fader keeps its own range", fader(3, 90), 50, fader(3, 90), false},
        {"a pad stays a pad", pad, 64, pad, false},
        {"a pad stays a pad at 50", pad, 50, pad, false},
    };
    for (const Case& c : cases) {
        // Each case starts from its own copy, so one case's change cannot leak into the next.
        dj::InputConsoleMessage input = c.before;
        EXPECT_EQ(dj::detectMIDICoontrolType(c.value, input), c.changed) << c.what;
        EXPECT_EQ(input, c.after) << c.what;
    }
}

// Several values are sent through one message. The first value other than 127 or 0 fixes the kind,
// and later values only refine an encoder.
TEST(MappingControlDetection, TheFirstValueOtherThanAPressDecidesForGood)
{
    dj::InputConsoleMessage input;
    // 90 is the first value that is neither 127 nor 0, so it makes a fader. The later 64 and 1,
    // which would make an encoder from a toggle, are expected to leave the fader 0..127.
    for (const int value : {127, 0, 127, 90, 64, 1, 127})
        dj::detectMIDICoontrolType(value, input);
    EXPECT_EQ(input, fader(0, 127)) << "a fader stays a fader";

    dj::InputConsoleMessage turned;
    // 1 makes an encoder, and the following 127 and 63 keep it incremental.
    for (const int value : {127, 1, 127, 63})
        dj::detectMIDICoontrolType(value, turned);
    EXPECT_TRUE(turned.incremental);
    // A 0 sent to an encoder keeps the interval type but clears `incremental`.
    dj::detectMIDICoontrolType(0, turned);
    EXPECT_EQ(turned.type, dj::CONSOLE_MESSAGE_interval);
    EXPECT_FALSE(turned.incremental) << "an encoder that sends 0 is an absolute control";
}

}  // namespace
