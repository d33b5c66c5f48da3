// The nominal-rate listener: a rate set on the current output device reaches
// the GUI thread once, as sample_changer's signal; other devices and other
// properties give nothing.
#include "device_test_support.h"

#include "audio/engine/io/samplerate_changer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioRouting;
using orvane::test::sound::card;

// Each test sees two fake cards, with samplerate_changed registered as the NominalRate listener on
// both, so a rate change on either card reaches the code under test.
class RateListenerTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        fake->add(card("alsa:a:0", "Card A", 2, 0));
        fake->add(card("alsa:b:0", "Card B", 2, 0));
        // The cards are added before the listing, so deviceForUid below can resolve their uids.
        list();
        AudioRouting::GetDevices();
        for (const char* uid : {"alsa:a:0", "alsa:b:0"}) {
            const snd::host::ObjectId id = snd::host::deviceForUid(uid);
            ASSERT_NE(id, snd::host::kNoObject);
            ASSERT_TRUE(snd::host::addListener(id, snd::host::Property::NominalRate, &dj::audio::samplerate_changed,
                                               nullptr));
            // Only ids whose listener was really added are kept, so TearDown removes exactly those
            // and no others.
            listened.push_back(id);
        }
    }
    void TearDown() override
    {
        for (const auto id : listened)
            snd::host::removeListener(id, snd::host::Property::NominalRate, &dj::audio::samplerate_changed, nullptr);
        // Signals the listener posted but that were not yet delivered are handled here, before the
        // base fixture tears the devices down.
        QCoreApplication::sendPostedEvents();
        DeviceTest::TearDown();
    }
    std::vector<snd::host::ObjectId> listened;
};

TEST_F(RateListenerTest, TheCurrentOutputsRateReachesTheGuiThreadOnce)
{
    // The receiver lives on the test thread, so a signal emitted from the host's notification
    // thread reaches the lambda as a queued call, and the lambda records which thread ran it.
    QObject receiver;
    QEventLoop loop;
    std::vector<std::pair<int, QThread*>> received;
    QObject::connect(&dj::audio::sample_changer, &dj::audio::SamplerateChanger::samplerateChanged, &receiver,
                     [&](int rate) {
                         received.emplace_back(rate, QThread::currentThread());
                         loop.quit();
                     });
    // The timer stops the loop after 10 s, so a missing signal fails on received.size() instead of
    // hanging the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // only when the signal never comes

    // Card A becomes the current output, so only its rate change should get through.
    Routing::select(Routing::outputPosition("alsa:a:0"));
    const auto a = AudioRouting::GetMacAudioDeviceFromName("Card A");
    const auto b = AudioRouting::GetMacAudioDeviceFromName("Card B");
    ASSERT_NE(a, snd::host::kNoObject);
    // Notifications come in order: B's (none expected) before A's.
    ASSERT_TRUE(AudioRouting::SetMacDeviceSamplerate(b, 96000));
    ASSERT_TRUE(AudioRouting::SetMacDeviceSamplerate(a, 48000));
    loop.exec();
    // Delivers anything still queued, so a second signal (for example one for Card B) would show
    // up in received.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, 48000);
    // The slot ran on the application's main thread, not on the thread that sent the notification.
    EXPECT_EQ(received[0].second, QCoreApplication::instance()->thread());

    // Another property of the current device: nothing.
    EXPECT_EQ(dj::audio::samplerate_changed(a, snd::host::Property::DeviceList, nullptr), 0);
    // 12345 is refused, and the check below shows that it emits no signal either.
    EXPECT_FALSE(AudioRouting::SetMacDeviceSamplerate(a, 12345)) << "not an available rate";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(received.size(), 1u);
}

TEST(HostAudioServices, NamesModelIdsAndRelatedDevices)
{
    // An empty std::string gives a null QString, not merely an empty one.
    EXPECT_TRUE(dj::audio::toQString(std::string()).isNull());
    EXPECT_EQ(dj::audio::toQString("Card"), "Card");
    EXPECT_EQ(AudioRouting::GetMacAudioDeviceFromName("No such card"), snd::host::kNoObject);
    EXPECT_TRUE(AudioRouting::GetModelUIDfromDeviceUID("alsa:none:0").isNull());
    EXPECT_FALSE(AudioRouting::are_devices_related("alsa:none:0", "alsa:none:1"));
}

// Adds nothing to DeviceTest and serves only to give each test a fresh fake backend.
class RelatedDevicesTest : public DeviceTest {};

TEST_F(RelatedDevicesTest, DevicesOfOneCardAreRelated)
{
    // The two Card A devices share the fifth argument "card-a", which is what makes them related.
    fake->add(card("alsa:a:0", "Card A analog", 2, 2, "card-a"));
    fake->add(card("alsa:a:1", "Card A digital", 2, 0, "card-a"));
    fake->add(card("alsa:b:0", "Card B", 2, 0));
    list();
    EXPECT_TRUE(AudioRouting::are_devices_related("alsa:a:0", "alsa:a:1"));
    EXPECT_FALSE(AudioRouting::are_devices_related("alsa:a:0", "alsa:b:0"));
    // A uid that no device has is related to nothing.
    EXPECT_FALSE(AudioRouting::are_devices_related("alsa:a:0", "alsa:gone:0"));
    EXPECT_EQ(AudioRouting::GetModelUIDfromDeviceUID("alsa:b:0"), "usb:0d8c:0014");
}

} // namespace
} // namespace orvane::test::audio
