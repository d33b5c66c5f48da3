// The general settings page over a fresh settings store: the keys as read,
// written back and stored, construction, Ok / Cancel / Default in the real
// settings window, the high-performance notices, the interface language and
// the waveform colour themes from good and damaged theme files.
#include "settings/settings_general_ui.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"
#include "app/core/gui_services.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "audio/engine/pages/modal_answerer.h"
#include "dsp/analysis/peak_scanner.h"
#include "settings/settings_mixer_ui.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dj::settings_general_ui;
using dj::audio::BassDetectPeaksThread;
using dj::audio::WaveformColorTable;

// Reads a key of the general category through the settings_manager singleton, as the text that is
// actually stored.
QString setting(const QString& key)
{
    return dj::settings_manager::instance()->get_property(dj::SETTINGS_general, key);
}

// Writes a general-category key straight into the store; called before build() so that
// construction reads it.
void store(const QString& key, const QString& value)
{
    dj::settings_manager::instance()->set_property(dj::SETTINGS_general, key, value);
}

// Collects the category argument of each settings_changed emission in the order emitted. Comparing
// whole lists checks both the order and the absence of duplicates.
QList<dj::SettingsCategory_enum> categories(const QSignalSpy& spy)
{
    QList<dj::SettingsCategory_enum> seen;
    for (const QList<QVariant>& call : spy)
        seen << call.at(0).value<dj::SettingsCategory_enum>();
    return seen;
}

// Copies the scanner's current colour table (ncolors words starting at colors) into a list, so
// tables can be compared by value.
QList<unsigned int> scannerColors()
{
    const WaveformColorTable table = BassDetectPeaksThread::waveformColors();
    return QList<unsigned int>(table.colors, table.colors + table.ncolors);
}

// The 17 stored keys: default text, whether the value is a switch, and the
// record's field as a number.
struct Key {
    const char* key;
    // Expected value when the key is missing or unparseable; it is also what Default then Ok
    // writes back.
    int fallback;
    // True for switches: a stored "2" reads back as 1, while numeric keys keep 2.
    bool flag;
    // Turns the matching record field into an int: switches through int(), high_performance
    // through QVariant::toBool().
    int (*field)(const dj::cfg_general&);
};
// One row per stored key; the tests walk the whole table, so the rows can be in any order.
const Key kKeys[] = {
    {"max-file-size-decompression", 15, false, [](const dj::cfg_general& g) { return g.max_file_size_decompression; }},
    {"skin-resizing-fast", 0, true, [](const dj::cfg_general& g) { return int(g.skin_resizing_fast); }},
    {"pitch-reset", 1, true, [](const dj::cfg_general& g) { return int(g.pitch_reset); }},
    {"EQ-reset", 1, true, [](const dj::cfg_general& g) { return int(g.eq_reset); }},
    {"FX-reset", 0, true, [](const dj::cfg_general& g) { return int(g.fx_reset); }},
    {"auto-pitch-matching", 0, true, [](const dj::cfg_general& g) { return int(g.auto_pitch_matching); }},
    {"auto_cue_first_beat", 1, true, [](const dj::cfg_general& g) { return int(g.auto_cue_first_beat); }},
    {"magic_fade_pitch_reset", 1, true, [](const dj::cfg_general& g) { return int(g.magic_fade_pitch_reset); }},
    {"sequencer_auto_sync", 1, true, [](const dj::cfg_general& g) { return int(g.sequencer_auto_sync); }},
    {"auto-headphones", 1, true, [](const dj::cfg_general& g) { return int(g.auto_headphones); }},
    {"cpu-optimization", 1, true, [](const dj::cfg_general& g) { return int(g.cpu_optimization); }},
    {"song-end-alert", 30, false, [](const dj::cfg_general& g) { return g.song_end_alert; }},
    {"tonality-standard-notation", 1, true, [](const dj::cfg_general& g) { return int(g.tonality_standard_notation); }},
    {"jog-pitch-bend-sensitivity", 22, false, [](const dj::cfg_general& g) { return g.jog_pitch_bend_sensitivity; }},
    {"scratch-sensitivity", 50, false, [](const dj::cfg_general& g) { return g.scratch_sensitivity; }},
    {"cue-sensitivity", 50, false, [](const dj::cfg_general& g) { return g.cue_sensitivity; }},
    {"high_performance", 1, true, [](const dj::cfg_general& g) { return int(g.high_performance.toBool()); }},
};

// Builds the page over a fresh store and a temporary theme folder. The scanner's waveform colours
// are static process-wide state, so they are saved in SetUp and put back in TearDown. built holds
// the current page; build() replaces it.
class GeneralPage : public orvane::test::SettingsPageTest<settings_general_ui> {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        // Every build() passes this folder's path, so a missing folder would make every theme
        // check meaningless.
        ASSERT_TRUE(themeDir.isValid());
        // Saved before any build, because building can apply a theme to the scanner.
        savedColors = BassDetectPeaksThread::waveformColors();
        // Clears values that an earlier test may have published into global_settings.
        resetHub();
    }
    void TearDown() override
    {
        // The page is destroyed while the store it was built over still exists.
        built.reset();
        SettingsStoreTest::TearDown();
        resetHub();
        // Restores the saved colours, since the page under test may have replaced them.
        BassDetectPeaksThread::SetWaveformColors(savedColors.ncolors, savedColors.colors);
    }
    // Puts the shared global_settings back to default records and the fixed values the tests
    // compare against: dynamic tempo off, smooth animation on, 60 FPS.
    static void resetHub()
    {
        dj::global_settings.general.set(dj::cfg_general{});
        dj::global_settings.mixer.set(dj::cfg_mixer{});
        dj::global_settings.dynamic_tempo = false;
        dj::global_settings.smooth_animation = true;
        dj::global_settings.target_fps = 60.0f;
    }
    void writeThemes(const QByteArray& xml)
    {
        // Writes colors.xml inside themeDir, the file the page reads its themes from when it is
        // constructed.
        orvane::test::writeAll(themeDir.path() + QStringLiteral("/colors.xml"), xml);
    }
    // The locale only matters when no language suffix is stored. The returned reference stays
    // valid until the next build() or TearDown.
    settings_general_ui& build(const QString& locale = QStringLiteral("en_US"))
    {
        built = std::make_unique<settings_general_ui>(themeDir.path(), locale);
        return *built;
    }

    QTemporaryDir themeDir;
    WaveformColorTable savedColors;
};

// For each mode the store starts empty. Missing keys and "abc" read as the fallback, and that
// fallback is written back to the store. A stored "2" reads as 2 for numbers and as 1 for
// switches: "song-end-alert" gives 2, "pitch-reset" gives 1.
TEST_F(GeneralPage, EveryKeyMissingDoubledOrBroken)
{
    struct Mode {
        const char* what;
        const char* stored;  // null: the key is missing
    };
    for (const Mode mode : {Mode{"missing", nullptr}, Mode{"two", "2"}, Mode{"not a number", "abc"}}) {
        // Order matters: the old page goes first, then the store and its files, so each mode
        // starts from nothing.
        built.reset();
        dropStore();
        removeSettingsFiles();
        if (mode.stored) {
            for (const Key& k : kKeys)
                store(QLatin1String(k.key), QLatin1String(mode.stored));
        }
        build();
        const dj::cfg_general record = built->current_settings();
        for (const Key& k : kKeys) {
            const bool two = mode.stored && QByteArray(mode.stored) == "2";
            // Example: mode "abc" with "cue-sensitivity" expects 50. Mode "2" with "EQ-reset" (a
            // switch) expects 1.
            const int expected = two ? (k.flag ? 1 : 2) : k.fallback;
            // Checks the store after construction: the stored text is normalised to the value that
            // was read.
            EXPECT_EQ(setting(QLatin1String(k.key)), QString::number(expected)) << mode.what << ' ' << k.key;
            EXPECT_EQ(k.field(record), expected) << mode.what << ' ' << k.key;
        }
        // Construction also publishes the record it read into global_settings.
        EXPECT_EQ(dj::global_settings.general.get(), record) << mode.what;
    }
}

// Stored values outside the slider ranges stay in the record: -5 and 10000. The sliders only clamp
// for display, to 0 and 100.
TEST_F(GeneralPage, NumbersOutsideTheSlidersAreKept)
{
    store(QStringLiteral("song-end-alert"), QStringLiteral("-5"));
    store(QStringLiteral("scratch-sensitivity"), QStringLiteral("10000"));
    store(QStringLiteral("max-file-size-decompression"), QStringLiteral("31"));
    build();
    EXPECT_EQ(built->current_settings().song_end_alert, -5);
    EXPECT_EQ(built->current_settings().scratch_sensitivity, 10000);
    EXPECT_EQ(control<QSlider>("slider_song_end_alert")->value(), 0);
    EXPECT_EQ(control<QSlider>("slider_scratch_sensitivity")->value(), 100);
    // The label follows the stored 31. Moving the slider to 30 switches the label to "Always".
    EXPECT_EQ(control<QLabel>("label__max_file_size_decompression")->text(), QStringLiteral("31 Min"));
    control<QSlider>("Slider_max_file_size_decompression")->setValue(30);
    EXPECT_EQ(control<QLabel>("label__max_file_size_decompression")->text(), QStringLiteral("Always"));
    // Ok writes back the untouched out-of-range values unchanged. The moved slider stores its 30.
    ok();
    EXPECT_EQ(setting(QStringLiteral("song-end-alert")), QStringLiteral("-5"));
    EXPECT_EQ(setting(QStringLiteral("scratch-sensitivity")), QStringLiteral("10000"));
    EXPECT_EQ(setting(QStringLiteral("max-file-size-decompression")), QStringLiteral("30"));
    EXPECT_EQ(dj::global_settings.general.get().scratch_sensitivity, 10000);
}

// Construction publishes the record without emitting settings_changed. Some rows are built hidden
// and others visible.
TEST_F(GeneralPage, ConstructionPublishesQuietly)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    build();
    EXPECT_TRUE(changes.isEmpty());
    const dj::cfg_general published = dj::global_settings.general.get();
    EXPECT_EQ(published, built->current_settings());
    EXPECT_EQ(published.scratch_sensitivity, 50);
    EXPECT_TRUE(published.auto_cue_first_beat);
    EXPECT_TRUE(published.eq_enabled && published.eq_kill_enabled && published.limiter_enabled);
    EXPECT_EQ(published.high_performance, QVariant(true));
    EXPECT_EQ(setting(QStringLiteral("high_performance")), QStringLiteral("1"));
    // The hidden rows stay hidden; the visible ones show.
    for (const char* hidden : {"_EQLabel", "_EQKillEnabledRadioButton", "_limiterDisabledRadioButton", "frame",
                               "frame_scratch_master", "fullVersionGeneralFrame", "enable_smooth_animation", "line"})
        EXPECT_FALSE(control<QWidget>(hidden)->isVisibleTo(built.get())) << hidden;
    for (const char* shown : {"comboBox", "slider_song_end_alert", "_HPNoRadioButton", "waveform_theme_combobox"})
        EXPECT_TRUE(control<QWidget>(shown)->isVisibleTo(built.get())) << shown;

    // Stored low performance: construction sends the in-force notice only.
    built.reset();
    // With high performance stored as off, construction emits exactly one notice, notice_19, and
    // nothing else.
    store(QStringLiteral("high_performance"), QStringLiteral("0"));
    changes.clear();
    build();
    EXPECT_EQ(categories(changes), QList<dj::SettingsCategory_enum>{dj::SETTINGS_notice_19});
}

// Dynamic tempo waits for Ok: Cancel leaves the global off and resets the radio buttons. The
// frame-rate slider and the smooth-animation box apply at once, and together they yield a single
// general-category notice.
TEST_F(GeneralPage, DynamicTempoAndSmoothAnimation)
{
    build();
    control<QRadioButton>("radio_use_dynamic_tempo_yes")->setChecked(true);
    cancel();
    EXPECT_FALSE(dj::global_settings.dynamic_tempo);
    EXPECT_TRUE(control<QRadioButton>("radio_use_dynamic_tempo_no")->isChecked());
    control<QRadioButton>("radio_use_dynamic_tempo_yes")->setChecked(true);
    ok();
    EXPECT_TRUE(dj::global_settings.dynamic_tempo);

    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    control<QSlider>("targetFPSHorizontalSlider")->setValue(30);
    EXPECT_EQ(dj::global_settings.target_fps, 30.0f);
    EXPECT_EQ(control<QLabel>("fpsDisplay")->text(), QStringLiteral("30 FPS"));
    control<QGroupBox>("enable_smooth_animation")->setChecked(false);
    EXPECT_FALSE(dj::global_settings.smooth_animation);
    // Turning smooth animation off also disables the frame-rate slider.
    EXPECT_FALSE(control<QSlider>("targetFPSHorizontalSlider")->isEnabled());
    EXPECT_EQ(categories(changes), QList<dj::SettingsCategory_enum>{dj::SETTINGS_general});
}

// The three slots are called directly. Each publishes its own switch category, in call order, and
// the false values survive Default followed by Ok.
TEST_F(GeneralPage, TheUnconnectedSwitchSlotsPublishTheirNotice)
{
    build();
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    built->EQEnabled(false);
    built->EQKillEnabled(false);
    built->LimiterFilterEnabled(false);
    const dj::cfg_general published = dj::global_settings.general.get();
    EXPECT_FALSE(published.eq_enabled || published.eq_kill_enabled || published.limiter_enabled);
    EXPECT_EQ(categories(changes),
              (QList<dj::SettingsCategory_enum>{dj::SETTINGS_eq_switch, dj::SETTINGS_eq_kill_switch,
                                                dj::SETTINGS_limiter_switch}));
    // They survive a storing close and a default.
    built->default_settings();
    ok();
    EXPECT_FALSE(dj::global_settings.general.get().eq_enabled);
}

// ---- interface language -------------------------------------------------

TEST_F(GeneralPage, TheLanguageComesFromTheStoreOrTheLocale)
{
    // Without a stored suffix, the shown language comes from the locale. A stored suffix wins over
    // the locale. Unknown locales, an empty locale, an unknown suffix and "EN" all fall to the
    // same entry. Construction never writes the suffix and raises no modal.
    struct Case {
        const char* stored;  // null: nothing stored
        const char* locale;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "pt_BR", "Portuguese"}, {nullptr, "sv_SE", "Dutch"}, {nullptr, "fr_FR", "French"},
        {nullptr, "", "Dutch"},           {"ja", "fr_FR", "Japanese"}, {"xx<>\"'", "de_DE", "Dutch"},
        {"EN", "en_US", "Dutch"},  // suffixes are compared with their case
    };
    for (const Case& c : cases) {
        built.reset();
        dropStore();
        removeSettingsFiles();
        if (c.stored)
            store(QStringLiteral("lang-file-sufix"), QString::fromUtf8(c.stored));
        // Created before build so that any modal raised during construction is counted.
        orvane::test::ModalAnswerer answerer;
        build(QString::fromLatin1(c.locale));
        auto* combo = control<QComboBox>("comboBox");
        EXPECT_EQ(combo->currentText(), QLatin1String(c.shown)) << c.locale;
        EXPECT_EQ(combo->count(), 14);
        EXPECT_EQ(combo->maxVisibleItems(), 20);
        EXPECT_EQ(setting(QStringLiteral("lang-file-sufix")), c.stored ? QString::fromUtf8(c.stored) : QString())
            << c.locale;
        // Lets any queued modal appear before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(answerer.answered(), 0);
    }
}

// Picking index 5 stores "de" at once and shows one restart warning. Cancel neither undoes the
// store nor the combo, and raises no second warning.
TEST_F(GeneralPage, ChoosingALanguageStoresItAtOnceAndWarnsOnce)
{
    build(QStringLiteral("sv_SE"));
    QString text;
    QString title;
    // Records the text and title of a QMessageBox, then presses its default button so the modal
    // returns.
    orvane::test::ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            title = box->windowTitle();
        }
        orvane::test::ModalAnswerer::pressDefaultButton(modal);
    });
    control<QComboBox>("comboBox")->setCurrentIndex(5);
    EXPECT_EQ(setting(QStringLiteral("lang-file-sufix")), QStringLiteral("de"));
    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_EQ(title, QStringLiteral("ORVANE"));
    EXPECT_TRUE(text.contains(QStringLiteral("you must restart the application!")));
    cancel();
    EXPECT_EQ(setting(QStringLiteral("lang-file-sufix")), QStringLiteral("de"));
    EXPECT_EQ(control<QComboBox>("comboBox")->currentText(), QStringLiteral("German"));
    EXPECT_EQ(answerer.answered(), 1);
}

// ---- waveform colour themes -----------------------------------------------

const QByteArray kTwoThemes = R"(<?xml version="1.0"?>
<themes>
  <theme name="Red"><c colorRGB="#ff0000"/><c colorRGB="#800000"/></theme>
  <theme name="Blue"><c colorRGB="#0000ff"/></theme>
</themes>)";

// The reader is called directly on the file. Root and theme element names are not checked, only
// the name attribute. Themes without children, without a name or with an empty name are dropped.
// Each child that is not a parseable colour, a comment included, yields opaque black 0xFF000000.
// Input that is not well-formed, or that uses an entity, yields no themes at all.
TEST_F(GeneralPage, ThemeFileShapes)
{
    struct Case {
        const char* what;
        QByteArray xml;
        QStringList names;
        QList<QList<unsigned int>> colors;
    };
    QByteArray twenty = "<t><theme name=\"Many\">";
    QList<unsigned int> twentyWords;
    for (int i = 0; i < 20; ++i) {
        // Example: i = 3 gives "#00001e", expected as 0xFF00001E. All twenty are kept at this
        // level; only the scanner caps the count.
        twenty += QStringLiteral("<c colorRGB=\"#%1\"/>").arg(i * 10, 6, 16, QLatin1Char('0')).toLatin1();
        twentyWords << (0xFF000000u | unsigned(i * 10));
    }
    twenty += "</theme></t>";
    const Case cases[] = {
        {"a comment between two themes",
         "<t><a name=\"One\"><c colorRGB=\"red\"/></a><!-- x --><b name=\"Two\"><c colorRGB=\"#00ff00\"/></b></t>",
         {"One", "Two"},
         {{0xFFFF0000u}, {0xFF00FF00u}}},
        {"a comment inside a theme",
         "<t><a name=\"One\"><c colorRGB=\"#fff\"/><!-- x --></a></t>",
         {"One"},
         {{0xFFFFFFFFu, 0xFF000000u}}},
        {"a theme without children, one without a name, one with an empty name",
         "<t><a name=\"Empty\"/><b><c colorRGB=\"red\"/></b><d name=\"\"><c colorRGB=\"red\"/></d>"
         "<e name=\"Kept\">text</e></t>",
         {"Kept"},
         {{0xFF000000u}}},
        {"colour names that do not parse",
         "<t><a name=\"Odd\"><c colorRGB=\"#12\"/><c colorRGB=\"nocolour\"/><c/><c colorRGB=\"#123\"/></a></t>",
         {"Odd"},
         {{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF112233u}}},
        {"twenty colours", twenty, {"Many"}, {twentyWords}},
        {"not XML", "colours: red, green", {}, {}},
        {"cut", kTwoThemes.left(kTwoThemes.size() - 20), {}, {}},
        {"an internal entity",
         "<!DOCTYPE t [<!ENTITY e \"red\">]><t><a name=\"&e;\"><c colorRGB=\"red\"/></a></t>",
         {},
         {}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        writeThemes(c.xml);
        // Goes through read_color_themes alone, without building a page.
        const QList<dj::color_theme> themes = dj::read_color_themes(themeDir.path() + QStringLiteral("/colors.xml"));
        QStringList names;
        QList<QList<unsigned int>> colors;
        for (const dj::color_theme& theme : themes) {
            names << theme.name;
            colors << dj::color_theme_words(theme.colors);
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(colors, c.colors) << c.what;
    }
}

// For each damaged file the scanner first gets three colours of its own. Building, Ok and Default
// must all leave those colours in place, keep the combo empty and never store a theme name.
TEST_F(GeneralPage, DamagedThemeFilesLeaveTheScannerAlone)
{
    const unsigned int own[] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
    QByteArray big = "<t><a name=\"Big\">";
    // Grows one theme past 5 MiB of colour elements.
    while (big.size() < 5 * 1024 * 1024)
        big += "<c colorRGB=\"#ffffff\"/>";
    big += "</a></t>";
    const QByteArray damaged[] = {"not xml at all", kTwoThemes.left(60), big, QByteArray(3000, '\0'),
                                  QByteArray(20000, '<')};
    for (const QByteArray& xml : damaged) {
        built.reset();
        dropStore();
        removeSettingsFiles();
        // Set before build so that any change made by the page would show.
        BassDetectPeaksThread::SetWaveformColors(3, own);
        writeThemes(xml);
        build();
        EXPECT_EQ(control<QComboBox>("waveform_theme_combobox")->count(), 0) << xml.left(20).constData();
        EXPECT_EQ(scannerColors(), QList<unsigned int>(own, own + 3));
        ok();
        built->default_settings();
        EXPECT_EQ(scannerColors(), QList<unsigned int>(own, own + 3));
        EXPECT_TRUE(setting(QStringLiteral("waveform-color-theme")).isEmpty());
    }
    // No file at all, and a folder in its place.
    built.reset();
    // A missing file and a folder named colors.xml both leave the theme list empty.
    QFile::remove(themeDir.path() + QStringLiteral("/colors.xml"));
    build();
    EXPECT_TRUE(built->themes().isEmpty());
    built.reset();
    ASSERT_TRUE(QDir(themeDir.path()).mkdir(QStringLiteral("colors.xml")));
    build();
    EXPECT_TRUE(built->themes().isEmpty());
}

// With no theme stored, construction stores the first theme's name and applies its colours, all
// without a settings_changed.
TEST_F(GeneralPage, FirstStartAppliesTheFirstTheme)
{
    writeThemes(kTwoThemes);
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    build();
    EXPECT_EQ(setting(QStringLiteral("waveform-color-theme")), QStringLiteral("Red"));
    EXPECT_EQ(scannerColors(), (QList<unsigned int>{0xFFFF0000u, 0xFF800000u}));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(control<QComboBox>("waveform_theme_combobox")->count(), 2);
}

// Twenty colours are read, but the scanner receives the first sixteen. i = 1 gives 0xFF000001 and
// i = 16 gives 0xFF000010.
TEST_F(GeneralPage, TwentyColoursReachTheScannerAsSixteen)
{
    QByteArray xml = "<t><theme name=\"Many\">";
    for (int i = 1; i <= 20; ++i)
        xml += QStringLiteral("<c colorRGB=\"#0000%1\"/>").arg(i, 2, 16, QLatin1Char('0')).toLatin1();
    writeThemes(xml + "</theme></t>");
    build();
    const QList<unsigned int> seen = scannerColors();
    ASSERT_EQ(seen.size(), 16);
    EXPECT_EQ(seen.first(), 0xFF000001u);
    EXPECT_EQ(seen.last(), 0xFF000010u);
}

// Both "Twin" themes appear in the combo. Lookup goes by name, so choosing the second Twin (index
// 2) and pressing Ok falls back to index 0 and its colours.
TEST_F(GeneralPage, OfTwoThemesWithOneNameTheFirstWins)
{
    writeThemes("<t><a name=\"Twin\"><c colorRGB=\"#010101\"/></a><b name=\"Other\"><c colorRGB=\"#020202\"/></b>"
                "<c name=\"Twin\"><c colorRGB=\"#030303\"/></c></t>");
    store(QStringLiteral("waveform-color-theme"), QStringLiteral("Twin"));
    build();
    EXPECT_EQ(control<QComboBox>("waveform_theme_combobox")->currentIndex(), 0);
    EXPECT_EQ(scannerColors(), QList<unsigned int>{0xFF010101u});
    control<QComboBox>("waveform_theme_combobox")->setCurrentIndex(2);
    ok();
    EXPECT_EQ(control<QComboBox>("waveform_theme_combobox")->currentIndex(), 0);
    EXPECT_EQ(scannerColors(), QList<unsigned int>{0xFF010101u});
}

// An unknown stored name is left in the store, and the scanner keeps its colours.
TEST_F(GeneralPage, AStoredNameThatNoLongerExistsChangesNothing)
{
    writeThemes(kTwoThemes);
    store(QStringLiteral("waveform-color-theme"), QStringLiteral("Gone"));
    const QList<unsigned int> before = scannerColors();
    build();
    EXPECT_EQ(setting(QStringLiteral("waveform-color-theme")), QStringLiteral("Gone"));
    EXPECT_EQ(scannerColors(), before);
}

// ---- through the real settings window -------------------------------------

// The page alone in its group, registered as the start-up does.
class GeneralPageInWindow : public GeneralPage {
protected:
    // Themes are written before the window is installed, so the page registered later reads them.
    void SetUp() override
    {
        GeneralPage::SetUp();
        writeThemes(kTwoThemes);
        dj::install_settings_window();
    }
    void TearDown() override
    {
        GeneralPage::TearDown();
        // Clears the window factory that install_settings_window set.
        dj::settings_manager::set_window_factory({});
    }
    // The page belongs to the group, not to built. The mixer page is registered under its own
    // category only when a test needs to see the high-performance notice reach it.
    void registerPages(bool withMixer = false)
    {
        group = new dj::settings_panel_group();
        page = new settings_general_ui(themeDir.path(), QStringLiteral("en_US"));
        group->add_element(page);
        dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_general, group);
        if (withMixer) {
            mixer = new dj::settings_mixer_ui();
            dj::settings_manager::instance()->register_settings_panel(dj::SETTINGS_mixer, mixer);
        }
        openWindow();
    }
    // Ok and Cancel hide the window, so tests call this again before each further round.
    // enableWindow brings this group into view.
    void openWindow()
    {
        dj::settings_manager::instance()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        window->enableWindow(group);
    }
    // Searches inside the registered group, because built is empty in these tests.
    template <typename T>
    T* pageControl(const char* name) const
    {
        T* found = group->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Sends press and release like a real click, so the button's clicked signal fires.
    static void press(QPushButton* button)
    {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    // End moves the slider to its maximum, 120. The store keeps 30 until Ok.
    void moveSongEndSliderToTheEnd()
    {
        auto* slider = pageControl<QSlider>("slider_song_end_alert");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(slider->value(), 120);
    }

    dj::settings_panel_group* group = nullptr;  // owned by the store
    settings_general_ui* page = nullptr;
    dj::settings_mixer_ui* mixer = nullptr;
    dj::settings_window* window = nullptr;
};

// Ok hides the window, stores and publishes 120, sends one general notice and updates the seconds
// label.
TEST_F(GeneralPageInWindow, OkStoresPublishesAndAnnouncesOnce)
{
    registerPages();
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    moveSongEndSliderToTheEnd();
    EXPECT_EQ(setting(QStringLiteral("song-end-alert")), QStringLiteral("30"));
    press(window->ok_button());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(setting(QStringLiteral("song-end-alert")), QStringLiteral("120"));
    EXPECT_EQ(dj::global_settings.general.get().song_end_alert, 120);
    EXPECT_EQ(categories(changes), QList<dj::SettingsCategory_enum>{dj::SETTINGS_general});
    EXPECT_EQ(pageControl<QLabel>("label_song_end_alert_seconds")->text(), QStringLiteral("120 s"));
}

// Cancel keeps the stored 30, moves the slider back, leaves the published record alone and sends
// nothing.
TEST_F(GeneralPageInWindow, CancelKeepsTheStoreAndMovesTheSliderBack)
{
    registerPages();
    const dj::cfg_general published = dj::global_settings.general.get();
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    moveSongEndSliderToTheEnd();
    press(window->cancel_button());
    EXPECT_EQ(setting(QStringLiteral("song-end-alert")), QStringLiteral("30"));
    EXPECT_EQ(pageControl<QSlider>("slider_song_end_alert")->value(), 30);
    EXPECT_EQ(dj::global_settings.general.get(), published);
    EXPECT_TRUE(changes.isEmpty());
}

// Default moves the controls and shows the first theme's colours at once. Cancel brings back the
// stored values, the Blue colours and the slider at 90. Default followed by Ok stores every
// fallback and the first theme name.
TEST_F(GeneralPageInWindow, DefaultThenCancelOrOk)
{
    store(QStringLiteral("song-end-alert"), QStringLiteral("90"));
    store(QStringLiteral("pitch-reset"), QStringLiteral("0"));
    store(QStringLiteral("high_performance"), QStringLiteral("0"));
    store(QStringLiteral("waveform-color-theme"), QStringLiteral("Blue"));
    registerPages();
    EXPECT_EQ(scannerColors(), QList<unsigned int>{0xFF0000FFu});

    press(pageControl<QPushButton>("btnDefault"));
    EXPECT_EQ(pageControl<QSlider>("slider_song_end_alert")->value(), 30);
    EXPECT_TRUE(pageControl<QRadioButton>("_HPYesRadioButton")->isChecked());
    EXPECT_EQ(scannerColors(), (QList<unsigned int>{0xFFFF0000u, 0xFF800000u}));  // shown at once
    press(window->cancel_button());
    for (const auto& [key, value] : {std::pair{"song-end-alert", "90"}, std::pair{"pitch-reset", "0"},
                                     std::pair{"high_performance", "0"}, std::pair{"waveform-color-theme", "Blue"}})
        EXPECT_EQ(setting(QLatin1String(key)), QLatin1String(value)) << key;
    EXPECT_EQ(scannerColors(), QList<unsigned int>{0xFF0000FFu});
    EXPECT_EQ(pageControl<QSlider>("slider_song_end_alert")->value(), 90);

    openWindow();
    press(pageControl<QPushButton>("btnDefault"));
    press(window->ok_button());
    for (const Key& k : kKeys)
        EXPECT_EQ(setting(QLatin1String(k.key)), QString::number(k.fallback)) << k.key;
    EXPECT_EQ(setting(QStringLiteral("waveform-color-theme")), QStringLiteral("Red"));
    EXPECT_EQ(scannerColors(), (QList<unsigned int>{0xFFFF0000u, 0xFF800000u}));
}

// A theme chosen and then cancelled is undone. A theme chosen again reaches the scanner only on
// Ok, which emits the waveform-colour notice before the general one.
TEST_F(GeneralPageInWindow, AnotherThemeWithOkOrCancel)
{
    registerPages();
    const QList<unsigned int> red{0xFFFF0000u, 0xFF800000u};
    EXPECT_EQ(scannerColors(), red);
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    auto* combo = pageControl<QComboBox>("waveform_theme_combobox");
    combo->setCurrentIndex(1);
    press(window->cancel_button());
    EXPECT_EQ(setting(QStringLiteral("waveform-color-theme")), QStringLiteral("Red"));
    EXPECT_EQ(scannerColors(), red);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(changes.isEmpty());

    openWindow();
    combo->setCurrentIndex(1);
    EXPECT_EQ(scannerColors(), red);  // nothing before Ok
    press(window->ok_button());
    EXPECT_EQ(setting(QStringLiteral("waveform-color-theme")), QStringLiteral("Blue"));
    EXPECT_EQ(scannerColors(), QList<unsigned int>{0xFF0000FFu});
    EXPECT_EQ(categories(changes),
              (QList<dj::SettingsCategory_enum>{dj::SETTINGS_waveform_colors, dj::SETTINGS_general}));
}

// Choosing No publishes false and a high-performance notice at once, and the mixer's EQ combo
// follows, while the store keeps 1 until Ok. Ok stores 0, sends notice_19 and stores eq_type "3"
// for the mixer.
TEST_F(GeneralPageInWindow, LowPerformanceReachesTheMixerPage)
{
    registerPages(true);
    auto* eqType = mixer->findChild<QComboBox*>(QStringLiteral("_eqTypeComboBox"));
    ASSERT_TRUE(eqType);
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    QTest::mouseClick(pageControl<QRadioButton>("_HPNoRadioButton"), Qt::LeftButton);
    EXPECT_EQ(categories(changes), QList<dj::SettingsCategory_enum>{dj::SETTINGS_high_performance});
    EXPECT_EQ(dj::global_settings.general.get().high_performance, QVariant(false));
    EXPECT_EQ(setting(QStringLiteral("high_performance")), QStringLiteral("1"));  // until Ok
    EXPECT_EQ(eqType->currentText(), QStringLiteral("Low Performance"));

    changes.clear();
    press(window->ok_button());
    EXPECT_EQ(setting(QStringLiteral("high_performance")), QStringLiteral("0"));
    EXPECT_TRUE(categories(changes).contains(dj::SETTINGS_notice_19));
    EXPECT_EQ(dj::settings_manager::instance()->get_property(dj::SETTINGS_mixer, QStringLiteral("eq_type")),
              QStringLiteral("3"));
    EXPECT_EQ(eqType->currentText(), QStringLiteral("Low Performance"));

    // Every later storing close repeats the notice while it stays off.
    openWindow();
    changes.clear();
    press(window->ok_button());
    // Exactly one notice_19 per Ok while high performance stays off.
    EXPECT_EQ(categories(changes).count(dj::SETTINGS_notice_19), 1);

    // Back to Yes: notice 18, and no more 19 after Ok.
    openWindow();
    QTest::mouseClick(pageControl<QRadioButton>("_HPYesRadioButton"), Qt::LeftButton);
    changes.clear();
    press(window->ok_button());
    // After switching back to Yes, Ok stores 1 and no longer sends notice_19.
    EXPECT_FALSE(categories(changes).contains(dj::SETTINGS_notice_19));
    EXPECT_EQ(setting(QStringLiteral("high_performance")), QStringLiteral("1"));
}

}  // namespace
