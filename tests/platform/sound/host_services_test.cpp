// The host device services over scripted hardware: the same names and ids
// as the layer, rates, related devices and the change notifications.
#include "hw_test_support.h"

#include "platform/sound/host_devices.h"
#include "platform/sound/udev_monitor.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace orvane::test::sound {
namespace {

using snd::host::ObjectId;
using snd::host::Property;

// Notifications as a listener sees them.
struct Heard {
    // The signal's mutex guards the three fields below, because the listener writes them on
    // another thread.
    Signal signal;
    std::vector<std::pair<ObjectId, Property>> events;
    // This parallels `events` index for index; it holds 0.0 for any notification that is not
    // NominalRate.
    std::vector<double> rates;  // the nominal rate read inside the notification
    std::thread::id thread;

    static int listener(ObjectId object, Property property, void* user)
    {
        auto* h = static_cast<Heard*>(user);
        double rate = 0.0;
        // The rate is read inside the notification so a test can check that the new value is
        // already visible when the listener runs.
        if (property == Property::NominalRate)
            snd::host::nominalRate(object, rate);
        h->signal.update([&] {
            h->events.emplace_back(object, property);
            h->rates.push_back(rate);
            h->thread = std::this_thread::get_id();
        });
        // The listener returns 0 for every notification it records.
        return 0;
    }
    void waitEvents(std::size_t n)
    {
        // This blocks until at least `n` notifications have been recorded.
        signal.waitFor([&] { return events.size() >= n; });
    }
    std::size_t count(ObjectId object)
    {
        // The count is taken under the signal's mutex, since the listener may be appending at the
        // same moment.
        std::lock_guard lock(signal.mutex());
        return std::size_t(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == object; }));
    }
};

class HostServicesTest : public HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        // The two "card-a" entries share a group, which the related-devices test relies on. Card A
        // digital and Card B have no inputs.
        fake->setDefault(true, card("default", "System default", 2, 2));
        fake->add(card("alsa:pci-a:0", "Card A analog", 2, 2, "card-a"));
        fake->add(card("alsa:pci-a:3", "Card A digital", 2, 0, "card-a"));
        fake->add(card("alsa:usb-b:0", "Card B", 2, 0));
        list();
    }
    void TearDown() override
    {
        // Every registration made through `listen` is removed, duplicates included, before the
        // base teardown runs.
        for (const auto& r : registrations_)
            snd::host::removeListener(r.first, r.second, &Heard::listener, &heard);
        HwTest::TearDown();
    }
    void listen(ObjectId object, Property property)
    {
        ASSERT_TRUE(snd::host::addListener(object, property, &Heard::listener, &heard));
        registrations_.emplace_back(object, property);
    }
    ObjectId byUid(const std::string& uid)
    {
        // A missing uid fails the test but still returns kNoObject, so the caller can carry on.
        const ObjectId id = snd::host::deviceForUid(uid);
        EXPECT_NE(id, snd::host::kNoObject) << uid;
        return id;
    }

    Heard heard;
    std::vector<std::pair<ObjectId, Property>> registrations_;
};

TEST_F(HostServicesTest, NamesAndIdsAreThoseOfTheLayer)
{
    std::vector<ObjectId> seen;
    snd::DeviceInfo info;
    auto check = [&](const snd::DeviceInfo& i) {
        // The layer's driver string is the uid the host services look up.
        const ObjectId id = byUid(i.driver);
        std::string name, uid, model;
        ASSERT_TRUE(snd::host::deviceName(id, name));
        EXPECT_EQ(name, i.name);
        ASSERT_TRUE(snd::host::deviceUid(id, uid));
        EXPECT_EQ(uid, i.driver);
        ASSERT_TRUE(snd::host::modelUid(id, model));
        EXPECT_NE(model.find(':'), std::string::npos) << "a leading part before the model";
        seen.push_back(id);
    };
    // Outputs are walked from index 1 and recording devices from index 0. After sort and unique, a
    // device in both lists is counted once, and the union must equal the services' device list
    // exactly.
    for (int i = 1; snd::deviceGetInfo(i, info); ++i)
        check(info);
    for (int i = 0; snd::recordGetDeviceInfo(i, info); ++i)
        check(info);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    std::vector<ObjectId> all = snd::host::devices();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, seen);
    EXPECT_EQ(snd::host::deviceForUid("alsa:none:0"), snd::host::kNoObject);
    std::string name;
    EXPECT_FALSE(snd::host::deviceName(snd::host::kNoObject, name));
}

TEST_F(HostServicesTest, RelatedDevicesShareACardAndIncludeThemselves)
{
    std::vector<ObjectId> related;
    // Card A analog's related devices are both card-a entries, itself included. Card B, which has
    // no group, relates only to itself.
    ASSERT_TRUE(snd::host::relatedDevices(byUid("alsa:pci-a:0"), related));
    std::sort(related.begin(), related.end());
    std::vector<ObjectId> cardA = {byUid("alsa:pci-a:0"), byUid("alsa:pci-a:3")};
    std::sort(cardA.begin(), cardA.end());
    EXPECT_EQ(related, cardA);
    ASSERT_TRUE(snd::host::relatedDevices(byUid("alsa:usb-b:0"), related));
    EXPECT_EQ(related, std::vector<ObjectId>{byUid("alsa:usb-b:0")});
}

TEST_F(HostServicesTest, RatesAreSingleValueRangesAndTheNominalRateIsTheLayers)
{
    const ObjectId b = byUid("alsa:usb-b:0");
    std::vector<snd::host::RateRange> rates;
    // Card B lists three rates, each a range whose minimum equals its maximum, and 48000 is the
    // middle one. The null output lists only 44100 and 48000.
    ASSERT_TRUE(snd::host::availableRates(b, rates));
    ASSERT_EQ(rates.size(), 3u);
    for (const auto& r : rates)
        EXPECT_EQ(r.minimum, r.maximum);
    EXPECT_EQ(rates[1].minimum, 48000.0);

    const int nullOutput = snd::deviceNullOutput();
    snd::DeviceInfo info;
    ASSERT_TRUE(snd::deviceGetInfo(nullOutput, info));
    const ObjectId n = byUid(info.driver);
    ASSERT_TRUE(snd::host::availableRates(n, rates));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].minimum, 44100.0);
    EXPECT_EQ(rates[1].minimum, 48000.0);

    // A set rate is what the layer reports and opens at.
    for (const auto& [object, index] : {std::pair{b, 4}, std::pair{n, nullOutput}}) {
        ASSERT_TRUE(snd::host::setNominalRate(object, 48000.0));
        double rate = 0.0;
        ASSERT_TRUE(snd::host::nominalRate(object, rate));
        EXPECT_EQ(rate, 48000.0);
        snd::OutputInfo out;
        ASSERT_TRUE(snd::deviceGetOutputInfo(index, out));
        EXPECT_EQ(out.rate, 48000);
        ASSERT_TRUE(snd::host::setNominalRate(object, 44100.0));
    }
    // Rates that are not listed are refused, including the non-integer 44100.5.
    EXPECT_FALSE(snd::host::setNominalRate(b, 22050.0));
    EXPECT_FALSE(snd::host::setNominalRate(b, 44100.5));
}

TEST_F(HostServicesTest, EachSetRateIsNotifiedOnceOnTheServicesThreadAfterTheCall)
{
    const ObjectId a = byUid("alsa:pci-a:0");
    const ObjectId b = byUid("alsa:usb-b:0");
    listen(a, Property::NominalRate);
    // The duplicate registration must not double the notifications; `count(a)` is expected to be
    // 1.
    listen(a, Property::NominalRate);  // a second registration changes nothing
    listen(b, Property::NominalRate);
    ASSERT_TRUE(snd::host::setNominalRate(a, 96000.0));
    EXPECT_FALSE(snd::host::setNominalRate(a, 12345.0));  // refused: no notification
    // Notifications come in order: once b's arrives, every one of a's has.
    ASSERT_TRUE(snd::host::setNominalRate(b, 48000.0));
    // Two events are enough: by the time b's notification arrives, a's has too, because
    // notifications keep their order.
    heard.waitEvents(2);
    EXPECT_EQ(heard.count(a), 1u);
    EXPECT_EQ(heard.count(b), 1u);
    std::lock_guard lock(heard.signal.mutex());
    EXPECT_EQ(heard.rates[0], 96000.0);
    // The listener ran on a thread other than the test's.
    EXPECT_NE(heard.thread, std::this_thread::get_id());
}

TEST_F(HostServicesTest, ARateChangedByAnotherProgramIsNotifiedAndFollowed)
{
    const ObjectId a = byUid("alsa:pci-a:0");
    listen(a, Property::NominalRate);
    // The scripted hardware changes the rate without going through the services. The notification
    // must still arrive, and both the services and layer output 2 must then report 96000.
    fake->changeRateExternally("alsa:pci-a:0", 96000);
    heard.waitEvents(1);
    double rate = 0.0;
    ASSERT_TRUE(snd::host::nominalRate(a, rate));
    EXPECT_EQ(rate, 96000.0);
    snd::OutputInfo out;
    ASSERT_TRUE(snd::deviceGetOutputInfo(2, out));
    EXPECT_EQ(out.rate, 96000);
}

TEST_F(HostServicesTest, DeviceListChangesReachTheListenerAfterTheListIsUpdated)
{
    listen(snd::host::kSystemObject, Property::DeviceList);
    fake->remove("alsa:usb-b:0");
    fake->notifyListChanged();
    heard.waitEvents(1);
    // When the notification arrives, the list is already updated: the uid no longer resolves, and
    // layer index 4 stays but is disabled.
    EXPECT_EQ(snd::host::deviceForUid("alsa:usb-b:0"), snd::host::kNoObject);
    snd::DeviceInfo info;
    ASSERT_TRUE(snd::deviceGetInfo(4, info));
    EXPECT_FALSE(info.enabled);
    std::lock_guard lock(heard.signal.mutex());
    EXPECT_NE(heard.thread, std::this_thread::get_id());
}

TEST(UdevMonitorTest, SoundEventsReachTheCallbackAndOthersDoNot)
{
    int changes = 0;
    snd::detail::UdevMonitor monitor([&] { ++changes; });
    const struct {
        const char* action;
        const char* subsystem;
        int reported;
    } events[] = {
        {"add", "sound", 1}, {"remove", "sound", 1}, {"change", "sound", 1},
        {"add", "usb", 0},   {"", "sound", 0},
    };
    for (const auto& e : events) {
        const int before = changes;
        // `handle` is called directly. Only the sound subsystem with a non-empty action counts as
        // a change.
        monitor.handle(e.action, e.subsystem);
        EXPECT_EQ(changes - before, e.reported) << e.action << " " << e.subsystem;
    }
    // The real monitor starts where udev is reachable and stops cleanly either way.
    monitor.start();
    monitor.stop();
    // `start` may or may not reach udev; either way, `stop` must leave the monitor not running.
    EXPECT_FALSE(monitor.running());
}

}  // namespace
}  // namespace orvane::test::sound
