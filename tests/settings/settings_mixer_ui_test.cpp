// The mixer settings page over a fresh settings store: what a first start
// writes and publishes, stored curves good and bad, the presets as the engine
// receives them, Ok and Cancel of the real settings window, and the
// high-performance notices.
#include "settings/settings_mixer_ui.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"
#include "settings/hover_points.h"
#include "settings/mixer_widget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dj::settings_mixer_ui;
using Map = QMap<QString, QString>;

// Reads one plain mixer value from the settings store by key.
QString setting(const char* key)
{
    return dj::settings_manager::instance()->get_property(dj::SETTINGS_mixer, QString::fromLatin1(key));
}

// Reads a curve, which the store keeps as a map from point keys such as "L0" to "x,y" strings.
Map curveSetting(const char* key)
{
    return dj::settings_manager::instance()->get_advanced_property(dj::SETTINGS_mixer, QString::fromLatin1(key));
}

// Writes a curve map straight into the store, so that a page built afterwards reads it as stored.
void storeCurve(const char* key, const Map& map)
{
    dj::settings_manager::instance()->set_advanced_property(dj::SETTINGS_mixer, QString::fromLatin1(key), map);
}

// Turns editor points into what the engine is expected to receive: each coordinate is halved, so
// the editor's 0..200 range becomes 0..100; for example (166,200) becomes (83,100).
QList<QPointF> halved(const QPolygonF& editorPoints)
{
    QList<QPointF> curve;
    for (const QPointF& p : editorPoints)
        curve.append(p / 2.0);
    return curve;
}

// The Mix preset as the store keeps it: deck A's points under L0..L3 and deck B's under R0..R3,
// each "x,y" in editor coordinates. A first start is expected to write exactly these maps.
const Map kMixA = {{"L0", "0,0"}, {"L1", "120,0"}, {"L2", "166,200"}, {"L3", "200,200"}};
const Map kMixB = {{"R0", "0,200"}, {"R1", "33,200"}, {"R2", "80,0"}, {"R3", "200,0"}};

// Fixture that builds the mixer page over a fresh store and resets the published mixer and general
// values around each test, so values published by one test do not reach the next.
class MixerPage : public orvane::test::SettingsPageTest<settings_mixer_ui> {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        // The hub is reset here as well as in TearDown, so each test starts from default published
        // values.
        resetHub();
    }
    void TearDown() override
    {
        // The page is destroyed before the store it writes to is torn down.
        built.reset();
        SettingsStoreTest::TearDown();
        resetHub();
    }
    static void resetHub()
    {
        dj::global_settings.mixer.set(dj::cfg_mixer{});
        dj::global_settings.general.set(dj::cfg_general{});
    }
    // Builds a new page, replacing any earlier one; building alone is what these tests treat as a
    // start.
    settings_mixer_ui& build()
    {
        built = std::make_unique<settings_mixer_ui>();
        return *built;
    }
    MixerWidget* canvas() const { return control<MixerWidget>("m_CrossFader"); }

};

TEST_F(MixerPage, FirstStartStoresAndPublishesTheMixDefaults)
{
    build();
    // With an empty store, building the page alone writes the defaults: the Mix crossfader (type
    // 0), its two curves, EQ type 0, autogain on and both gain limits.
    EXPECT_EQ(setting("crossfader_type"), QStringLiteral("0"));
    EXPECT_EQ(curveSetting("crossfader_deck_a"), kMixA);
    EXPECT_EQ(curveSetting("crossfader_deck_b"), kMixB);
    EXPECT_EQ(setting("eq_type"), QStringLiteral("0"));
    EXPECT_EQ(setting("autogain"), QStringLiteral("1"));
    EXPECT_EQ(setting("gain_lower_limit"), QStringLiteral("90"));
    EXPECT_EQ(setting("gain_upper_limit"), QStringLiteral("80"));
    EXPECT_TRUE(control<QRadioButton>("radioMix")->isChecked());

    // The same defaults are published to the engine; the stored lower limit 90 arrives as -90,
    // while the upper limit 80 keeps its sign.
    const dj::cfg_mixer published = dj::global_settings.mixer.get();
    EXPECT_EQ(published.crossfader_type, 0);
    EXPECT_EQ(published.curve_a, halved(settings_mixer_ui::presetCurveA(0)));
    EXPECT_EQ(published.curve_b, halved(settings_mixer_ui::presetCurveB(0)));
    EXPECT_TRUE(published.autogain);
    EXPECT_EQ(published.gain_lower_limit, -90);
    EXPECT_EQ(published.gain_upper_limit, 80);
    EXPECT_FALSE(control<QWidget>("frameGain")->isVisibleTo(built.get()));

    // Storing again without changes changes nothing.
    const QByteArray before =
        dj::settings_manager::instance()->get_property(dj::SETTINGS_mixer, "gain_lower_limit").toUtf8();
    // Ok with nothing changed must leave the stored text byte for byte as it was, and the curve
    // and type too.
    ok();
    EXPECT_EQ(setting("gain_lower_limit").toUtf8(), before);
    EXPECT_EQ(curveSetting("crossfader_deck_a"), kMixA);
    EXPECT_EQ(setting("crossfader_type"), QStringLiteral("0"));
}

TEST_F(MixerPage, StoredCurvesGoodAndBad)
{
    // Each case seeds the store with a type and two curves, builds the page, and checks what deck
    // A's editor shows and which type is published and stored back.
    struct Case {
        const char* what;
        Map a;
        Map b;
        QString type;
        QPolygonF shownA;  // empty: the Mix fallback
        int publishedType;
    };
    // Bad curves (a point without a comma, a fraction, a single point) fall back to Mix and type
    // 0; the unsorted curve is shown sorted with its last point moved from 150,200 to 200,200; a
    // type of 7 with good curves is published and stored as 2.
    const Case cases[] = {
        {"two points per deck",
         {{"L0", "0,0"}, {"L1", "200,200"}},
         {{"R0", "0,200"}, {"R1", "200,0"}},
         "2",
         {{0, 0}, {200, 200}},
         2},
        {"an unsorted curve stopping at 150",
         {{"L0", "100,0"}, {"L1", "0,0"}, {"L2", "150,200"}},
         kMixB,
         "2",
         {{0, 0}, {100, 0}, {200, 200}},
         2},
        {"a point without a comma", {{"L0", "0,0"}, {"L1", "120"}, {"L2", "200,200"}}, kMixB, "2", {}, 0},
        {"a fraction", {{"L0", "0,0"}, {"L1", "12.5,0"}, {"L2", "200,200"}}, kMixB, "1", {}, 0},
        {"a single point", {{"L0", "0,0"}}, kMixB, "1", {}, 0},
        {"a type outside 0..3 with good curves", kMixA, kMixB, "7", settings_mixer_ui::presetCurveA(0), 2},
    };
    for (const Case& c : cases) {
        // Every case starts with no page, an emptied store and no settings files, so values from
        // the previous case cannot leak in.
        built.reset();
        dropStore();
        removeSettingsFiles();
        dj::settings_manager::instance()->set_property(dj::SETTINGS_mixer, QStringLiteral("crossfader_type"), c.type);
        storeCurve("crossfader_deck_a", c.a);
        storeCurve("crossfader_deck_b", c.b);
        build();
        // An empty shownA means the page is expected to show the Mix preset's deck A curve.
        const QPolygonF expected = c.shownA.isEmpty() ? settings_mixer_ui::presetCurveA(0) : c.shownA;
        EXPECT_EQ(canvas()->deckAEditor()->points(), expected) << c.what;
        const QVector<unsigned> locks = canvas()->deckAEditor()->locks();
        // Whatever curve is shown, its first point is locked to the left edge and its last to the
        // right.
        ASSERT_FALSE(locks.isEmpty()) << c.what;
        EXPECT_EQ(locks.first(), unsigned(HoverPoints::LockToLeft)) << c.what;
        EXPECT_EQ(locks.last(), unsigned(HoverPoints::LockToRight)) << c.what;
        EXPECT_EQ(dj::global_settings.mixer.get().crossfader_type, c.publishedType) << c.what;
        // The published type is also written back to the store, so a bad stored type is replaced.
        EXPECT_EQ(setting("crossfader_type"), QString::number(c.publishedType)) << c.what;
    }
}

TEST_F(MixerPage, AShorterCurveReplacesEveryStoredPoint)
{
    // A six-point stored curve replaced by a four-point preset must lose L4 and L5 as well, not
    // only have L0..L3 overwritten.
    storeCurve(
        "crossfader_deck_a",
        {{"L0", "0,0"}, {"L1", "40,0"}, {"L2", "80,20"}, {"L3", "120,60"}, {"L4", "160,100"}, {"L5", "200,200"}});
    storeCurve("crossfader_deck_b", kMixB);
    dj::settings_manager::instance()->set_property(dj::SETTINGS_mixer, QStringLiteral("crossfader_type"), "2");
    build();
    // Building the page leaves the six stored points in place; only Ok with another preset
    // rewrites them.
    EXPECT_EQ(curveSetting("crossfader_deck_a").size(), 6);
    control<QRadioButton>("radioScratch")->setChecked(true);
    ok();
    // Scratch's deck A as stored: four points, so the map holds exactly L0..L3.
    EXPECT_EQ(curveSetting("crossfader_deck_a"),
              (Map{{"L0", "0,0"}, {"L1", "100,0"}, {"L2", "171,0"}, {"L3", "200,200"}}));
}

TEST_F(MixerPage, EveryPresetReachesTheEngineHalved)
{
    build();
    // Spies on the page's signal that carries the values to the engine.
    QSignalSpy sent(built.get(), &settings_mixer_ui::MixerValuesChanged);
    const std::pair<const char*, int> presets[] = {
        {"radioScratch", 1}, {"radioHamster", 3}, {"radioCustom", 2}, {"radioMix", 0}};
    // Each preset is chosen and confirmed in turn, ending with Mix, so every type passes through
    // Ok once.
    for (const auto& [radio, type] : presets) {
        control<QRadioButton>(radio)->setChecked(true);
        ok();
        const dj::cfg_mixer published = dj::global_settings.mixer.get();
        EXPECT_EQ(published.crossfader_type, type) << radio;
        EXPECT_EQ(published.curve_a, halved(settings_mixer_ui::presetCurveA(type))) << radio;
        EXPECT_EQ(published.curve_b, halved(settings_mixer_ui::presetCurveB(type))) << radio;
        ASSERT_FALSE(sent.isEmpty());
        // The last signal sent carries exactly the values published to the hub.
        EXPECT_EQ(sent.takeLast().at(0).value<dj::cfg_mixer>(), published) << radio;
        // Only the Custom preset (type 2) leaves deck A's points editable.
        EXPECT_EQ(canvas()->deckAEditor()->editable(), type == 2) << radio;
    }
    // Hamster's curves are Scratch's with the decks swapped.
    EXPECT_EQ(settings_mixer_ui::presetCurveA(3), settings_mixer_ui::presetCurveB(1));
    EXPECT_EQ(settings_mixer_ui::presetCurveB(3), settings_mixer_ui::presetCurveA(1));
}

TEST_F(MixerPage, HighPerformanceNotices)
{
    build();
    auto* combo = control<QComboBox>("_eqTypeComboBox");
    // Index 2 confirmed with Ok gives a published EQ type of 2 before the notices begin.
    combo->setCurrentIndex(2);
    ok();  // published EQ type 2
    // Imitates a performance change: sets the general high-performance flag, with inForce also the
    // in-force flag, then announces the given category.
    const auto notice = [](bool high, dj::SettingsCategory_enum cat, bool inForce) {
        dj::global_settings.general.update([&](dj::cfg_general& g) {
            g.high_performance = high;
            if (inForce)
                g.high_performance_in_force = high;
        });
        emit dj::global_settings.settings_changed(cat);
    };
    // High performance off as a notice only: the combo shows "Low Performance" and is disabled,
    // while the stored EQ type stays 2.
    notice(false, dj::SETTINGS_high_performance, false);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Low Performance"));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(setting("eq_type"), QStringLiteral("2"));

    // Back on, the combo returns to the published type and is enabled again.
    notice(true, dj::SETTINGS_high_performance, false);
    EXPECT_EQ(combo->currentIndex(), 2);  // the published type again
    EXPECT_TRUE(combo->isEnabled());

    // The spy starts here, so only the signals of the in-force notice are counted.
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    // Low performance in force: the page itself stores and publishes EQ type 3 and emits a mixer
    // change while still handling the notice, so that change is recorded before the test's own.
    notice(false, dj::SETTINGS_notice_19, true);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Low Performance"));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(setting("eq_type"), QStringLiteral("3"));  // stored without Ok
    EXPECT_EQ(dj::global_settings.mixer.get().eq_type, 3);
    ASSERT_EQ(changes.count(), 2);  // the page's 11 (sent while handling it) and the test's notice
    EXPECT_EQ(changes.at(0).at(0).value<dj::SettingsCategory_enum>(), dj::SETTINGS_mixer);

    // High performance again enables the combo, which now shows the entry for the stored type 3.
    notice(true, dj::SETTINGS_high_performance, false);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Normal (-36dB/+12dB)"));
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(setting("eq_type"), QStringLiteral("3"));  // until Ok
}

// The page registered as the start-up does, in the real settings window.
class MixerPageInWindow : public MixerPage {
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        dj::install_settings_window();
        page = new settings_mixer_ui();
        dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_mixer, page);
        dj::settings_manager::instance()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        window->enableWindow(page);
    }
    void TearDown() override
    {
        MixerPage::TearDown();
        // The installed window factory is cleared so the next test starts without it.
        dj::settings_manager::set_window_factory({});
    }
    template <typename T>
    T* pageControl(const char* name) const
    {
        // Controls are looked up under the page shown in the window, not under the fixture's built
        // page, which these tests never build.
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Sends a press and then a release to the button as two separate events.
    void press(QPushButton* button)
    {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    settings_mixer_ui* page = nullptr;  // owned by the store
    dj::settings_window* window = nullptr;
};

TEST_F(MixerPageInWindow, OkOnScratchStoresPublishesAndSendsOnce)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    QSignalSpy sent(page, &settings_mixer_ui::MixerValuesChanged);
    QTest::mouseClick(pageControl<QRadioButton>("radioScratch"), Qt::LeftButton);
    // Clicking a radio button alone changes nothing in the store.
    EXPECT_EQ(setting("crossfader_type"), QStringLiteral("0"));  // nothing before Ok
    press(window->ok_button());

    // Ok closes the window, stores type 1 and Scratch's deck A curve, publishes type 1, and emits
    // exactly one mixer change and one engine signal.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(setting("crossfader_type"), QStringLiteral("1"));
    EXPECT_EQ(curveSetting("crossfader_deck_a"),
              (Map{{"L0", "0,0"}, {"L1", "100,0"}, {"L2", "171,0"}, {"L3", "200,200"}}));
    EXPECT_EQ(dj::global_settings.mixer.get().crossfader_type, 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<dj::SettingsCategory_enum>(), dj::SETTINGS_mixer);
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(MixerPageInWindow, ACustomDragThenCancelKeepsTheStoredCurve)
{
    // A first Ok with Custom chosen stores the curve that the later Cancel must keep.
    QTest::mouseClick(pageControl<QRadioButton>("radioCustom"), Qt::LeftButton);
    press(window->ok_button());
    const Map stored = curveSetting("crossfader_deck_a");
    const dj::cfg_mixer published = dj::global_settings.mixer.get();

    // The window is reopened for the drag.
    dj::settings_manager::instance()->show_settings_window(true);
    window->enableWindow(page);
    MixerWidget* canvas = pageControl<MixerWidget>("m_CrossFader");
    // The spy starts after the first Ok, so its count covers only the drag and the Cancel.
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    // Sent to the canvas itself: the window's frame may lie over its top row.
    const auto send = [canvas](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
        // The global position is derived from the canvas, so the event is consistent wherever the
        // window lies.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    // Deck A's last point (the others lie on deck B's line, whose editor sees
    // the press first); pinned to the right edge, it moves only up.
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {200, 200});
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {150, 120});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {150, 120});
    // The point dragged to (150,120) ends at (200,120): its x stays on the right edge and only y
    // follows.
    EXPECT_EQ(canvas->deckAEditor()->points()[3], QPointF(200, 120));
    press(window->cancel_button());

    // Cancel leaves the stored curve and the published values untouched and emits no change.
    EXPECT_EQ(curveSetting("crossfader_deck_a"), stored);
    EXPECT_EQ(dj::global_settings.mixer.get(), published);
    EXPECT_EQ(changes.count(), 0);
    dj::settings_manager::instance()->show_settings_window(true);  // reopening shows the stored curve
    // After reopening, the editor shows the Custom preset's curve again, not the dragged one.
    EXPECT_EQ(canvas->deckAEditor()->points(), settings_mixer_ui::presetCurveA(2));
}

}  // namespace
