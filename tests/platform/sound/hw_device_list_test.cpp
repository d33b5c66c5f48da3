// The device list with scripted hardware: order, flags, identity, devices
// that vanish and return, and a hardware output that renders.
#include "hw_test_support.h"
#include "sound_test_support.h"

#include <vector>

namespace orvane::test::sound {
namespace {

// The whole test process lists no real hardware unless a test asks for it.
const bool kNoRealHardware = (snd::hw::setDefaultBackend(std::make_shared<snd::hw::FakeBackend>()), true);

struct Listed {
    std::string name;
    std::string driver;
    bool enabled;
    bool isDefault;
    // This is taken from the output info, not the device info.
    int channels;
};

// Outputs are walked from index 1 until `deviceGetInfo` fails. Vector position i holds layer index
// i + 1.
std::vector<Listed> outputs()
{
    std::vector<Listed> all;
    snd::DeviceInfo info;
    for (int i = 1; snd::deviceGetInfo(i, info); ++i) {
        snd::OutputInfo out;
        EXPECT_TRUE(snd::deviceGetOutputInfo(i, out));
        all.push_back({info.name, info.driver, info.enabled, info.isDefault, out.outputChannels});
    }
    return all;
}

class HwDeviceListTest : public HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        snd::hw::DeviceDesc def;
        // The default claims 64 channels, yet the list test expects it to report 4, the channel
        // count of the PCH card.
        def.outputChannels = 64;  // a virtual device's claim
        def.inputChannels = 64;
        def.rates = {44100, 48000};
        def.rate = 48000;
        fake->setDefault(true, def);
        // The PCH card has 4 outputs and 2 inputs, usb-1 has 2 and 1, and usb-2 has 2 and 0. Both
        // USB cards share one name.
        fake->add(card("alsa:pci-0000:00:1f.3:0", "HDA Intel PCH: ALC887 Analog", 4, 2, "pci"));
        fake->add(card("alsa:usb-1:0", "USB Audio Device: USB Audio", 2, 1));
        fake->add(card("alsa:usb-2:0", "USB Audio Device: USB Audio", 2, 0));
    }
};

TEST_F(HwDeviceListTest, WithoutHardwareTheNoSoundOutputIsTheFirstOutputAndTheDefault)
{
    // After a restart with empty scripted hardware, only the no-sound output is listed: it sits at
    // kNullOutputDevice, is the default, and there are no recording devices.
    ASSERT_TRUE(snd::hwRestart(std::make_shared<snd::hw::FakeBackend>()));
    const auto all = outputs();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(snd::deviceNullOutput(), snd::kNullOutputDevice);
    EXPECT_TRUE(all[0].enabled);
    EXPECT_TRUE(all[0].isDefault);
    snd::DeviceInfo info;
    EXPECT_FALSE(snd::recordGetDeviceInfo(0, info));
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
    EXPECT_EQ(snd::describeDevices().size(), 1u);
}

TEST_F(HwDeviceListTest, WithHardwareTheSystemDefaultLeadsAndTheNoSoundOutputCloses)
{
    list();
    const auto all = outputs();
    // There are five outputs: the default, three cards, then the no-sound output at layer index 5
    // (`all[4]`).
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].driver, "default");
    EXPECT_TRUE(all[0].isDefault);
    EXPECT_EQ(all[0].channels, 4) << "a virtual device reports its sink's channels";
    EXPECT_EQ(all[1].name, "HDA Intel PCH: ALC887 Analog");
    EXPECT_EQ(all[1].channels, 4);
    EXPECT_EQ(all[2].name, "USB Audio Device: USB Audio");
    // The second device with the same name gets " (2)" appended.
    EXPECT_EQ(all[3].name, "USB Audio Device: USB Audio (2)") << "names are unique";
    EXPECT_EQ(snd::deviceNullOutput(), 5);
    EXPECT_FALSE(all[4].isDefault);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_FALSE(all[i].isDefault) << i;
    for (const auto& d : all)
        EXPECT_EQ(d.driver.find_first_of(";\\&"), std::string::npos) << d.driver;

    // Recording devices: those with inputs, the system default first.
    std::vector<std::string> inputs;
    snd::DeviceInfo info;
    for (int i = 0; snd::recordGetDeviceInfo(i, info); ++i)
        inputs.push_back(info.driver);
    EXPECT_EQ(inputs, (std::vector<std::string>{"default", "alsa:pci-0000:00:1f.3:0", "alsa:usb-1:0"}));
    // 8 entries are the five outputs plus three recording devices.
    EXPECT_EQ(snd::describeDevices().size(), 8u);
}

TEST_F(HwDeviceListTest, VanishedDevicesKeepTheirIndexAndComeBackToIt)
{
    list();
    // The removed device keeps layer index 3 (and recording index 2) but is disabled, and init on
    // it is refused.
    fake->remove("alsa:usb-1:0");
    fake->notifyListChanged();
    snd::DeviceInfo info;
    ASSERT_TRUE(snd::deviceGetInfo(3, info));
    EXPECT_EQ(info.driver, "alsa:usb-1:0");
    EXPECT_FALSE(info.enabled);
    EXPECT_FALSE(snd::deviceInit(3, 44100));
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
    ASSERT_TRUE(snd::recordGetDeviceInfo(2, info));
    EXPECT_FALSE(info.enabled);
    EXPECT_FALSE(snd::recordInit(2));

    // A new device is appended; the returning one takes its old index again.
    fake->add(card("alsa:usb-3:0", "Other card", 2, 0));
    fake->add(card("alsa:usb-1:0", "USB Audio Device: USB Audio", 2, 1));
    fake->notifyListChanged();
    const auto all = outputs();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2].driver, "alsa:usb-1:0");
    EXPECT_TRUE(all[2].enabled);
    EXPECT_EQ(all[2].name, "USB Audio Device: USB Audio");
    EXPECT_EQ(all[5].driver, "alsa:usb-3:0");
    EXPECT_TRUE(snd::deviceInit(3, 44100));
}

TEST_F(HwDeviceListTest, ABusyDeviceKeepsTheChannelsAndRatesReadBefore)
{
    list();
    // The card comes back with 2 channels but not probed, so the 4 channels read earlier stay.
    // Once it is probed, 2 takes effect.
    auto busy = card("alsa:pci-0000:00:1f.3:0", "HDA Intel PCH: ALC887 Analog", 2, 2, "pci");
    busy.rates = {44100, 48000};
    busy.probed = false;
    fake->add(busy);
    fake->notifyListChanged();
    snd::OutputInfo out;
    ASSERT_TRUE(snd::deviceGetOutputInfo(2, out));
    EXPECT_EQ(out.outputChannels, 4);
    busy.probed = true;
    fake->add(busy);
    fake->notifyListChanged();
    ASSERT_TRUE(snd::deviceGetOutputInfo(2, out));
    EXPECT_EQ(out.outputChannels, 2);
}

TEST_F(HwDeviceListTest, TheDefaultFlagFallsBackToTheNoSoundOutputWhileTheDefaultIsGone)
{
    list();
    // With the default gone, entry 0 is disabled and the default flag moves to the no-sound output
    // (`all[4]`); it moves back when the default returns.
    fake->setDefault(false);
    fake->notifyListChanged();
    auto all = outputs();
    EXPECT_FALSE(all[0].enabled);
    EXPECT_FALSE(all[0].isDefault);
    EXPECT_TRUE(all[4].isDefault);
    fake->setDefault(true, card("default", "System default", 32, 32));
    fake->notifyListChanged();
    all = outputs();
    EXPECT_TRUE(all[0].isDefault);
    EXPECT_FALSE(all[4].isDefault);
}

TEST_F(HwDeviceListTest, AnOutputThatCannotOpenFailsItsInit)
{
    list();
    // A failed open reports BadDevice and leaves the device uninitialised. After the failure is
    // cleared, init succeeds and a repeat gets AlreadyInitialised.
    fake->setOpenFails("alsa:pci-0000:00:1f.3:0", true);
    EXPECT_FALSE(snd::deviceInit(2, 44100));
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
    snd::DeviceInfo info;
    ASSERT_TRUE(snd::deviceGetInfo(2, info));
    EXPECT_FALSE(info.initialised);
    fake->setOpenFails("alsa:pci-0000:00:1f.3:0", false);
    EXPECT_TRUE(snd::deviceInit(2, 44100));
    EXPECT_FALSE(snd::deviceInit(2, 44100));
    EXPECT_EQ(snd::lastError(), snd::Error::AlreadyInitialised);
}

TEST_F(HwDeviceListTest, AHardwareOutputRendersItsStreamsAfterTheDeviceVolume)
{
    list();
    const std::string id = "alsa:pci-0000:00:1f.3:0";
    // Init asks for 22050, but the device opens at its own 44100, and the scripted hardware shows
    // one output stream opened.
    ASSERT_TRUE(snd::deviceInit(2, 22050));
    snd::OutputInfo out;
    ASSERT_TRUE(snd::deviceGetOutputInfo(2, out));
    EXPECT_EQ(out.rate, 44100) << "the device's own rate";
    EXPECT_EQ(fake->openStreams(id, false), 1);
    ASSERT_TRUE(snd::deviceSet(2));
    const snd::Handle push = snd::streamCreatePush(44100, 2, snd::kFloat);
    ASSERT_NE(push, 0u);
    const std::vector<float> data = rampData(0, 1500, 2);
    // 1500 stereo frames are 3000 floats, or 12000 bytes, and all of them must be accepted.
    ASSERT_EQ(snd::streamPutData(push, data.data(), std::uint32_t(data.size() * 4)), std::int64_t(data.size() * 4));
    ASSERT_TRUE(snd::channelPlay(push));
    ASSERT_TRUE(snd::deviceSetVolume(2, 0.5f));
    ASSERT_TRUE(fake->pump(id, 1500));
    const std::vector<float> rendered = fake->takeRendered(id);
    // The device has 4 channels, so 1500 frames render as 6000 floats. Channels 0 and 1 carry the
    // data at volume 0.5, and channel 2 must be silent.
    ASSERT_EQ(rendered.size(), 1500u * 4u);
    for (std::size_t f = 0; f < 1500; ++f) {
        ASSERT_FLOAT_EQ(rendered[f * 4], data[f * 2] * 0.5f) << f;
        ASSERT_FLOAT_EQ(rendered[f * 4 + 1], data[f * 2 + 1] * 0.5f) << f;
        ASSERT_EQ(rendered[f * 4 + 2], 0.0f);
    }
    EXPECT_TRUE(snd::deviceFree(2));
    EXPECT_EQ(fake->openStreams(id, false), 0);
    // Freeing the device closes its hardware stream and leaves the push stream stopped.
    EXPECT_EQ(snd::channelIsActive(push), snd::ActiveState::Stopped);
    // This puts the thread's current device back to no-sound after the one that was freed.
    snd::deviceSet(snd::kNoSoundDevice);
}

TEST_F(HwDeviceListTest, RestartIsRefusedWhileAHardwareDeviceIsOpen)
{
    list();
    ASSERT_TRUE(snd::deviceInit(2, 44100));
    // Restart is refused with Busy while device 2 is open.
    EXPECT_FALSE(snd::hwRestart(std::make_shared<snd::hw::FakeBackend>()));
    EXPECT_EQ(snd::lastError(), snd::Error::Busy);
}

}  // namespace
}  // namespace orvane::test::sound
