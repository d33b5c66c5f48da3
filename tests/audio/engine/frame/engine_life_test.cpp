// The engine's life against a settings file: what it restores, the effect
// order of the banks and its replay, the effects page with "-debug", and
// what it stores at shut-down.
#include "audio/engine/frame/engine_test_support.h"

#include "app/core/gui_services.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "audio/effects/effect_config.h"
#include "app/core/settings_window.h"
#include "app/vocabulary/vocabulary.h"
#include "ui_settings_effects.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <functional>
#include <numeric>

namespace orvane::test::engine {
namespace {

// Reads one stored value from the settings singleton, by category and Latin-1 key.
QString lifeStored(dj::SettingsCategory_enum category, const char* key)
{
    return dj::settings_manager::instance()->get_property(category, QString::fromLatin1(key));
}

void lifeStore(dj::SettingsCategory_enum category, const char* key, const QString& value)
{
    dj::settings_manager::instance()->set_property(category, QString::fromLatin1(key), value);
}

// Fixture for the engine's life: it fixes the decks' bank sizes, counts the master effects and can
// record each command the engine replays to a deck.
class EngineLifeTest : public EngineTest {
protected:
    // Five effects in bank 0 and four in bank 1 (without effect objects)
    // before the copies of the master list join them.
    void configureDeck(ScriptedDeck& deck) override
    {
        deck.bankEffects[0].resize(5);
        deck.bankEffects[1].resize(4);
    }
    // Counted from a freshly made EffectConfig. Bank 0 then holds 5 + masters() effects and bank 1
    // holds 4 + masters(), which is how the tests below predict the orders.
    static int masters() { return dj::audio::EffectConfig().getEffectNames().size(); }

    struct Replayed {
        int action;
        int channel;
        double number;
        int extra;
    };
    void recordReplay()
    {
        // Each command the engine passes through the probe is appended to replayed, keeping the
        // action, channel, numeric value and the extra as an int. Installing it before
        // makeEngine() captures the replay done during construction.
        probe = [this](dj::audio::CommandFamily, dj::UIActionEnum a, int c, dj::audio::BassStream*,
                       const dj::control_value& v) { replayed.push_back({int(a), c, v.value, v.extra.toInt()}); };
    }
    std::vector<Replayed> replayed;
};

TEST_F(EngineLifeTest, VolumesAndPitchRangeRestoredAndStored)
{
    struct Case {
        const char* headphone;
        const char* master;
        const char* pitchRange;
        double headphoneValue;
        double masterValue;
        int range;
        const char* headphoneStored;
        const char* masterStored;
    };
    // Rows are read through the code as follows. Unparsable, NaN or infinite volumes become 1.
    // Volumes outside [0,1] are clamped, so 1.5 gives 1 and -2 gives 0. The pitch range is clamped
    // to the table's 0..9, and unparsable text gives 0. The headphone volume passes through float
    // and is stored with six significant digits: 0.123456789 gives "0.123457".
    const Case cases[] = {
        {"0.25", "0.5", "3", 0.25, 0.5, 3, "0.25", "0.5"},
        {"loud", "", "abc", 1.0, 1.0, 0, "1", "1"},
        {"0.123456789", "0.75", "42", double(0.123456789f), 0.75, 9, "0.123457", "0.75"},
        {"1.5", "-2", "-3", 1.0, 0.0, 0, "1", "0"},
        {"nan", "inf", "9", 1.0, 1.0, 9, "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headphone) + " / " + c.master + " / " + c.pitchRange);
        lifeStore(dj::SETTINGS_audio, "headphone-volume", QString::fromLatin1(c.headphone));
        lifeStore(dj::SETTINGS_audio, "master-volume", QString::fromLatin1(c.master));
        lifeStore(dj::SETTINGS_audio, "pitch-range", QString::fromLatin1(c.pitchRange));
        // The engine reads the three stored values while it is constructed.
        makeEngine();
        EXPECT_FLOAT_EQ(engine->getMasterVolume(), float(c.masterValue));
        EXPECT_FLOAT_EQ(engine->masterVolumeLevel(), float(c.masterValue));
        EXPECT_EQ(engine->getPitchRange(), c.range);
        // Each deck's pitch limits are plus and minus the table entry at the restored index.
        const double range = dj::pitch_range[std::size_t(c.range)];
        for (ScriptedDeck* deck : decks) {
            EXPECT_EQ(deck->pitch.min, -range);
            EXPECT_EQ(deck->pitch.max, range);
        }
        // The pitch range is written back already during construction (clamped 42 gives "9"). The
        // volumes are written back only when the engine is destroyed on the next line.
        EXPECT_EQ(lifeStored(dj::SETTINGS_audio, "pitch-range"), QString::number(c.range));
        engine.reset();
        EXPECT_EQ(lifeStored(dj::SETTINGS_audio, "headphone-volume"), QString::fromLatin1(c.headphoneStored));
        EXPECT_EQ(lifeStored(dj::SETTINGS_audio, "master-volume"), QString::fromLatin1(c.masterStored));
    }
}

TEST_F(EngineLifeTest, PitchRangeClampsThePitchAndIsAnnounced)
{
    makeEngine();
    // Deck 1 gets a positive value and deck 2 a value below any range, so both ends of the clamp
    // are exercised.
    decks[0]->pitch.value = 12.0;
    decks[1]->pitch.value = -40.0;
    inEngine([&] { engine->setPitchRange(1); });
    const double range = dj::pitch_range[1];
    // A value inside the new range is kept; one outside is clamped to the nearer limit.
    EXPECT_EQ(decks[0]->pitch.value, std::min(12.0, range));
    EXPECT_EQ(decks[1]->pitch.value, -range);
    // The change is announced once, on channel 0, with the new table index.
    const auto sent = log.take("property", dj::AUDIO_pitch_range);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].value.toInt(), 1);
    // Index 10 is one past the table's last entry (9). It is clamped and stored at once.
    inEngine([&] { engine->setPitchRange(10); });
    EXPECT_EQ(engine->getPitchRange(), 9) << "outside the table: clamped";
    EXPECT_EQ(lifeStored(dj::SETTINGS_audio, "pitch-range"), QStringLiteral("9"));
}

TEST_F(EngineLifeTest, EffectOrderFromTheSettingsAndItsReplay)
{
    // n is bank 0's length: its five own effects plus one copy of each master.
    const int n = 5 + masters();  // bank 0's effects
    // Each value holds an effect index, optionally followed by a lower and an upper limit. In
    // turn, the out-of-range indices n + 2, -1 and n + 4 become n - 1, n - 2 and n - 3.
    const QMap<QString, QString> bank1 = {
        {QStringLiteral("effect0"), QStringLiteral("2 100 200")},
        {QStringLiteral("effect1"), QString::number(n + 2)},              // past the end: n - 1
        {QStringLiteral("effect2"), QStringLiteral("-1 5 6")},            // negative: n - 2
        {QStringLiteral("effect3"), QStringLiteral("3")},
        {QStringLiteral("effect4"), QStringLiteral("%1 1").arg(n + 4)},   // n - 3; two words: no limits
        {QStringLiteral("effect%1").arg(n), QStringLiteral("1")},         // beyond the bank's effects: not read
    };
    const QMap<QString, QString> bank2 = {
        {QStringLiteral("effect1"), QStringLiteral("1 40 50")},  // effect0 absent: the list starts here
    };
    auto* settings = dj::settings_manager::instance();
    // "FX-effect-1" feeds bank 0 and "FX-effect-2" feeds bank 1.
    settings->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-1"), bank1);
    settings->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-2"), bank2);
    recordReplay();
    makeEngine();
    for (ScriptedDeck* deck : decks) {
        // Every deck gets the same order. The "effect<n>" key, past bank 0's length, adds nothing.
        EXPECT_EQ(deck->effectOrder[0], (QVector<int>{2, n - 1, n - 2, 3, n - 3}));
        EXPECT_EQ(deck->effectOrder[1], (QVector<int>{1}));
        // Wetness 1, loop selection 4 and an armed magnet are what the new engine sets; no stored
        // value feeds them here.
        EXPECT_EQ(deck->bankWetness[0].value, 1.0);
        EXPECT_EQ(deck->loopSelection, 4.0);
        EXPECT_EQ(deck->loopLengthBeats, 0.0) << "no loop length remembered yet";
        EXPECT_TRUE(deck->magnetArmed);
    }
    // Deck 1 starts on crossfader side 1 and deck 2 on side 2.
    EXPECT_EQ(decks[0]->crossfaderSide, 1);
    EXPECT_EQ(decks[1]->crossfaderSide, 2);

    // Bank 0 on channel 1 (deck 1's list): three slots; bank 1 on channel 2
    // (deck 2's list): only the slot its list holds.
    const int select = dj::ACTION_effect_select;
    const int limits = dj::ACTION_set_limits_param1;
    // Each replayed slot gives a select command, with number = slot and extra = effect index. It
    // then gives two limit commands: the lower one with extra = -slot and the upper one with extra
    // = +slot. Slot 2 traced: effect1 stored only an index, so its limits fall back to 0 and
    // 32766, while effect2's "5 6" is kept.
    const std::vector<std::array<double, 4>> want = {
        {double(select), 1, 1, 2}, {double(limits), 1, 100, -1},  {double(limits), 1, 200, 1},
        {double(select), 1, 2, double(n - 1)}, {double(limits), 1, 0, -2},    {double(limits), 1, 32766, 2},
        {double(select), 1, 3, double(n - 2)}, {double(limits), 1, 5, -3},    {double(limits), 1, 6, 3},
        {double(select), 2, 1, 1}, {double(limits), 2, 0, -1},    {double(limits), 2, 32766, 1},
    };
    // Flattened to arrays so the whole replay can be compared in one expectation.
    std::vector<std::array<double, 4>> got;
    for (const Replayed& r : replayed)
        got.push_back({double(r.action), double(r.channel), r.number, double(r.extra)});
    EXPECT_EQ(got, want);
}

TEST_F(EngineLifeTest, EffectResetOrAbsentOrderCountsUp)
{
    // In the reset round "FX-reset" is set next to a stored bank 0 order, and that order must be
    // ignored. In the second round nothing is stored. Both rounds must give the counting order.
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "FX-reset" : "nothing stored");
        if (reset) {
            lifeStore(dj::SETTINGS_general, "FX-reset", QStringLiteral("1"));
            dj::settings_manager::instance()->set_advanced_property(
                dj::SETTINGS_audio, QStringLiteral("FX-effect-1"),
                QMap<QString, QString>{{QStringLiteral("effect0"), QStringLiteral("4 1 2")}});
        }
        replayed.clear();
        recordReplay();
        makeEngine();
        // With no usable order, bank 0 is 0, 1, …, n - 1, and bank 1 is the same one entry shorter
        // (4 + masters()).
        QVector<int> counting(5 + masters());
        std::iota(counting.begin(), counting.end(), 0);
        EXPECT_EQ(decks[0]->effectOrder[0], counting);
        counting.removeLast();
        EXPECT_EQ(decks[1]->effectOrder[1], counting);
        // The count is 2 banks × 3 replayed slots × (one select + two limits) = 18.
        ASSERT_EQ(replayed.size(), 18u);
        // Entries 1 and 2 are slot 1's lower and upper limits. Even in the reset round, where "4 1
        // 2" was stored, the defaults 0 and 32766 are used.
        EXPECT_EQ(replayed[1].number, 0.0) << "no stored limits";
        EXPECT_EQ(replayed[2].number, 32766.0);
        engine.reset();
        freshEngineSettings();
    }
}

TEST_F(EngineLifeTest, EffectsPageOnlyWithDebugArgument)
{
    // The settings-window factory is installed for this test and emptied again at the end.
    dj::install_settings_window();
    // QStringList::contains() matches whole entries, so "-debugger" does not count as "-debug".
    for (const QStringList& arguments : {QStringList{QStringLiteral("orvane"), QStringLiteral("-debugger")},
                                         QStringList{QStringLiteral("orvane"), QStringLiteral("-debug")}}) {
        const bool debug = arguments.contains(QStringLiteral("-debug"));
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        makeEngine(nullptr, arguments);
        auto* page = dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_effects);
        if (debug) {
            auto* effects = qobject_cast<dj::audio::settings_effects*>(page);
            ASSERT_NE(effects, nullptr);
            EXPECT_EQ(effects->category(), dj::SETTINGS_effects);
            EXPECT_NE(effects->effectConfig(), nullptr);
        } else {
            EXPECT_EQ(page, nullptr);
        }
        // With "-debug" every loaded bit crusher master has its pane, without
        // it no pane exists.
        int crushers = 0;
        // getEffect() is walked from index 0 until it returns null, and the bit crusher filters of
        // every master are counted.
        for (int i = 0; dj::audio::CAudioEffectChain* effect = engine->effectConfig()->getEffect(i); ++i) {
            for (dj::audio::FxFilterBase* filter : effect->getFilterList())
                crushers += qobject_cast<dj::audio::FxFilterBitCrush*>(filter) != nullptr ? 1 : 0;
        }
        int panes = 0;
        for (QWidget* widget : QApplication::allWidgets())
            panes += qobject_cast<dj::audio::BitCrushPane*>(widget) != nullptr ? 1 : 0;
        EXPECT_EQ(panes, debug ? crushers : 0);
        engine.reset();
        freshEngineSettings();
    }
    // The window factory is emptied so that later tests create no settings window.
    dj::settings_manager::set_window_factory({});
}

// With "-debug", an effect renamed on the effects page keeps its old name in
// the decks' copies until the settings window closes; closing it, with Cancel
// as through a close request, gives every copy in both banks the new name.
TEST_F(EngineLifeTest, RenamedEffectReachesTheDecksCopiesWhenTheWindowCloses)
{
    struct Closer {
        const char* name;
        std::function<void(dj::settings_window&)> close;
    };
    // The window is closed in two ways, by the Cancel button and by a plain close request. Each
    // must carry the rename to the decks.
    const Closer closers[] = {
        {"Cancel", [](dj::settings_window& w) { QTest::mouseClick(w.cancel_button(), Qt::LeftButton); }},
        {"close request", [](dj::settings_window& w) { w.close(); }},
    };
    dj::install_settings_window();
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        makeEngine(nullptr, {QStringLiteral("orvane"), QStringLiteral("-debug")});
        auto* page = qobject_cast<dj::audio::settings_effects*>(
            dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_effects));
        ASSERT_NE(page, nullptr);
        dj::settings_manager::instance()->show_settings_window(true);
        auto* window = qobject_cast<dj::settings_window*>(page->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // The last master row is chosen, and the page's list and name field work on that row.
        const int row = masters() - 1;
        dj::audio::CAudioEffectChain* master = engine->effectConfig()->getEffect(row);
        ASSERT_NE(master, nullptr);
        const QString before = master->GetName();
        const QString renamed = before + QStringLiteral(" renamed");
        // Selecting the row and then editing the name field renames the master at once, as checked
        // two lines below.
        page->widgets()._customFilterListWidget->setCurrentRow(row);
        page->widgets()._currentEffectName->setText(renamed);
        ASSERT_EQ(master->GetName(), renamed);

        // The names the decks' copies of the master carry, both banks.
        const auto copyNames = [&] {
            QStringList names;
            inEngine([&] {
                for (ScriptedDeck* deck : decks)
                    for (const auto& bank : deck->bankEffects)
                        for (const auto& record : bank)
                            if (record.effect && record.effect->getUid() == master->getUid())
                                names << record.effect->GetName() << record.descriptor.name;
            });
            return names;
        };
        // 2 decks × 2 banks × one copy × 2 names = 8 entries, all still holding the old name while
        // the window is open.
        EXPECT_EQ(copyNames(), QStringList(8, before));
        closer.close(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(copyNames(), QStringList(8, renamed));
        engine.reset();
        freshEngineSettings();
    }
    dj::settings_manager::set_window_factory({});
}

// The master list is made after the engine installed its report, which shows
// a broken document in a box rather than only a log line.
TEST_F(EngineLifeTest, TheMasterListReportsThroughTheEnginesBox)
{
    // Any report left from before is cleared, so the one found after makeEngine() must have been
    // installed by the engine.
    dj::audio::EffectConfig::setReport({});
    makeEngine();
    // setReport() returns the report that was installed, which lets the test read it while it
    // clears it.
    const dj::audio::EffectConfig::Report installed = dj::audio::EffectConfig::setReport({});
    using ReportFunction = void (*)(QString const&);
    // target<>() returns non-null only when the std::function holds a plain function pointer of
    // exactly this type.
    ASSERT_NE(installed.target<ReportFunction>(), nullptr);
    EXPECT_EQ(*installed.target<ReportFunction>(), &dj::audio::BassControl::reportBrokenEffectDocument);
}

// Tests and tools install their own engine as the one instance; the one
// installed before goes, and release() deletes the installed one.
TEST(EngineInstance, InstalledEngineReplacesTheOneBeforeAndIsReleased)
{
    freshEngineSettings();
    // These are filled by the deck factory of scriptedEngine() and are not looked at afterwards.
    std::array<ScriptedDeck*, 2> firstDecks{};
    std::array<ScriptedDeck*, 2> secondDecks{};
    // release() takes the engine out of its unique_ptr, so that installInstance() can become its
    // owner.
    dj::audio::BassControl* first = scriptedEngine(firstDecks).release();
    // The QPointer turns null when the object is deleted. This shows whether installing an engine
    // deleted the one before.
    QPointer<dj::audio::BassControl> firstAlive(first);
    dj::audio::BassControl::installInstance(first);
    EXPECT_EQ(dj::audio::BassControl::instance(), first);
    dj::audio::BassControl::installInstance(first);  // the same one again stays
    ASSERT_FALSE(firstAlive.isNull());

    dj::audio::BassControl* second = scriptedEngine(secondDecks).release();
    QPointer<dj::audio::BassControl> secondAlive(second);
    // Installing a different engine deletes the first, which is why firstAlive is null on the next
    // line.
    dj::audio::BassControl::installInstance(second);
    EXPECT_TRUE(firstAlive.isNull());
    EXPECT_EQ(dj::audio::BassControl::instance(), second);

    dj::audio::BassControl::release();
    EXPECT_TRUE(secondAlive.isNull());
    freshEngineSettings();
}

} // namespace
} // namespace orvane::test::engine
