// The two-dimensional slider element: both actions, the one channel and the
// values shared by both axes read, written and read back; its attribute
// records, its edits (the click values of both axes follow the vertical main
// value) and its copies.
#include "skinxml/elements/element_factory.h"
#include "skinxml/elements/slider2d.h"

#include "element_checks.h"
#include "slider_checks.h"

namespace {

using dj::model::action_triple;
using dj::model::click_triples;
using dj::model::slider2d;
using Slider2d = std::unique_ptr<slider2d, element_checks::Release>;

// The eight triples: the horizontal four, then the vertical four.
std::vector<const action_triple*> eightTriples(const slider2d& element)
{
    // Collects the triples in a fixed order: the horizontal axis first, each axis as its main
    // triple followed by its clicks in array order. Tests index into this list, so indexes 0 to 3
    // are horizontal, 4 to 7 are vertical, and index 2 within each four is the second click.
    std::vector<const action_triple*> all;
    for (const click_triples* axis : {&element.horizontal(), &element.vertical()}) {
        all.push_back(&axis->main);
        for (const action_triple& click : axis->clicks)
            all.push_back(&click);
    }
    return all;
}

// Reads the literal as UTF-8 and hands it to the shared loader. The returned pointer gives the
// element back through element_checks::Release when it goes out of scope.
Slider2d loaded2d(const char* xml) { return element_checks::loaded<slider2d>(QString::fromUtf8(xml)); }

// Returns the written form as a standard string, so EXPECT_EQ can compare it with a literal.
std::string saved2d(slider2d& element) { return element_checks::saved(element).toStdString(); }

TEST(Slider2dElement, EmptyElementWritesOnlyItsFixedAttributes)
{
    // A bare load leaves every triple with action 0, channel 0 and a set value. With no size or
    // pos node read, the written line has no geometry nodes and its value is 0.
    const Slider2d element = loaded2d("<slider2d/>");
    for (const action_triple* triple : eightTriples(*element)) {
        EXPECT_EQ(triple->action, 0);
        EXPECT_EQ(triple->channel, 0);
        EXPECT_EQ(triple->value.kind, dj::VALUE_set);
    }
    EXPECT_TRUE(element->pictures() == dj::model::slider_pictures());
    EXPECT_EQ(saved2d(*element), "slider2d actionH=nothing actionV=nothing chann=default relative=no value=0");

    // The factory's element is not the same as a bare load: it writes value=auto and an 80 by 40
    // size at 0,0.
    const element_checks::Held made(dj::model::make_element(dj::ELEMENT_slider2d));
    ASSERT_NE(dynamic_cast<slider2d*>(made.get()), nullptr);
    EXPECT_EQ(element_checks::saved(*made).toStdString(),
              "slider2d actionH=nothing actionV=nothing chann=default relative=no value=auto [size height=40 "
              "width=80] [pos x=0 y=0]");
}

TEST(Slider2dElement, FileFormReadsBackToTheSameFields)
{
    struct Case {
        const char* xml;
        const char* written;
    };
    // Each row pairs a file form with its written line. show_pannel and effect_slider_2 come back
    // as show_panel and set_effect_param2, chann="Active" falls back to default, and an empty
    // rightclick is not written. leftclick="range:3-4" next to value="range:1-2" leaves no
    // leftclick in the line. normal x="+1" y="+2" is counted from pos (10,20) and written as
    // 11,22, while the unsigned selected point stays 3,4.
    const Case cases[] = {
        {R"(<slider2d actionH="pitch" actionV="level" chann="active"/>)",
         "slider2d actionH=pitch actionV=level chann=active relative=no value=0"},
        {R"(<slider2d actionH="show_pannel" actionV="effect_slider_2" chan="2" chann="" value="+5"/>)",
         "slider2d actionH=show_panel actionV=set_effect_param2 chann=default relative=no value=+5"},
        {R"(<slider2d chann="Active" leftclick="3" rightclick="" dblclick="cut temporary" relative="YES"
            thumb-sensibility="40"/>)",
         "slider2d actionH=nothing actionV=nothing chann=default dblclick=cut temporary leftclick=3 relative=yes "
         "thumb-sensibility=40 value=0"},
        {R"(<slider2d value="range:1-2" leftclick="range:3-4" relative="no"/>)",
         "slider2d actionH=nothing actionV=nothing chann=default relative=no value=range:1-2"},
        {R"(<slider2d><size width="50" height="60"/><pos x="10" y="20"/><normal x="+1" y="+2"/><selected x="3"
            y="4"/><thumb-size width="5" height="6"/><thumb-normal x="7" y="8"/><thumb-hover x="9" y="10"/>
            <thumb-pushed x="11" y="12"/><mask x="13" y="14"/><mask-rect x="1" y="2" width="3" height="4"
            elliptic="yEs"/><deck-mask x="15" y="16"/></slider2d>)",
         "slider2d actionH=nothing actionV=nothing chann=default relative=no value=0 [size height=60 width=50] "
         "[pos x=10 y=20] [normal x=11 y=22] [selected x=3 y=4] [thumb-normal x=7 y=8] [thumb-hover x=9 y=10] "
         "[thumb-pushed x=11 y=12] [deck-mask x=15 y=16] [thumb-size height=6 width=5] [mask x=13 y=14] "
         "[mask-rect elliptic=yes height=4 width=3 x=1 y=2]"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.xml);
        // Each row is written, read back from that writing and compared field by field. The second
        // write must equal the first, so the file form settles after one round.
        const Slider2d element = loaded2d(row.xml);
        EXPECT_EQ(saved2d(*element), row.written);
        const Slider2d again = element_checks::reloaded(*element);
        slider_checks::expectSameFields(*again, *element);
        EXPECT_EQ(saved2d(*again), row.written);
    }
}

TEST(Slider2dElement, AxesShareTheChannelAndTheValues)
{
    // chann="7" wins over chan="2" and reaches all eight triples. The right click's 9 is the only
    // value that differs from 5.
    const Slider2d element =
        loaded2d(R"(<slider2d actionH="pitch" actionV="level" chann="7" chan="2" value="5" rightclick="9"/>)");
    const auto triples = eightTriples(*element);
    for (std::size_t i = 0; i < triples.size(); ++i) {
        EXPECT_EQ(triples[i]->channel, 7) << i;
        // The first four triples carry the horizontal action (29 for pitch) and the last four the
        // vertical one (34 for level).
        EXPECT_EQ(triples[i]->action, i < 4 ? 29 : 34) << i;
        EXPECT_EQ(triples[i]->value.value, i % 4 == 2 ? 9.0 : 5.0) << i;
    }
    // This element does not read chan on its own: the channel stays 0.
    EXPECT_EQ(loaded2d(R"(<slider2d chan="2"/>)")->vertical().main.channel, 0);
}

TEST(Slider2dElement, EditsOfTheMainValueTakeAlongTheClickValuesOfBothAxes)
{
    const Slider2d element = loaded2d(R"(<slider2d actionH="pitch" actionV="level" value="5" rightclick="9"/>)");
    // value-int edits only the vertical main value: 100 lands there, while the horizontal main
    // keeps 5.
    element->set_atribute(QStringLiteral("value-int"), 100);
    EXPECT_EQ(element->vertical().main.value.value, 100.0);
    EXPECT_EQ(element->horizontal().main.value.value, 5.0);
    // The left and double clicks of both axes follow the edit to 100. The right click, read apart
    // as 9, keeps its value.
    for (const click_triples* axis : {&element->horizontal(), &element->vertical()}) {
        EXPECT_EQ(axis->clicks[click_triples::Left].value.value, 100.0);
        EXPECT_EQ(axis->clicks[click_triples::Right].value.value, 9.0);
        EXPECT_EQ(axis->clicks[click_triples::Double].value.value, 100.0);
    }
    // Following the value does not carry over the vertical action: the horizontal left click keeps
    // 29.
    EXPECT_EQ(element->horizontal().clicks[click_triples::Left].action, 29);

    // Kind 7 is the one whose text record is marked dep=7. Once the double click is set to it, the
    // text reaches the horizontal axis too, so click edits made through the records touch both
    // axes.
    element->set_atribute(QStringLiteral("dblclick-value"), 7);
    element->set_atribute(QStringLiteral("dblclick-value-string"), QStringLiteral("text"));
    EXPECT_EQ(element->horizontal().clicks[click_triples::Double].value.kind, dj::VALUE_string);
    EXPECT_EQ(element->horizontal().clicks[click_triples::Double].value.text, QStringLiteral("text"));

    // The value record is the fourth line, after actionH, actionV and chann, and it lists the kind
    // just set.
    element->set_atribute(QStringLiteral("value"), 7);
    const QStringList lines = element_checks::recordLines(*element);
    EXPECT_EQ(lines.value(3).toStdString(), "value=7 enum=reset..string/8");
    // actionH 33 leaves the vertical clicks on 34, while chann 2 reaches every triple of both
    // axes.
    element->set_atribute(QStringLiteral("actionH"), 33);
    element->set_atribute(QStringLiteral("chann"), 2);
    for (const action_triple& click : element->vertical().clicks)
        EXPECT_EQ(click.action, 34);
    for (const action_triple* triple : eightTriples(*element))
        EXPECT_EQ(triple->channel, 2);
    // 33 is written as crossfader. dblclick=text and rightclick=9 are written as set apart. The
    // main value is written as 5, the text it was read from, not the 100 set through value-int.
    // The left click follows the main and is not written.
    EXPECT_EQ(saved2d(*element), "slider2d actionH=crossfader actionV=level chann=2 dblclick=text relative=no "
                                 "rightclick=9 value=5");
}

TEST(Slider2dElement, NegativeSensitivityIsKeptListedAndNotWritten)
{
    // A negative sensitivity read from the file is kept and listed, but left out of the written
    // line.
    const Slider2d element = loaded2d(R"(<slider2d thumb-sensibility="-5"/>)");
    EXPECT_EQ(element->thumb_sensibility(), -5);
    EXPECT_TRUE(element_checks::recordLines(*element).contains(QStringLiteral("thumb-sensibility=-5")));
    EXPECT_EQ(saved2d(*element), "slider2d actionH=nothing actionV=nothing chann=default relative=no value=0");
    // Setting 12 first makes the later -5 a real change. Through set_atribute a negative
    // sensitivity is stored as 0.
    element->set_atribute(QStringLiteral("thumb-sensibility"), 12);
    element->set_atribute(QStringLiteral("thumb-sensibility"), -5);
    EXPECT_EQ(element->thumb_sensibility(), 0);
}

// These are the records the test below expects, one per line, with one leading blank per level.
// actionV shows 500, a number set outside its table. thumb-size and its three points appear twice,
// under dep=0 and under dep=1, and pos through deck-mask sit under size.
const char kSlider2dRecords[] = R"(actionH=29 enum=nothing..load_best_song/212
actionV=500 enum=nothing..load_best_song/212
chann=-1
value=9 enum=reset..string/8
 value-int=0d dep=4
 value-int=0d dep=5
 value-int=0d dep=6
 value-string=1-2 dep=7
 temporary=false
leftclick-value=4 enum=reset..string/8
 leftclick-value-int=3d dep=4
 leftclick-value-int=3d dep=5
 leftclick-value-int=3d dep=6
 leftclick-value-string=3 dep=7
 leftclick-temporary=true
rightclick-value=9 enum=reset..string/8
 rightclick-value-int=0d dep=4
 rightclick-value-int=0d dep=5
 rightclick-value-int=0d dep=6
 rightclick-value-string=1-2 dep=7
 rightclick-temporary=false
dblclick-value=9 enum=reset..string/8
 dblclick-value-int=0d dep=4
 dblclick-value-int=0d dep=5
 dblclick-value-int=0d dep=6
 dblclick-value-string=1-2 dep=7
 dblclick-temporary=false
relative=false
thumb-sensibility=3
 thumb-size=5x6 dep=0
  thumb-normal=(7,8)
  thumb-hover=(-1,-1)
  thumb-pushed=(-1,-1)
 thumb-size=5x6 dep=1
  thumb-normal=(7,8)
  thumb-hover=(-1,-1)
  thumb-pushed=(-1,-1)
size=50x60
 pos=(10,20)
 normal=(1,2)
 selected=(-1,-1)
 mask=(-1,-1)
 deck-mask=(3,4)
mask-rect=
 elliptic=false)";

TEST(Slider2dElement, RecordsFormOneTree)
{
    const Slider2d element = loaded2d(
        R"(<slider2d actionH="pitch" chann="active" value="range:1-2" leftclick="+3 temporary" thumb-sensibility="3">
           <size width="50" height="60"/><pos x="10" y="20"/><normal x="1" y="2"/><thumb-size width="5" height="6"/>
           <thumb-normal x="7" y="8"/><deck-mask x="3" y="4"/></slider2d>)");
    // The element is loaded with only actionH, then actionV is set to 500, past its table.
    element->set_atribute(QStringLiteral("actionV"), 500);
    EXPECT_EQ(element_checks::recordLines(*element).join(u'\n').toStdString(), kSlider2dRecords);
    // The written line names the unknown 500 as nothing. The first 48 characters end inside
    // "chann=active", enough to check both action names.
    EXPECT_EQ(saved2d(*element).substr(0, 48), "slider2d actionH=pitch actionV=nothing chann=act");
}

TEST(Slider2dElement, EveryListedNameIsTakenBySetAtribute)
{
    const Slider2d element = loaded2d("<slider2d/>");
    // A bare two-dimensional slider lists 33 settable names, against 41 for the plain slider.
    slider_checks::expectEveryNameIsTaken(*element, 33);
}

TEST(Slider2dElement, CopyEqualsTheOriginalAndOwnsOneReference)
{
    const Slider2d element = loaded2d(
        R"(<slider2d actionH="pitch" actionV="level" chann="1" value="4" dblclick="reset" relative="yes">
           <size width="4" height="5"/><pos x="6" y="7"/><mask-rect x="0" y="0" width="2" height="2"/></slider2d>)");
    // value-int 8 changes only the vertical main value before the copy, so the copy's horizontal
    // main must still hold 4.
    element->set_atribute(QStringLiteral("value-int"), 8);
    const Slider2d made(dynamic_cast<slider2d*>(element->copy()));
    ASSERT_NE(made, nullptr);
    // A fresh copy starts with one reference.
    EXPECT_EQ(made->reference_count(), 1);
    slider_checks::expectSameFields(*made, *element);
    EXPECT_EQ(made->horizontal().main.value.value, 4.0);
    EXPECT_EQ(saved2d(*made), saved2d(*element));
}

}  // namespace
