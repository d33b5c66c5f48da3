// The visual: what each type reads and must not read, the older names it
// accepts and never writes, what it writes per type, its records, the names
// set_atribute takes, and its copies.
#include "skinxml/elements/visual.h"

#include "element_checks.h"

namespace {

using dj::model::visual;
using namespace element_checks;

// Writes a point as "(x,y)".
QString pointText(const QPoint& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

// Every field in one line, so that a difference shows where it is.
QString describeVisual(const visual::settings& f)
{
    // The three pieces join into one line of every field. circle_offset uses 17 significant digits
    // so that a difference in its last digits shows. Each two-string arg call fills two
    // placeholders at once.
    return QStringLiteral("chann=%1 source=%2 factor=%3 offset=%4 type=%5 orientation=%6 direction=%7 up=%8 down=%9")
               .arg(f.channel)
               .arg(f.source)
               .arg(f.factor)
               .arg(f.circle_offset, 0, 'g', 17)
               .arg(f.type)
               .arg(f.orientation)
               .arg(f.direction)
               .arg(pointText(f.up_picture), pointText(f.down_picture)) +
           QStringLiteral(" custom=%1 %2/%3 deck=%4 clip=%5 length=%6 %7x%8 %9/")
               .arg(pointText(f.custom_pictures))
               .arg(f.frame_count)
               .arg(f.frames_per_row)
               .arg(pointText(f.deck_mask), pointText(f.clip_mask), pointText(f.length_pictures))
               .arg(f.length_frame_width)
               .arg(f.length_frame_height)
               .arg(f.length_frame_count) +
           QStringLiteral("%1 loop=%2 %3/%4")
               .arg(f.length_frames_per_row)
               .arg(pointText(f.loop_pictures))
               .arg(f.loop_frame_count)
               .arg(f.loop_frames_per_row);
}

using VisualExpect = void (*)(visual::settings&);

// One visual case. expect turns default settings into the expected fields, and written is the
// saved() text.
struct VisualCase {
    const char* name;
    const char* xml;
    VisualExpect expect;  // the changes from a new element's fields
    const char* written;
};

// Each case shows what one type reads and what it ignores. The last case shows that "Linear" and
// "CPU" do not match their table names and read as onoff and beat.
const VisualCase kVisualCases[] = {
    {"onoff reads up and down, not the custom or linear fields",
     R"(<visual source="cpu" type="onoff" factor="3" orientation="horizontal" direction="left">
          <up-graph-pos x="1" y="2"/><down-graph-pos x="3" y="4"/><custom-graph-pos x="5" y="6" nb="3" nbx="2"/>
          <length-graph-pos width-length="4"><length-graph-pos x="1" y="1"/></length-graph-pos>
          <clipmask x="7" y="8"/><deck-mask x="9" y="10"/></visual>)",
     [](visual::settings& f) {
         // Source "cpu" is row 6. Onoff reads up, down, clipmask and deck-mask, and ignores the
         // custom and length children and the orientation and direction.
         f.source = 6;
         f.factor = 3;
         f.up_picture = {1, 2};
         f.down_picture = {3, 4};
         f.clip_mask = {7, 8};
         f.deck_mask = {9, 10};
     },
     "visual chann=default factor=3 source=cpu type=onoff [up-graph-pos x=1 y=2] [down-graph-pos x=3 y=4] "
     "[clipmask x=7 y=8] [deck-mask x=9 y=10]"},
    {"transparent takes the older children crosswise; a source alias",
     R"(<visual source="vumeterleft" type="transparent" chan="active"><up x="1" y="1"/><down x="2" y="2"/></visual>)",
     [](visual::settings& f) {
         // The alias "vumeterleft" is row 4, written as level_left. Transparent swaps the older
         // children, so older up (1,1) becomes the down picture. A missing factor reads as 0, not
         // the new element's 1.
         f.channel = -1;
         f.source = 4;
         f.factor = 0;
         f.type = 1;
         f.up_picture = {2, 2};
         f.down_picture = {1, 1};
     },
     "visual chann=active factor=0 source=level_left type=transparent [up-graph-pos x=2 y=2] "
     "[down-graph-pos x=1 y=1]"},
    {"linear horizontal takes the older children as named",
     R"(<visual type="linear" orientation="horizontal" direction="right" source="vumeterright">
          <up x="1" y="1"/><down x="2" y="2"/></visual>)",
     [](visual::settings& f) {
         // Linear horizontal takes older up and down as named. Direction "right" is row 3, and
         // "vumeterright" is row 5.
         f.source = 5;
         f.factor = 0;
         f.type = 2;
         f.orientation = 0;
         f.direction = 3;
         f.up_picture = {1, 1};
         f.down_picture = {2, 2};
     },
     "visual chann=default direction=right factor=0 orientation=horizontal source=level_right type=linear "
     "[up-graph-pos x=1 y=1] [down-graph-pos x=2 y=2]"},
    {"linear vertical; a direction beyond the first four rows is not taken",
     R"(<visual type="linear" orientation="vertical" direction="cw" chann="2"/>)",
     [](visual::settings& f) {
         // "cw" is not among the first four direction rows, so direction stays 0 and is written as
         // up.
         f.channel = 2;
         f.factor = 0;
         f.type = 2;
         f.orientation = 1;
     },
     "visual chann=2 direction=up factor=0 orientation=vertical source=beat type=linear"},
    {"linear without orientation is progress; the new picture name comes before the older one",
     R"(<visual type="linear" direction="left" factor="-7"><pos x="10" y="10"/>
          <up-graph-pos x="+5" y="5"/><up x="1" y="1"/></visual>)",
     [](visual::settings& f) {
         // Linear with no orientation reads 4 (progress). up-graph-pos is relative to pos: 10 + 5
         // = 15. It is kept over the later older up.
         f.factor = -7;
         f.type = 2;
         f.orientation = 4;
         f.direction = 2;
         f.up_picture = {15, 5};
     },
     "visual chann=default direction=left factor=-7 orientation=progress source=beat type=linear [pos x=10 y=10] "
     "[up-graph-pos x=15 y=5]"},
    {"rotation by its older name; a non-linear visual keeps its orientation",
     R"(<visual type="rotate" source="sample" orientation="horizontal" direction="down"><down-graph-pos x="0" y="0"/>
          <up x="3" y="3"/></visual>)",
     [](visual::settings& f) {
         // "rotate" reads as rotation (3), and "sample" is row 8. The orientation and direction
         // given are not read, and the older up is not taken.
         f.source = 8;
         f.factor = 0;
         f.type = 3;
         f.down_picture = {0, 0};
     },
     "visual chann=default factor=0 source=sample_position type=rotation [down-graph-pos x=0 y=0]"},
    {"custom reads its series and raises per-row counts; not the up picture",
     R"(<visual type="custom"><pos x="10" y="0"/><custom-graph-pos x="+4" y="6" nb="12" nbx="-1"/>
          <up-graph-pos x="1" y="1"/><down x="2" y="2" nb="3"/></visual>)",
     [](visual::settings& f) {
         // The x is relative: 10 + 4 = 14. nbx -1 is raised to 1, and up-graph-pos and the older
         // down are not read.
         f.factor = 0;
         f.type = 4;
         f.custom_pictures = {14, 6};
         f.frame_count = 12;
         f.frames_per_row = 1;
     },
     "visual chann=default factor=0 source=beat type=custom [pos x=10 y=0] [custom-graph-pos nb=12 nbx=1 x=14 y=6]"},
    {"custom with only the older down child takes its counts",
     R"(<visual type="custom"><down x="10" y="20" nb="5" nbx="0"/></visual>)",
     [](visual::settings& f) {
         // With no custom-graph-pos, the older down gives the point and nb. Its nbx 0 is raised to
         // 1.
         f.factor = 0;
         f.type = 4;
         f.custom_pictures = {10, 20};
         f.frame_count = 5;
         f.frames_per_row = 1;
     },
     "visual chann=default factor=0 source=beat type=custom [custom-graph-pos nb=5 nbx=1 x=10 y=20]"},
    {"custom whose own child gives (-1, -1) takes the down child",
     R"(<visual type="custom"><custom-graph-pos x="-1" y="-1" nb="9" nbx="9"/><down x="3" y="3" nb="4" nbx="2"/></visual>)",
     [](visual::settings& f) {
         // A custom-graph-pos of (-1,-1) counts as absent. The down child gives point and counts,
         // and the 9s are dropped.
         f.factor = 0;
         f.type = 4;
         f.custom_pictures = {3, 3};
         f.frame_count = 4;
         f.frames_per_row = 2;
     },
     "visual chann=default factor=0 source=beat type=custom [custom-graph-pos nb=4 nbx=2 x=3 y=3]"},
    {"custom with neither child: counts 1 and the point written as it stands",
     R"(<visual type="custom"><up-graph-pos x="1" y="1"/></visual>)",
     [](visual::settings& f) {
         // The counts stay 1. custom-graph-pos is written even at (-1,-1), unlike the pictures
         // checked after the reload.
         f.factor = 0;
         f.type = 4;
     },
     "visual chann=default factor=0 source=beat type=custom [custom-graph-pos nb=1 nbx=1 x=-1 y=-1]"},
    {"length in circles reads its nested points and raises widths and counts",
     R"(<visual type="length_in_circles" circle-offset="-2.5e-7">
          <length-graph-pos width-length="0" height-length="8" nb-length="0" nbx-length="-3">
            <length-graph-pos x="1" y="2"/></length-graph-pos>
          <loop-graph-pos nb-loop="6" nbx-loop=""><loop-graph-pos x="3" y="4"/></loop-graph-pos>
          <up-graph-pos x="1" y="1"/><custom-graph-pos x="1" y="1" nb="4"/></visual>)",
     [](visual::settings& f) {
         // Width 0 and nb 0 are raised to 1, but nbx -3 is kept on load. An empty nbx-loop reads
         // 0, and -2.5e-7 is written as -2.5e-07. The up and custom children are not read.
         f.factor = 0;
         f.type = 5;
         f.circle_offset = -2.5e-7;
         f.length_pictures = {1, 2};
         f.length_frame_width = 1;
         f.length_frame_height = 8;
         f.length_frame_count = 1;
         f.length_frames_per_row = -3;
         f.loop_pictures = {3, 4};
         f.loop_frame_count = 6;
     },
     "visual chann=default circle-offset=-2.5e-07 factor=0 source=beat type=length_in_circles "
     "[length-graph-pos height-length=8 nb-length=1 nbx-length=-3 width-length=1 [length-graph-pos x=1 y=2]] "
     "[loop-graph-pos nb-loop=6 nbx-loop=0 [loop-graph-pos x=3 y=4]]"},
    {"length in circles: a point on the outer child is no picture, and its counts are not read",
     R"(<visual type="length_in_circles" circle-offset="abc">
          <length-graph-pos x="1" y="2" width-length="5" nb-length="9" nbx-length="4"/>
          <loop-graph-pos nb-loop="7"><loop-graph-pos x="-1" y="4"/></loop-graph-pos></visual>)",
     [](visual::settings& f) {
         // "abc" reads as circle offset 0. The counts given beside the outer point are not read.
         // The loop point (-1,4) is read but not written, and nb-loop 7 leaves its count at 1.
         f.factor = 0;
         f.type = 5;
         f.loop_pictures = {-1, 4};
     },
     "visual chann=default circle-offset=0 factor=0 source=beat type=length_in_circles "
     "[length-graph-pos height-length=1 nb-length=1 nbx-length=0 width-length=1] "
     "[loop-graph-pos nb-loop=1 nbx-loop=0]"},
    {"length in circles with large counts",
     R"(<visual type="length_in_circles" circle-offset="123456">
          <length-graph-pos width-length="40" height-length="30" nb-length="64" nbx-length="8">
            <length-graph-pos x="0" y="0"/></length-graph-pos>
          <loop-graph-pos nb-loop="16" nbx-loop="4"><loop-graph-pos x="0" y="400"/></loop-graph-pos></visual>)",
     [](visual::settings& f) {
         // Large counts and offsets are kept as given.
         f.factor = 0;
         f.type = 5;
         f.circle_offset = 123456;
         f.length_pictures = {0, 0};
         f.length_frame_width = 40;
         f.length_frame_height = 30;
         f.length_frame_count = 64;
         f.length_frames_per_row = 8;
         f.loop_pictures = {0, 400};
         f.loop_frame_count = 16;
         f.loop_frames_per_row = 4;
     },
     "visual chann=default circle-offset=123456 factor=0 source=beat type=length_in_circles "
     "[length-graph-pos height-length=30 nb-length=64 nbx-length=8 width-length=40 [length-graph-pos x=0 y=0]] "
     "[loop-graph-pos nb-loop=16 nbx-loop=4 [loop-graph-pos x=0 y=400]]"},
    {"length in segments takes the older children crosswise",
     R"(<visual type="length_in_segments"><down x="6" y="6"/><clipmask x="5" y="-1"/></visual>)",
     [](visual::settings& f) {
         // Length in segments turns older down into the up picture. clipmask (5,-1) is read, but
         // it has a negative y and is not written.
         f.factor = 0;
         f.type = 6;
         f.up_picture = {6, 6};
         f.clip_mask = {5, -1};
     },
     "visual chann=default factor=0 source=beat type=length_in_segments [up-graph-pos x=6 y=6]"},
    {"names that differ in letter case change nothing",
     R"(<visual type="Linear" source="CPU" orientation="horizontal"/>)", [](visual::settings& f) { f.factor = 0; },
     "visual chann=default factor=0 source=beat type=onoff"},
};

TEST(SkinVisual, EachTypeReadsItsOwnFieldsAndWritesThemBack)
{
    for (const VisualCase& c : kVisualCases) {
        SCOPED_TRACE(c.name);
        visual::settings expected;
        c.expect(expected);
        auto element = loaded<visual>(QString::fromUtf8(c.xml));
        EXPECT_EQ(describeVisual(element->fields()), describeVisual(expected));
        // In saved() text, attributes appear in name order and children appear in brackets.
        EXPECT_EQ(saved(*element), QLatin1String(c.written));

        // Pictures with a negative coordinate are not written, so they read back
        // as no picture; every other field reads back as it was.
        auto again = reloaded(*element);
        // Worked example: clip_mask (5,-1) is expected back as (-1,-1). custom_pictures is left
        // out of the list because it is written even when negative.
        visual::settings back = expected;
        for (QPoint* picture : {&back.up_picture, &back.down_picture, &back.clip_mask, &back.deck_mask,
                                &back.length_pictures, &back.loop_pictures}) {
            if (picture->x() < 0 || picture->y() < 0)
                *picture = QPoint(-1, -1);
        }
        EXPECT_EQ(describeVisual(again->fields()), describeVisual(back));
        EXPECT_EQ(again->get_geometry(), element->get_geometry());
    }
}

// Every type's records are listed whatever the loaded type. dep names the type a record belongs
// to, and the up/down pair repeats for types 0, 1, 2, 3 and 6.
TEST(SkinVisual, ListsItsRecordsWhateverTheType)
{
    auto element = loaded<visual>(QStringLiteral(
        R"(<visual type="linear" source="level_left" factor="3" direction="right" chann="active">
             <size width="20" height="10"/><pos x="1" y="2"/><up x="1" y="1"/><down x="2" y="2"/>
             <clipmask x="7" y="8"/><deck-mask x="9" y="10"/></visual>)"));
    const QStringList up_down = {" up-graph-pos=(1,1) dep=%1", " down-graph-pos=(2,2) dep=%1"};
    QStringList expected = {"size=20x10",
                            " pos=(1,2)",
                            " deck-mask=(9,10)",
                            "chann=-1",
                            "source=4 enum=beat..recording_buffer/22",
                            "factor=3",
                            "type=2 enum=onoff..length_in_segments/7"};
    for (int type : {0, 1}) {
        for (const QString& line : up_down)
            expected.append(line.arg(type));
    }
    // Orientation and direction appear only for type 2, between the pairs of types 1 and 2.
    expected << " orientation=4 dep=2 enum=horizontal..progress/3"
             << " direction=3 dep=2 enum=up..right/4";
    for (int type : {2, 3}) {
        for (const QString& line : up_down)
            expected.append(line.arg(type));
    }
    expected << " custom-graph-pos=(-1,-1) dep=4"
             << "  nb=1"
             << "  nbx=1"
             << " length-graph-pos=(-1,-1) dep=5"
             << "  width-length=1"
             << "  height-length=1"
             << "  nb-length=1"
             << "  nbx-length=0"
             << " loop-graph-pos=(-1,-1) dep=5"
             << "  nb-loop=1"
             << "  nbx-loop=0"
             << " circle-offset=0d dep=5";
    for (const QString& line : up_down)
        expected.append(line.arg(6));
    expected << "clipmask=(7,8)";
    EXPECT_EQ(recordLines(*element), expected);

    const auto records = element->get_all_atributes();
    // Six top-level records: size, chann, source, factor, type and clipmask. Index 4 is type,
    // whose 16 sub-records are 5 pairs, orientation, direction, custom, length, loop and
    // circle-offset.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[4].sub_atributes.size(), 16);
}

TEST(SkinVisual, SetsEveryListedNameAndBoundsOnlyTheSeriesCounts)
{
    auto element = loaded<visual>(QStringLiteral(R"(<visual type="linear" orientation="vertical"/>)"));
    element->set_atribute(QStringLiteral("orientation"), 4);
    EXPECT_TRUE(recordLines(*element).contains(QStringLiteral(" orientation=4 dep=2 enum=horizontal..progress/3")));
    EXPECT_TRUE(saved(*element).contains(QStringLiteral("orientation=progress")));

    // Through set_atribute, the length and loop counts are held at 1 or more and the per-row
    // counts at 0 or more, so nbx-length -3 becomes 0 here even though a load keeps it. nb, nbx
    // and width-length are taken as given.
    element->set_atribute(QStringLiteral("nb-length"), 0);
    element->set_atribute(QStringLiteral("nbx-length"), -3);
    element->set_atribute(QStringLiteral("nb-loop"), -5);
    element->set_atribute(QStringLiteral("nbx-loop"), -1);
    element->set_atribute(QStringLiteral("nb"), 0);
    element->set_atribute(QStringLiteral("nbx"), -2);
    element->set_atribute(QStringLiteral("width-length"), -4);
    // "Source" differs in letter case and changes nothing, so source stays 0.
    element->set_atribute(QStringLiteral("Source"), 3);
    // circle-offset accepts a string and converts it to 2.5.
    element->set_atribute(QStringLiteral("circle-offset"), QStringLiteral("2.5"));
    const visual::settings& f = element->fields();
    EXPECT_EQ(f.length_frame_count, 1);
    EXPECT_EQ(f.length_frames_per_row, 0);
    EXPECT_EQ(f.loop_frame_count, 1);
    EXPECT_EQ(f.loop_frames_per_row, 0);
    EXPECT_EQ(f.frame_count, 0);
    EXPECT_EQ(f.frames_per_row, -2);
    EXPECT_EQ(f.length_frame_width, -4);
    EXPECT_EQ(f.source, 0);
    EXPECT_EQ(f.circle_offset, 2.5);

    expectEveryRecordSets(*element);
}

TEST(SkinVisual, ANewElementAndItsCopiesShowTheStartingValues)
{
    // A new element starts with factor 1 and orientation 1, unlike a loaded one. It also writes
    // its size and pos.
    Held fresh(new visual);
    const visual::settings defaults;
    EXPECT_EQ(describeVisual(static_cast<visual&>(*fresh).fields()), describeVisual(defaults));
    EXPECT_EQ(defaults.factor, 1);
    EXPECT_EQ(defaults.orientation, 1);
    EXPECT_EQ(defaults.length_frame_count, 1);
    EXPECT_EQ(defaults.length_frames_per_row, 0);
    EXPECT_EQ(defaults.loop_frame_count, 1);
    EXPECT_EQ(defaults.loop_frames_per_row, 0);
    EXPECT_EQ(
        saved(*fresh),
        QLatin1String("visual chann=default factor=1 source=beat type=onoff [size height=40 width=80] [pos x=0 y=0]"));

    // Each table case's copy must hold one reference and match the original in fields, geometry
    // and written text.
    for (const VisualCase& c : kVisualCases) {
        SCOPED_TRACE(c.name);
        auto element = loaded<visual>(QString::fromUtf8(c.xml));
        Held copied(element->copy());
        EXPECT_EQ(copied->reference_count(), 1);
        const auto& copy = static_cast<visual&>(*copied);
        EXPECT_EQ(describeVisual(copy.fields()), describeVisual(element->fields()));
        EXPECT_EQ(copy.get_geometry(), element->get_geometry());
        EXPECT_EQ(saved(*copied), saved(*element));
    }
}

}  // namespace
