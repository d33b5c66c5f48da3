// The shared HID handles over the fake HID back end: one handle per console
// with its user count, identities equal under the identity match, failed
// opens, serial numbers, and input threads and the GUI thread asking at once.
#include "controllers/hid_device_provider.h"
#include "platform/hid/fake_backend.h"
#include "platform/hid/hid.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using dj::console_id;
using dj::midi::HIDDeviceProvider;
using orvane::test::DebugLines;

// The ids shared by every console and fake device in these tests, except the second pair in the
// thread test.
constexpr quint16 vendor = 0x06f8;
constexpr quint16 product = 0xb105;

// The serial goes into spareText1; the serial test shows the provider uses it to pick among
// devices with equal ids.
console_id hidConsole(const QString& name, const QString& serial = {}, const QString& sysex = {})
{
    console_id id;
    id.names = QStringList{name};
    id.vid = vendor;
    id.pid = product;
    id.hid = true;
    id.spareText1 = serial;
    id.sysex = sysex;
    return id;
}

class HidProvider : public ::testing::Test {
protected:
    // Every hid:: call in a test reaches this fake; TearDown removes it again so that no later
    // test can reach it.
    void SetUp() override { hid::setBackend(fake); }
    void TearDown() override { hid::setBackend(nullptr); }

    // Writes one report through the handle; the device that received it.
    int deviceReached(hid::hid_device* handle, const std::vector<int>& devices)
    {
        const unsigned char report[] = {0x02, 0x40};
        std::vector<std::size_t> before;
        for (int d : devices)
            before.push_back(fake->writes(d).size());
        EXPECT_EQ(hid::hid_write(handle, report, sizeof report), 2);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (fake->writes(devices[i]).size() > before[i])
                return devices[i];
        }
        return -1;
    }

    // Declared before provider, so the fake is built first and destroyed after the provider.
    std::shared_ptr<hid::FakeBackend> fake = std::make_shared<hid::FakeBackend>();
    HIDDeviceProvider provider;
};

TEST_F(HidProvider, UsersOfOneConsoleShareOneHandleUntilTheLastLetsGo)
{
    fake->addDevice(vendor, product, L"A1");
    DebugLines lines;
    const console_id deck = hidConsole("Deck HID");
    hid::hid_device* first = provider.getHIDHandleForDevice(deck);
    ASSERT_NE(first, nullptr);
    // Same identity again: same handle, no second open.
    EXPECT_EQ(provider.getHIDHandleForDevice(deck), first);
    // Another identity equal under the match (same ids, other name) shares it.
    EXPECT_EQ(provider.getHIDHandleForDevice(hidConsole("Deck HID (2)")), first);
    EXPECT_EQ(fake->openCalls(), 1);

    // Three requests made three users, so the first two gives return false and only the third
    // closes the device.
    EXPECT_FALSE(provider.closeHIDDevice(hidConsole("Deck HID (2)")));
    EXPECT_FALSE(provider.closeHIDDevice(deck));
    EXPECT_EQ(fake->openHandles(), 1);
    EXPECT_TRUE(provider.closeHIDDevice(deck));
    EXPECT_EQ(fake->openHandles(), 0);
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("closed!")).size(), 1);

    // With no entry left, closing returns false and logs a line naming the console.
    EXPECT_FALSE(provider.closeHIDDevice(deck));
    EXPECT_EQ(DebugLines::lines()
                  .filter(QStringLiteral("closeHIDDevice HID device QList(\"Deck HID\") not yet opened!"))
                  .size(),
              1);
}

TEST_F(HidProvider, NonHidIdentityGetsNothingWithoutAnOpenOrALine)
{
    fake->addDevice(vendor, product, L"A1");
    DebugLines lines;
    console_id midiConsole = hidConsole("Deck MIDI");
    midiConsole.hid = false;
    // A console with hid false gets nothing: no open call is made and no line is logged.
    EXPECT_EQ(provider.getHIDHandleForDevice(midiConsole), nullptr);
    EXPECT_EQ(fake->openCalls(), 0);
    EXPECT_TRUE(DebugLines::lines().isEmpty());
}

TEST_F(HidProvider, FailedOpenLeavesNoEntrySoTheNextRequestTriesAgain)
{
    const int device = fake->addDevice(vendor, product, L"A1");
    fake->refuseOpen(device, true);
    DebugLines lines;
    const console_id deck = hidConsole("Deck HID");
    // A refused open returns nullptr and logs a line, but stores no entry, so the close below
    // reports the device as not yet opened.
    EXPECT_EQ(provider.getHIDHandleForDevice(deck), nullptr);
    EXPECT_EQ(DebugLines::lines()
                  .filter(QStringLiteral("getHIDHandleForDevice HID device QList(\"Deck HID\") failed to open!"))
                  .size(),
              1);
    EXPECT_FALSE(provider.closeHIDDevice(deck));
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("not yet opened!")).size(), 1);

    fake->refuseOpen(device, false);
    hid::hid_device* handle = provider.getHIDHandleForDevice(deck);
    ASSERT_NE(handle, nullptr);
    // The second request opens the device again and counts a single user.
    EXPECT_EQ(fake->openCalls(), 2);
    EXPECT_TRUE(provider.closeHIDDevice(deck)) << "one user only";
}

TEST_F(HidProvider, SerialNumberChoosesTheDeviceAndAnEmptyOneTakesTheFirst)
{
    const int first = fake->addDevice(vendor, product, L"A1");
    const int second = fake->addDevice(vendor, product, L"B2");
    struct Case {
        QString serial;
        int device;
    };
    // An empty serial takes the first device, and "B2" and "A1" pick their own. Each case uses its
    // own provider, so no entry is shared between cases.
    for (const Case& c :
         {Case{QString(), first}, Case{QStringLiteral("B2"), second}, Case{QStringLiteral("A1"), first}}) {
        SCOPED_TRACE(c.serial.toStdString());
        HIDDeviceProvider own;
        const console_id deck = hidConsole("Deck HID", c.serial);
        hid::hid_device* handle = own.getHIDHandleForDevice(deck);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(deviceReached(handle, {first, second}), c.device);
        EXPECT_TRUE(own.closeHIDDevice(deck));
    }
    HIDDeviceProvider own;
    // A serial that no device has gives nullptr.
    EXPECT_EQ(own.getHIDHandleForDevice(hidConsole("Deck HID", QStringLiteral("C3"))), nullptr);
}

// The identity match is not transitive: a pattern with wildcards can equal two
// open consoles that differ from each other. Giving its handle back closes
// only the console it shares and leaves the other one's entry alone.
TEST_F(HidProvider, WildcardIdentityReleasesOnlyTheConsoleItShares)
{
    const int left = fake->addDevice(vendor, product, L"L");
    const int right = fake->addDevice(vendor, product, L"R");
    const console_id leftDeck = hidConsole("Left", QStringLiteral("L"), QStringLiteral("F011"));
    const console_id rightDeck = hidConsole("Right", QStringLiteral("R"), QStringLiteral("F022"));
    const console_id anyDeck = hidConsole("Any", QString(), QStringLiteral("F0??"));
    ASSERT_FALSE(leftDeck == rightDeck);
    ASSERT_TRUE(anyDeck == leftDeck && anyDeck == rightDeck);

    hid::hid_device* leftHandle = provider.getHIDHandleForDevice(leftDeck);
    hid::hid_device* rightHandle = provider.getHIDHandleForDevice(rightDeck);
    ASSERT_NE(leftHandle, nullptr);
    ASSERT_NE(rightHandle, nullptr);
    EXPECT_EQ(deviceReached(rightHandle, {left, right}), right);
    // anyDeck shares the left entry, which is the first one it matches, so the left console now
    // has two users.
    EXPECT_EQ(provider.getHIDHandleForDevice(anyDeck), leftHandle) << "the first equal console";

    EXPECT_FALSE(provider.closeHIDDevice(leftDeck));
    // This give-back was counted on the left entry, so it is the left console's last user that
    // closes it.
    EXPECT_TRUE(provider.closeHIDDevice(anyDeck)) << "the last user of the left console";
    EXPECT_EQ(fake->openHandles(), 1);
    EXPECT_EQ(provider.getHIDHandleForDevice(rightDeck), rightHandle) << "still open and shared";
    EXPECT_FALSE(provider.closeHIDDevice(rightDeck));
    EXPECT_TRUE(provider.closeHIDDevice(rightDeck));
    EXPECT_EQ(fake->openHandles(), 0);
    // Two opens in all: the requests after the first open of each console were served from the
    // entries.
    EXPECT_EQ(fake->openCalls(), 2);
}

// Four input threads and the GUI thread take and give back the handles of two
// consoles at once, writing through them while they hold them.
TEST_F(HidProvider, ThreadsShareTheHandlesAndTheCountsEndAtZero)
{
    // The second device has other ids and an empty serial, so Deck B matches it without a serial.
    const int devices[] = {fake->addDevice(vendor, product, L"A1"), fake->addDevice(0x17cc, 0x1500, L"")};
    console_id consoles[] = {hidConsole("Deck A", QStringLiteral("A1")), hidConsole("Deck B")};
    consoles[1].vid = 0x17cc;
    consoles[1].pid = 0x1500;
    // The threads' lines are not collected (the collection is not thread-safe).
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::atomic<int> missing{0};
    std::atomic<int> closes{0};
    // Each turn takes the handle of console (i + seed) % 2, writes one report through it and gives
    // it back, counting a close when the give-back returns true.
    auto user = [&](int turns, int seed) {
        const unsigned char report[] = {0x01, static_cast<unsigned char>(seed)};
        for (int i = 0; i < turns; ++i) {
            const console_id& console = consoles[(i + seed) % 2];
            hid::hid_device* handle = provider.getHIDHandleForDevice(console);
            if (!handle) {
                ++missing;
                continue;
            }
            hid::hid_write(handle, report, sizeof report);
            closes += provider.closeHIDDevice(console) ? 1 : 0;
        }
    };
    std::vector<std::thread> inputThreads;
    // Four threads of 300 turns plus 300 turns on this thread make the 1500 writes expected below.
    for (int t = 0; t < 4; ++t)
        inputThreads.emplace_back(user, 300, t);
    user(300, 7);
    for (std::thread& t : inputThreads)
        t.join();
    qInstallMessageHandler(previous);

    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(fake->openHandles(), 0) << "every count reached zero and closed its device";
    // Each open is later ended by exactly one give-back that returns true, so opens and counted
    // closes are equal.
    EXPECT_EQ(fake->openCalls(), closes.load());
    EXPECT_EQ(fake->overlaps(), 0);
    EXPECT_EQ(fake->writes(devices[0]).size() + fake->writes(devices[1]).size(), 1500u);
    DebugLines lines;
    // With all counts back at zero, both entries are gone, so each close logs "not yet opened!".
    for (const console_id& console : consoles)
        EXPECT_FALSE(provider.closeHIDDevice(console));
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("not yet opened!")).size(), 2);
}

}  // namespace
