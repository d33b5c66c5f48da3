// The slider element: its attributes and the older "fader" form read,
// written and read back to the same fields, its attribute records, its edits
// (the click values follow the main value) and its copies.
#include "skinxml/elements/element_factory.h"
#include "skinxml/elements/slider.h"

#include "element_checks.h"
#include "slider_checks.h"

#include <functional>

namespace {

using dj::model::slider;
using Fields = slider::settings;
using Slider = std::unique_ptr<slider, element_checks::Release>;

// One row of a load table: a name for the trace, the file form, checks of the loaded fields and
// the expected written line.
struct SliderLoadCase {
    const char* name;
    const char* xml;
    std::function<void(const slider&)> check;
    const char* written;  // element_checks::canonical of what save writes
    // What the written element reads back to where the file form drops a
    // field; without it, the same fields as the first read.
    std::function<void(const slider&)> reread = nullptr;
};

// Shorthand for the main triple's value, which most rows inspect.
const dj::control_value& sliderMainValue(const slider& s) { return s.triples().main.value; }

// Each row is checked after the load and again after one write and read.
void expectSliderLoadTable(const std::vector<SliderLoadCase>& rows)
{
    for (const SliderLoadCase& row : rows) {
        SCOPED_TRACE(row.name);
        const Slider element = element_checks::loaded<slider>(QString::fromUtf8(row.xml));
        row.check(*element);
        EXPECT_EQ(element_checks::saved(*element).toStdString(), row.written);
        const Slider again = element_checks::reloaded(*element);
        // Rows whose file form drops a field check the read-back element with reread alone. The
        // others rerun check and compare every field with the first load.
        if (row.reread) {
            row.reread(*again);
        } else {
            row.check(*again);
            slider_checks::expectSameFields(*again, *element);
        }
    }
}

TEST(SliderElement, OwnAttributesReadWriteAndReadBack)
{
    expectSliderLoadTable({
        {"empty element", "<slider/>",
         [](const slider& s) {
             // A bare slider has default settings, action and channel 0, a set value of 0, and
             // every click identical to the main triple.
             EXPECT_TRUE(s.fields() == Fields());
             EXPECT_EQ(s.triples().main.action, 0);
             EXPECT_EQ(s.triples().main.channel, 0);
             EXPECT_EQ(sliderMainValue(s).kind, dj::VALUE_set);
             EXPECT_EQ(sliderMainValue(s).value, 0.0);
             for (const auto& click : s.triples().clicks)
                 EXPECT_TRUE(click.same_as(s.triples().main));
             // With no size or pos nodes the geometry is the (-1,-1) rectangle, and the written
             // line has no geometry nodes.
             EXPECT_EQ(s.get_geometry(), QRect(QPoint(-1, -1), QSize(-1, -1)));
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0"},
        {"names in another case", R"(<slider orientation="Round" direction="CW" relative="YES"/>)",
         [](const slider& s) {
             // Enumerated names compare with case: "Round" and "CW" are not recognised and fall to
             // 0, written as horizontal and up. "YES" still counts as yes.
             EXPECT_EQ(s.fields().orientation, 0);
             EXPECT_EQ(s.fields().direction, 0);
             EXPECT_TRUE(s.fields().relative);
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=yes value=0"},
        {"sample volume with a number", R"(<slider action="sample_volume_3" value="auto"/>)",
         [](const slider& s) {
             // "sample_volume_3" yields action 105, written as sample_volume, and the number 3,
             // which replaces value="auto". The clicks still follow the main.
             EXPECT_EQ(s.triples().main.action, 105);
             EXPECT_EQ(sliderMainValue(s).kind, dj::VALUE_set);
             EXPECT_EQ(sliderMainValue(s).value, 3.0);
             EXPECT_TRUE(s.triples().clicks[0].same_as(s.triples().main));
         },
         "slider action=sample_volume chann=default direction=up orientation=horizontal relative=no value=3"},
        {"older action and channel names", R"(<slider action="key_lock" chann="" chan="active" value="+2"/>)",
         [](const slider& s) {
             // key_lock reads as 112, written toggle_keylock. With chann empty, chan="active"
             // supplies channel -1 to the main and every click, and "+2" keeps its sign when
             // written.
             EXPECT_EQ(s.triples().main.action, 112);
             for (const auto& click : s.triples().clicks)
                 EXPECT_EQ(click.channel, -1);
         },
         "slider action=toggle_keylock chann=active direction=up orientation=horizontal relative=no value=+2"},
        {"click values", R"(<slider action="pitch" value="50" leftclick="50" rightclick="reset" dblclick=""/>)",
         [](const slider& s) {
             // rightclick="reset" sets the second click apart with kind reset but the main action
             // 29. A leftclick equal to value and an empty dblclick leave the other clicks
             // identical to the main, so only rightclick is written.
             EXPECT_EQ(s.triples().clicks[1].value.kind, dj::VALUE_reset);
             EXPECT_EQ(s.triples().clicks[1].action, 29);
             EXPECT_TRUE(s.triples().clicks[0].same_as(s.triples().main));
             EXPECT_TRUE(s.triples().clicks[2].same_as(s.triples().main));
         },
         "slider action=pitch chann=default direction=up orientation=horizontal relative=no rightclick=reset "
         "value=50"},
        {"a knob without frame counts", R"(<slider orientation="round" nb-normal="0" nbx-normal="-2"/>)",
         [](const slider& s) {
             // nb-normal 0 is raised to 1 on load. nbx-normal -2 is kept but not written, so the
             // reread finds 0.
             EXPECT_EQ(s.fields().nb_normal, 1);
             EXPECT_EQ(s.fields().nbx_normal, -2);
             EXPECT_EQ(s.fields().nb_hover, 1);
         },
         "slider action=nothing chann=default direction=up nb-normal=1 orientation=round relative=no value=0",
         [](const slider& s) { EXPECT_EQ(s.fields().nbx_normal, 0); }},
        {"a knob without a selected point",
         R"(<slider orientation="round" nb-normal="8" nbx-normal="4" nb-hover="6" nbx-hover="3"/>)",
         [](const slider& s) {
             EXPECT_EQ(s.fields().nb_hover, 6);
             EXPECT_EQ(s.fields().nbx_hover, 3);
         },
         "slider action=nothing chann=default direction=up nb-normal=8 nbx-normal=4 orientation=round relative=no "
         "value=0",
         [](const slider& s) {
             // Without a selected point the hover counts are not written: 6 and 3 load, but read
             // back as 1 and 0, while nbx-normal 4 survives. The next row, with a selected point,
             // writes nb-hover=6.
             EXPECT_EQ(s.fields().nb_hover, 1);
             EXPECT_EQ(s.fields().nbx_hover, 0);
             EXPECT_EQ(s.fields().nbx_normal, 4);
         }},
        {"a knob with a selected point",
         R"(<slider orientation="round" nb-hover="6" nbx-hover="0"><selected x="0" y="4"/></slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().nb_hover, 6); },
         "slider action=nothing chann=default direction=up nb-hover=6 nb-normal=1 orientation=round relative=no "
         "value=0 [selected x=0 y=4]"},
        {"angles of a horizontal slider", R"(<slider anglemin="30" sectsize="4" thumb-sensibility="0"/>)",
         [](const slider& s) {
             // A horizontal slider keeps anglemin and sectsize on load but does not write them. A
             // sensitivity of 0 is not written either.
             EXPECT_EQ(s.fields().anglemin, 30);
             EXPECT_EQ(s.fields().sectsize, 4);
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0",
         [](const slider& s) {
             EXPECT_EQ(s.fields().anglemin, 0);
             EXPECT_EQ(s.fields().sectsize, 0);
         }},
        {"a circle slider with zero angles", R"(<slider orientation="circle" direction="ccw" thumb-sensibility="15"/>)",
         [](const slider& s) {
             // "circle" loads as orientation 2 and "ccw" as direction 5. A circle slider writes
             // its angles and sectsize even when they are zero.
             EXPECT_EQ(s.fields().orientation, 2);
             EXPECT_EQ(s.fields().direction, 5);
         },
         "slider action=nothing anglemax=0 anglemin=0 chann=default direction=ccw orientation=circle relative=no "
         "sectsize=0 thumb-sensibility=15 value=0"},
        {"pictures, relative to the position",
         R"(<slider><size width="20" height="100"/><pos x="10" y="+5"/><normal x="+1" y="+2"/><selected x="3" y="4"/>
            <thumb-normal x="5" y="6"/><thumb-hover x="7" y="8"/><thumb-pushed x="9" y="10"/><thumb-size width="20"
            height="12"/><mask x="11" y="12"/><deck-mask x="13" y="14"/><mask-rect x="1" y="2" width="3" height="4"
            elliptic="Yes"/></slider>)",
         [](const slider& s) {
             // normal x="+1" y="+2" is counted from pos (10,5), giving (11,7). pos y="+5" is
             // itself written as 5, and elliptic="Yes" counts as yes.
             EXPECT_EQ(s.fields().pictures.normal, QPoint(11, 7));
             EXPECT_TRUE(s.fields().pictures.elliptic);
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0 [size "
         "height=100 width=20] [pos x=10 y=5] [normal x=11 y=7] [selected x=3 y=4] [thumb-normal x=5 y=6] "
         "[thumb-hover x=7 y=8] [thumb-pushed x=9 y=10] [deck-mask x=13 y=14] [thumb-size height=12 width=20] "
         "[mask x=11 y=12] [mask-rect elliptic=yes height=4 width=3 x=1 y=2]"},
        {"older picture names", R"(<slider><up x="1" y="2"/><clipmask x="3" y="4"/></slider>)",
         [](const slider& s) {
             // The older node names up and clipmask fill normal and mask, and are written under
             // the current names.
             EXPECT_EQ(s.fields().pictures.normal, QPoint(1, 2));
             EXPECT_EQ(s.fields().pictures.mask, QPoint(3, 4));
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0 [normal x=1 "
         "y=2] [mask x=3 y=4]"},
        {"an unusable normal point lets the older one in",
         R"(<slider><normal x="-1" y="-1"/><up x="1" y="2"/></slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().pictures.normal, QPoint(1, 2)); },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0 [normal x=1 "
         "y=2]"},
        {"a half-negative normal point is kept", R"(<slider><normal x="-1" y="5"/><up x="1" y="2"/></slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().pictures.normal, QPoint(-1, 5)); },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0",
         [](const slider& s) { EXPECT_EQ(s.fields().pictures.normal, QPoint(-1, -1)); }},
        {"thumb sizes and rectangles that are not written",
         R"(<slider><thumb-size width="0" height="5"/><mask-rect x="1" y="1" width="0" height="5" elliptic="yes"/>
            </slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().pictures.thumb_size, QSize(0, 5)); },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0",
         [](const slider& s) {
             // A thumb size or mask rectangle with a zero side is kept on load but not written, so
             // the reread finds (-1,-1) and elliptic false. In the same way, a normal point with
             // one negative coordinate loads but reads back as (-1,-1), whereas (-1,-1) itself
             // lets the older up point in.
             EXPECT_EQ(s.fields().pictures.thumb_size, QSize(-1, -1));
             EXPECT_FALSE(s.fields().pictures.elliptic);
         }},
    });
}

TEST(SliderElement, OlderFaderFormReadsIntoTheCurrentForm)
{
    // In every row the fader node is read into current fields and is not in the written line. A
    // fader sensitivity of 20 replaces the slider's 10, while an empty one leaves the 10.
    expectSliderLoadTable({
        {"a knob with both fader angles becomes a circle slider",
         R"(<slider orientation="round"><fader anglemin="-135" anglemax="135"><pos x="1" y="2"/>
            </fader></slider>)",
         [](const slider& s) {
             // Both fader angles turn a round slider into a circle slider (2) with the fader's
             // angles, and the fader's pos becomes the normal point.
             EXPECT_EQ(s.fields().orientation, 2);
             EXPECT_EQ(s.fields().anglemin, -135);
             EXPECT_EQ(s.fields().anglemax, 135);
             EXPECT_EQ(s.fields().pictures.normal, QPoint(1, 2));
         },
         "slider action=nothing anglemax=135 anglemin=-135 chann=default direction=up orientation=circle "
         "relative=no sectsize=0 value=0 [normal x=1 y=2]"},
        {"a knob with one fader angle stays a knob",
         R"(<slider orientation="round" anglemin="10"><fader anglemin="-135" anglemax=""><pos x="1" y="2" nb="12"
            nbx="4"/><over x="0" y="30" nb="0" nbx="3"/></fader></slider>)",
         [](const slider& s) {
             // An empty anglemax keeps it a knob (3). The slider's own anglemin 10 loads but is
             // not written, so the reread has 0. The fader pos carries nb and nbx into the normal
             // counts, and over becomes the selected point with its nb of 0 raised to 1.
             EXPECT_EQ(s.fields().orientation, 3);
             EXPECT_EQ(s.fields().anglemin, 10);
             EXPECT_EQ(s.fields().nb_normal, 12);
             EXPECT_EQ(s.fields().nbx_normal, 4);
             EXPECT_EQ(s.fields().nb_hover, 1);
             EXPECT_EQ(s.fields().nbx_hover, 3);
             EXPECT_EQ(s.fields().pictures.selected, QPoint(0, 30));
         },
         "slider action=nothing chann=default direction=up nb-hover=1 nb-normal=12 nbx-hover=3 nbx-normal=4 "
         "orientation=round relative=no value=0 [normal x=1 y=2] [selected x=0 y=30]",
         [](const slider& s) {
             EXPECT_EQ(s.fields().orientation, 3);
             EXPECT_EQ(s.fields().anglemin, 0);
             EXPECT_EQ(s.fields().nb_normal, 12);
             EXPECT_EQ(s.fields().nbx_hover, 3);
         }},
        {"a knob whose fader has no position loses its normal point",
         R"(<slider orientation="round"><normal x="5" y="6"/><thumb-normal x="7" y="8"/><fader/></slider>)",
         [](const slider& s) {
             // A fader with no pos clears the knob's normal and thumb-normal points, so neither is
             // written.
             EXPECT_EQ(s.fields().pictures.normal, QPoint(-1, -1));
             EXPECT_EQ(s.fields().pictures.thumb_normal, QPoint(-1, -1));
         },
         "slider action=nothing chann=default direction=up nb-normal=1 orientation=round relative=no value=0"},
        {"a horizontal slider takes its thumb from the fader",
         R"(<slider><pos x="100" y="0"/><thumb-normal x="1" y="1"/><thumb-size width="9" height="9"/>
            <fader><pos x="+1" y="2"/><over x="3" y="4"/><down x="5" y="6"/><size width="7" height="8"/></fader>
            </slider>)",
         [](const slider& s) {
             // On a horizontal slider the fader's nodes become the thumb. pos x="+1" counted from
             // the slider's x of 100 gives 101, over and down give hover and pushed, and the fader
             // size replaces the 9 by 9 thumb size.
             EXPECT_EQ(s.fields().pictures.thumb_normal, QPoint(101, 2));
             EXPECT_EQ(s.fields().pictures.thumb_hover, QPoint(3, 4));
             EXPECT_EQ(s.fields().pictures.thumb_pushed, QPoint(5, 6));
             EXPECT_EQ(s.fields().pictures.thumb_size, QSize(7, 8));
             EXPECT_EQ(s.fields().pictures.normal, QPoint(-1, -1));
         },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0 [pos x=100 "
         "y=0] [thumb-normal x=101 y=2] [thumb-hover x=3 y=4] [thumb-pushed x=5 y=6] [thumb-size height=8 width=7]"},
        {"the fader's sensitivity wins", R"(<slider thumb-sensibility="10"><fader sensibility="20"/></slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().thumb_sensibility, 20); },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no thumb-sensibility=20 "
         "value=0"},
        {"an empty fader sensitivity does not", R"(<slider thumb-sensibility="10"><fader sensibility=""/></slider>)",
         [](const slider& s) { EXPECT_EQ(s.fields().thumb_sensibility, 10); },
         "slider action=nothing chann=default direction=up orientation=horizontal relative=no thumb-sensibility=10 "
         "value=0"},
    });
}

TEST(SliderElement, FactorySliderWritesTheDefaultValue)
{
    // Unlike a bare load, the factory slider writes value=auto and an 80 by 40 size at 0,0. It
    // starts with one reference.
    const element_checks::Held made(dj::model::make_element(dj::ELEMENT_slider));
    ASSERT_NE(dynamic_cast<slider*>(made.get()), nullptr);
    EXPECT_EQ(made->reference_count(), 1);
    EXPECT_EQ(element_checks::saved(*made).toStdString(),
              "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=auto [size "
              "height=40 width=80] [pos x=0 y=0]");
}

// One record per line, one blank of indentation per level.
const char kCircleRecords[] = R"(action=33 enum=nothing..load_best_song/212
chann=2
value=6 enum=reset..string/8
 value-int=7d dep=4
 value-int=7d dep=5
 value-int=7d dep=6
 value-string=7 dep=7
 temporary=false
leftclick-value=7 enum=reset..string/8
 leftclick-value-int=0d dep=4
 leftclick-value-int=0d dep=5
 leftclick-value-int=0d dep=6
 leftclick-value-string=x dep=7
 leftclick-temporary=true
rightclick-value=6 enum=reset..string/8
 rightclick-value-int=7d dep=4
 rightclick-value-int=7d dep=5
 rightclick-value-int=7d dep=6
 rightclick-value-string=7 dep=7
 rightclick-temporary=false
dblclick-value=6 enum=reset..string/8
 dblclick-value-int=7d dep=4
 dblclick-value-int=7d dep=5
 dblclick-value-int=7d dep=6
 dblclick-value-string=7 dep=7
 dblclick-temporary=false
relative=true
thumb-sensibility=25
orientation=2 enum=horizontal..horizontal_double/6
 thumb-size=4x5 dep=0
  thumb-normal=(1,2)
  thumb-hover=(3,4)
  thumb-pushed=(-1,-1)
 direction=5 dep=0 enum=up..down/2
 thumb-size=4x5 dep=1
  thumb-normal=(1,2)
  thumb-hover=(3,4)
  thumb-pushed=(-1,-1)
 direction=5 dep=1 enum=up..down/2
 direction=1 dep=2 enum=cw..ccw/2
 anglemin=-135 dep=2
 anglemax=135 dep=2
 sectsize=3 dep=2
 nb-normal=1 dep=3
 nbx-normal=0 dep=3
 nb-hover=1 dep=3
 nbx-hover=0 dep=3
size=30x40
 pos=(5,6)
 normal=(7,8)
 selected=(-1,-1)
 mask=(9,10)
 deck-mask=(-1,-1)
mask-rect=
 elliptic=false)";

TEST(SliderElement, RecordsFormOneTreeWithTheirDependencies)
{
    const Slider element = element_checks::loaded<slider>(QStringLiteral(
        R"(<slider action="crossfader" chann="2" value="7" leftclick="x temporary" relative="yes"
            thumb-sensibility="25" orientation="circle" direction="ccw" anglemin="-135" anglemax="135" sectsize="3">
            <size width="30" height="40"/><pos x="5" y="6"/><normal x="7" y="8"/><thumb-normal x="1" y="2"/>
            <thumb-hover x="3" y="4"/><thumb-size width="4" height="5"/><mask x="9" y="10"/></slider>)"));
    const QStringList lines = element_checks::recordLines(*element);
    // Each record nested under orientation carries a dep number. Thumb records appear under 0 and
    // 1, and direction appears three times, with dep=2 listing the stored ccw (5) as 1 of its
    // cw..ccw pair. The angles and sectsize sit under dep 2, the frame counts under dep 3.
    EXPECT_EQ(lines.join(u'\n').toStdString(), kCircleRecords);

    QStringList top;
    // get_all_atributes returns only the top level, eleven names. Nested records such as the
    // value's kind records or pos under size are not among them.
    for (const auto& record : element->get_all_atributes())
        top.append(record.name);
    EXPECT_EQ(top, QStringList({"action", "chann", "value", "leftclick-value", "rightclick-value", "dblclick-value",
                                "relative", "thumb-sensibility", "orientation", "size", "mask-rect"}));
}

TEST(SliderElement, SettingDirectionsAndBoundedNumbers)
{
    const Slider circle =
        element_checks::loaded<slider>(QStringLiteral(R"(<slider orientation="circle" direction="ccw"/>)"));
    // On a circle slider, direction 0 is stored as 4 and written as cw, matching ccw loading as 5.
    circle->set_atribute(QStringLiteral("direction"), 0);
    EXPECT_EQ(circle->fields().direction, 4);
    EXPECT_TRUE(element_checks::saved(*circle).contains(QLatin1String(" direction=cw ")));

    const Slider plain = element_checks::loaded<slider>(QStringLiteral("<slider/>"));
    // On a plain slider the direction number is stored as given.
    plain->set_atribute(QStringLiteral("direction"), 1);
    EXPECT_EQ(plain->fields().direction, 1);
    struct Bounded {
        const char* name;
        int given;
        int slider::settings::*field;
        int stored;
    };
    // Sensitivity and the counts are raised from below: the nb counts to 1, the nbx counts and
    // sensitivity to 0. anglemin -400 and sectsize 9 pass unchanged.
    const Bounded rows[] = {
        {"thumb-sensibility", -5, &slider::settings::thumb_sensibility, 0},
        {"nb-hover", 0, &slider::settings::nb_hover, 1},
        {"nb-normal", -3, &slider::settings::nb_normal, 1},
        {"nbx-normal", -2, &slider::settings::nbx_normal, 0},
        {"nbx-hover", -1, &slider::settings::nbx_hover, 0},
        {"anglemin", -400, &slider::settings::anglemin, -400},
        {"sectsize", 9, &slider::settings::sectsize, 9},
    };
    for (const Bounded& row : rows) {
        plain->set_atribute(QLatin1String(row.name), row.given);
        // The member pointer lets one loop read each row's field.
        EXPECT_EQ(plain->fields().*row.field, row.stored) << row.name;
    }
}

TEST(SliderElement, ClickValuesFollowTheMainValueUntilSetApart)
{
    const Slider element = element_checks::loaded<slider>(QStringLiteral(R"(<slider action="level" value="10"/>)"));
    // The left click is set apart before the main value changes, so 3 reaches only the right and
    // double clicks.
    element->set_atribute(QStringLiteral("leftclick-value-int"), 5);
    element->set_atribute(QStringLiteral("value-int"), 3);
    const auto& t = element->triples();
    EXPECT_EQ(t.main.value.value, 3.0);
    EXPECT_EQ(t.clicks[0].value.value, 5.0);
    EXPECT_TRUE(t.clicks[1].same_as(t.main));
    EXPECT_TRUE(t.clicks[2].same_as(t.main));

    // Action 29 and channel -1 still reach every click, the set-apart left one included.
    element->set_atribute(QStringLiteral("action"), 29);
    element->set_atribute(QStringLiteral("chann"), -1);
    for (const auto& click : t.clicks) {
        EXPECT_EQ(click.action, 29);
        EXPECT_EQ(click.channel, -1);
    }
    // Kind 7 turns the main into a string value. The right click follows, while the set-apart left
    // click keeps its set kind.
    element->set_atribute(QStringLiteral("value"), 7);
    EXPECT_EQ(t.main.value.kind, dj::VALUE_string);
    EXPECT_EQ(t.clicks[1].value.kind, dj::VALUE_string);
    EXPECT_EQ(t.clicks[0].value.kind, dj::VALUE_set);
    // 29 is written as pitch and -1 as active. leftclick=5 is the one click written apart, and
    // value=10 is the text the main was read from, not the later 3.
    EXPECT_EQ(element_checks::saved(*element).toStdString(),
              "slider action=pitch chann=active direction=up leftclick=5 orientation=horizontal relative=no value=10");
}

TEST(SliderElement, NumbersOutsideTheTablesAreKeptAndWrittenAsTheFirstRow)
{
    const Slider element = element_checks::loaded<slider>(QStringLiteral("<slider/>"));
    // Each number here lies past its table. The direction is set while the orientation is circle
    // (2), and the orientation is then set to -7.
    element->set_atribute(QStringLiteral("action"), 500);
    element->set_atribute(QStringLiteral("orientation"), 2);
    element->set_atribute(QStringLiteral("direction"), 2147483647);
    element->set_atribute(QStringLiteral("orientation"), -7);
    const QStringList lines = element_checks::recordLines(*element);
    // The records list the numbers as given. The dep=2 direction record shows the given number
    // less four, just as it listed a stored 5 as 1.
    EXPECT_TRUE(lines.contains(QStringLiteral("action=500 enum=nothing..load_best_song/212")));
    EXPECT_TRUE(lines.contains(QStringLiteral("orientation=-7 enum=horizontal..horizontal_double/6")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" direction=2147483643 dep=2 enum=cw..ccw/2")));
    // Writing turns each out-of-table number into the first name of its table, so the reread holds
    // 0 for action, orientation and direction.
    EXPECT_EQ(element_checks::saved(*element).toStdString(),
              "slider action=nothing chann=default direction=up orientation=horizontal relative=no value=0");
    const Slider again = element_checks::reloaded(*element);
    EXPECT_EQ(again->triples().main.action, 0);
    EXPECT_EQ(again->fields().orientation, 0);
    EXPECT_EQ(again->fields().direction, 0);
}

TEST(SliderElement, EveryListedNameIsTakenBySetAtribute)
{
    const Slider element = element_checks::loaded<slider>(QStringLiteral("<slider/>"));
    // A bare slider lists 41 names, each taken by set_atribute in turn.
    slider_checks::expectEveryNameIsTaken(*element, 41);
}

TEST(SliderElement, CopyEqualsTheOriginalAndOwnsOneReference)
{
    const Slider element = element_checks::loaded<slider>(QStringLiteral(
        R"(<slider action="level" chann="1" value="+3" dblclick="reset" orientation="round" nb-normal="9"
            nbx-normal="3"><size width="4" height="5"/><pos x="6" y="7"/><selected x="1" y="1"/>
            <mask-rect x="0" y="0" width="2" height="2" elliptic="yes"/></slider>)"));
    // A string text set after the load must survive the copy. expectSameFields ignores texts, so
    // the main values are also compared directly.
    element->set_atribute(QStringLiteral("value-string"), QStringLiteral("kept"));
    const Slider made(dynamic_cast<slider*>(element->copy()));
    ASSERT_NE(made, nullptr);
    // A fresh copy starts with one reference.
    EXPECT_EQ(made->reference_count(), 1);
    slider_checks::expectSameFields(*made, *element);
    EXPECT_EQ(made->triples().main.value, element->triples().main.value);
    EXPECT_EQ(element_checks::saved(*made), element_checks::saved(*element));
}

}  // namespace
