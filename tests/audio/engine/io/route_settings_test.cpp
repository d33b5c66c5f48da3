// The route list against the settings file of the test's home folder: the
// choice of the output device, the stored routes that fit the cards present,
// the default routes, and storing then reading again.
#include "device_test_support.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/audio_element.h"
#include "route_test_support.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <random>

namespace orvane::test::audio::route_settings {

using dj::audio::AudioElement;
using dj::audio::AudioElementList;
using dj::audio::AudioRouting;
using orvane::test::sound::card;
using Attributes = QMap<QString, QString>;

// Returns the settings manager; after release() the next call builds a new one.
dj::settings_manager& settings()
{
    return *dj::settings_manager::instance();
}

// Writes the store to the settings file and loads it again.
void reload()
{
    // The manager is released first, so the next instance() call reads the file again instead of
    // returning the object already in memory.
    dj::settings_manager::release();
    settings();
}

QString stored(const char* key)
{
    return settings().get_property(dj::SETTINGS_audio, QLatin1String(key));
}

// Builds the attribute map of one stored route with device-type 0 and mono off; the "input" key is
// written only when given, so the cases can compare "YES", "yes", "no" and no key at all.
Attributes route(int type, const QString& name, const QString& driver, int channel, const QString& input = {})
{
    Attributes a{{"type", QString::number(type)}, {"device-name", name}, {"device-id", driver},
                 {"device-type", "0"},           {"mono", "0"},        {"mono-type", "0"},
                 {"channel", QString::number(channel)}};
    if (!input.isEmpty())
        a.insert("input", input);
    return a;
}

// Writes the route count first, then one entry per route under keys numbered from audioelement1.
void storeRoutes(const QList<Attributes>& routes)
{
    settings().set_property(dj::SETTINGS_audio, "audio-elements-num", QString::number(routes.size()));
    for (int n = 0; n < routes.size(); ++n)
        settings().set_advanced_property(dj::SETTINGS_audio, QStringLiteral("audioelement%1").arg(n + 1), routes[n]);
}

class RouteSettingsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The settings file is removed before and after each test, so no test reads routes or an
        // output choice left by another.
        freshSettings();
    }
    void TearDown() override
    {
        freshSettings();
        // The sample rate is set back here because the null-output test expects it to follow the
        // selected device.
        dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });
        DeviceTest::TearDown();
    }
    static void freshSettings()
    {
        dj::settings_manager::release();
        QFile::remove(dj::settings_manager::settings_file_path());
        // Read-only is cleared so that the writes made by the tests and by the routing code reach
        // the file.
        dj::settings_manager::set_read_only(false);
    }
    // Reads the routes after a round trip through the file.
    AudioElementList read(bool defaultsOnly = false)
    {
        reload();
        AudioElementList routes;
        // Every read in these tests is expected to return exactly this status; any other value
        // counts as a failure, while the routes are still returned.
        const dj::UIDJError status = AudioRouting::readAudioElements(routes, defaultsOnly);
        EXPECT_EQ(status, (dj::UIDJError{dj::DJERROR_none, QString(), 10, 0}));
        return routes;
    }
    static QString nullOutputDriver()
    {
        // Gives the driver text of the null output device, which the expected descriptions and the
        // stored default-output use.
        snd::DeviceInfo info;
        EXPECT_TRUE(snd::deviceGetInfo(snd::kNullOutputDevice, info));
        return QString::fromStdString(info.driver);
    }
};

TEST_F(RouteSettingsTest, StoredRoutesAgainstTheCardsPresent)
{
    // defaultOutput is stored as "name;driver;0". The route type numbers follow the descriptor
    // order: 0 Master, 1 Headphones, 2 Deck A, 3 Deck B. A 2-channel output yields Master on ch0
    // only, while 4 channels add Headphones on ch2. An input card sharing the last card() argument
    // with the output adds Deck A, plus Deck B on ch2 when it has 4 channels. An unrelated input
    // such as Card X adds nothing.
    struct Case {
        const char* what;
        std::vector<snd::hw::DeviceDesc> cards;
        QString defaultOutput;
        QList<Attributes> routes;
        QStringList expected;
        QString defaultOutputAfter;
    } cases[] = {
        {"empty default-output with three outputs: device 0",
         {card("alsa:a:0", "Card A", 2, 0), card("alsa:b:0", "Card B", 4, 0), card("alsa:c:0", "Card C", 4, 0)},
         "",
         {},
         {"Master stereo alsa:a:0 ch0"},
         "Card A;alsa:a:0;0"},
        {"a driver with a backslash compares only its text before it",
         {card("alsa:a:0", "Card A", 2, 0), card("alsa:b:0", "Card B", 4, 0)},
         "Renamed;alsa:b:0\\sub;0",
         {},
         {"Master stereo alsa:b:0 ch0", "Headphones stereo alsa:b:0 ch2"},
         "Card B;alsa:b:0;0"},
        {"a Master route on another output is dropped and the defaults are built",
         {card("alsa:a:0", "Card A", 2, 0), card("alsa:b:0", "Card B", 4, 0)},
         "Card A;alsa:a:0;0",
         {route(0, "Card B", "alsa:b:0", 0)},
         {"Master stereo alsa:a:0 ch0"},
         "Card A;alsa:a:0;0"},
        {"a 4-channel output and related 2-channel input: Master, Headphones, Deck A",
         {card("alsa:x:0", "Card X", 0, 4), card("alsa:a:0", "Card A", 4, 0, "a"),
          card("alsa:a:1", "Card A mic", 0, 2, "a")},
         "Card A;alsa:a:0;0",
         {},
         {"Master stereo alsa:a:0 ch0", "Headphones stereo alsa:a:0 ch2", "Deck A stereo alsa:a:1 ch0 in"},
         "Card A;alsa:a:0;0"},
        {"a related 4-channel input: Deck A and Deck B",
         {card("alsa:a:0", "Card A", 2, 0, "a"), card("alsa:a:1", "Card A mic", 0, 4, "a")},
         "Card A;alsa:a:0;0",
         {},
         {"Master stereo alsa:a:0 ch0", "Deck A stereo alsa:a:1 ch0 in", "Deck B stereo alsa:a:1 ch2 in"},
         "Card A;alsa:a:0;0"},
        {"stored routes: the output and the related input stay, \"YES\" marks an input, the unrelated input goes",
         {card("alsa:a:0", "Card A", 4, 0, "a"), card("alsa:a:1", "Card A mic", 0, 2, "a"),
          card("alsa:x:0", "Card X", 0, 4)},
         "Card A;alsa:a:0;0",
         {route(1, "Card A", "alsa:a:0", 2), route(3, "Card A mic", "alsa:a:1", 0, "YES"),
          route(2, "Card X", "alsa:x:0", 0, "yes"), route(2, "Card A mic", "alsa:a:1", 0, "no")},
         {"Headphones stereo alsa:a:0 ch2", "Deck B stereo alsa:a:1 ch0 in"},
         "Card A;alsa:a:0;0"},
    };
    // In the last case, the stored routes that survive replace the defaults entirely. The route on
    // Card X is dropped, and the "no" route counts as an output on Card A mic, which is not the
    // selected output, so it goes too. In the backslash case, the name "Renamed" is ignored and
    // the stored choice is rewritten from the device found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings, routing state, the device cache and the backend are all rebuilt for each case,
        // so cards and routes of one case never reach the next.
        freshSettings();
        Routing::reset();
        dj::audio::clear_cache_devices();
        fake = std::make_shared<snd::hw::FakeBackend>();
        for (const auto& d : c.cards)
            fake->add(d);
        list();
        settings().set_property(dj::SETTINGS_audio, "default-output", c.defaultOutput);
        storeRoutes(c.routes);
        EXPECT_EQ(described(read()), joined(c.expected));
        // The file is reloaded before the check, so it sees what the read wrote to the file and
        // not just the value in memory.
        reload();
        EXPECT_EQ(stored("default-output"), c.defaultOutputAfter);
    }
}

TEST_F(RouteSettingsTest, WithDefaultsOnlyTheStoredRoutesAreIgnored)
{
    fake->add(card("alsa:a:0", "Card A", 4, 0));
    list();
    settings().set_property(dj::SETTINGS_audio, "default-output", "Card A;alsa:a:0;0");
    storeRoutes({route(1, "Card A", "alsa:a:0", 0)});
    // Normally the stored Headphones route on ch0 is kept. With defaultsOnly it is ignored and the
    // 4-channel defaults appear, but the stored count stays at 1 because reading never rewrites
    // the routes.
    EXPECT_EQ(described(read()), joined({"Headphones stereo alsa:a:0 ch0"}));
    EXPECT_EQ(described(read(true)), joined({"Master stereo alsa:a:0 ch0", "Headphones stereo alsa:a:0 ch2"}));
    EXPECT_EQ(stored("audio-elements-num"), "1") << "a read stores no routes";
}

// When the chosen output is missing, the run falls back to device 0 while keeping the stored
// choice. Once the card appears and the list change is announced, the next read selects it again
// and restores its stored route.
TEST_F(RouteSettingsTest, AnOutputAbsentAtTheReadKeepsItsPlaceForItsReturn)
{
    fake->add(card("alsa:a:0", "Card A", 2, 0));
    list();
    const QString choice = "Card B;alsa:b:0;0";
    settings().set_property(dj::SETTINGS_audio, "default-output", choice);
    storeRoutes({route(1, "Card B", "alsa:b:0", 2)});

    EXPECT_EQ(described(read()), joined({"Master stereo alsa:a:0 ch0"})) << "this run plays on device 0";
    EXPECT_EQ(AudioRouting::getCurrentOutputDevice()->driver(), "alsa:a:0");
    reload();
    EXPECT_EQ(stored("default-output"), choice) << "the user's choice is kept";

    fake->add(card("alsa:b:0", "Card B", 4, 0));
    fake->notifyListChanged();
    EXPECT_EQ(described(read()), joined({"Headphones stereo alsa:b:0 ch2"})) << "the card is back";
    EXPECT_EQ(AudioRouting::getCurrentOutputDevice()->driver(), "alsa:b:0");
}

// A default route holds a device that is not a selected output, so saving it must leave both the
// route count and the output choice unwritten.
TEST_F(RouteSettingsTest, SavingWithoutASelectedOutputWritesNothing)
{
    list();
    AudioElementList routes{AudioElement()};
    AudioRouting::saveAudioElements(routes);
    reload();
    EXPECT_TRUE(stored("audio-elements-num").isEmpty());
    EXPECT_TRUE(stored("default-output").isEmpty());
}

TEST_F(RouteSettingsTest, OnThisMachineTheNoSoundOutputCarriesTheDefaultsAndTheStoredRoutesReturn)
{
    for (const int channels : {2, 4}) {
        SCOPED_TRACE(channels);
        freshSettings();
        Routing::reset();
        dj::audio::clear_cache_devices();
        ASSERT_TRUE(snd::configSet(snd::Config::NullOutputChannels, channels));
        list();
        const QString none = nullOutputDriver();
        AudioElementList routes = read();
        // The channel count is restored right after the read, before any ASSERT can end the loop,
        // so the 4-channel setting never outlasts this pass.
        snd::configSet(snd::Config::NullOutputChannels, 2);
        const QStringList expected = channels == 4 ? QStringList{"Master stereo " + none + " ch0",
                                                                 "Headphones stereo " + none + " ch2"}
                                                   : QStringList{"Master stereo " + none + " ch0"};
        EXPECT_EQ(described(routes), joined(expected));
        const auto selected = AudioRouting::getCurrentOutputDevice();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->driver(), none);
        // Selecting the output also sets the global sample rate to the device's rate.
        EXPECT_EQ(dj::global_settings.sound_params.get().sample_rate, selected->GetSamplingRate());
        reload();
        EXPECT_EQ(stored("default-output"), selected->name() + ";" + none + ";0");

        // The first route is changed to mono type 2 on channel 1 before saving, to check that
        // these fields survive the round trip and are not rebuilt from the defaults.
        routes.front().mono = true;
        routes.front().mono_type = 2;
        routes.front().channel = 1;
        AudioRouting::saveAudioElements(routes);
        EXPECT_TRUE(read() == routes);
    }
}

TEST_F(RouteSettingsTest, SavedListsReadBackEqual)
{
    fake->add(card("alsa:a:0", "Card A", 4, 4, "a"));
    fake->add(card("alsa:a:1", "Card A mic", 0, 2, "a"));
    fake->add(card("alsa:b:0", "Card B", 2, 2));
    list();
    settings().set_property(dj::SETTINGS_audio, "default-output", "Card A;alsa:a:0;0");
    read();
    const auto selected = AudioRouting::getCurrentOutputDevice();
    ASSERT_EQ(selected->driver(), "alsa:a:0");
    dj::audio::AudioDeviceList related;
    for (const auto& d : AudioRouting::copyInputDevices()) {
        if (d->driver().startsWith("alsa:a:"))
            related.push_back(d);
    }
    // The inputs with drivers starting "alsa:a:" are the input side of Card A and Card A mic; Card
    // B's input is not related and is left out.
    ASSERT_EQ(related.size(), 2u);

    // A fixed seed makes all 40 rounds repeat identically, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(23);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 40; ++round) {
        // Each round saves between 1 and 6 routes. Input routes take one of the two related inputs
        // and type 2 or 3; other routes take the selected output and any type from 0 to 3. Mono
        // type is drawn from 0 to 2 and channel from 0 to 3, and every route must read back
        // unchanged.
        AudioElementList routes(std::size_t(1 + pick(6)));
        for (AudioElement& e : routes) {
            const bool input = pick(3) == 0;
            e.device = input ? related[std::size_t(pick(2))] : selected;
            e.type = dj::audio::AudioElementType(input ? 2 + pick(2) : pick(4));
            e.mono = pick(2) == 1;
            e.mono_type = pick(3);
            e.channel = pick(4);
        }
        AudioRouting::saveAudioElements(routes);
        const AudioElementList back = read();
        EXPECT_TRUE(back == routes) << "round " << round << ": " << described(routes) << " read as "
                                    << described(back);
    }
}

} // namespace orvane::test::audio::route_settings
