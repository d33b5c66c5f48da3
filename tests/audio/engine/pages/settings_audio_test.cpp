// The audio settings page over scripted sound cards (the sound layer's fake
// backend) and a fresh settings file: the device box, Apply and Cancel, the
// rate that waits for the device's notification, and the route rows.
#include "audio/engine/pages/settings_audio.h"

#include "../io/device_test_support.h"
#include "../io/route_test_support.h"
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/host_audio_services.h"
#include "audio/engine/io/samplerate_changer.h"
#include "audio/engine/pages/audio_element_widget.h"
#include "audio/engine/pages/modal_answerer.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace orvane::test::audio::settings_page {

using dj::audio::AudioDevice;
using dj::audio::AudioElement;
using dj::audio::AudioElementList;
using dj::audio::AudioElementWidget;
using dj::audio::AudioRouting;
using dj::audio::settings_audio;
using orvane::test::sound::card;

// Fetched through instance() on each call, because freshSettings() releases the manager between
// tests.
dj::settings_manager& settings() { return *dj::settings_manager::instance(); }

// Reads one key of the audio category as text, so the tests can check what the page wrote.
QString stored(const QString& key) { return settings().get_property(dj::SETTINGS_audio, key); }

// Every audio key the page and the route writer touch, with the routes' maps.
QStringList audioKeys()
{
    // The snapshot holds one "key=value" entry per key, so comparing two snapshots catches any
    // single key that changed its value.
    QStringList all;
    for (const char* key : {"default-output", "audio-elements-num", "outputs-samplerate"})
        all << QStringLiteral("%1=%2").arg(QLatin1String(key), stored(QLatin1String(key)));
    // Only the route maps audioelement1 to audioelement8 are read. For n = 2, a map entry k with
    // value v becomes "2.k=v".
    for (int n = 1; n <= 8; ++n) {
        const auto map = settings().get_advanced_property(dj::SETTINGS_audio, QStringLiteral("audioelement%1").arg(n));
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            all << QStringLiteral("%1.%2=%3").arg(n).arg(it.key(), it.value());
    }
    // The order follows the keys and then each map's iteration order, so equal snapshots mean the
    // same keys hold the same values.
    return all;
}

// Reads the routes back from the stored settings, apart from the page's edited list, so a test can
// compare what was written with what the page holds.
AudioElementList readAgain()
{
    AudioElementList routes;
    AudioRouting::readAudioElements(routes, false);
    return routes;
}

// Runs the event loop until `done` holds or five seconds have passed.
template <class P>
bool waitFor(P&& done)
{
    // Polls at most 500 times with 10 ms waits, which is about five seconds. qWait runs the event
    // loop, so queued signals and timers are delivered between checks.
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    // The condition is checked once more, so a condition that turns true during the last wait
    // still counts as success.
    return done();
}

// DeviceTest supplies the scripted backend `fake` and list(). Each test starts from a removed
// settings file and default sound parameters, and the page is created lazily by open().
class AudioPageTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // DeviceTest's setup runs first. Then the settings and the global sound parameters are
        // reset, so no value from an earlier test reaches this one.
        DeviceTest::SetUp();
        freshSettings();
        dj::global_settings.sound_params.set(dj::cfg_sound_params{});
    }
    void TearDown() override
    {
        // The page is destroyed first. Flushing DeferredDelete events then destroys any widget
        // that was only scheduled for deletion, before the settings are cleared.
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        freshSettings();
        dj::global_settings.sound_params.set(dj::cfg_sound_params{});
        DeviceTest::TearDown();
    }
    static void freshSettings()
    {
        // The manager is released before its file is removed, so the next instance() starts from
        // an empty store. Clearing read-only lets the page write to it.
        dj::settings_manager::release();
        QFile::remove(dj::settings_manager::settings_file_path());
        dj::settings_manager::set_read_only(false);
    }
    // Card A (4 outputs, 2 inputs) and Card B (2 outputs), listed.
    void twoCards()
    {
        // Card A is added first, and the tests expect it to be chosen on a fresh store.
        fake->add(card("alsa:a:0", "Card A", 4, 2));
        fake->add(card("alsa:b:0", "Card B", 2, 0));
        list();
    }
    settings_audio& open()
    {
        // The page is built once and reused. Each call runs open_settings() again, which the tests
        // use to re-open the same page for a new edit session.
        if (!page)
            page = std::make_unique<settings_audio>();
        page->open_settings();
        return *page;
    }
    template <class T>
    T* control(const char* name) const
    {
        // EXPECT_TRUE is used rather than ASSERT_TRUE because ASSERT_* cannot be used in a
        // function that returns a value. A missing name is reported with the name, and null is
        // returned.
        T* found = page->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QComboBox* deviceBox() const { return control<QComboBox>("_audioDeviceComboBox"); }
    QComboBox* rateBox() const { return control<QComboBox>("combobox_samplerate"); }
    // Looks inside one row without an expectation. The callers already know the row exists.
    static QComboBox* box(AudioElementWidget* row, const char* name)
    {
        return row->findChild<QComboBox*>(QLatin1String(name));
    }
    // Turns the page's edited routes into values and describes them as text, for example "Master
    // stereo alsa:a:0 ch0". Routes are joined by " | ".
    std::string edited() const { return described(dj::audio::audioElementValues(page->editedAudioElements())); }

    // Held by the fixture, so TearDown can destroy the page before the settings are reset.
    std::unique_ptr<settings_audio> page;
};

TEST_F(AudioPageTest, OpensOnTheStoredDeviceWithItsRoutesAndRates)
{
    twoCards();
    settings_audio& p = open();
    // ASSERT is used so that the row checks below only run when the expected device was picked.
    ASSERT_EQ(deviceBox()->currentText(), QStringLiteral("Card A"));
    // Opening the page alone writes the chosen device into default-output.
    EXPECT_EQ(stored("default-output"), QStringLiteral("Card A;alsa:a:0;0"));
    // These are the defaults on a card with 4 outputs and 2 inputs: Master on outputs 1&2 (ch0),
    // Headphones on 3&4 (ch2), and Deck A on inputs 1&2.
    EXPECT_EQ(edited(), "Master stereo alsa:a:0 ch0 | Headphones stereo alsa:a:0 ch2 | Deck A stereo alsa:a:0 ch0 in");
    ASSERT_EQ(p.audioElementWidgets().size(), 3);
    // Channels are zero-based and stereo pairs start at even channels, so ch2 is shown as the pair
    // "Outputs 3&4".
    EXPECT_EQ(box(p.audioElementWidgets()[1], "comboChannel")->currentText(), QStringLiteral("Outputs 3&4"));
    EXPECT_EQ(box(p.audioElementWidgets()[2], "comboChannel")->currentText(), QStringLiteral("Inputs 1&2"));
    // The rows sit in their areas: two outputs, one input.
    EXPECT_EQ(control<QWidget>("Oscrollareawidget")->findChildren<AudioElementWidget*>().size(), 2);
    // The single input route gets its row in the input area.
    EXPECT_EQ(control<QWidget>("Iscrollareawidget")->findChildren<AudioElementWidget*>().size(), 1);
    QStringList rates;
    for (int i = 0; i < rateBox()->count(); ++i)
        rates << rateBox()->itemText(i) + QLatin1Char('=') + rateBox()->itemData(i).toString();
    // Each rate item's text and its data hold the same number.
    EXPECT_EQ(rates, (QStringList{"44100=44100", "48000=48000", "96000=96000"}));
    EXPECT_EQ(rateBox()->currentText(), QStringLiteral("44100"));
    EXPECT_TRUE(control<QPushButton>("_addInputsPushButton")->isEnabled());
    // The page keeps these controls hidden after opening.
    for (const char* hidden : {"applyButton", "_showControlPanelPushButton", "latencyLabel", "latencyWidget"})
        EXPECT_TRUE(control<QWidget>(hidden)->isHidden()) << hidden;
}

TEST_F(AudioPageTest, ADeviceChoiceStoresAtOnceAndCancelBringsBackTheOldDeviceAndItsRoutes)
{
    twoCards();
    settings_audio& p = open();
    // The user's own routes on Card A: the headphones on channels 1&2.
    box(p.audioElementWidgets()[1], "comboChannel")->setCurrentIndex(0);
    // The routes are applied first, so the stored set differs from Card A's defaults. Otherwise a
    // restore after Cancel could not be told apart from defaults being rebuilt.
    ASSERT_TRUE(p.apply_settings());
    // Copied by value, because the edited list is rebuilt when the device changes.
    const AudioElementList mine = dj::audio::audioElementValues(p.editedAudioElements());
    ASSERT_EQ(described(readAgain()), described(mine));

    // Re-opening starts a new edit session, so Cancel returns to the state stored at this point.
    open();
    // The device box writes default-output as soon as it changes, without waiting for Ok.
    deviceBox()->setCurrentIndex(deviceBox()->findText(QStringLiteral("Card B")));
    EXPECT_EQ(stored("default-output"), QStringLiteral("Card B;alsa:b:0;0")) << "before Ok";
    // Card B has 2 outputs and no inputs, so its defaults hold Master alone.
    EXPECT_EQ(edited(), "Master stereo alsa:b:0 ch0") << "the defaults of Card B";
    EXPECT_EQ(p.audioElementWidgets().size(), 1);

    // Cancel must restore the stored device, the current output device, the stored routes and the
    // box.
    p.cancel_settings();
    EXPECT_EQ(stored("default-output"), QStringLiteral("Card A;alsa:a:0;0"));
    EXPECT_EQ(AudioRouting::getCurrentOutputDevice()->name(), QStringLiteral("Card A"));
    // The routes read back must equal the applied ones, not Card B's defaults.
    EXPECT_EQ(described(readAgain()), described(mine));
    EXPECT_EQ(deviceBox()->currentText(), QStringLiteral("Card A"));
}

TEST_F(AudioPageTest, OpeningAndCancellingWithoutAChangeLeavesEveryKey)
{
    twoCards();
    open();
    // Index 3 of the type box is Deck B, so Master on the first row becomes Deck B.
    box(page->audioElementWidgets()[0], "comboType")->setCurrentIndex(3);  // Deck B on 1&2
    ASSERT_TRUE(page->apply_settings());
    const QStringList before = audioKeys();
    // This checks that the apply wrote the route count, so the snapshot holds the user's routes.
    ASSERT_TRUE(before.contains(QStringLiteral("audio-elements-num=3")));

    open();
    page->cancel_settings();
    // An open followed by Cancel with no edit must leave every key in the snapshot exactly as it
    // was.
    EXPECT_EQ(audioKeys(), before);
    // The same at the next start: a new page reads the user's routes.
    page.reset();
    open();
    // The new page reads the applied routes, with Deck B in the first row.
    EXPECT_EQ(edited(), "Deck B stereo alsa:a:0 ch0 | Headphones stereo alsa:a:0 ch2 | Deck A stereo alsa:a:0 ch0 in");
}

TEST_F(AudioPageTest, ApplyStoresOnlyWhatChangedAndAnnouncesItOnce)
{
    twoCards();
    settings_audio& p = open();
    QSignalSpy changed(&p, &settings_audio::settings_audio_changed);
    // A marker value shows whether an apply rewrites the rate key. An apply that changes nothing
    // must leave the marker in place.
    settings().set_property(dj::SETTINGS_audio, QStringLiteral("outputs-samplerate"), QStringLiteral("untouched"));

    // An apply with no change still succeeds, but emits nothing.
    EXPECT_TRUE(p.apply_settings());
    EXPECT_EQ(changed.count(), 0) << "unchanged routes";
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("untouched"));

    // Index 1 moves Master to channel 2. The apply then emits once and writes the rate, the count
    // and the routes.
    box(p.audioElementWidgets()[0], "comboChannel")->setCurrentIndex(1);  // Master on 3&4
    EXPECT_TRUE(p.apply_settings());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("44100"));
    EXPECT_EQ(stored("audio-elements-num"), QStringLiteral("3"));
    // Master and Headphones now share channel 2, and both routes are stored as they are.
    EXPECT_EQ(described(readAgain()),
              "Master stereo alsa:a:0 ch2 | Headphones stereo alsa:a:0 ch2 | Deck A stereo alsa:a:0 ch0 in");
    // The engine's own request comes back as the same announcement.
    p.applySettingsOverride();
    // The override counts as a second announcement, with no route change.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AudioPageTest, ApplyWithoutRoutesAddsMasterOnTheSystemDefaultOutput)
{
    // The system default device is registered before the cards. The stored default-output at the
    // next line still names Card A.
    snd::hw::DeviceDesc system = card("default", "System default", 2, 0);
    fake->setDefault(true, system);
    twoCards();
    settings().set_property(dj::SETTINGS_audio, QStringLiteral("default-output"), QStringLiteral("Card A;alsa:a:0;0"));
    settings_audio& p = open();
    while (!p.audioElementWidgets().isEmpty()) {
        // Each row is deleted through its own button. Deferred deletes are flushed after each
        // click, so the row is destroyed before the loop looks at the list again.
        QTest::mouseClick(p.audioElementWidgets().first()->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(p.editedAudioElements().empty());
    QSignalSpy changed(&p, &settings_audio::settings_audio_changed);
    // An apply with an empty list adds a stereo Master on the system default output (not on Card
    // A), builds its row, announces once, and stores a count of 1.
    EXPECT_TRUE(p.apply_settings());
    ASSERT_EQ(p.editedAudioElements().size(), 1u);
    const AudioElement& master = *p.editedAudioElements().front();
    EXPECT_EQ(master.type, dj::audio::AudioElement_Master);
    EXPECT_FALSE(master.mono);
    EXPECT_EQ(master.device->name(), AudioDevice::createDefaultOutput()->name());
    EXPECT_EQ(p.audioElementWidgets().size(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("audio-elements-num"), QStringLiteral("1"));
}

// A rate-only change is set on the device and stored when the device
// reports it; a rate that the device refuses is not waited for.
TEST_F(AudioPageTest, ARateChangeIsStoredWhenTheDeviceReportsIt)
{
    twoCards();
    settings_audio& p = open();
    QSignalSpy changed(&p, &settings_audio::settings_audio_changed);
    QSignalSpy reported(&dj::audio::sample_changer, &dj::audio::SamplerateChanger::samplerateChanged);
    // The marker shows that the rate key stays untouched until the device reports the new rate.
    settings().set_property(dj::SETTINGS_audio, QStringLiteral("outputs-samplerate"), QStringLiteral("untouched"));

    // The rate is picked by its item data rather than its position.
    rateBox()->setCurrentIndex(rateBox()->findData(48000));
    EXPECT_TRUE(p.apply_settings());
    // The apply returns true, but the announcement and the rate key wait for the device's
    // notification.
    EXPECT_EQ(changed.count(), 0) << "deferred";
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("untouched"));

    // Once the device reports, there is exactly one samplerateChanged. The rate is stored, the
    // global sound parameters are updated and the route count is written.
    ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(reported.count(), 1);
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("48000"));
    EXPECT_EQ(dj::global_settings.sound_params.get().sample_rate, 48000);
    EXPECT_EQ(stored("audio-elements-num"), QStringLiteral("3"));
    // Waiting another 50 ms shows that no second announcement follows.
    QTest::qWait(50);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AudioPageTest, ARefusedRateStoresTheRoutesAtOnceAtTheDevicesRate)
{
    twoCards();
    settings_audio& p = open();
    QSignalSpy changed(&p, &settings_audio::settings_audio_changed);
    // A rate that the card does not offer (its list changed since the box was filled).
    rateBox()->addItem(QStringLiteral("22050"), 22050);
    rateBox()->setCurrentIndex(rateBox()->count() - 1);
    // A route change is made as well, so the apply has routes to store whatever happens to the
    // rate.
    box(p.audioElementWidgets()[0], "comboType")->setCurrentIndex(1);  // Headphones
    QStringList told;
    // The message box is opened inside the apply. Its nested event loop lets the answerer's timer
    // fire, record the text and accept the box.
    orvane::test::ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* message = qobject_cast<QMessageBox*>(modal)) {
            told << message->text();
            message->accept();
        }
    });
    EXPECT_TRUE(p.apply_settings());
    EXPECT_EQ(told,
              (QStringList{"The audio device refused the sample rate of 22050 Hz. The outputs stay at 44100 Hz."}));
    // The refusal is not waited for: one announcement comes at once, and the rate stays 44100.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("44100"));
    // The first 27 characters cover "Headphones stereo alsa:a:0 ", so only the first route's type,
    // mode and device are checked, not its channel.
    EXPECT_EQ(described(readAgain()).substr(0, 27), "Headphones stereo alsa:a:0 ");
}

// The no-sound output starts every run at 44100 Hz: a rate chosen for it is
// stored and set on it again by the next run's page.
TEST_F(AudioPageTest, TheNoSoundOutputKeepsItsChosenRateOverARestart)
{
    // Listing with no card added leaves the no-sound output as the only output.
    list();  // no card: the no-sound output only
    {
        settings_audio& p = open();
        ASSERT_GE(rateBox()->findData(48000), 0);
        QSignalSpy changed(&p, &settings_audio::settings_audio_changed);
        rateBox()->setCurrentIndex(rateBox()->findData(48000));
        EXPECT_TRUE(p.apply_settings());
        // The wait allows up to 120 s for the announcement. This is longer than waitFor's five
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 120000));
        EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("48000"));
        // Destroying the page stands for the end of a run.
        page.reset();
    }
    // The next run: the sound layer lists a fresh no-sound output, at 44100 Hz.
    list();
    dj::global_settings.sound_params.set(dj::cfg_sound_params{});

    settings_audio& again = open();
    QSignalSpy changed(&again, &settings_audio::settings_audio_changed);
    ASSERT_TRUE(AudioRouting::getCurrentOutputDevice());
    // The host id is found by the current output's name, so the next line can read the rate set on
    // the device itself.
    const snd::host::ObjectId id =
        dj::audio::HostAudioServices::GetMacAudioDeviceFromName(AudioRouting::getCurrentOutputDevice()->name());
    double nominal = 0.0;
    // A nominal rate of 48000 shows that opening the new page set the stored rate on the fresh
    // output.
    ASSERT_TRUE(snd::host::nominalRate(id, nominal));
    EXPECT_EQ(int(nominal), 48000);
    EXPECT_EQ(rateBox()->currentData().toInt(), 48000);
    EXPECT_EQ(dj::global_settings.sound_params.get().sample_rate, 48000);
    EXPECT_EQ(stored("outputs-samplerate"), QStringLiteral("48000"));
    // The rate was already set when the page opened, so there is nothing to announce.
    EXPECT_EQ(changed.count(), 0) << "nothing to re-open";
}

// Rows stay bound to their own routes whatever the count and the removals.
TEST_F(AudioPageTest, AHundredAndOneRoutesWithOneRemovedEachRowEditsItsOwnRoute)
{
    twoCards();
    settings_audio& p = open();
    auto* add = control<QPushButton>("_addOutputsPushButton");
    // 101 clicks plus the three default routes give 104 routes and 104 rows.
    for (int i = 0; i < 101; ++i)
        QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(p.editedAudioElements().size(), 104u);
    ASSERT_EQ(p.audioElementWidgets().size(), 104);

    // Index 49 is the fiftieth row.
    AudioElementWidget* fiftieth = p.audioElementWidgets()[49];
    // The QPointer turns null once the row is destroyed, which lets the test tell scheduled
    // deletion apart from destruction.
    QPointer<AudioElementWidget> watched(fiftieth);
    QTest::mouseClick(fiftieth->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
    // The row is still alive right after the click, and is only gone after the deferred delete is
    // flushed.
    EXPECT_TRUE(watched) << "destroyed only after its own signal";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    ASSERT_EQ(p.editedAudioElements().size(), 103u);

    AudioElementWidget* last = p.audioElementWidgets().back();
    // The last row must point at the last route object, so the removal did not shift the row's
    // binding to another route.
    ASSERT_EQ(last->route(), p.editedAudioElements().back().get());
    // Deck B is picked by its data (3) rather than its position in the box.
    box(last, "comboType")->setCurrentIndex(box(last, "comboType")->findData(3));
    // Index 1 is the pair "Outputs 3&4", so the route's channel becomes 2.
    box(last, "comboChannel")->setCurrentIndex(1);
    EXPECT_EQ(p.editedAudioElements().back()->type, dj::audio::AudioElement_DeckB);
    EXPECT_EQ(p.editedAudioElements().back()->channel, 2);
    // Routes from index 3 up to the one before the last are the added Masters on ch0. The check
    // shows that the last row's edits touched no other route.
    for (std::size_t i = 3; i + 1 < p.editedAudioElements().size(); ++i) {
        EXPECT_EQ(p.editedAudioElements()[i]->type, dj::audio::AudioElement_Master) << i;
        EXPECT_EQ(p.editedAudioElements()[i]->channel, 0) << i;
    }
}

TEST_F(AudioPageTest, TheMonoBoxesSplitAndMergeTheRoutesAndRebuildTheRows)
{
    twoCards();
    settings_audio& p = open();
    // Each stereo output route is split into two mono routes, mono0 on channel c and mono1 on c+1.
    // The input route stays stereo.
    control<QCheckBox>("_monoOutputsCheckBox")->setChecked(true);
    EXPECT_EQ(edited(), "Master mono0 alsa:a:0 ch0 | Master mono1 alsa:a:0 ch1 | Headphones mono0 alsa:a:0 ch2 | "
                        "Headphones mono1 alsa:a:0 ch3 | Deck A stereo alsa:a:0 ch0 in");
    ASSERT_EQ(p.audioElementWidgets().size(), 5);
    EXPECT_FALSE(box(p.audioElementWidgets()[0], "comboMonoType")->isHidden());
    // The second row is Master's mono1 half, on ch1, shown as "Output 2".
    EXPECT_EQ(box(p.audioElementWidgets()[1], "comboChannel")->currentText(), QStringLiteral("Output 2"));

    // Deck A splits in two as well, so 5 rows become 6.
    control<QCheckBox>("_monoInputsCheckBox")->setChecked(true);
    EXPECT_EQ(p.audioElementWidgets().size(), 6);
    control<QCheckBox>("_monoOutputsCheckBox")->setChecked(false);
    control<QCheckBox>("_monoInputsCheckBox")->setChecked(false);
    // Unchecking both boxes merges the halves back into the original three stereo routes.
    EXPECT_EQ(edited(), "Master stereo alsa:a:0 ch0 | Headphones stereo alsa:a:0 ch2 | Deck A stereo alsa:a:0 ch0 in");
    EXPECT_EQ(p.audioElementWidgets().size(), 3);
    EXPECT_TRUE(box(p.audioElementWidgets()[0], "comboMonoType")->isHidden());
}

TEST_F(AudioPageTest, AnAddedInputRouteTakesTheInputOfTheSameHardware)
{
    // The playback and capture devices share the last argument "card-d", which makes them the same
    // hardware. Card B has none.
    fake->add(card("alsa:d:0", "Card D", 2, 0, "card-d"));
    fake->add(card("alsa:d:1", "Card D capture", 0, 4, "card-d"));
    fake->add(card("alsa:b:0", "Card B", 2, 0));
    list();
    settings_audio& p = open();
    ASSERT_EQ(deviceBox()->currentText(), QStringLiteral("Card D"));
    // The defaults put the decks on the capture device of Card D: Deck A on ch0 and Deck B on ch2
    // of its 4 inputs.
    EXPECT_EQ(edited(), "Master stereo alsa:d:0 ch0 | Deck A stereo alsa:d:1 ch0 in | Deck B stereo alsa:d:1 ch2 in");
    // The added input route uses the capture device of the same hardware, as Deck A on ch0.
    QTest::mouseClick(control<QPushButton>("_addInputsPushButton"), Qt::LeftButton);
    ASSERT_EQ(p.editedAudioElements().size(), 4u);
    EXPECT_EQ(described({*p.editedAudioElements().back()}), "Deck A stereo alsa:d:1 ch0 in");
    EXPECT_EQ(control<QWidget>("Iscrollareawidget")->findChildren<AudioElementWidget*>().size(), 3);

    deviceBox()->setCurrentIndex(deviceBox()->findText(QStringLiteral("Card B")));
    EXPECT_EQ(edited(), "Master stereo alsa:b:0 ch0");
    QTest::mouseClick(control<QPushButton>("_addInputsPushButton"), Qt::LeftButton);
    // Card B has no input device, so the click adds no route.
    EXPECT_EQ(edited(), "Master stereo alsa:b:0 ch0") << "no input device of Card B";
}

// ------------------------------------------------------------------ rows

class RouteRowTest : public AudioPageTest {
protected:
    // Adds two output cards and two input cards. Card Q, with 4 outputs, comes first among the
    // outputs.
    void SetUp() override
    {
        AudioPageTest::SetUp();
        fake->add(card("alsa:q:0", "Card Q", 4, 0));
        fake->add(card("alsa:t:0", "Card T", 3, 0));
        fake->add(card("alsa:m:0", "Mic One", 0, 1));
        fake->add(card("alsa:i:0", "Duo In", 0, 2));
        list();
        // GetDevices is called after list(), so the routing layer's device lists hold these cards
        // before any row is built.
        AudioRouting::GetDevices();
    }
    static QSharedPointer<AudioDevice> listed(const QString& name, bool input)
    {
        // Searches a copy of the input or output list by name. An empty pointer is returned when
        // no device has that name.
        for (const auto& d : input ? AudioRouting::copyInputDevices() : AudioRouting::copyOutputDevices()) {
            if (d->name() == name)
                return d;
        }
        return {};
    }
    static QStringList items(QComboBox* box)
    {
        QStringList all;
        // Each item is written as "text=data", so a box's texts and values are compared together.
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
        return all;
    }
};

TEST_F(RouteRowTest, EachRowOffersWhatItsRouteAndDeviceAllow)
{
    // One row fill per case. The route is built from type, mono, device, input and channel, and
    // the rest is what the row must show and leave in the route.
    struct Case {
        const char* what;
        int type;
        bool mono;
        QString device;
        bool input;
        int channel;
        // An empty list skips the check of the box's items, and so does an empty channels list.
        QStringList types;  // empty: not checked
        QStringList channels;
        int typeShown;  // the type box's data
        int routeType;  // the route's type after the fill
        int routeChannel;
        QString routeDevice;
        bool monoTypeShown;
    } cases[] = {
        {"an input row offers the decks only and shows Deck A for Master",
         0,
         false,
         "Duo In",
         true,
         0,
         {"Deck A=2", "Deck B=3"},
         {"Inputs 1&2=0"},
         2,
         0,
         0,
         "Duo In",
         false},
        {"four outputs in pairs",
         1,
         false,
         "Card Q",
         false,
         2,
         {"Master=0", "Headphones=1", "Deck A=2", "Deck B=3"},
         {"Outputs 1&2=0", "Outputs 3&4=2"},
         1,
         1,
         2,
         "Card Q",
         false},
        {"three outputs give the same two pairs",
         0,
         false,
         "Card T",
         false,
         0,
         {},
         {"Outputs 1&2=0", "Outputs 3&4=2"},
         0,
         0,
         0,
         "Card T",
         false},
        {"a stereo input on one channel", 2, false, "Mic One", true, 0, {}, {"Input 1=0"}, 2, 2, 0, "Mic One", false},
        {"a mono input on two channels",
         3,
         true,
         "Duo In",
         true,
         1,
         {},
         {"Input 1=0", "Input 2=1"},
         3,
         3,
         1,
         "Duo In",
         true},
        {"an unoffered channel moves to the first item",
         0,
         false,
         "Card Q",
         false,
         6,
         {},
         {},
         0,
         0,
         0,
         "Card Q",
         false},
        {"an unlisted device moves to the first listed", 0, true, "Gone", false, 1, {}, {}, 0, 0, 1, "Card Q", true},
    };
    // Each case builds its own list and row, so the rows do not share state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSharedPointer<AudioDevice> device = listed(c.device, c.input);
        // A device missing from the lists is made up with the id "alsa:gone:0". The "Gone" case
        // uses this to test the move to the first listed device.
        if (!device)
            device = orvane::test::audio::device(c.device, QStringLiteral("alsa:gone:0"), c.input);
        dj::audio::EditedAudioElements list;
        list.push_back(
            std::make_unique<AudioElement>(dj::audio::AudioElementType(c.type), c.mono, 0, device, c.channel));
        // The row gets the list and its route's pointer. Building it fills the boxes and may
        // rewrite the route in place, which the checks below read back.
        AudioElementWidget row(&list, list.front().get());
        if (!c.types.isEmpty()) {
            EXPECT_EQ(items(box(&row, "comboType")), c.types);
        }
        if (!c.channels.isEmpty()) {
            EXPECT_EQ(items(box(&row, "comboChannel")), c.channels);
        }
        EXPECT_EQ(box(&row, "comboType")->currentData().toInt(), c.typeShown);
        // In the first case an input Master is shown as Deck A (2), but the route's type stays 0.
        EXPECT_EQ(int(list.front()->type), c.routeType);
        // Card Q offers channels 0 and 2, so channel 6 is not offered and moves to the first item,
        // 0.
        EXPECT_EQ(list.front()->channel, c.routeChannel);
        EXPECT_EQ(list.front()->device->name(), c.routeDevice);
        // Pointers are compared: the route must now hold the object from the routing list, not a
        // copy with the same name.
        EXPECT_EQ(list.front()->device, listed(c.routeDevice, c.input)) << "the listed object";
        EXPECT_EQ(!box(&row, "comboMonoType")->isHidden(), c.monoTypeShown);
        EXPECT_TRUE(box(&row, "comboSoundcard")->isHidden());
    }
}

TEST_F(RouteRowTest, ARowWhoseRouteLeftTheListEditsNothing)
{
    dj::audio::EditedAudioElements list;
    list.push_back(
        std::make_unique<AudioElement>(dj::audio::AudioElement_Master, false, 0, listed("Card Q", false), 0));
    AudioElementWidget row(&list, list.front().get());
    // A copy of the route is kept to check later that nothing changed it.
    const AudioElement kept = *list.front();
    list.push_back(std::make_unique<AudioElement>(kept));
    // Erasing the first entry destroys the row's own route. The copy stays as the only entry.
    list.erase(list.begin());  // the row's own route is gone; another one stays
    // Editing the orphaned row must write to no route in the list.
    box(&row, "comboChannel")->setCurrentIndex(1);
    EXPECT_TRUE(*list.front() == kept);
    // The expected counts for the orphaned row: an empty type box and three entries in the mono
    // type box.
    EXPECT_EQ(box(&row, "comboType")->count(), 0);
    EXPECT_EQ(box(&row, "comboMonoType")->count(), 3);
}

}  // namespace orvane::test::audio::settings_page
