// The button leaves of the skin: each of the 379 classes builds in the window
// as itself, quietly, from a descriptor of twelve fields whose action resolves
// and whose pictures exist; deck 2's leaves follow deck 1's; the families
// built by a rule follow it; and exactly the leaves the skin lists as
// checkable are.
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QImage>

#include <cmath>
#include <map>

namespace {

using dj::view::skin_button_leaf;
using dj::view::skin_button_leaves;
using dj::view::skin_buttons;
using orvane::test::skin::className;
using orvane::test::skin::fieldsOf;
using orvane::test::skin::findLeaf;
using orvane::test::skin::SkinElementsTest;
using orvane::test::skin::Warnings;

// Field 0 of a descriptor is appended to this resource root with "_normal.png", e.g.
// "buttons/2d_master_rec" gives ":/ResSkin/res/res_skin/buttons/2d_master_rec_normal.png".
const QString kPictureRoot = QStringLiteral(":/ResSkin/res/res_skin/");

// The leaves whose action is `nothing`: they exist but send nothing.
const QSet<QString> kSendNothing = {"master_deck1",     "master_deck2",      "hot_cue_ok_deck1",
                                    "hot_cue_ok_deck2", "gain_button_deck1", "gain_button_deck2"};

TEST_F(SkinElementsTest, EveryLeafBuildsQuietlyAsItsOwnClass)
{
    const auto leaves = skin_button_leaves();
    ASSERT_EQ(leaves.size(), 379u);
    QSet<QString> names;
    // One capture for the whole loop; its lines are checked and cleared right after each leaf is
    // built, so a warning is reported under that leaf's trace only.
    Warnings warnings;
    for (const skin_button_leaf& leaf : leaves) {
        const QString name = QString::fromLatin1(leaf.name);
        SCOPED_TRACE(leaf.name);
        names.insert(name);
        const QStringList fields = fieldsOf(leaf);
        // Eleven semicolons make twelve fields; the count is taken on the raw descriptor, so empty
        // trailing fields count too.
        ASSERT_EQ(QString::fromUtf8(leaf.descriptor).count(QLatin1Char(';')), 11);

        const dj::UIActionEnum action = dj::get_action_id_by_name(fields[2]);
        // Checked both ways: a leaf outside the list must not resolve to nothing, and every listed
        // leaf must.
        EXPECT_EQ(action == dj::ACTION_nothing, kSendNothing.contains(name));
        if (action == dj::ACTION_nothing) {
            // A leaf passes only when its field literally reads "nothing", not when some other
            // text happens to resolve to ACTION_nothing.
            EXPECT_EQ(fields[2], QStringLiteral("nothing"));
        }
        const QString normal = kPictureRoot + fields[0] + QStringLiteral("_normal.png");
        // An ASSERT, because the size check below reads this picture.
        ASSERT_TRUE(QFile::exists(normal)) << fields[0].toStdString();

        skin_buttons* button = leaf.make(&window);
        EXPECT_EQ(Warnings::lines(), QStringList());
        Warnings::lines().clear();
        // className gives the dynamic C++ type, while the meta object still names button_view, so
        // the leaves add no meta object of their own.
        EXPECT_EQ(className(*button), "dj::view::" + name.toStdString());
        EXPECT_STREQ(button->metaObject()->className(), "dj::view::button_view");
        EXPECT_TRUE(button->testAttribute(Qt::WA_LayoutUsesWidgetRect));
        EXPECT_EQ(button->defaultBinding().action, action);
        EXPECT_EQ(button->defaultBinding().channel, dj::get_channel_id_by_name(fields[1]));
        EXPECT_EQ(button->size(), QImage(normal).size());
        EXPECT_EQ(button->captionZone() != nullptr, !fields[4].isEmpty());
        // isHidden alone would also hold for a widget that was simply never shown; the explicit
        // show/hide attribute means the leaf called hide() itself.
        const bool hidItself = button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide);
        EXPECT_EQ(hidItself, name.contains(QStringLiteral("_record_deck")));
        delete button;
    }
    // 379 distinct names from 379 leaves means no name appears twice.
    EXPECT_EQ(names.size(), 379);
}

// Descriptors copied from the skin's lists, where a leaf is written by hand
// and a slip would not break a rule.
TEST(SkinButtonLeaves, HandWrittenDescriptorsAsListed)
{
    const std::map<QString, QString> listed = {
        {"record_button", "buttons/2d_master_rec;default;record;0;;;;;;;;"},
        {"close_button_mac", "buttons/close_mac;default;close;0;;;;;;;;"},
        {"filter_fade_button", "buttons/2d_filter_fader_button;1;magic_fade;0;;;;;;;;"},
        {"cue_button_deck1", "buttons/2d_track_cue;1;cue_stop;auto temporary;;;;;;;;"},
        {"pitch_bend_deck2_ne", "buttons/2d_track_pitch_value_remove;2;pitch_bend;-64 temporary;;;;;;;;"},
        {"loop_mode_deck1", "buttons/loop_mode;1;running_loop_mode;auto;%loop_run;#c0c0c0;"
                            "Arial,7,-1,5,50,0,0,0,0,0;40;25;0;7;center"},
        {"loop_shift_right_deck2", "buttons/2d_track_loop_next;2;loop_shift;+2048;;;;;;;;"},
        {"hot_cue_ok_deck1", "buttons/2d_track_hotcue_add;1;nothing;1;;;;;;;;"},
        {"arranger_decrease_deck2", "buttons/2d_song_sampler_substract;20000;arranger_tempo;-1;;;;;;;;"},
        {"reset_first_beat_notPlaying_deck1", "buttons/2d_song_bpm_reset;1;reset_first_beat_notPlaying;0;;;;;;;;"},
        {"change_song_panel_deck2", "buttons/2d_song_bmp;1;show_panel;edit_bpm_B^track_info_B;;;;;;;;"},
        {"change_panel_deck1",
         "buttons/2d_song_A_deck_o;1;panel_select_menu;A_deck'panel_output_rhythm_A|A_sampler'panel_output_rhythm_A|"
         "A_arranger'panel_output_rhythm_A|A_input*A_deck'panel_input_rhythm_A;;;;;;;;"},
        {"change_panel_deck2",
         "buttons/2d_song_B_deck_o;2;panel_select_menu;B_deck'panel_output_rhythm_B|B_sampler'panel_output_rhythm_B|"
         "B_arranger'panel_output_rhythm_B|B_input*B_deck'panel_input_rhythm_B;;;;;;;;"},
        {"key_button_deck2", "buttons/2d_effects_toggle_btn;2;toggle_key;0;key;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;37;10;"
                             "0;0;center"},
        {"gain_button_deck2", "buttons/2d_effects_toggle_btn;1;nothing;0;gain;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;37;10;"
                              "0;0;center"},
        {"change_efect_slider_panel_deck1_2",
         "buttons/2d_effects_toggle_btn2;1;show_panel;panel_sliders_A^panel_sliders_empty_A;Assign;#c0c0c0;"
         "Arial,8,-1,5,50,0,0,0,0,0;37;10;0;0;center"},
        {"change_efect_macro_fx_panel_deck1",
         "buttons/2d_effects_toggle_btn;1;toggle_macro_fx_panel;panel_macro_fx1_A^panel_macro_fx2_A;MacroFx;#c0c0c0;"
         "Macro Fx,7,-1,5,50,0,0,0,0,0;37;10;0;0;center"},
        {"change_efect_macro_fx_panel_deck2",
         "buttons/2d_effects_toggle_btn;2;toggle_macro_fx_panel;panel_macro_fx1_B^panel_macro_fx2_B;MacroFx;#c0c0c0;"
         "MacroFx,7,-1,5,50,0,0,0,0,0;37;10;0;0;center"},
        {"zoom_plus_rhythm_deck1", "buttons/2d_song_zoom_in_rythm;1;zoom;-500;;;;;;;;"},
        {"zoom_minus_input_rhythm_deck2", "buttons/2d_song_zoom_out_rythm;200000;zoom;+500;;;;;;;;"},
        {"midi_signal", "buttons/2d_titlebar_font_midi;0;midi_signal;0;;;;;;;;"},
        {"record_button_deck2", "buttons/2d_master_rec;2;deck_record;0;;;;;;;;"},
    };
    // Looked up by name; the first missing leaf ends the test through the ASSERT.
    for (const auto& [name, descriptor] : listed) {
        const skin_button_leaf* leaf = findLeaf(name);
        ASSERT_NE(leaf, nullptr) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(leaf->descriptor), descriptor) << name.toStdString();
    }
}

// Deck 1's channel as deck 2 has it: 1 -> 2, 1001 -> 2001, 10001 -> 20001,
// 10000 -> 20000, 100000 -> 200000; names ("default") stay.
QString deckTwoChannel(const QString& deckOne)
{
    bool ok = false;
    // A name such as "default" fails toInt and comes back unchanged.
    const int channel = deckOne.toInt(&ok);
    if (!ok)
        return deckOne;
    // Each unit catches the channels whose leading digit is 1 at that scale: 1 gives 2 at unit 1,
    // 1001 gives 2001 at unit 1000, 10003 gives 20003 at unit 10000; 0, 2 or 200000 match no unit
    // and fall through unchanged.
    for (int unit : {1, 1000, 10000, 100000}) {
        if (channel / unit == 1 && channel < 10 * unit)
            return QString::number(channel + unit);
    }
    return deckOne;
}

TEST(SkinButtonLeaves, DeckTwoLeavesAreDeckOnesWithDeckTwosChannelAndPanels)
{
    int pairs = 0;
    QSet<QString> twinsSeen;
    for (const skin_button_leaf& leaf : skin_button_leaves()) {
        QString name = QString::fromLatin1(leaf.name);
        // Only deck 2 leaves are walked; each is checked against the deck 1 twin its name points
        // to.
        if (!name.contains(QStringLiteral("deck2")))
            continue;
        SCOPED_TRACE(leaf.name);
        // replace changes every "deck2" in the name, and the twin must exist.
        const QString twinName = QString(name).replace(QStringLiteral("deck2"), QStringLiteral("deck1"));
        const skin_button_leaf* twin = findLeaf(twinName);
        ASSERT_NE(twin, nullptr);
        twinsSeen.insert(twinName);
        ++pairs;
        // Still counted in pairs and twinsSeen above, so the completeness check below includes it.
        if (name == QStringLiteral("change_panel_deck2"))
            continue;  // its own pictures and entries, listed above
        QStringList expected = fieldsOf(*twin);
        // These two keep deck 1's channel 1, as their listed descriptors show.
        if (name != QStringLiteral("change_song_panel_deck2") && name != QStringLiteral("gain_button_deck2"))
            expected[1] = deckTwoChannel(expected[1]);
        // Swaps panel names in the value field, e.g. "edit_bpm_A^track_info_A" becomes
        // "edit_bpm_B^track_info_B"; \b keeps an "_A" that is followed by a letter or digit as it
        // is.
        expected[3].replace(QRegularExpression(QStringLiteral("_A\\b")), QStringLiteral("_B"));
        if (name.startsWith(QStringLiteral("change_efect_macro_fx_panel_deck2")))
            expected[6].replace(QStringLiteral("Macro Fx,"), QStringLiteral("MacroFx,"));
        EXPECT_EQ(QString::fromUtf8(leaf.descriptor), expected.join(QLatin1Char(';')));
    }
    // Every deck 1 leaf has its deck 2 twin.
    int deckOne = 0;
    for (const skin_button_leaf& leaf : skin_button_leaves())
        deckOne += QString::fromLatin1(leaf.name).contains(QStringLiteral("deck1"));
    // twinsSeen is a set of deck 1 names, so its size matching the deck 1 count means every deck 1
    // leaf is some deck 2 leaf's twin; pairs matching it too means no two deck 2 leaves share a
    // twin.
    EXPECT_EQ(twinsSeen.size(), deckOne);
    EXPECT_EQ(pairs, deckOne);
    // Both pitch range leaves send on channel "default".
    EXPECT_EQ(fieldsOf(*findLeaf("pitch_range_deck1"))[1], QStringLiteral("default"));
    // deckTwoChannel would leave "default" unchanged anyway; this also pins every other field of
    // the pair as equal.
    EXPECT_EQ(QString(findLeaf("pitch_range_deck1")->descriptor), QString(findLeaf("pitch_range_deck2")->descriptor));
}

// The plain decimal of 2^k with no trailing zeros: "0.03125", "0.5", "64".
QString beats(int k)
{
    // Five decimals hold 2^-5 exactly: k = -5 gives "0.03125"; k = -1 gives "0.50000", which trims
    // to "0.5"; k = 6 gives "64.00000", which trims to "64." and then "64".
    QString text = QString::number(std::ldexp(1.0, k), 'f', 5);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

TEST(SkinButtonLeaves, RuleBuiltFamiliesFollowTheirRules)
{
    // Eight semicolons: the value field is followed by the eight empty fields that take a
    // descriptor to twelve.
    const QString empty = QStringLiteral(";;;;;;;;");
    std::map<QString, QString> expected;
    for (int deck = 1; deck <= 2; ++deck) {
        const QString d = QString::number(deck);
        for (int n = 1; n <= 32; ++n) {
            const QString cue = QString::number(n);
            expected["hot_cue" + cue + "_deck" + d] =
                "buttons/2d_track_hotcue_" + cue + ";" + d + ";hot_cue;" + cue + empty;
        }
        for (int k = -5; k <= 6; ++k) {
            // Negative k names the fraction by its divisor: k = -5 gives "1_32" with the value
            // 0.03125, and k = 3 gives "8" with the value 8.
            const QString s = k < 0 ? "1_" + QString::number(1 << -k) : QString::number(1 << k);
            expected["loop" + s + "_deck" + d] =
                "buttons/2d_track_loop_fixed_" + s + ";" + d + ";loop;" + beats(k) + empty;
        }
        for (int slot = 1; slot <= 4; ++slot) {
            const QString k = QString::number(slot);
            // One channel per sampler slot, e.g. deck 2 slot 4 gives 2004, shared by that slot's
            // play, loop and record leaves.
            const QString channel = QString::number(1000 * deck + slot);
            const QString base = "sample" + k + "_";
            expected[base + "play_deck" + d] = "buttons/2d_sampler_play;" + channel + ";sample_play;" + k + empty;
            expected[base + "loop_deck" + d] = "buttons/2d_sampler_loop;" + channel + ";sample_loop;" + k + empty;
            expected[base + "record_deck" + d] = "buttons/2d_sampler_rec;" + channel + ";sample_record;" + k + empty;
        }
        for (int row = 1; row <= 4; ++row) {
            for (int step = 1; step <= 16; ++step) {
                const QString s = QString::number(step);
                // Channel deck × 10000 + row, value the step: row 3 step 16 of deck 1 sends 16 on
                // 10003.
                expected["aranger_beat_" + QString::number(row) + "_" + s + "_deck" + d] =
                    "buttons/2d_arranger_sequence_beat;" + QString::number(deck * 10000 + row) +
                    ";arranger_toggle_beat;" + s + empty;
            }
        }
        for (int slot = 1; slot <= 3; ++slot) {
            const QString k = QString::number(slot);
            expected["effect" + k + "_button_deck" + d] = "buttons/2d_effects_toggle_btn;" + d + ";toggle_effect;" + k +
                                                          ";%effect" + k +
                                                          ";#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;53;10;0;0;center";
            expected["effect_select" + k + "_deck" + d] =
                "buttons/2d_effects_arrow;" + d + ";effect_select;" + k + empty;
        }
    }
    // Per deck 32 hot cues + 12 loops + 12 sampler + 64 sequencer + 6 effect leaves = 126; two
    // decks give 252.
    ASSERT_EQ(expected.size(), 252u);
    EXPECT_EQ(expected["loop1_32_deck1"], "buttons/2d_track_loop_fixed_1_32;1;loop;0.03125;;;;;;;;");
    for (const auto& [name, descriptor] : expected) {
        const skin_button_leaf* leaf = findLeaf(name);
        ASSERT_NE(leaf, nullptr) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(leaf->descriptor), descriptor) << name.toStdString();
    }
}

// The leaves the skin lists as not checkable; every other leaf is.
const QSet<QString> kNotCheckable = {
    "maximize_button_mac",
    "minimize_button_mac",
    "settings_button",
    "pitch_range_deck1",
    "pitch_range_deck2",
    "arranger_decrease_deck1",
    "arranger_increase_deck1",
    "arranger_decrease_deck2",
    "arranger_increase_deck2",
    "resetBPM_deck1",
    "double_bpm_deck1",
    "divide_bpm_deck1",
    "modify_bpm_minus_deck1",
    "modify_bpm_plus_deck1",
    "moveGrid_backward_deck1",
    "moveGrid_forward_deck1",
    "resetBPM_deck2",
    "double_bpm_deck2",
    "divide_bpm_deck2",
    "modify_bpm_minus_deck2",
    "modify_bpm_plus_deck2",
    "moveGrid_backward_deck2",
    "moveGrid_forward_deck2",
    "change_panel_deck1",
    "change_panel_deck2",
    "effect_select1_deck1",
    "effect_select2_deck1",
    "effect_select3_deck1",
    "effect_select1_deck2",
    "effect_select2_deck2",
    "effect_select3_deck2",
    "change_efect_slider_panel_deck1_2",
    "change_efect_slider_panel_deck2_2",
    "change_efect_macro_fx_panel_deck1_2",
    "change_efect_macro_fx_panel_deck2_2",
    "zoom_plus_rhythm_deck1",
    "zoom_minus_rhythm_deck1",
    "zoom_plus_rhythm_deck2",
    "zoom_minus_rhythm_deck2",
    "zoom_plus_input_rhythm_deck1",
    "zoom_minus_input_rhythm_deck1",
    "zoom_plus_input_rhythm_deck2",
    "zoom_minus_input_rhythm_deck2",
};

TEST_F(SkinElementsTest, CheckableExactlyAsListed)
{
    int checkable = 0;
    for (const skin_button_leaf& leaf : skin_button_leaves()) {
        const QString name = QString::fromLatin1(leaf.name);
        // unique_ptr deletes each button at the end of its pass.
        std::unique_ptr<skin_buttons> button(leaf.make(&window));
        EXPECT_EQ(button->isCheckable(), !kNotCheckable.contains(name)) << leaf.name;
        checkable += button->isCheckable();
    }
    // 379 − 43 = 336. A listed name that matches no leaf would raise the count of checkable leaves
    // above that, so the total also checks the list's spelling.
    EXPECT_EQ(checkable, 379 - kNotCheckable.size());
}

}  // namespace
