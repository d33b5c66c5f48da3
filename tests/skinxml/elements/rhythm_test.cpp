// The rhythm element: both decks' graphs, beat-grid and cue parts read,
// written and read back; per-deck names in the file and in the records;
// older names; strips that are no strips; its records, setters and copies.
#include "skinxml/elements/skin_element_checks.h"

#include "skinxml/elements/rhythm.h"

#include <QtCore/QRegularExpression>

namespace {

using dj::model::rhythm;
using dj::model::rhythm_cbg;
namespace elem = element_test;

// A font text whose family is Mono, used where the font text must survive unchanged.
const QString kRhythmMonoFont = QStringLiteral("Mono,8,-1,5,400,0,0,0,0,0,0,0,0,0,0,1");

// Deck 1's strip is written in current names, with "+" points. Deck 2's strip uses the older grid2
// form: pos, size, active1, active2 and cbg-beat. cue1 uses current names, while cue2 uses the
// older up, size, mask and text children.
const QString kFullRhythm = QStringLiteral(
    "<rhythm chann='2' type='color' graph-color1='#010101' graph-unselected-color1='#020202'"
    " graph-all-color1='#030303' graph-color2='#040404' graph-unselected-color2='#050505'"
    " graph-all-color2='#060606'>"
    "<size width='400' height='60'/><pos x='100' y='50'/>"
    "<normal x='0' y='0'/><pos-indicator x='1' y='2'/><pos-indicator-size width='2' height='60'/>"
    "<graph-pos1 x='10' y='11'/><graph-unselected-pos1 x='12' y='13'/><graph-all-pos1 x='14' y='15'/>"
    "<deck-mask1 x='16' y='17'/>"
    "<graph-pos2 x='20' y='21'/><graph-unselected-pos2 x='22' y='23'/><graph-all-pos2 x='24' y='25'/>"
    "<deck-mask2 x='26' y='27'/>"
    "<cbg1><cbg-pos x='+5' y='+10'/><cbg-size width='300' height='8'/><cbg-background-pos x='30' y='31'/>"
    "<cbg-active-graph-pos x='32' y='33'/><cbg-inactive-graph-pos x='34' y='35'/>"
    "<cbg-deck-mask-graph-pos x='36' y='37'/><cbg-deck-mask-size width='4' height='8'/>"
    "<cbg-deck-mask x='38' y='39'/><cbg-beat x='+1' y='40'/></cbg1>"
    "<grid2><pos x='110' y='70'/><size width='300' height='8'/><active1 x='40' y='41'/>"
    "<active2 x='42' y='43'/><cbg-beat x='44' y='45'/></grid2>"
    "<cue1 cue-font='Sans,7,-1,5,400,0,0,0,0,0,0,0,0,0,0,1' cue-font-color='#0a0b0c'>"
    "<cue-graph-pos x='50' y='51'/><cue-size width='6' height='9'/></cue1>"
    "<cue2><up x='52' y='53'/><size width='5' height='5'/><mask x='0' y='0' width='7' height='3'/>"
    "<text font='Mono,8,-1,5,400,0,0,0,0,0,0,0,0,0,0,1' size='12' color='#0d0e0f'/></cue2>"
    "</rhythm>");

TEST(RhythmElement, EveryAttributeReadsBackAfterOneWrite)
{
    // type "color" reads as 0, and the colour and deck-mask getters take a deck index of 0 or 1.
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(kFullRhythm);
    EXPECT_EQ(element->channel(), 2);
    EXPECT_EQ(element->type(), 0);
    EXPECT_EQ(element->graph_all_color(1), QColor(6, 6, 6));
    EXPECT_EQ(element->deck_mask(1), QPoint(26, 27));
    // cbg-pos "+5","+10" against the element's pos (100,50) gives (105,60). cbg-beat "+1" gives x
    // 101, and its plain y stays 40.
    rhythm_cbg first;
    first.pos = QPoint(105, 60);  // "+" against the element's position
    first.size = QSize(300, 8);
    first.background_pos = QPoint(30, 31);
    first.active_graph_pos = QPoint(32, 33);
    first.inactive_graph_pos = QPoint(34, 35);
    first.deck_mask_graph_pos = QPoint(36, 37);
    first.deck_mask = QPoint(38, 39);
    first.beat = QPoint(101, 40);
    first.deck_mask_size = QSize(4, 8);
    EXPECT_EQ(element->cbg(0), first);
    // In grid2, pos and size fill the strip, active1 becomes active_graph_pos, active2 becomes
    // inactive_graph_pos, and cbg-beat becomes beat. The other fields keep their defaults.
    rhythm_cbg second;
    second.pos = QPoint(110, 70);
    second.size = QSize(300, 8);
    second.active_graph_pos = QPoint(40, 41);
    second.inactive_graph_pos = QPoint(42, 43);
    second.beat = QPoint(44, 45);
    EXPECT_EQ(element->cbg(1), second);
    EXPECT_EQ(element->cue_size(0), QSize(6, 9));
    EXPECT_EQ(element->cue_graph_pos(0), QPoint(50, 51));
    EXPECT_EQ(element->cue_font(0).family(), QStringLiteral("Sans"));
    EXPECT_EQ(element->cue_font_color(0), QColor(10, 11, 12));
    EXPECT_EQ(element->cue_graph_pos(1), QPoint(52, 53));
    EXPECT_EQ(element->cue_size(1), QSize(7, 3));  // the mask over the older size
    // The text child gives cue2 the Mono family with size 12 as a pixel size, and it also gives
    // cue2 its colour.
    EXPECT_EQ(element->cue_font(1).family(), QStringLiteral("Mono"));
    EXPECT_EQ(element->cue_font(1).pixelSize(), 12);
    EXPECT_EQ(element->cue_font_color(1), QColor(13, 14, 15));

    const elem::Owned<rhythm> again = elem::reloaded<rhythm>(*element);
    EXPECT_EQ(elem::recordText(*again), elem::recordText(*element));
    EXPECT_EQ(again->cbg(0), first);
    EXPECT_EQ(again->cbg(1), second);
    EXPECT_EQ(again->cue_font(1), element->cue_font(1));
    EXPECT_EQ(elem::canonical(*again), elem::canonical(*element));
}

// Element-level children carry the deck digit, except the five shared ones. Children inside a part
// carry none, and the three colour pairs sit on the root with both digits. grid2, text, mask and
// up are never written: deck 2 comes out as cbg2, and cue2's older children are rewritten in
// current names.
TEST(RhythmElement, DeckNumbersFollowThePerDeckNamesButNotThoseInsideTheParts)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(kFullRhythm);
    const QStringList lines = elem::canonical(*element);
    // The pattern is lowercase letters or hyphens followed by a single 1 or 2.
    const QRegularExpression numbered(QStringLiteral("^[a-z-]+[12]$"));
    const QStringList unnumbered = {QStringLiteral("size"), QStringLiteral("pos"), QStringLiteral("normal"),
                                    QStringLiteral("pos-indicator"), QStringLiteral("pos-indicator-size")};
    QStringList tags;
    for (const QString& line : lines) {
        // canonical() indents two spaces per level, so "    cbg-pos x=105 y=60" gives depth 2.
        const int depth = int(line.indexOf(QRegularExpression(QStringLiteral("[^ ]")))) / 2;
        const QString tag = line.trimmed().section(u' ', 0, 0);
        tags.append(tag);
        if (depth == 1 && !unnumbered.contains(tag)) {
            EXPECT_TRUE(numbered.match(tag).hasMatch()) << line.toStdString();
        }
        if (depth == 2) {
            EXPECT_FALSE(numbered.match(tag).hasMatch()) << line.toStdString();
        }
        if (depth == 0) {
            for (const char* name : {"graph-color", "graph-unselected-color", "graph-all-color"}) {
                EXPECT_TRUE(line.contains(QLatin1String(name) + QStringLiteral("1=")));
                EXPECT_TRUE(line.contains(QLatin1String(name) + QStringLiteral("2=")));
            }
        }
    }
    EXPECT_EQ(tags.count(QStringLiteral("cbg1")), 1);
    EXPECT_EQ(tags.count(QStringLiteral("cbg2")), 1);
    EXPECT_EQ(tags.count(QStringLiteral("grid2")), 0);
    EXPECT_EQ(tags.count(QStringLiteral("text")), 0);
    EXPECT_EQ(tags.count(QStringLiteral("mask")), 0);
    EXPECT_EQ(tags.count(QStringLiteral("up")), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("    cbg-pos x=105 y=60")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("  cue2 cue-font=%1 cue-font-color=#0d0e0f").arg(element->cue_font(1).toString())));
    // cue2's 7x3 mask is written back as cue-size.
    EXPECT_TRUE(lines.contains(QStringLiteral("    cue-size height=3 width=7")));
}

// An empty rhythm writes black for all six root colours, type no_color, and both cue parts with
// the default QFont text. No strips and no points are written.
TEST(RhythmElement, AnEmptyElementLoadsAndSavesItsDefaults)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(QStringLiteral("<rhythm/>"));
    const QString font = QFont().toString();
    const QString black = QStringLiteral("#000000");
    const QStringList expected = {
        QStringLiteral("rhythm chann=default graph-all-color1=%1 graph-all-color2=%1 graph-color1=%1 graph-color2=%1 "
                       "graph-unselected-color1=%1 graph-unselected-color2=%1 type=no_color")
            .arg(black),
        QStringLiteral("  cue1 cue-font=%1 cue-font-color=%2").arg(font, black),
        QStringLiteral("  cue2 cue-font=%1 cue-font-color=%2").arg(font, black),
    };
    EXPECT_EQ(elem::canonical(*element), expected);
}

// Each strip sets some field, yet it is not written: its pos has a negative coordinate, its width
// is 0, its height is negative, or it has no size. So after a reload the strip is back to the
// default.
TEST(RhythmElement, StripsThatAreNoStripsAreNotWritten)
{
    const char* strips[] = {
        "<cbg1><cbg-pos x='-1' y='5'/><cbg-size width='10' height='10'/><cbg-beat x='1' y='1'/></cbg1>",
        "<cbg1><cbg-pos x='5' y='5'/><cbg-size width='0' height='10'/><cbg-beat x='1' y='1'/></cbg1>",
        "<cbg1><cbg-pos x='5' y='5'/><cbg-size width='10' height='-2'/></cbg1>",
        "<cbg1><cbg-pos x='5' y='5'/></cbg1>",
    };
    for (const char* strip : strips) {
        const elem::Owned<rhythm> element =
            elem::loaded<rhythm>(QStringLiteral("<rhythm>%1</rhythm>").arg(QLatin1String(strip)));
        EXPECT_NE(element->cbg(0), rhythm_cbg()) << strip;
        EXPECT_FALSE(elem::canonical(*element).join(u'\n').contains(QLatin1String("cbg1"))) << strip;
        const elem::Owned<rhythm> again = elem::reloaded<rhythm>(*element);
        EXPECT_EQ(again->cbg(0), rhythm_cbg()) << strip;
    }
}

// up gives normal. chan1_active1 gives deck 0's graph pos, chan1_active2 and chan2_active1 give
// the unselected pos, and both_active2 gives deck 1's all-pos. graph-pos2 at (-1,5) still blocks
// chan2_active2. cue2's up "+8" against pos x 10 gives 18 and wins over down.
TEST(RhythmElement, OlderNamesAreReadOnlyInPlaceOfMissingCurrentOnes)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(
        QStringLiteral("<rhythm><pos x='10' y='10'/><up x='1' y='1'/><chan1_active1 x='2' y='2'/>"
                       "<chan1_active2 x='3' y='3'/><chan2_active1 x='4' y='4'/><both_active2 x='5' y='5'/>"
                       "<graph-pos2 x='-1' y='5'/><chan2_active2 x='6' y='6'/>"
                       "<cue1><down x='7' y='7'/></cue1><cue2><up x='+8' y='8'/><down x='9' y='9'/></cue2></rhythm>"));
    EXPECT_EQ(element->normal(), QPoint(1, 1));
    EXPECT_EQ(element->graph_pos(0), QPoint(2, 2));
    EXPECT_EQ(element->graph_unselected_pos(0), QPoint(3, 3));
    EXPECT_EQ(element->graph_unselected_pos(1), QPoint(4, 4));
    EXPECT_EQ(element->graph_all_pos(1), QPoint(5, 5));
    EXPECT_EQ(element->graph_all_pos(0), QPoint(-1, -1));
    EXPECT_EQ(element->graph_pos(1), QPoint(-1, 5));
    EXPECT_EQ(element->cue_graph_pos(0), QPoint(7, 7));
    EXPECT_EQ(element->cue_graph_pos(1), QPoint(18, 8));
}

// A mask with a positive width wins over cue-size, while a width of 0 falls back to it. cue-size
// wins over the older size, and the older size is used alone. A mask without x or y still counts.
// With nothing given, the size is -1x-1. The cbg1 size of 40x40 never reaches the cue.
TEST(RhythmElement, TheCueSizeComesFromCueSizeTheOlderSizeOrAMask)
{
    const struct {
        const char* cue;
        QSize expected;
    } cases[] = {
        {"<cue-size width='6' height='9'/><mask x='0' y='0' width='10' height='4'/>", QSize(10, 4)},
        {"<cue-size width='6' height='9'/><mask x='0' y='0' width='0' height='4'/>", QSize(6, 9)},
        {"<cue-size width='6' height='9'/><size width='5' height='5'/>", QSize(6, 9)},
        {"<size width='5' height='5'/>", QSize(5, 5)},
        {"<size width='5' height='5'/><mask width='2147483647' height='1'/>", QSize(2147483647, 1)},
        {"", QSize(-1, -1)},
    };
    for (const auto& row : cases) {
        const elem::Owned<rhythm> element = elem::loaded<rhythm>(
            QStringLiteral("<rhythm><cbg1><size width='40' height='40'/></cbg1><cue1>%1</cue1></rhythm>")
                .arg(QLatin1String(row.cue)));
        EXPECT_EQ(element->cue_size(0), row.expected) << row.cue;
    }
}

// A text size of 0 or "abc" keeps the cue-font. A text without color makes deck 0's colour
// invalid, and a text with blue replaces the red.
TEST(RhythmElement, TheTextChildOfACueReplacesFontAndColour)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(
        QStringLiteral("<rhythm><cue1 cue-font-color='red' cue-font='%1'><text size='0'/></cue1>"
                       "<cue2 cue-font-color='red' cue-font='%1'><text size='abc' color='blue'/></cue2></rhythm>")
            .arg(kRhythmMonoFont));
    EXPECT_FALSE(element->cue_font_color(0).isValid());
    EXPECT_EQ(element->cue_font_color(1), QColor(Qt::blue));
    for (int deck = 0; deck < 2; ++deck)
        EXPECT_EQ(element->cue_font(deck).toString(), kRhythmMonoFont);
}

// Each line holds a top-level record's name and the names of its direct sub-records. Per-deck
// records end in 1 or 2.
TEST(RhythmElement, TheRecordsNameEveryDeckField)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(QStringLiteral("<rhythm/>"));
    QStringList tree;
    for (const elem::ed_control_atribute& record : element->get_all_atributes()) {
        QStringList below;
        for (const elem::ed_control_atribute& sub : record.sub_atributes)
            below.append(sub.name);
        tree.append(record.name + QStringLiteral(": ") + below.join(u' '));
    }
    const QStringList expected = {
        QStringLiteral("chann: "),
        QStringLiteral("type: "),
        QStringLiteral("size: pos"),
        QStringLiteral("pos-indicator-size: pos-indicator normal graph-pos1 graph-color1 graph-unselected-pos1 "
                       "graph-unselected-color1 graph-all-pos1 graph-all-color1 deck-mask1 graph-pos2 graph-color2 "
                       "graph-unselected-pos2 graph-unselected-color2 graph-all-pos2 graph-all-color2 deck-mask2"),
        QStringLiteral("cbg-size1: cbg-pos1 cbg-background-pos1 cbg-active-graph-pos1 cbg-inactive-graph-pos1 "
                       "cbg-deck-mask-graph-pos1"),
        QStringLiteral("cbg-deck-mask-size1: cbg-deck-mask1 cbg-beat1"),
        QStringLiteral("cue-size1: cue-graph-pos1 cue-font1 cue-font-color1"),
        QStringLiteral("cbg-size2: cbg-pos2 cbg-background-pos2 cbg-active-graph-pos2 cbg-inactive-graph-pos2 "
                       "cbg-deck-mask-graph-pos2"),
        QStringLiteral("cbg-deck-mask-size2: cbg-deck-mask2 cbg-beat2"),
        QStringLiteral("cue-size2: cue-graph-pos2 cue-font2 cue-font-color2"),
    };
    EXPECT_EQ(tree, expected);
    // The type record holds 1 for no_color and names the two choices.
    EXPECT_EQ(elem::recordText(*element)[1], QStringLiteral("type=1 enum enumNames:color|no_color"));
    EXPECT_EQ(elem::recordText(*element)[3], QStringLiteral("  pos=(-1,-1)"));
}

TEST(RhythmElement, EachRecordSetsItsOwnField)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(kFullRhythm);
    elem::expectEachRecordSetsItsOwnField(*element);
}

// An int sent to graph-color1 leaves (1,1,1) unchanged. The same int makes cue-font-color1 invalid
// and resets cue-font2 to a default QFont. Names for deck 3, without a digit, for deck 0, "Type",
// or "cue-size12" change nothing. type 9 is stored, yet it is written as no_color and its record
// still shows 1.
TEST(RhythmElement, SettersConvertAsTheyMayAndKnowOnlyTwoDecks)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(kFullRhythm);
    element->set_atribute(QStringLiteral("graph-color1"), 5);
    EXPECT_EQ(element->graph_color(0), QColor(1, 1, 1));
    element->set_atribute(QStringLiteral("cue-font-color1"), 5);
    EXPECT_FALSE(element->cue_font_color(0).isValid());
    element->set_atribute(QStringLiteral("cue-font2"), 5);
    EXPECT_EQ(element->cue_font(1), QFont());
    const QStringList before = elem::recordText(*element);
    for (const char* name : {"cbg-pos3", "cbg-pos", "graph-pos0", "Type", "cue-size12"})
        element->set_atribute(QLatin1String(name), QPoint(3, 3));
    EXPECT_EQ(elem::recordText(*element), before);
    element->set_atribute(QStringLiteral("type"), 9);
    EXPECT_EQ(element->type(), 9);
    EXPECT_TRUE(elem::canonical(*element).first().endsWith(QLatin1String(" type=no_color")));
    EXPECT_EQ(elem::recordText(*element)[1], QStringLiteral("type=1 enum enumNames:color|no_color"));
}

// A copy is a rhythm with one reference of its own, and it lists and writes the same as the
// original.
TEST(RhythmElement, ACopyEqualsTheOriginalAndOwnsOneReference)
{
    const elem::Owned<rhythm> element = elem::loaded<rhythm>(kFullRhythm);
    const elem::Owned<dj::model::control> copied(element->copy());
    ASSERT_NE(dynamic_cast<rhythm*>(copied.get()), nullptr);
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(elem::recordText(*copied), elem::recordText(*element));
    EXPECT_EQ(elem::canonical(*copied), elem::canonical(*element));
}

}  // namespace
