// The client's property requests against the fake service: the bytes it
// sends, the replies it accepts, and the texts it makes of them.
#include "audio/engine/hwcontrol/fake_hardware_service.h"
#include "audio/engine/hwcontrol/mac_zkv_control.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::test {
namespace {

using dj::audio::MacZKVControl;
using dj::audio::PropertyRequest;
using Reply = FakeHardwareService::Reply;
using u32 = std::uint32_t;

// Identity of the one device the fixture registers; the firmware test selects it through
// kHardwareId, and the requests address it through kHandle once the instances are open.
constexpr std::uint64_t kHardwareId = 0x0000'0ABC'0000'0007ull;
constexpr u32 kLocation = 0x03142000;
constexpr u32 kHandle = 0x4242;

class ClientRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addDevice({kHardwareId, kLocation, 0x1203, kHandle, 5});
        // Every slot of the model table is -1 here; these tests need no model mapping.
        dj::audio::ZKVModelTable models;
        models.fill(-1);
        // The client is pointed at the fake's entry points, so every request below lands in the
        // service's received log and is answered from its scripted replies.
        client.bindForTesting(service.entries(), models);
        ASSERT_TRUE(client.OpenSession());
        ASSERT_TRUE(client.OpenAllInstances());
        // A test can pass kHandle as the instance and expect it back in each received record,
        // because opening the instances makes the device's handle current.
        ASSERT_EQ(client.currentInstance(), kHandle);
    }

    // The word at this byte offset of the last request the service received.
    u32 lastWord(std::size_t at) const
    {
        const auto all = service.received();
        // An empty log gives 0xDEAD rather than 0, so the "word is zero" checks below cannot pass
        // when nothing was sent.
        return all.empty() ? 0xDEADu : dj::audio::hwbytes::word(all.back().request.bytes, at);
    }

    FakeHardwareService service;
    MacZKVControl client;
};

TEST_F(ClientRequests, RequestBytesSitAtTheirOffsets)
{
    // Each case names the words expected at offsets 4 (code), 8 (kind), 84 (item) and 100 (value),
    // and whether the fake should see a write.
    struct Case {
        const char* name;
        std::function<void(MacZKVControl&)> send;
        u32 code, kind, item, value;
        bool set;
    };
    const u32 session = FakeHardwareService::kSession;
    // Only receives the read values; the cases check what was sent, not what came back.
    u32 out = 0;
    // Both the raw calls and the named getters are listed, so a getter is pinned to its code and
    // item: GetVolumeforSlider(3) sends code 81 item 3, and GetSerial's last request is item 2 of
    // code 98.
    const Case cases[] = {
        {"basic read", [&](MacZKVControl& c) { c.ReadBasicProp(4, 92, out, session, kHandle); }, 92, 4, 0, 0, false},
        {"basic read, other kind", [&](MacZKVControl& c) { c.ReadBasicProp(9, 93, out, session, kHandle); }, 93, 9, 0,
         0, false},
        {"basic write", [&](MacZKVControl& c) { c.SetBasicProp(4, 83, 0x01020304, session, kHandle); }, 83, 4, 0,
         0x01020304, true},
        {"sequenced read", [&](MacZKVControl& c) { c.ReadSequencedProp(82, out, 3, session, kHandle); }, 82, 4, 3, 0,
         false},
        {"sequenced read, new", [&](MacZKVControl& c) { c.ReadSequencedPropNew(94, out, session, kHandle); }, 94, 4, 0,
         0, false},
        {"serial read", [&](MacZKVControl& c) { c.ReadSequencedProp2(98, out, 2, session, kHandle); }, 98, 7, 2, 0,
         false},
        {"sequenced write", [&](MacZKVControl& c) { c.SetSequencedProp(81, 0xFFFFFFFF, 7, session, kHandle); }, 81, 4,
         7, 0xFFFFFFFF, true},
        {"sequenced write, new", [&](MacZKVControl& c) { c.SetSequencedPropNew(80, 1, session, kHandle); }, 80, 4, 0, 1,
         true},
        {"slider getter", [](MacZKVControl& c) { c.GetVolumeforSlider(3); }, 81, 4, 3, 0, false},
        {"channel query", [](MacZKVControl& c) { c.GetMidiOutChannel(int(kLocation)); }, 97, 4, 0, 0, false},
        {"serial getter, last item", [](MacZKVControl& c) { c.GetSerial(); }, 98, 7, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(client);
        const auto all = service.received();
        ASSERT_FALSE(all.empty());
        const FakeHardwareService::Received& sent = all.back();
        // Word 0 is 128 in every request, whatever the call.
        EXPECT_EQ(lastWord(0), 128u);
        EXPECT_EQ(lastWord(4), c.code);
        EXPECT_EQ(lastWord(8), c.kind);
        EXPECT_EQ(lastWord(84), c.item);
        // Offset 96 holds the reply status, so an outgoing request must carry zero there.
        EXPECT_EQ(lastWord(96), 0u) << "the status is zero before the call";
        EXPECT_EQ(lastWord(100), c.value);
        // Sweeping all kSize bytes in 4-byte steps catches any stray field that a case does not
        // name.
        for (std::size_t at = 0; at < PropertyRequest::kSize; at += 4) {
            if (at != 0 && at != 4 && at != 8 && at != 84 && at != 100) {
                EXPECT_EQ(lastWord(at), 0u) << "byte " << at;
            }
        }
        // Reads and writes differ outside the bytes as well: only writes are flagged as set and
        // carry a 500 ms timeout, while reads pass 0.
        EXPECT_EQ(sent.set, c.set);
        EXPECT_EQ(sent.session, session);
        EXPECT_EQ(sent.instance, kHandle);
        EXPECT_EQ(sent.one, 1u);
        EXPECT_EQ(sent.timeoutMs, c.set ? 500u : 0u);
    }
    // The request bytes are little-endian whatever the host.
    EXPECT_EQ(service.received().back().request.bytes[0], 128);
}

TEST_F(ClientRequests, ReadsTakeTheValueOnlyOnSuccess)
{
    const u32 session = FakeHardwareService::kSession;
    struct Case {
        Reply reply;
        u32 basicOut, sequencedOut, status;
    };
    // A reply is {call result, status, value}. Both reads return the status, and a nonzero status
    // leaves both outputs at their starting 1. A failed call with status 0 splits them: the
    // sequenced read still takes 42.
    const Case cases[] = {
        {{0, 0, 42}, 42, 42, 0},
        {{0, 6, 42}, 1, 1, 6},
        {{9, 0, 42}, 1, 42, 0},  // a failed call: the basic read keeps its value
    };
    for (const Case& c : cases) {
        service.setReply(70, 0, c.reply);
        u32 basic = 1, sequenced = 1;
        // The same code 70 serves both read forms, so one scripted reply drives the two calls.
        EXPECT_EQ(client.ReadBasicProp(4, 70, basic, session, kHandle), c.status);
        EXPECT_EQ(client.ReadSequencedProp(70, sequenced, 0, session, kHandle), c.status);
        EXPECT_EQ(basic, c.basicOut);
        EXPECT_EQ(sequenced, c.sequencedOut);
    }
    // A write's return comes from the fake's setResult, not from any scripted reply.
    service.setResult = 0x55;
    EXPECT_EQ(client.SetBasicProp(4, 70, 1, session, kHandle), 0x55u) << "a write returns the entry's result";
}

TEST_F(ClientRequests, TheChannelReplyPassesOnlyMidiChannels)
{
    struct Case {
        u32 channel;
        int expected;
    };
    // Only 0 to 15 pass through; 16 and the all-ones word both become -1.
    for (const Case& c : {Case{0, 0}, Case{15, 15}, Case{16, -1}, Case{0xFFFFFFFF, -1}}) {
        // A new service and client are built for each case, because the channel is fixed when the
        // device is added.
        FakeHardwareService other;
        other.addDevice({kHardwareId, kLocation, 0, kHandle, c.channel});
        MacZKVControl fresh;
        dj::audio::ZKVModelTable models;
        models.fill(-1);
        fresh.bindForTesting(other.entries(), models);
        // Opening the instances without a session is enough for the channel query here.
        ASSERT_TRUE(fresh.OpenAllInstances());
        EXPECT_EQ(fresh.GetMidiOutChannel(int(kLocation)), c.expected) << c.channel;
        EXPECT_EQ(fresh.GetMidiOutChannel(0x01000000), -1) << "an unlisted location goes to handle -1";
        // A location that no device has is still sent, addressed to instance 0xFFFFFFFF, the
        // all-ones form of handle -1.
        EXPECT_EQ(other.received().back().instance, 0xFFFFFFFFu);
    }
}

TEST_F(ClientRequests, MidiMapNamesTheMap)
{
    struct Case {
        Reply reply;
        const char* text;
    };
    // Value 16 names the factory map and 1 the custom one. Any other value, a nonzero status, or a
    // failed call (whose value counts as 0) gives "N/A".
    const Case cases[] = {
        {{0, 0, 0}, "N/A"},  {{0, 0, 16}, "MIDI_MAP_FACTORY"}, {{0, 0, 1}, "MIDI_MAP_CUSTOM"}, {{0, 3, 16}, "N/A"},
        {{7, 0, 16}, "N/A"},  // the value of a failed call counts as 0
    };
    for (const Case& c : cases) {
        // Code 84 item 0 is also what the pitch-resolution getter asks below.
        service.setReply(84, 0, c.reply);
        EXPECT_EQ(client.GetMidiMap(), QString::fromLatin1(c.text))
            << c.reply.call << " " << c.reply.status << " " << c.reply.value;
    }
}

TEST_F(ClientRequests, FirmwareTextNeedsTheCurrentDevice)
{
    // Right after SetUp no current hardware id is set, so the text cannot be built even though the
    // device is open.
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("N/A")) << "nothing names the current device";
    client.setCurrentHardwareIdForTesting(kHardwareId);
    // The firmware word 0x1203 becomes v1 followed by its top nibble, next nibble and low byte: 1,
    // 2 and 3.
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("v1.1.2.3"));
    service.addDevice({0x99, 1, 0xFEFF, 1, 0});
    client.setCurrentHardwareIdForTesting(0x99);
    // 0xFEFF traces the same way: F=15, E=14, FF=255.
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("v1.15.14.255"));
    // From here the fake fails property reads, and the firmware text falls back to "N/A".
    service.failPropertiesFrom = 1;
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("N/A"));
    service.countResult = 1;
    client.setCurrentHardwareIdForTesting(kHardwareId);
    // failPropertiesFrom and countResult both stay set, so going back to the first device no
    // longer yields its version either.
    EXPECT_EQ(client.GetFirmware(), QStringLiteral("N/A"));
}

TEST_F(ClientRequests, SerialHasASuccessFormAndOneFailureForm)
{
    struct Case {
        const char* name;
        Reply item0, item1, item2;
        const char* text;
    };
    // The expected texts fit this reading. Take the low 16 bits of item 0 with the low 15 bits of
    // item 1 above them, multiply by ten and add item 2. Then print the quotient and remainder by
    // 100000. For example, 0x11234 = 70196 and 701965 gives "7.1965". Item 1 needs bit 15 set,
    // item 2 must be at most 9, and every status must be 0, or the all-zero form is returned.
    const Case cases[] = {
        {"success", {0, 0, 0x1234}, {0, 0, 0x8001}, {0, 0, 5}, "0000-7.1965"},
        {"upper bits ignored", {0, 0, 0xFFFF0001}, {0, 0, 0xFFFF8000}, {0, 0, 0xF0}, "0000-0.10"},
        {"largest", {0, 0, 0xFFFF}, {0, 0, 0xFFFF}, {0, 0, 9}, "0000-214748.36479"},
        {"item 0 status", {0, 1, 0x1234}, {0, 0, 0x8001}, {0, 0, 5}, "0000-00000-00000"},
        {"item 1 status", {0, 0, 0x1234}, {0, 1, 0x8001}, {0, 0, 5}, "0000-00000-00000"},
        {"item 2 status", {0, 0, 0x1234}, {0, 0, 0x8001}, {0, 1, 5}, "0000-00000-00000"},
        {"bit 15 clear", {0, 0, 0x1234}, {0, 0, 0x0001}, {0, 0, 5}, "0000-00000-00000"},
        {"digit above 9", {0, 0, 0x1234}, {0, 0, 0x8001}, {0, 0, 10}, "0000-00000-00000"},
        // Only the statuses count: a failed call with a good status reads the value.
        {"call failure ignored", {4, 0, 0x1234}, {0, 0, 0x8001}, {0, 0, 5}, "0000-7.1965"},
    };
    for (const Case& c : cases) {
        service.setReply(98, 0, c.item0);
        service.setReply(98, 1, c.item1);
        service.setReply(98, 2, c.item2);
        EXPECT_EQ(client.GetSerial(), QString::fromLatin1(c.text)) << c.name;
    }
}

TEST_F(ClientRequests, GettersAnswerTheirFailureValues)
{
    struct Case {
        const char* name;
        u32 code, item;
        Reply reply;
        std::function<int(MacZKVControl&)> get;
        int expected;
    };
    // The reusable getters are wrapped to answer int, so bool and int getters share one Case
    // table.
    auto mute0 = [](MacZKVControl& c) { return int(c.GetMuteFor(0)); };
    auto velocity64 = [](MacZKVControl& c) { return c.GetVelocity(64); };
    auto sensitivity = [](MacZKVControl& c) { return c.GetSensitivity(); };
    auto headphone = [](MacZKVControl& c) { return c.GetHeadphoneLine(); };
    auto crossfader = [](MacZKVControl& c) { return c.GetCrossFader(); };
    auto pitch = [](MacZKVControl& c) { return c.GetMidiPitchResolution(); };
    auto proximity = [](MacZKVControl& c) { return c.GetProximitySenzor(); };
    auto slider = [](MacZKVControl& c) { return c.GetVolumeforSlider(2); };
    // Failure answers differ by getter. A bad status gives -1 for most getters but 0 for the
    // slider. A failed call with status 0 gives 0 for headphone and proximity, yet -1 for
    // sensitivity. Values outside a getter's set (sensitivity 3, headphone 2, crossfader 2) give
    // -1. Velocity 32, 64 and 16 ask codes 89, 90 and 91.
    const Case cases[] = {
        {"velocity 64", 90, 0, {0, 0, 77}, velocity64, 77},
        {"velocity 64, status", 90, 0, {0, 2, 77}, velocity64, -1},
        {"velocity 32", 89, 0, {0, 0, 31}, [](MacZKVControl& c) { return c.GetVelocity(32); }, 31},
        {"velocity 16", 91, 0, {0, 0, 15}, [](MacZKVControl& c) { return c.GetVelocity(16); }, 15},
        {"sensitivity 2", 94, 0, {0, 0, 2}, sensitivity, 2},
        {"sensitivity 3", 94, 0, {0, 0, 3}, sensitivity, -1},
        {"sensitivity, call", 94, 0, {1, 0, 1}, sensitivity, -1},
        {"headphone 1", 83, 0, {0, 0, 1}, headphone, 1},
        {"headphone 2", 83, 0, {0, 0, 2}, headphone, -1},
        {"headphone, status", 83, 0, {0, 5, 0}, headphone, -1},
        {"headphone, only the call", 83, 0, {5, 0, 1}, headphone, 0},
        {"crossfader 1", 80, 0, {0, 0, 1}, crossfader, 1},
        {"crossfader 2", 80, 0, {0, 0, 2}, crossfader, -1},
        {"pitch resolution, status", 84, 0, {0, 1, 0}, pitch, -1},
        {"proximity", 92, 0, {0, 0, 12}, proximity, 12},
        {"proximity, call", 92, 0, {3, 0, 12}, proximity, 0},
        {"slider", 81, 2, {0, 0, 99}, slider, 99},
        {"slider, status", 81, 2, {0, 1, 99}, slider, 0},
    };
    for (const Case& c : cases) {
        service.setReply(c.code, c.item, c.reply);
        EXPECT_EQ(c.get(client), c.expected) << c.name;
    }

    // Mute: both items of the side must be 1; a failed item counts as 0.
    struct Mute {
        Reply first, second;
        bool muted;
    };
    // Side 1 reads items 2 and 3 of code 82; side 0 reads items 0 and 1.
    for (const Mute& m : {Mute{{0, 0, 1}, {0, 0, 1}, true}, Mute{{0, 0, 1}, {0, 0, 2}, false},
                          Mute{{0, 1, 1}, {0, 0, 1}, false}, Mute{{0, 0, 1}, {0, 4, 1}, false}}) {
        service.setReply(82, 2, m.first);
        service.setReply(82, 3, m.second);
        EXPECT_EQ(client.GetMuteFor(1), m.muted);
    }
    service.setReply(82, 0, {0, 0, 1});
    service.setReply(82, 1, {0, 0, 1});
    EXPECT_TRUE(mute0(client));

    // Jog wheels: a bit per wheel; item 1 is not asked after item 0 fails.
    struct Wheels {
        Reply first, second;
        int expected;
    };
    // Item 0 sets bit 0 on any nonzero value (5 gives 1) and item 1 sets bit 1, so both give 3. A
    // bad status on either item gives -1.
    for (const Wheels& w :
         {Wheels{{0, 0, 0}, {0, 0, 0}, 0}, Wheels{{0, 0, 5}, {0, 0, 0}, 1}, Wheels{{0, 0, 0}, {0, 0, 1}, 2},
          Wheels{{0, 0, 1}, {0, 0, 1}, 3}, Wheels{{0, 0, 1}, {0, 3, 1}, -1}}) {
        service.setReply(93, 0, w.first);
        service.setReply(93, 1, w.second);
        EXPECT_EQ(client.GetJWs(), w.expected);
    }
    service.setReply(93, 0, {0, 8, 1});
    const std::size_t before = service.received().size();
    EXPECT_EQ(client.GetJWs(), -1);
    // Only one request is logged, showing the early stop.
    EXPECT_EQ(service.received().size(), before + 1);

    // Arguments outside their sets send nothing.
    const std::size_t sent = service.received().size();
    // Only sides 0 and 1 and velocities 16, 32 and 64 are accepted; the log size is compared after
    // the four calls.
    EXPECT_FALSE(client.GetMuteFor(2));
    EXPECT_FALSE(client.GetMuteFor(-1));
    EXPECT_EQ(client.GetVelocity(8), 0);
    EXPECT_EQ(client.GetVelocity(-64), 0);
    EXPECT_EQ(service.received().size(), sent);
    // With the fake as scripted, these four getters answer -1.
    EXPECT_EQ(client.GetDeckMode(), -1);
    EXPECT_EQ(client.GetMixOutput(), -1);
    EXPECT_EQ(client.getNumInputChannels(), -1);
    EXPECT_EQ(client.getNumOutputChannels(), -1);
}

TEST_F(ClientRequests, DriverStringRetriesOnceWithTheSizeAsked)
{
    service.driver = "short";
    EXPECT_EQ(client.GetDriver(), QStringLiteral("short"));
    // driverCalls counts from the start of the test, so each later check adds to the earlier
    // calls.
    EXPECT_EQ(service.driverCalls(), 1);

    service.driver = "a driver text longer than twenty bytes";
    // The 38-byte text does not fit the first buffer: the size the fake reports is used for one
    // more call, and the count goes from 1 to 3.
    EXPECT_EQ(client.GetDriver(), QString::fromStdString(service.driver));
    EXPECT_EQ(service.driverCalls(), 3) << "buffer too small, then once more";

    service.driverSizeOverride = 30;  // still too small: no third call
    // A reported size of 30 still cannot hold the text, so the retry fails and the answer is "N/A"
    // after two more calls.
    EXPECT_EQ(client.GetDriver(), QStringLiteral("N/A"));
    EXPECT_EQ(service.driverCalls(), 5);

    service.driverSizeOverride = 64 * 1024 + 1;  // not believed, nothing allocated
    EXPECT_EQ(client.GetDriver(), QStringLiteral("N/A"));
    // A size above 64 KiB is rejected after the first call alone.
    EXPECT_EQ(service.driverCalls(), 6);

    service.driver.assign(64 * 1024 - 1, 'x');
    // An override of 0 lets the fake report the text's true size of 64 KiB minus one.
    service.driverSizeOverride = 0;
    EXPECT_EQ(client.GetDriver().size(), 64 * 1024 - 1) << "the largest accepted";
}

TEST_F(ClientRequests, VersionTexts)
{
    EXPECT_EQ(client.GetServerVersion(), QStringLiteral("v3.14"));
    EXPECT_EQ(client.GetApiVersion(), QStringLiteral("v2.7"));
    MacZKVControl noSession;
    dj::audio::ZKVModelTable models;
    models.fill(-1);
    noSession.bindForTesting(service.entries(), models);
    // The client is bound but no session is opened, so its session stays kNoHandle.
    EXPECT_EQ(noSession.session(), MacZKVControl::kNoHandle);
    EXPECT_EQ(noSession.GetServerVersion(), QStringLiteral("N/A")) << "the fake refuses an unknown session";
}

}  // namespace
}  // namespace orvane::test
