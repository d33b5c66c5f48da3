// The hardware-control manager as the program has it (no service bound), and
// its relay of the client's channel changes.
#include "audio/engine/hwcontrol/fake_hardware_service.h"
#include "audio/engine/hwcontrol/zkv_manager.h"
#include "support/debug_lines.h"

#include "platform/usb/fake_enumerator.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using dj::audio::ZKVManager;

TEST(ZKVManager, UnboundItWritesItsLineAnswersMinusOneAndSendsNothing)
{
    DebugLines lines;
    ZKVManager* manager = ZKVManager::instance();
    EXPECT_EQ(ZKVManager::instance(), manager) << "one manager per process";
    EXPECT_EQ(manager->parent(), nullptr);
    manager->Init();
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("ZKVManager could not be initialized")))
        << lines.lines().join('\n').toStdString();
    EXPECT_FALSE(manager->initialised());

    // A USB card that the client itself would place: the manager still answers -1.
    auto usbCards = std::make_shared<usb::FakeEnumerator>();
    usbCards->attachSoundCard(1, usb::Position{3, "1.4.2"});
    usb::setEnumerator(usbCards);
    int card = 1;
    EXPECT_EQ(manager->client().GetDeviceInstanceFromCoreMIDIId(&card), 0x03142000);
    EXPECT_EQ(manager->GetDeviceInstanceFromCoreMIDIId(&card), -1);
    EXPECT_EQ(manager->GetDeviceInstanceFromCoreMIDIId(nullptr), -1);
    usb::setEnumerator(nullptr);
    for (int instance : {-1, 0, 0x03142000})
        EXPECT_EQ(manager->GetMidiOutChannel(instance), -1) << instance;

    // The unbound client fails every request without reaching anything.
    dj::audio::MacZKVControl& client = manager->client();
    EXPECT_FALSE(client.OpenSession());
    EXPECT_FALSE(client.OpenAllInstances());
    EXPECT_EQ(client.GetMidiOutChannel(0x03142000), -1);
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("N/A"));
    EXPECT_EQ(client.GetDriver(), QStringLiteral("N/A"));
    EXPECT_EQ(client.GetSerial(), QStringLiteral("0000-00000-00000"));

    ChannelReceiver receiver;
    receiver.listenTo(manager);
    receiver.settle();
    EXPECT_TRUE(receiver.received().isEmpty());
}

// The relay from the client to the manager's signal: a notification on the
// service's thread reaches a receiver in a third thread, queued.
TEST(ZKVManager, RelaysTheClientsChannelChangesToOtherThreads)
{
    ZKVManager manager(nullptr);
    manager.Init();
    manager.Init();  // a second start connects no second relay
    FakeHardwareService service;
    service.addDevice({0x1234'0000'0005ull, 0x02100000, 0, 0x77, 9});
    dj::audio::ZKVModelTable models;
    models.fill(-1);
    models[5 - 2] = 40;
    manager.client().bindForTesting(service.entries(), models);
    ASSERT_TRUE(manager.client().OpenSession());
    ASSERT_TRUE(manager.client().OpenAllInstances());

    ChannelReceiver receiver;
    receiver.listenTo(&manager);
    service.sendInstance(propertyChange(0x1234'0000'0005ull, 0x02100000, 40, 3));
    service.sendSession(departure(0x02100000));
    service.drain();
    receiver.settle();
    EXPECT_EQ(receiver.received(), (QList<QPair<int, int>>{{0x02100000, 3}, {0x02100000, -1}}));
    EXPECT_TRUE(receiver.allInItsThread());
}

}  // namespace
}  // namespace orvane::test
