// Routes as values: the comparison of two routes, and the split and merge of
// the mono check boxes.
#include "device_test_support.h"

#include "audio/engine/io/audio_element.h"
#include "route_test_support.h"

#include <QtCore/QStringList>

namespace orvane::test::audio::route_elements {

using dj::audio::AudioDevice;
using dj::audio::AudioElement;
using dj::audio::AudioElementList;
using dj::audio::AudioElementType;
using orvane::test::sound::card;

QSharedPointer<AudioDevice> bare(const QString& name, bool input)
{
    return QSharedPointer<AudioDevice>::create(name, name, QString(), QString(),
                                               dj::audio::AudioDeviceTypeEnum::Default, -1, input);
}

// Two routes are expected to be equal only when type, mono flag, mono type and channel all match
// and their devices match by name, output-or-input side and kind; a device without a name matches
// only itself as the same object.
TEST(RouteComparison, TypeMonoFlagsChannelAndDeviceMakeTheDifference)
{
    // a1 and a2 are separate objects with the same fields, so their case shows that the comparison
    // looks at device contents rather than pointer identity, as long as the device has a name.
    const auto a1 = bare("Card A", false);
    const auto a2 = bare("Card A", false);
    const auto aIn = bare("Card A", true);
    const auto b = bare("Card B", false);
    const auto nameless1 = bare(QString(), false);
    const auto nameless2 = bare(QString(), false);
    const AudioElement base(dj::audio::AudioElement_Master, false, 0, a1, 0);
    // Copies base and applies one change, so each case below differs from base in exactly one
    // field and a failure points at that field alone.
    auto with = [&](auto change) {
        AudioElement e = base;
        change(e);
        return e;
    };
    struct Case {
        const char* what;
        AudioElement other;
        bool equal;
    } cases[] = {
        {"the same route", base, true},
        {"another object of the same name, kind and input flag", with([&](auto& e) { e.device = a2; }), true},
        {"another device name", with([&](auto& e) { e.device = b; }), false},
        {"the input side of the card", with([&](auto& e) { e.device = aIn; }), false},
        {"no device", with([&](auto& e) { e.device.reset(); }), false},
        {"another type", with([&](auto& e) { e.type = dj::audio::AudioElement_Headphones; }), false},
        {"mono", with([&](auto& e) { e.mono = true; }), false},
        {"another mono type", with([&](auto& e) { e.mono_type = 1; }), false},
        {"another channel", with([&](auto& e) { e.channel = 2; }), false},
    };
    // Each case is checked in both orders, so the comparison must also be symmetric, including
    // when only one side has a device.
    for (const Case& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.what;
        EXPECT_EQ(c.other == base, c.equal) << c.what << " (reversed)";
    }

    // n1 and n2 differ only in which nameless object they hold; n1 against a fresh route on
    // nameless1 shows that the same object still compares equal.
    AudioElement n1 = with([&](auto& e) { e.device = nameless1; });
    AudioElement n2 = with([&](auto& e) { e.device = nameless2; });
    EXPECT_FALSE(n1 == n2) << "nameless devices match only as one object";
    EXPECT_TRUE(n1 == with([&](auto& e) { e.device = nameless1; }));
    AudioElement none1 = with([&](auto& e) { e.device.reset(); });
    EXPECT_TRUE(none1 == with([&](auto& e) { e.device.reset(); })) << "both without a device";
    // Two default routes compare unequal, which fits the nameless rule above if each default route
    // creates its own device with an empty name.
    EXPECT_FALSE(AudioElement() == AudioElement()) << "each default route has its own empty device";
}

// Copying a route shares its device pointer instead of duplicating the device, and the device
// lives until the last route holding it is gone.
TEST(RouteComparison, CopiesShareTheDeviceAndTheLastHolderReleasesIt)
{
    // A weak pointer observes the device without keeping it alive, so isNull() tells when the last
    // owning route has released it.
    QWeakPointer<AudioDevice> watch;
    {
        AudioElement a;
        watch = a.device;
        AudioElement b;
        b = a;
        EXPECT_EQ(b.device, a.device);
        EXPECT_TRUE(a == b);
        // Reassigning a drops its reference to the first device, which leaves b as the only
        // holder.
        a = AudioElement();
        EXPECT_FALSE(watch.isNull()) << "b still holds it";
    }
    // Once b goes out of scope, no route holds the device and it is freed.
    EXPECT_TRUE(watch.isNull());
    // The descriptor tables are checked in order: Master, Headphones, Deck A and Deck B for the
    // types 0 to 3, and left, right and mono for the mono types 0 to 2.
    EXPECT_EQ(dj::audio::AudioElementDescriptors.values(), (QStringList{"Master", "Headphones", "Deck A", "Deck B"}));
    EXPECT_EQ(dj::audio::MonoTypeDescriptors.values(), (QStringList{"left", "right", "mono"}));
}

class RouteSplitMergeTest : public DeviceTest {};

TEST_F(RouteSplitMergeTest, TheMonoBoxesSplitAndMergeTheirSideOnly)
{
    // card() takes the driver, the name and then the output and input channel counts, so the first
    // card is a 4-channel output, the second a 3-channel input and the third a 1-channel input.
    fake->add(card("alsa:o:0", "Card O", 4, 0));
    fake->add(card("alsa:i:0", "Card I", 0, 3));
    fake->add(card("alsa:s:0", "Card S", 0, 1));
    list();
    dj::audio::AudioRouting::GetDevices();
    const auto outputs = dj::audio::AudioRouting::copyOutputDevices();
    const auto inputs = dj::audio::AudioRouting::copyInputDevices();
    // Builds a route on the first output device; the ASSERT below pins that device to Card O.
    auto out = [&](AudioElementType t, bool mono, int monoType, int ch) {
        return AudioElement(t, mono, monoType, outputs[0], ch);
    };
    // Looks up an input by driver text. An unknown driver records a failure but returns a default
    // route, so the table can still be built and the other cases still run.
    auto in = [&](const char* driver, AudioElementType t, bool mono, int monoType, int ch) {
        for (const auto& d : inputs) {
            if (d->driver() == QLatin1String(driver))
                return AudioElement(t, mono, monoType, d, ch);
        }
        ADD_FAILURE() << driver << " not listed";
        return AudioElement();
    };
    using dj::audio::AudioElement_DeckA;
    using dj::audio::AudioElement_Headphones;
    using dj::audio::AudioElement_Master;
    // Every out() route depends on outputs[0] being Card O, so the test stops here if the listing
    // order differs.
    ASSERT_EQ(outputs[0]->driver(), "alsa:o:0");

    struct Case {
        const char* what;
        bool split;
        bool outputs;
        AudioElementList from;
        QStringList expected;
    } cases[] = {
        {"split the outputs", true, true,
         {out(AudioElement_Master, false, 0, 0), in("alsa:i:0", AudioElement_DeckA, false, 0, 0)},
         {"Master mono0 alsa:o:0 ch0", "Master mono1 alsa:o:0 ch1", "Deck A stereo alsa:i:0 ch0 in"}},
        {"merge them again", false, true,
         {out(AudioElement_Master, true, 0, 0), out(AudioElement_Master, true, 1, 1),
          in("alsa:i:0", AudioElement_DeckA, false, 0, 0)},
         {"Master stereo alsa:o:0 ch0", "Deck A stereo alsa:i:0 ch0 in"}},
        {"an odd channel pairs with the one below", false, true,
         {out(AudioElement_Headphones, true, 1, 3), out(AudioElement_Headphones, true, 0, 2)},
         {"Headphones stereo alsa:o:0 ch2"}},
        {"a lone mono route is removed", false, true,
         {out(AudioElement_Master, true, 0, 0), out(AudioElement_Headphones, true, 1, 1)},
         {}},
        {"an input on its last channel splits into one route", true, false,
         {in("alsa:i:0", AudioElement_DeckA, false, 0, 2), out(AudioElement_Master, false, 0, 0)},
         {"Deck A mono0 alsa:i:0 ch2 in", "Master stereo alsa:o:0 ch0"}},
        {"an input below its last channel splits into two", true, false,
         {in("alsa:i:0", AudioElement_DeckA, false, 0, 1)},
         {"Deck A mono0 alsa:i:0 ch1 in", "Deck A mono1 alsa:i:0 ch2 in"}},
        {"the mono input of a 1-channel device merges into stereo on channel 0", false, false,
         {in("alsa:s:0", AudioElement_DeckA, true, 0, 0)},
         {"Deck A stereo alsa:s:0 ch0 in"}},
    };
    // Split turns each stereo route on the chosen side into mono0 on its channel and mono1 on the
    // next one, leaving the other side as it is. For Card I (3 channels), Deck A on ch1 gives ch1
    // and ch2, while on ch2 the last channel gives only mono0 ch2. Merge pairs an odd channel with
    // the one below it (ch3 and ch2 give stereo ch2) and drops a mono route that has no partner.
    for (const Case& c : cases) {
        const AudioElementList result = c.split ? dj::audio::split_audio_element_list(c.from, c.outputs)
                                                : dj::audio::merge_audio_element_list(c.from, c.outputs);
        EXPECT_EQ(described(result), joined(c.expected)) << c.what;
        // Each resulting route must hold one of the very objects from the device lists rather than
        // a copy, which would compare unequal if it were nameless.
        for (const AudioElement& e : result)
            EXPECT_TRUE(e.device == outputs[0] || std::find(inputs.begin(), inputs.end(), e.device) != inputs.end())
                << c.what << ": the routes keep their device objects";
    }
}

} // namespace orvane::test::audio::route_elements
