// Controller detection over a scripted USB enumerator, and the default output
// that an attached controller chooses.
#include "device_test_support.h"

#include "app/base/settings_manager.h"
#include "platform/usb/fake_enumerator.h"

namespace orvane::test::audio {
namespace {

using dj::audio::AudioRouting;
using orvane::test::sound::card;

// Installs a scripted USB enumerator so tests choose which controllers are attached, and makes the
// settings read-only for the test.
class ConsoleDetectionTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        usb = std::make_shared<::usb::FakeEnumerator>();
        ::usb::setEnumerator(usb);
        dj::settings_manager::set_read_only(true);
    }
    void TearDown() override
    {
        ::usb::setEnumerator(nullptr);
        // Clears the refresh hook, because a test's hook captures a local variable by reference
        // that no longer exists after the test.
        dj::audio::ConsoleDetection::setControllerRefresh({});
        dj::settings_manager::release();
        dj::settings_manager::set_read_only(false);
        DeviceTest::TearDown();
    }
    static QString defaultOutput()
    {
        return dj::settings_manager::instance()->get_property(dj::SETTINGS_audio, "default-output");
    }
    std::shared_ptr<::usb::FakeEnumerator> usb;
};

TEST_F(ConsoleDetectionTest, ControllerIdLists)
{
    int refreshed = 0;
    // The count below shows the hook runs once per isConsolePresent call.
    dj::audio::ConsoleDetection::setControllerRefresh([&] { ++refreshed; });
    usb->attach(0x0d8c, 0x0014);
    // The rules shown by these rows: ids are matched without regard to letter case, entries are
    // separated by ';', and empty entries are skipped. An entry that is not four hex digits, a
    // colon and four hex digits is ignored, and a later valid entry still matches, as the last row
    // shows.
    const struct {
        const char* list;
        bool present;
    } cases[] = {
        {"0d8c:0014", true},
        {"0D8C:0014", true},
        {"1111:2222;;0d8c:0014;", true},
        {"1111:2222;0d8c:0015", false},
        {"", false},
        {"0d8c", false},             // no product id
        {"0d8c:0014:0001", false},   // three parts
        {"zzzz:0014;0d8c:", false},  // not hexadecimal, empty product
        {"0x0d8c:0014", false},      // not four digits
        {"0d8c:zz14;0d8c:0014", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioRouting::isConsolePresent(c.list), c.present) << c.list;
    EXPECT_EQ(refreshed, int(std::size(cases)));
    EXPECT_FALSE(AudioRouting::isConsolePresent(AudioRouting::kControllerIds)) << "placeholders match nothing";
}

TEST_F(ConsoleDetectionTest, TheEarlierListedControllerDeviceBecomesTheDefaultOutput)
{
    fake->add(card("alsa:x:0", "Plain card", 2, 0));
    fake->add(card("alsa:y:0", "Omnideck Duo USB", 2, 0));      // the later model name
    fake->add(card("alsa:z:0", "StageDesk Vx42 Audio", 4, 0));  // the first model name
    list();
    AudioRouting::GetDevices();
    const QString ids = "1234:0001;1234:0002";

    // With no listed id attached, nothing is chosen and nothing is stored.
    EXPECT_FALSE(AudioRouting::chooseDefaultOutput(ids)) << "no controller attached";
    EXPECT_TRUE(defaultOutput().isEmpty());

    // Only the second id is attached, so the stored value, in the form name;driver;0, names the
    // card with that model name.
    usb->attach(0x1234, 0x0002);
    EXPECT_TRUE(AudioRouting::chooseDefaultOutput(ids));
    EXPECT_EQ(defaultOutput(), "Omnideck Duo USB;alsa:y:0;0");

    // Without a device that carries a model name, the stored choice stays.
    fake->remove("alsa:y:0");
    fake->remove("alsa:z:0");
    fake->notifyListChanged();
    AudioRouting::GetDevices();
    EXPECT_FALSE(AudioRouting::chooseDefaultOutput(ids));
    EXPECT_EQ(defaultOutput(), "Omnideck Duo USB;alsa:y:0;0");
}

} // namespace
} // namespace orvane::test::audio
