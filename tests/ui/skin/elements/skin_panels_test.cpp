// The panel leaves of the skin: name, group, start visibility and background
// of each, the switching of the deck columns by group, and what a panel
// paints.
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_panel_leaves.h"

#include "app/core/panel_expression.h"

#include <QtGui/QImage>

#include <map>

namespace {

using dj::view::skin_panel_leaves;
using dj::view::skin_panels;
using orvane::test::skin::findIn;
using orvane::test::skin::SkinElementsTest;

// One row per panel leaf: the leaf to build, the id the panel reports, its group, whether it
// starts visible, and its background colour text.
struct Expected {
    const char* leaf;
    const char* name;
    int group;
    bool shown;
    const char* background;  // empty: none
};

// clang-format off
const Expected kPanels[] = {
    {"deck1_track_panel", "A_deck", 1, true, ""},
    {"deck2_track_panel", "B_deck", 2, true, ""},
    {"deck1_sampler_panel", "A_sampler", 1, false, ""},
    {"deck2_sampler_panel", "B_sampler", 2, false, ""},
    {"deck1_arranger_panel", "A_arranger", 1, false, ""},
    {"deck2_arranger_panel", "B_arranger", 2, false, ""},
    {"deck1_input_panel", "A_input", 1, false, ""},
    {"deck2_input_panel", "B_input", 2, false, ""},
    {"deck1_song_info_panel", "track_info_A", 3, true, "#1a1a1a"},
    {"deck2_song_info_panel", "track_info_B", 4, true, "#1a1a1a"},
    {"deck1_beatgrid_edit_panel", "edit_bpm_A", 3, false, "#1a1a1a"},
    {"deck2_beatgrid_edit_panel", "edit_bpm_B", 4, false, "#1a1a1a"},
    {"deck1_slider_panels", "panel_sliders_A", 5, false, ""},
    {"deck1_empty_slider_panels", "panel_sliders_empty_A", 5, true, ""},
    {"deck1_disabled_macrofx_panel", "panel_macro_fx1_A", 6, true, ""},
    {"deck1_enabled_macrofx_panel", "panel_macro_fx2_A", 6, false, ""},
    {"deck2_slider_panels", "panel_sliders_B", 7, false, ""},
    {"deck2_empty_slider_panels", "panel_sliders_empty_B", 7, true, ""},
    {"deck2_disabled_macrofx_panel", "panel_macro_fx1_B", 8, true, ""},
    {"deck2_enabled_macrofx_panel", "panel_macro_fx2_B", 8, false, ""},
    {"deck1_output_rhythm_panel", "panel_output_rhythm_A", 9, true, ""},
    {"deck1_input_rhythm_panel", "panel_input_rhythm_A", 9, false, ""},
    {"deck2_output_rhythm_panel", "panel_output_rhythm_B", 10, true, ""},
    {"deck2_input_rhythm_panel", "panel_input_rhythm_B", 10, false, ""},
};
// clang-format on

skin_panels* makePanel(const QString& leaf, QWidget* parent)
{
    // A missing leaf records a non-fatal failure and returns null. Callers ASSERT on the result so
    // the test stops there.
    const auto* found = findIn(skin_panel_leaves(), leaf);
    if (!found) {
        ADD_FAILURE() << "no leaf " << leaf.toStdString();
        return nullptr;
    }
    // The panel is a child of `parent`, so Qt deletes it with its parent unless the test deletes
    // it first.
    return found->make(parent);
}

TEST_F(SkinElementsTest, EveryPanelHasItsNameGroupStartAndBackground)
{
    // The table must have as many rows as there are panel leaves, so a leaf added without a row
    // fails here.
    ASSERT_EQ(std::size(kPanels), skin_panel_leaves().size());
    window.show();
    for (const Expected& e : kPanels) {
        SCOPED_TRACE(e.leaf);
        skin_panels* panel = makePanel(QString::fromLatin1(e.leaf), &window);
        ASSERT_TRUE(panel);
        dj::Virtual_panel* base = panel;  // as the registry reads it
        EXPECT_EQ(base->get_id(), QString::fromLatin1(e.name));
        EXPECT_EQ(base->get_group_id(), e.group);
        EXPECT_EQ(panel->isHidden(), !e.shown);
        // A non-empty background text means the panel has a colour; the test looks only at the
        // first character.
        EXPECT_EQ(panel->hasColour(), *e.background != '\0');
        if (panel->hasColour()) {
            EXPECT_EQ(panel->colour(), QColor(QString::fromLatin1(e.background)));
            // A coloured panel sets WA_OpaquePaintEvent, telling Qt it paints its whole area
            // itself.
            EXPECT_TRUE(panel->testAttribute(Qt::WA_OpaquePaintEvent));
        }
        delete panel;
    }
}

TEST_F(SkinElementsTest, ShowingTheSamplerHidesDeckOnesOtherColumnsAndNoDeckTwoPanel)
{
    window.show();
    // `names` maps each id to its widgets and `groups` maps each group number to its ids;
    // dj::operate_panels reads both.
    QHash<QString, QList<QWidget*>> names;
    QHash<int, QList<QString>> groups;
    QStringList visible;
    std::map<QString, skin_panels*> built;
    // The eight column panels: deck 1's are in group 1 and deck 2's in group 2, as in kPanels.
    for (const char* leaf : {"deck1_track_panel", "deck1_sampler_panel", "deck1_arranger_panel", "deck1_input_panel",
                             "deck2_track_panel", "deck2_sampler_panel", "deck2_arranger_panel", "deck2_input_panel"}) {
        skin_panels* panel = makePanel(QString::fromLatin1(leaf), &window);
        ASSERT_TRUE(panel);
        built[panel->get_id()] = panel;
        names[panel->get_id()].append(panel);
        groups[panel->get_group_id()].append(panel->get_id());
        if (!panel->isHidden())
            visible.append(panel->get_id());
    }
    // Only the two track panels start visible.
    EXPECT_EQ(visible, QStringList({"A_deck", "B_deck"}));

    // Showing A_sampler hides the other group 1 panels. The returned list replaces `visible`.
    visible = dj::operate_panels(visible, QStringLiteral("A_sampler"), names, groups, true);
    EXPECT_FALSE(built["A_sampler"]->isHidden());
    for (const char* hidden : {"A_deck", "A_arranger", "A_input", "B_sampler", "B_arranger", "B_input"})
        EXPECT_TRUE(built[QString::fromLatin1(hidden)]->isHidden()) << hidden;
    // Group 2 is left as it was: only B_deck stays shown.
    EXPECT_FALSE(built["B_deck"]->isHidden());
    EXPECT_TRUE(visible.contains(QStringLiteral("A_sampler")));
    EXPECT_TRUE(visible.contains(QStringLiteral("B_deck")));
    EXPECT_FALSE(visible.contains(QStringLiteral("A_deck")));
}

TEST_F(SkinElementsTest, AColouredPanelFillsItsAreaAndAnUncolouredOneShowsItsParent)
{
    auto* parent = new QWidget(&window);
    // The parent fills itself with red through its palette, so anything that does not paint shows
    // red.
    parent->setAutoFillBackground(true);
    parent->setPalette(QPalette(QColor(200, 30, 30)));
    parent->setGeometry(0, 0, 300, 120);
    skin_panels* info = makePanel(QStringLiteral("deck1_song_info_panel"), parent);
    skin_panels* column = makePanel(QStringLiteral("deck1_track_panel"), parent);
    info->setGeometry(0, 0, 100, 48);
    column->setGeometry(150, 0, 100, 48);
    window.show();

    // grab renders the parent's area under each panel. The uncoloured panel therefore shows the
    // parent's red through it.
    const QImage filled = parent->grab(info->geometry()).toImage();
    const QImage through = parent->grab(column->geometry()).toImage();
    // Corners and centre of the 100 by 48 areas.
    for (const QPoint p : {QPoint(0, 0), QPoint(50, 24), QPoint(99, 47)}) {
        EXPECT_EQ(QColor(filled.pixel(p)), QColor(0x1a, 0x1a, 0x1a));
        EXPECT_EQ(QColor(through.pixel(p)), QColor(200, 30, 30));
    }
}

}  // namespace
