// The process-wide device lists: what this machine lists, the merge that
// keeps identity and order, the selection and the output parameters.
#include "device_test_support.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"

#include <QtCore/QStringList>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioRouting;
using orvane::test::sound::card;

// The driver texts in list order, used to compare the order and the membership of the lists.
QStringList drivers(const dj::audio::AudioDeviceList& list)
{
    QStringList all;
    for (const auto& d : list)
        all << d->driver();
    return all;
}

TEST(DeviceListsOnThisMachine, TheNoSoundOutputIsListedAndNothingIsCurrentUntilSelected)
{
    // The layer as the process found it (no scripted cards).
    Routing::reset();
    snd::DeviceInfo nullOutput;
    // The layer's own no-sound output, described as the layer reports it.
    ASSERT_TRUE(snd::deviceGetInfo(snd::deviceNullOutput(), nullOutput));
    AudioRouting::GetDevices();
    const auto outputs = AudioRouting::copyOutputDevices();
    const int at = Routing::outputPosition(QString::fromStdString(nullOutput.driver));
    ASSERT_GE(at, 0);
    const auto& device = outputs[std::size_t(at)];
    EXPECT_EQ(device->name().toStdString(), nullOutput.name);
    EXPECT_EQ(device->outputChannels(), 2);
    EXPECT_EQ(device->GetSamplingRate(), 44100);
    EXPECT_FALSE(device->isInput());
    // Listing only describes devices, so no device is opened and its index stays -1.
    EXPECT_EQ(device->index(), -1) << "listing opens nothing";
    EXPECT_TRUE(AudioRouting::getCurrentOutputDevice().isNull());
    EXPECT_TRUE(AudioRouting::currentOutputName().isNull());

    Routing::select(at);
    EXPECT_EQ(AudioRouting::getCurrentOutputDevice(), device);
    EXPECT_EQ(AudioRouting::currentOutputName(), device->name());
    // Re-listing drops the selection, even though the same device is listed again.
    AudioRouting::GetDevices();
    EXPECT_TRUE(AudioRouting::getCurrentOutputDevice().isNull()) << "a new listing clears the selection";
    Routing::reset();
}

class DeviceListsTest : public DeviceTest {};

TEST_F(DeviceListsTest, RemovedDevicesGoOthersKeepPlaceAndObjectNewOnesComeLast)
{
    fake->add(card("alsa:a:0", "Card A", 2, 0));
    // Card B and card D have two inputs, so they also appear in the input list.
    fake->add(card("alsa:b:0", "Card B", 2, 2));
    fake->add(card("alsa:c:0", "Card C", 2, 0));
    fake->add(card("alsa:d:0", "Card D", 2, 2));
    list();
    AudioRouting::GetDevices();
    const auto before = AudioRouting::copyOutputDevices();
    snd::DeviceInfo nullOutput;
    ASSERT_TRUE(snd::deviceGetInfo(snd::deviceNullOutput(), nullOutput));
    const QString none = QString::fromStdString(nullOutput.driver);
    // The no-sound output is listed after the scripted cards.
    ASSERT_EQ(drivers(before), (QStringList{"alsa:a:0", "alsa:b:0", "alsa:c:0", "alsa:d:0", none}));
    EXPECT_EQ(drivers(AudioRouting::copyInputDevices()), (QStringList{"alsa:b:0", "alsa:d:0"}));
    EXPECT_EQ(before[1]->modelId(), "0d8c:0014") << "the model id without its bus";
    EXPECT_EQ(before[1]->displayName(), "Card B");

    // Two neighbours vanish; a new card arrives.
    fake->remove("alsa:b:0");
    fake->remove("alsa:c:0");
    fake->add(card("alsa:e:0", "Card E", 2, 0));
    fake->notifyListChanged();
    AudioRouting::GetDevices();
    const auto after = AudioRouting::copyOutputDevices();
    // The merge keeps the remaining devices in order and adds the new card after them, even after
    // the no-sound output.
    ASSERT_EQ(drivers(after), (QStringList{"alsa:a:0", "alsa:d:0", none, "alsa:e:0"}));
    // Pointer equality: the devices that stay are the same objects as before, not copies.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[3]);
    EXPECT_EQ(after[2], before[4]);
    EXPECT_EQ(drivers(AudioRouting::copyInputDevices()), (QStringList{"alsa:d:0"}));

    // A device that returns is listed again, last.
    fake->add(card("alsa:b:0", "Card B", 2, 2));
    fake->notifyListChanged();
    AudioRouting::GetDevices();
    EXPECT_EQ(drivers(AudioRouting::copyOutputDevices()),
              (QStringList{"alsa:a:0", "alsa:d:0", none, "alsa:e:0", "alsa:b:0"}));
}

TEST_F(DeviceListsTest, OutputParametersFollowTheCurrentDevice)
{
    auto c = card("alsa:a:0", "Card A", 2, 0);
    c.rate = 48000;
    fake->add(c);
    list();
    AudioRouting::GetDevices();
    dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });

    dj::cfg_sound_params params;
    params.sample_rate = 22050;
    params.flag = true;
    // With no current device, the flag is cleared and the rate the caller passed in is kept.
    AudioRouting::readAudioOutputParams(params);
    EXPECT_FALSE(params.flag);
    EXPECT_EQ(params.sample_rate, 22050) << "no current device: the rate stays";

    Routing::select(Routing::outputPosition("alsa:a:0"));
    AudioRouting::readAudioOutputParams(params);
    EXPECT_EQ(params.sample_rate, 48000);
    // Reading the parameters also writes the device's rate into the global settings.
    EXPECT_EQ(dj::global_settings.sound_params.get().sample_rate, 48000);
    // Puts the global rate back before the save is checked.
    dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });

    dj::settings_manager::set_read_only(true);
    AudioRouting::saveAudioOutputParams(params);
    // The rate is stored as text.
    EXPECT_EQ(dj::settings_manager::instance()->get_property(dj::SETTINGS_audio, "outputs-samplerate"), "48000");
    dj::settings_manager::release();
    dj::settings_manager::set_read_only(false);
}

} // namespace
} // namespace orvane::test::audio
