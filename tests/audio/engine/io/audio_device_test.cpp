// The device object over scripted sound cards: identity by driver text or
// name, the cache, initialisation, rates, volumes and presence.
#include "device_test_support.h"

#include "app/base/app_settings.h"
#include "platform/sound/sound_record.h"

#include <functional>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioDevice;
using dj::audio::AudioDeviceTypeEnum;
using orvane::test::sound::card;

// Outputs: 1 "Card One" (2 channels, also 2 inputs), 2 "Card Two" (4
// channels, 48000 Hz, a line and a microphone input), then the no-sound output.
// Recording devices: 0 "Card One", 1 "Card Two".
class AudioDeviceCase : public DeviceTest, public ::testing::WithParamInterface<
                                               std::pair<const char*, std::function<void(AudioDeviceCase&)>>> {
protected:
    // The base fixture provides the scripted backend `fake`. Both cards are added before list()
    // runs, giving outputs 1 and 2 and recording devices 0 and 1.
    void SetUp() override
    {
        DeviceTest::SetUp();
        fake->add(card("alsa:one:0", "Card One", 2, 2));
        auto two = card("alsa:two:0", "Card Two", 4, 2);
        // Only Card Two has a non-default rate, which is what lets the rate case tell a listed
        // device from the 44100 fallback.
        two.rate = 48000;
        // The microphone input of Card Two, with Card One having none, is what the volume-routing
        // case compares.
        two.inputs = {{"Line", snd::hw::InputKind::Line}, {"Mic", snd::hw::InputKind::Mic}};
        fake->add(two);
        list();
    }

public:
    // Public so the case bodies can remove and re-add cards.
    std::shared_ptr<snd::hw::FakeBackend>& backend() { return fake; }
};

// Each parameter's body runs on this fixture, and its name becomes the test's name through the
// name generator below.
TEST_P(AudioDeviceCase, Behaves) { GetParam().second(*this); }

const std::pair<const char*, std::function<void(AudioDeviceCase&)>> kCases[] = {
    {"RenamedUnderTheSameDriverIsFound",
     [](AudioDeviceCase&) {
         // The third argument of device() selects input (true) or output (false). The stored name
         // differs from the listed one, so only the driver text can match.
         auto d = device("Card One (old name)", "alsa:one:0", false);
         EXPECT_EQ(AudioDevice::GetDeviceId(d->name(), d->driver()), 1);
         EXPECT_EQ(AudioDevice::GetDeviceId("Card One", "alsa:gone:0"), -1) << "a driver text is not retried by name";
         EXPECT_EQ(AudioDevice::GetDeviceId("Card Two", ""), 2) << "without a driver text, by name";
         // Recording devices are numbered separately, so Card Two is 1 there but 2 among outputs.
         EXPECT_EQ(AudioDevice::GetRecordDeviceId("Card Two (old name)", "alsa:two:0"), 1);
         ASSERT_TRUE(open(*d));
         EXPECT_EQ(d->index(), 1);
         EXPECT_EQ(d->outputChannels(), 2);
     }},
    {"CacheHitByDriverIgnoresTheNameAndAnEmptyDriverIsLookedUpByName",
     [](AudioDeviceCase&) {
         // The arguments are type, input flag, name, driver, an empty field, 8 outputs, 0 inputs
         // and latency 40.
         dj::audio::cache_device(AudioDeviceTypeEnum::Default, false, "Card One", "alsa:one:0", "", 8, 0, 40);
         // The driver match ignores case, and the name is ignored once a driver text is given.
         auto hit = dj::audio::get_device_cached(AudioDeviceTypeEnum::Default, false, "Other name", "ALSA:ONE:0");
         ASSERT_TRUE(hit);
         EXPECT_EQ(hit->outputChannels, 8);
         // With an empty driver text, the name is compared without regard to case.
         EXPECT_TRUE(dj::audio::get_device_cached(AudioDeviceTypeEnum::Default, false, "card one", ""));
         EXPECT_FALSE(dj::audio::get_device_cached(AudioDeviceTypeEnum::Default, false, "Card One", "alsa:x:0"));
         // The input flag and the device type are part of the key, so each mismatch misses.
         EXPECT_FALSE(dj::audio::get_device_cached(AudioDeviceTypeEnum::Default, true, "Card One", "alsa:one:0"));
         EXPECT_FALSE(dj::audio::get_device_cached(AudioDeviceTypeEnum::ASIO, false, "Card One", "alsa:one:0"));
         // A device object takes its counts from the cache, not from the card.
         auto d = device("Renamed", "alsa:one:0", false);
         EXPECT_EQ(d->outputChannels(), 8);
         EXPECT_EQ(d->GetLatency(), 40);
         // Devices without channels are not cached.
         dj::audio::cache_device(AudioDeviceTypeEnum::Default, false, "Silent", "alsa:silent:0", "", 0, 0, 10);
         EXPECT_FALSE(dj::audio::get_device_cached(AudioDeviceTypeEnum::Default, false, "Silent", ""));
     }},
    {"InitAlreadySetsTheBlockAndBufferWithoutInit",
     [](AudioDeviceCase&) {
         // Both settings are given values different from those expected afterwards, so the check
         // shows that open(*d, true) rewrote them.
         ASSERT_TRUE(snd::configSet(snd::Config::UpdatePeriodMs, 10));
         ASSERT_TRUE(snd::configSet(snd::Config::BufferMs, 500));
         auto d = device("Card Two", "alsa:two:0", false);
         ASSERT_TRUE(open(*d, true));
         snd::DeviceInfo info;
         ASSERT_TRUE(snd::deviceGetInfo(2, info));
         // Even with the card left uninitialised, the update period becomes 5 ms.
         EXPECT_FALSE(info.initialised);
         EXPECT_EQ(snd::configGet(snd::Config::UpdatePeriodMs), 5);
         snd::OutputInfo out;
         ASSERT_TRUE(snd::deviceGetOutputInfo(2, out));
         // The buffer is the period plus the card's minimum buffer plus 20; with a 30 ms minimum
         // it would be 55.
         EXPECT_EQ(snd::configGet(snd::Config::BufferMs), 5 + out.minBufferMs + 20);
         EXPECT_EQ(d->outputChannels(), 4);
         // A device object opens only its own identity.
         EXPECT_FALSE(d->init(44100, "Card One", "alsa:one:0", AudioDeviceTypeEnum::Default, false, false));
     }},
    {"AlreadyInitialisedGivesTwo",
     [](AudioDeviceCase&) {
         // The first init answers 1 and a repeat answers 2; an unknown index or name answers 0.
         EXPECT_EQ(AudioDevice::InitOutputDevice(1, false), 1);
         EXPECT_EQ(AudioDevice::InitOutputDevice(1, false), 2);
         EXPECT_EQ(AudioDevice::InitInputDevice(0), 1);
         EXPECT_EQ(AudioDevice::InitInputDevice(0), 2);
         EXPECT_EQ(AudioDevice::InitOutputDevice(99, false), 0);
         EXPECT_EQ(AudioDevice::InitOutputDevice("Card Two"), 1);
         EXPECT_EQ(AudioDevice::InitOutputDevice("No card"), 0);
     }},
    {"RatesOfListedAndUnlistedDevices",
     [](AudioDeviceCase&) {
         // A device the backend does not list reports 44100 in both directions.
         EXPECT_EQ(device("Gone", "alsa:gone:0", false)->GetSamplingRate(), 44100);
         EXPECT_EQ(device("Gone", "alsa:gone:0", true)->GetSamplingRate(), 44100);
         EXPECT_EQ(device("Card Two", "alsa:two:0", false)->GetSamplingRate(), 48000);
         EXPECT_EQ(device("Card Two", "alsa:two:0", true)->GetSamplingRate(), 48000);
     }},
    {"AProbeFreesOnlyWhatItInitialised",
     [](AudioDeviceCase&) {
         snd::DeviceInfo info;
         auto input = device("Card One", "alsa:one:0", true);  // a cache miss probes
         EXPECT_EQ(input->inputChannels(), 2);
         ASSERT_TRUE(snd::recordGetDeviceInfo(0, info));
         EXPECT_FALSE(info.initialised);
         // Card One is initialised by the test itself before the next probe.
         ASSERT_TRUE(snd::recordInit(0));
         EXPECT_EQ(input->GetSamplingRate(), 44100);
         ASSERT_TRUE(snd::recordGetDeviceInfo(0, info));
         EXPECT_TRUE(info.initialised) << "initialised before the probe: left open";
     }},
    {"VolumesAreClamped",
     [](AudioDeviceCase&) {
         auto out = device("Card One", "alsa:one:0", false);
         EXPECT_FALSE(out->setDeviceVolume(0.5f)) << "not open";
         EXPECT_EQ(out->getDeviceVolume(), 0.0f);
         ASSERT_TRUE(open(*out));
         // Settings are clamped into 0 to 1: 1.5 reads 1.0 and -0.2 reads 0.0, both in the layer
         // and through the device.
         for (const auto& [set, read] : {std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{0.5f, 0.5f}}) {
             EXPECT_TRUE(out->setDeviceVolume(set));
             EXPECT_EQ(snd::deviceGetVolume(1), read) << set;
             EXPECT_EQ(out->getDeviceVolume(), read) << set;
         }
         auto in = device("Card Two", "alsa:two:0", true);
         ASSERT_TRUE(open(*in));
         EXPECT_TRUE(in->setDeviceVolume(1.5f));
         EXPECT_EQ(in->getDeviceVolume(), 1.0f);
         EXPECT_TRUE(in->setDeviceVolume(-0.2f));
         EXPECT_EQ(in->getDeviceVolume(), 0.0f);
     }},
    {"TheMicrophoneInputElseTheMasterInput",
     [](AudioDeviceCase&) {
         auto withMic = device("Card Two", "alsa:two:0", true);
         ASSERT_TRUE(open(*withMic));
         ASSERT_TRUE(withMic->setDeviceVolume(0.25f));
         snd::RecordInput input;
         // Recording device 1 (Card Two) is selected before its inputs are read; its mic input is
         // index 1.
         ASSERT_TRUE(snd::recordSet(1));
         ASSERT_TRUE(snd::recordGetInput(1, input));
         EXPECT_EQ(input.volume, 0.25f) << "the microphone input";
         ASSERT_TRUE(snd::recordGetInput(snd::kMasterInput, input));
         // The master input keeps 1.0, so the volume went to the microphone alone.
         EXPECT_EQ(input.volume, 1.0f);

         auto withoutMic = device("Card One", "alsa:one:0", true);
         ASSERT_TRUE(open(*withoutMic));
         ASSERT_TRUE(withoutMic->setDeviceVolume(0.25f));
         // Card One has no microphone input, so the master input takes the volume.
         ASSERT_TRUE(snd::recordSet(0));
         ASSERT_TRUE(snd::recordGetInput(snd::kMasterInput, input));
         EXPECT_EQ(input.volume, 0.25f) << "the master input";
         EXPECT_EQ(withoutMic->getDeviceVolume(), 0.25f);
     }},
    {"ActiveWhilePresent",
     [](AudioDeviceCase& t) {
         auto d = device("Card One", "alsa:one:0", false);
         EXPECT_FALSE(d->isOutputDeviceActive()) << "not open";
         ASSERT_TRUE(open(*d));
         EXPECT_TRUE(d->isOutputDeviceActive());
         // Presence is only re-checked after the list-change notice, so removal and re-adding each
         // need one.
         t.backend()->remove("alsa:one:0");
         t.backend()->notifyListChanged();
         EXPECT_FALSE(d->isOutputDeviceActive());
         t.backend()->add(card("alsa:one:0", "Card One", 2, 2));
         t.backend()->notifyListChanged();
         EXPECT_TRUE(d->isOutputDeviceActive());
     }},
    {"ClosingFreesTheDeviceAndADefaultDeviceNeverFreesIt",
     [](AudioDeviceCase&) {
         snd::DeviceInfo info;
         auto d = device("Card One", "alsa:one:0", false);
         ASSERT_TRUE(open(*d));
         // The layer's default output is the no-sound output here.
         auto def = AudioDevice::createDefaultOutput();
         EXPECT_EQ(def->driver().toStdString(), (snd::deviceGetInfo(snd::deviceNullOutput(), info), info.driver));
         // The default output is unlisted (index -1) yet reports 2 output channels.
         EXPECT_EQ(def->index(), -1);
         EXPECT_EQ(def->outputChannels(), 2);
         d.reset();  // the last holder closes the device
         ASSERT_TRUE(snd::deviceGetInfo(1, info));
         EXPECT_FALSE(info.initialised);
     }},
    {"LatencyOfTheDeviceOrOfTheSettings",
     [](AudioDeviceCase&) {
         auto d = device("Card One", "alsa:one:0", false);
         snd::OutputInfo out;
         ASSERT_TRUE(snd::deviceGetOutputInfo(1, out));
         // Before opening, the latency is the card's reported latencyMs.
         EXPECT_EQ(d->GetLatency(), out.latencyMs) << "milliseconds";
         ASSERT_TRUE(open(*d));
         // The stored latency -1 means the device's own, not a buffer of 0 ms.
         ASSERT_EQ(dj::global_settings.sound_params.get().latency, -1);
         EXPECT_TRUE(d->SetLatency());
         ASSERT_TRUE(snd::deviceGetOutputInfo(1, out));
         // After SetLatency, the latency becomes the minimum buffer plus 20 plus the update
         // period, the same sum used for the buffer setting above.
         EXPECT_EQ(d->GetLatency(), out.minBufferMs + 20 + snd::configGet(snd::Config::UpdatePeriodMs));
     }},
};

// The case names contain only letters, as gtest's parameter names require.
INSTANTIATE_TEST_SUITE_P(Devices, AudioDeviceCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace
} // namespace orvane::test::audio
