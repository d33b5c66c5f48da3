// The device lists under concurrent use (run under ThreadSanitizer by
// scripts/tsan.sh): the GUI thread re-lists the devices and selects the
// output while the engine thread opens and closes devices and the host
// services' thread runs the rate listener. An input the engine opened is
// never freed under it by a rate probe of the other thread.
#include "device_test_support.h"

#include "audio/engine/io/samplerate_changer.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <thread>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioRouting;
using orvane::test::sound::card;

class DeviceRaceTest : public DeviceTest {};

TEST_F(DeviceRaceTest, ListingRacesTheListenerAndTheEngine)
{
    fake->add(card("alsa:a:0", "Card A", 2, 2));
    fake->add(card("alsa:b:0", "Card B", 2, 0));
    list();
    AudioRouting::GetDevices();
    const auto a = AudioRouting::GetMacAudioDeviceFromName("Card A");
    ASSERT_TRUE(snd::host::addListener(a, snd::host::Property::NominalRate, &dj::audio::samplerate_changed, nullptr));
    std::atomic<int> heard{0};
    const auto connection = QObject::connect(&dj::audio::sample_changer,
                                             &dj::audio::SamplerateChanger::samplerateChanged, &dj::audio::sample_changer,
                                             [&](int) { heard.fetch_add(1); }, Qt::DirectConnection);

    constexpr int kRounds = 60;
    std::atomic<bool> engineRunning{true};
    std::thread gui([&] {
        for (int i = 0; i < kRounds || engineRunning; ++i) {
            {
                std::lock_guard lock(AudioRouting::m_mutex);
                Routing::getDevicesLocked();  // as the route reader does
                for (std::size_t d = 0; d < AudioRouting::output_devices.size(); ++d) {
                    if (AudioRouting::output_devices[d]->name() == "Card A")
                        Routing::selectOutputDeviceLocked(int(d));
                }
            }
            for (const auto& d : AudioRouting::copyInputDevices()) {
                const int rate = d->GetSamplingRate();  // a probe of the recording device
                EXPECT_TRUE(rate == 44100 || rate == 48000) << rate;
            }
        }
    });
    int opened = 0;
    std::thread engine([&] {
        const auto outputs = AudioRouting::copyOutputDevices();
        const auto inputs = AudioRouting::copyInputDevices();
        ASSERT_FALSE(outputs.empty());
        ASSERT_FALSE(inputs.empty());
        for (int i = 0; i < kRounds; ++i) {
            auto current = AudioRouting::getCurrentOutputDevice();
            auto& out = current ? current : outputs.front();
            if (open(*out)) {
                EXPECT_TRUE(out->isOutputDeviceActive());
                out->close();
            }
            auto& in = inputs.front();
            if (open(*in)) {
                ++opened;
                EXPECT_EQ(in->setContext(), 1) << "the input stays initialised while the engine has it";
                EXPECT_GE(in->getDeviceVolume(), 0.0f);
                in->close();
            }
        }
        engineRunning = false;
    });
    for (int i = 0; i < kRounds; ++i)
        AudioRouting::SetMacDeviceSamplerate(a, i % 2 ? 48000 : 44100);
    gui.join();
    engine.join();
    snd::host::removeListener(a, snd::host::Property::NominalRate, &dj::audio::samplerate_changed, nullptr);
    QObject::disconnect(connection);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(opened, 0);
    EXPECT_LE(heard.load(), kRounds);
}

} // namespace
} // namespace orvane::test::audio
