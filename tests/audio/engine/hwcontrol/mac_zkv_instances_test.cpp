// The client's instance list and the service's notifications, delivered on
// the fake service's thread to a receiver in a thread of its own.
#include "audio/engine/hwcontrol/fake_hardware_service.h"
#include "audio/engine/hwcontrol/mac_zkv_control.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using dj::audio::MacZKVControl;
using u32 = std::uint32_t;
using Channels = QList<QPair<int, int>>;

// Model 5 carries its channel in property 40; model 6 has none.
constexpr int kModel = 5;
constexpr u32 kChannelProperty = 40;

std::uint64_t hardwareId(int n, int model = kModel)
{
    // Packs a distinct high word, the device number in bits 8 to 15, and the model in the low
    // byte: hardwareId(1) is 0x0000A001'00000105, and hardwareId(1, 6) is 0x0000A001'00000106.
    return std::uint64_t(0xA000 + n) << 32 | std::uint64_t(n) << 8 | std::uint64_t(model);
}

// Locations step by 0x10000: device 0 is at 0x01100000 and device 2 at 0x01120000.
u32 locationOf(int n) { return 0x01100000 + u32(n) * 0x10000; }

class ClientInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        dj::audio::ZKVModelTable models;
        models.fill(-1);
        // The table is indexed by model minus two, so model 5 sits at index 3 and every other
        // model has -1, meaning no channel property.
        models[kModel - 2] = int(kChannelProperty);
        client.bindForTesting(service.entries(), models);
        // OpenSession registers the session callback, so packets sent later reach this client.
        ASSERT_TRUE(client.OpenSession());
        receiver.listenTo(&client);
    }
    void addDevices(int count)
    {
        // Device n gets handle 0x100+n and channel n, which the fake returns from the open and
        // from the channel read.
        for (int n = 0; n < count; ++n)
            service.addDevice({hardwareId(n), locationOf(n), 0, 0x100 + u32(n), u32(n)});
    }
    std::vector<u32> listedLocations() const
    {
        std::vector<u32> locations;
        for (const dj::audio::Device_info& entry : client.instances())
            locations.push_back(entry.properties.locationId());
        return locations;
    }
    Channels deliver()
    {
        // drain waits for the fake's callbacks to finish, then settle waits for the queued signals
        // to reach the receiver's thread.
        service.drain();
        receiver.settle();
        return receiver.received();
    }

    FakeHardwareService service;
    MacZKVControl client;
    ChannelReceiver receiver;
};

TEST_F(ClientInstances, OpeningAllListsAtMostEightAndStopsAtTheFirstFailedRead)
{
    struct Case {
        int devices;
        u32 failFrom;
        u32 countResult;
        bool result;
        std::size_t listed;
    };
    // Ten devices list only eight. Failing properties from index 2 keeps two entries and still
    // succeeds, and a failing count lists nothing and fails.
    const Case cases[] = {
        {0, ~0u, 0, true, 0}, {3, ~0u, 0, true, 3}, {8, ~0u, 0, true, 8},  {10, ~0u, 0, true, 8},
        {5, 2, 0, true, 2},   {5, 0, 0, true, 0},   {3, ~0u, 1, false, 0},
    };
    for (const Case& c : cases) {
        // Each case uses its own service and client, so counts and lists do not carry over between
        // cases.
        FakeHardwareService other;
        for (int n = 0; n < c.devices; ++n)
            other.addDevice({hardwareId(n), locationOf(n), 0, 0x100 + u32(n), 0});
        other.failPropertiesFrom = c.failFrom;
        other.countResult = c.countResult;
        MacZKVControl fresh;
        fresh.bindForTesting(other.entries(), dj::audio::ZKVModelTable{});
        EXPECT_EQ(fresh.OpenAllInstances(), c.result) << c.devices << " " << c.failFrom;
        const QVector<dj::audio::Device_info> listed = fresh.instances();
        ASSERT_EQ(std::size_t(listed.size()), c.listed) << c.devices << " " << c.failFrom;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].properties.locationId(), locationOf(int(i)));
            EXPECT_EQ(listed[i].properties.hardwareId(), hardwareId(int(i)));
            EXPECT_EQ(listed[i].instanceHandle, 0x100 + u32(i)) << "each entry keeps the handle of its open";
        }
    }
}

TEST_F(ClientInstances, ASecondOpeningAppendsAgainAndLookupsTakeTheFirstMatch)
{
    addDevices(2);
    ASSERT_TRUE(client.OpenAllInstances());
    // A second open appends the same devices again rather than replacing the list.
    ASSERT_TRUE(client.OpenAllInstances());
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(0), locationOf(1), locationOf(0), locationOf(1)}));
    EXPECT_EQ(client.GetLocationIDfromHardwareID(hardwareId(1)), int(locationOf(1)));
    EXPECT_EQ(client.GetLocationIDfromHardwareID(0x42), -1);
    EXPECT_EQ(client.GetHardwareIDfromLocationID(int(locationOf(1))), hardwareId(1));
    // An unknown location answers all-ones as the hardware id and -1 as the handle.
    EXPECT_EQ(client.GetHardwareIDfromLocationID(7), ~0ull);
    EXPECT_EQ(client.GetHardwareKeyfromLocationID(int(locationOf(0))), 0x100);
    EXPECT_EQ(client.GetHardwareKeyfromLocationID(7), -1);
    // The index counts from the start of the list, so the first copy of device 1 is found at index
    // 1.
    EXPECT_EQ(client.GetHardwareIndex(hardwareId(1), FakeHardwareService::kSession), 1);
    EXPECT_EQ(client.GetHardwareIndex(0x42, FakeHardwareService::kSession), -1);

    // Closing removes the first entry of the location only.
    EXPECT_TRUE(client.CloseOldInstance(locationOf(0)));
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(1), locationOf(0), locationOf(1)}));
    EXPECT_EQ(service.closedHandles(), std::vector<u32>{0x100});
    EXPECT_FALSE(client.CloseOldInstance(0x0F000000)) << "an unknown location";
    EXPECT_EQ(service.closedHandles().size(), 1u);
    // A nonzero closeResult makes the fake's close fail.
    service.closeResult = 3;
    EXPECT_FALSE(client.CloseOldInstance(locationOf(1))) << "a failed close";
    // Even a failed close removes the entry: the first copy of location 1 is gone, leaving [0, 1].
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(0), locationOf(1)}));
}

TEST_F(ClientInstances, ModelTableLookup)
{
    // hardwareId(3) has model 5 in its low byte, so it maps to the channel property.
    EXPECT_EQ(client.GetHardwareIndexFromParameter(hardwareId(3)), int(kChannelProperty));
    // Every model other than 5 answers -1 here: 0 and 1 lie before the table's start, 6, 20 and 21
    // hold -1, and only the low byte counts, so 0xFF00 is model 0.
    for (unsigned long long model : {0ull, 1ull, 6ull, 20ull, 21ull, 255ull, 0xFF00ull})
        EXPECT_EQ(client.GetHardwareIndexFromParameter(model), -1) << model;
    dj::audio::ZKVModelTable models;
    for (std::size_t i = 0; i < models.size(); ++i)
        models[i] = int(100 + i);
    client.bindForTesting(service.entries(), models);
    EXPECT_EQ(client.GetHardwareIndexFromParameter(2), 100);
    // Only the low byte counts: 0x14 is model 20, at index 18, with value 118.
    EXPECT_EQ(client.GetHardwareIndexFromParameter(0x1234'0014), 118);
}

TEST_F(ClientInstances, AnArrivalOpensTheInstanceAndSendsItsChannel)
{
    DebugLines lines;
    // The fake opens this device as handle 0x204 and answers its channel read with 11.
    service.addDevice({hardwareId(4), locationOf(4), 0, 0x204, 11});
    service.sendSession(arrival(hardwareId(4), locationOf(4), 0xCAFE));
    EXPECT_EQ(deliver(), (Channels{{int(locationOf(4)), 11}}));
    EXPECT_TRUE(receiver.allInItsThread());
    const QVector<dj::audio::Device_info> listed = client.instances();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].properties.hardwareId(), hardwareId(4));
    EXPECT_EQ(listed[0].properties.arrivalWord(), 0xCAFEu);
    EXPECT_EQ(listed[0].instanceHandle, 0x204u);
    // The arrival also makes the opened instance the current one.
    EXPECT_EQ(client.currentInstance(), 0x204u);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("Device added to list")));

    // A device the service cannot open is not listed; its query finds no handle.
    service.sendSession(arrival(hardwareId(9), locationOf(9)));
    // The fake knows no device 9, so the open fails and the channel read for it answers -1.
    EXPECT_EQ(deliver().last(), (QPair<int, int>{int(locationOf(9)), -1}));
    EXPECT_EQ(client.instances().size(), 1);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("Error: Device could not be added to list")));
}

TEST_F(ClientInstances, DeparturesCloseListedDevicesAndStillReportUnlistedOnes)
{
    DebugLines lines;
    addDevices(2);
    ASSERT_TRUE(client.OpenAllInstances());
    // A baseline count, so only the requests made by the departure are counted below.
    const std::size_t requestsBefore = service.received().size();

    // A location that was never listed.
    service.sendSession(departure(0x0E000000));
    EXPECT_EQ(deliver(), (Channels{{0x0E000000, -1}}));
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(0), locationOf(1)})) << "nothing changed";
    ASSERT_EQ(service.received().size(), requestsBefore + 1) << "the channel query still ran";
    EXPECT_EQ(service.received().back().instance, 0xFFFFFFFFu) << "to handle -1";
    // The word at byte offset 4 of the recorded request holds its code; 97 is the fake's
    // kChannelCode.
    EXPECT_EQ(dj::audio::hwbytes::word(service.received().back().request.bytes, 4), 97u);

    service.sendSession(departure(locationOf(1)));
    EXPECT_EQ(deliver().last(), (QPair<int, int>{int(locationOf(1)), -1}));
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(0)}));
    // Only device 1's handle, 0x101, was closed.
    EXPECT_EQ(service.closedHandles(), std::vector<u32>{0x101});
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("Device Unplugged")));

    // Other session packets do nothing.
    dj::audio::_PORT_PACKET_FORMAT other = departure(locationOf(0));
    // Same payload with another type, which the session callback ignores, so the receiver still
    // holds two entries.
    other.setType(0x2000);
    service.sendSession(other);
    EXPECT_EQ(deliver().size(), 2);
    EXPECT_EQ(listedLocations(), (std::vector<u32>{locationOf(0)}));
}

TEST_F(ClientInstances, PropertyChangesSendOnlyTheModelsChannelProperty)
{
    struct Case {
        const char* name;
        dj::audio::_PORT_PACKET_FORMAT packet;
        bool sent;
        int channel;
    };
    const Case cases[] = {
        {"the channel property", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 7), true, 7},
        {"channel 0", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 0), true, 0},
        {"channel 15", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 15), true, 15},
        {"another code", propertyChange(hardwareId(1), locationOf(1), kChannelProperty + 1, 7), false, 0},
        {"a model without a channel property", propertyChange(hardwareId(1, 6), locationOf(1), kChannelProperty, 7),
         false, 0},
        {"its code of -1 is no property", propertyChange(hardwareId(1, 6), locationOf(1), 0xFFFFFFFF, 7), false, 0},
        {"a model outside the table", propertyChange(hardwareId(1, 40), locationOf(1), kChannelProperty, 7), false, 0},
        {"a value of 16 is no channel", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 16), true, -1},
        {"a value of 200 is no channel", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 200), true, -1},
        {"nor is -1 as a word", propertyChange(hardwareId(1), locationOf(1), kChannelProperty, 0xFFFFFFFF), true, -1},
    };
    addDevices(2);
    ASSERT_TRUE(client.OpenAllInstances());
    for (const Case& c : cases) {
        const qsizetype before = receiver.received().size();
        service.sendInstance(c.packet);
        const Channels now = deliver();
        // Comparing against the size before each packet keeps each case independent of the earlier
        // ones.
        ASSERT_EQ(now.size(), before + (c.sent ? 1 : 0)) << c.name;
        if (c.sent) {
            // The channel is reported for device 1's listed location, which the packet carries in
            // its extra word.
            EXPECT_EQ(now.last(), (QPair<int, int>{int(locationOf(1)), c.channel})) << c.name;
        }
    }
    // Session packets on the instance callback are not its business.
    const qsizetype before = receiver.received().size();
    // Arrivals and departures on the instance callback neither open, close nor send a channel.
    service.sendInstance(arrival(hardwareId(1), locationOf(1)));
    service.sendInstance(departure(locationOf(1)));
    EXPECT_EQ(deliver().size(), before);
    EXPECT_EQ(client.instances().size(), 2);
}

}  // namespace
}  // namespace orvane::test
