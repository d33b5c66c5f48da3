// The device-set check over the fake sequencer: what changes the answer, what
// leaves it, the digest's wiring to MD5, and a missing sequencer.
#include "platform/midi/device_set_check.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Step = std::function<void(midi::FakeBackend&)>;

// A fresh fake sequencer is installed for each test and removed after it.
class DeviceSetCheck : public ::testing::Test {
protected:
    void SetUp() override { midi::setBackend(fake); }
    void TearDown() override { midi::setBackend(nullptr); }
    std::shared_ptr<midi::FakeBackend> fake = std::make_shared<midi::FakeBackend>();
};

// Builds a port at a chosen client number, which addPort does not take. The port is both a source
// and a destination, and the same name serves as client name and port name.
midi::SequencerPort portAt(int client, const std::string& name)
{
    midi::SequencerPort p;
    p.client = client;
    p.input = p.output = true;
    p.clientName = p.portName = name;
    return p;
}

TEST_F(DeviceSetCheck, AnswersAfterAChangeUntilTheNextInitialisation)
{
    struct Case {
        const char* what;
        Step before;  // the ports at the initialisation
        Step change;  // what happens between two checks
        int answer;
    };
    // Two devices at clients 130 and 131 are the starting state that most cases change.
    const Step twoDevices = [](midi::FakeBackend& f) {
        f.plug(portAt(130, "Deck A"));
        f.plug(portAt(131, "Deck B"));
    };
    const Step nothing = [](midi::FakeBackend&) {};
    // The answer is 1 only when the ports seen differ from those digested at initialisation.
    // Re-plugging at the same client gives the same digest, so the answer is 0. The same name
    // under client 132 differs, because the client number is part of what is digested. Opening
    // streams changes no port.
    const Case cases[] = {
        {"a device plugged in", twoDevices, [](midi::FakeBackend& f) { f.addPort("Pads", true, false); }, 1},
        {"a device pulled out", twoDevices, [](midi::FakeBackend& f) { f.unplug(131); }, 1},
        {"the first device plugged in", nothing, [](midi::FakeBackend& f) { f.addPort("Pads", false, true); }, 1},
        {"re-plugged at the same address", twoDevices,
         [](midi::FakeBackend& f) {
             f.unplug(131);
             f.plug(portAt(131, "Deck B"));
         },
         0},
        {"re-plugged under another client number", twoDevices,
         [](midi::FakeBackend& f) {
             f.unplug(131);
             f.plug(portAt(132, "Deck B"));
         },
         1},
        {"the sequencer goes away", twoDevices, [](midi::FakeBackend& f) { f.setSequencerMissing(true); }, 1},
        {"nothing changes", twoDevices, nothing, 0},
        {"no device at all", nothing, nothing, 0},
        {"streams opened and closed", twoDevices,
         [](midi::FakeBackend&) {
             midi::PortMidiStream* in = nullptr;
             midi::PortMidiStream* out = nullptr;
             // With two devices, id 1 is Deck A's input and id 2 is Deck B's output, since each
             // two-way port is listed output first, then input.
             ASSERT_EQ(midi::Pm_OpenInput(&in, 1, nullptr, 100, nullptr, nullptr), midi::pmNoError);
             ASSERT_EQ(midi::Pm_OpenOutput(&out, 2, nullptr, 100, nullptr, nullptr, 0), midi::pmNoError);
             EXPECT_EQ(midi::Pm_Needs_Update(), 0);
             midi::Pm_Close(in);
             midi::Pm_Close(out);
         },
         0},
        {"no sequencer", [](midi::FakeBackend& f) { f.setSequencerMissing(true); }, nothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fake in place of the fixture's, so ports from one case never
        // reach the next. TearDown still clears the backend at the end.
        fake = std::make_shared<midi::FakeBackend>();
        midi::setBackend(fake);
        c.before(*fake);
        // Initialising stores the digest of the ports as they are now, so the check right after it
        // must answer 0.
        midi::Pm_Initialize();
        EXPECT_EQ(midi::Pm_Needs_Update(), 0);
        c.change(*fake);
        EXPECT_EQ(midi::Pm_Needs_Update(), c.answer);
        EXPECT_EQ(midi::Pm_Needs_Update(), c.answer) << "a check does not store the digest";
        midi::Pm_Initialize();
        EXPECT_EQ(midi::Pm_Needs_Update(), c.answer) << "initialising again while initialised changes nothing";
        midi::Pm_Terminate();
        EXPECT_EQ(midi::Pm_Needs_Update(), c.answer) << "terminating keeps the stored digest";
        // Only a fresh initialisation after termination stores the current digest, which brings
        // the answer back to 0 whatever the case changed.
        midi::Pm_Initialize();
        EXPECT_EQ(midi::Pm_Needs_Update(), 0);
        midi::Pm_Terminate();
    }
}

TEST_F(DeviceSetCheck, BeforeTheFirstInitialisationEveryCheckIsAChange)
{
    // With no initialisation yet, the check answers 1 whether or not ports exist, until
    // Pm_Initialize stores a digest.
    EXPECT_EQ(midi::Pm_Needs_Update(), 1) << "the empty set's digest against the zero digest";
    fake->addPort("Deck A", true, true);
    EXPECT_EQ(midi::Pm_Needs_Update(), 1);
    midi::Pm_Initialize();
    EXPECT_EQ(midi::Pm_Needs_Update(), 0);
}

TEST_F(DeviceSetCheck, AMissingSequencerAnswersNoChangeUntilPortsAppear)
{
    // With the sequencer missing, initialisation lists no device and the checks answer 0, both
    // before and after termination and in both rounds.
    fake->setSequencerMissing(true);
    for (int round = 0; round < 2; ++round) {
        midi::Pm_Initialize();
        EXPECT_EQ(midi::Pm_CountDevices(), 0);
        EXPECT_EQ(midi::Pm_Needs_Update(), 0);
        midi::Pm_Terminate();
        EXPECT_EQ(midi::Pm_Needs_Update(), 0);
    }
    midi::Pm_Initialize();
    fake->setSequencerMissing(false);
    EXPECT_EQ(midi::Pm_Needs_Update(), 0) << "a sequencer with no port is no change";
    // A port appearing then gives 1. After re-initialising, its two directions are listed, hence 2
    // devices.
    fake->addPort("Deck A", true, true);
    EXPECT_EQ(midi::Pm_Needs_Update(), 1);
    midi::Pm_Terminate();
    midi::Pm_Initialize();
    EXPECT_EQ(midi::Pm_CountDevices(), 2);
    EXPECT_EQ(midi::Pm_Needs_Update(), 0);
}

TEST(DeviceSetDigest, NamesAreFedWithNothingBetweenThem)
{
    // Names are fed one after another into MD5 with no separator. So {"a","bc"} gives the digest
    // of the joined text, and where the text is split does not matter while the order of names
    // does.
    const midi::Digest abc = midi::digestOfNames({"a", "bc"});
    const midi::Digest rfc1321 = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(abc, rfc1321);
    EXPECT_EQ(midi::digestOfNames({"x", "yz"}), midi::digestOfNames({"xy", "z"}));
    EXPECT_NE(midi::digestOfNames({"x", "yz"}), midi::digestOfNames({"yz", "x"}));
}

TEST_F(DeviceSetCheck, TheStoredDigestIsMd5OfSourcesThenDestinations)
{
    // addPort's two flags are source, then destination. Clients count up from 128 in the order the
    // ports are added.
    fake->addPort("Deck A", true, true);   // client 128
    fake->addPort("Lights", false, true);  // client 129: a destination only
    fake->addPort("Pedal", true, false);   // client 130: a source only
    // A second port, number 1, on client 128 keeps "Deck A" as its client name, so the digest must
    // carry both the client name and the port name.
    fake->plug([] {
        midi::SequencerPort second = portAt(128, "Deck A FX");
        second.port = 1;
        second.clientName = "Deck A";
        return second;
    }());
    midi::Pm_Initialize();
    // Each port is fed as "client:port clientName:portName", sources first and then destinations,
    // each group in client and port order. 128:1 follows 128:0 although it was plugged last.
    // Lights at 129 appears only among destinations, and Pedal at 130 only among sources.
    const QByteArray joined = "128:0 Deck A:Deck A"
                              "128:1 Deck A:Deck A FX"
                              "130:0 Pedal:Pedal"
                              "128:0 Deck A:Deck A"
                              "128:1 Deck A:Deck A FX"
                              "129:0 Lights:Lights";
    const QByteArray expected = QCryptographicHash::hash(joined, QCryptographicHash::Md5);
    const midi::Digest stored = midi::storedDeviceSetDigest();
    // The stored digest's raw bytes are compared with the hash as a byte array.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.data()), int(stored.size())), expected);
}

}  // namespace
