// The button element: what it reads (older names, channels, click values,
// the caption), what it writes back, its attribute records, the click
// triples that follow the main one, and its copies.
#include "skinxml/elements/button.h"

#include "skinxml/elements/text_line_checks.h"

namespace {

namespace btn = element_test;
using dj::model::button;

TEST(ButtonElement, ReadsWritesAndReadsBackTheSameButton)
{
    // Each row gives a label for the trace, the XML read, and the text canonicalWithoutFonts must
    // print. The older names up, over, down and clipmask come back as normal, hover, pressed and
    // mask. A current picture read as anything but exactly (-1, -1) shuts out its older name, so
    // with (-1, 5) the up point is dropped and no normal line is written. A leading sign makes a
    // picture relative to pos: "+10", "+0" at pos (100, 50) gives (110, 50).
    const btn::SavedCase cases[] = {
        {"empty element", "<button/>", "button action=nothing chann=default value=0"},
        {"chann empty, chan given", R"(<button chann="" chan="2"/>)", "button action=nothing chann=2 value=0"},
        {"chann compared exactly", R"(<button chann="Active" chan="2"/>)",
         "button action=nothing chann=default value=0"},
        {"active channel, older action name", R"(<button action="show_pannel" chann="active" value="+2"/>)",
         "button action=show_panel chann=active value=+2"},
        {"older picture names",
         R"(<button><up x="1" y="2"/><over x="3" y="4"/><down x="5" y="6"/><clipmask x="7" y="8"/></button>)",
         "button action=nothing chann=default value=0\n  normal x=1 y=2\n  hover x=3 y=4\n  pressed x=5 y=6\n"
         "  mask x=7 y=8"},
        {"current names win", R"(<button><normal x="9" y="9"/><up x="1" y="2"/><mask x="0" y="0"/>)"
                              R"(<clipmask x="7" y="8"/></button>)",
         "button action=nothing chann=default value=0\n  normal x=9 y=9\n  mask x=0 y=0"},
        {"(-1, -1) reads the older name", R"(<button><normal x="-1" y="-1"/><up x="1" y="2"/></button>)",
         "button action=nothing chann=default value=0\n  normal x=1 y=2"},
        {"(-1, 5) does not", R"(<button><normal x="-1" y="5"/><up x="1" y="2"/></button>)",
         "button action=nothing chann=default value=0"},
        {"every current picture, relative to the position",
         R"(<button><size width="20" height="10"/><pos x="100" y="50"/><normal x="+10" y="+0"/><hover x="1" y="1"/>)"
         R"(<pressed x="2" y="2"/><selected x="3" y="3"/><seleted-hover x="4" y="4"/><seleted-pushed x="5" y="5"/>)"
         R"(<custom x="6" y="6"/><mask x="7" y="7"/><deck-mask x="8" y="8"/></button>)",
         "button action=nothing chann=default value=0\n  size height=10 width=20\n  pos x=100 y=50\n"
         "  normal x=110 y=50\n  hover x=1 y=1\n  pressed x=2 y=2\n  selected x=3 y=3\n  seleted-hover x=4 y=4\n"
         "  seleted-pushed x=5 y=5\n  custom x=6 y=6\n  mask x=7 y=7\n  deck-mask x=8 y=8"},
        {"a click equal to the value is not written",
         R"(<button action="play" value="+1" leftclick="+1" rightclick="" dblclick="-2"/>)",
         "button action=play chann=default dblclick=-2 value=+1"},
        {"click values of their own", R"(<button action="pitch" value="0" leftclick="reset" rightclick="auto"/>)",
         "button action=pitch chann=default leftclick=reset rightclick=auto value=0"},
        {"mask rectangle of width 0 and its elliptic",
         R"(<button><mask-rect x="1" y="2" width="0" height="5" elliptic="yes"/></button>)",
         "button action=nothing chann=default value=0"},
        {"mask rectangle", R"(<button><mask-rect x="1" y="2" width="3" height="4" elliptic="YES"/></button>)",
         "button action=nothing chann=default value=0\n  mask-rect elliptic=yes height=4 width=3 x=1 y=2"},
        {"caption with defaults", R"(<button><text format="%title"/></button>)",
         "button action=nothing chann=default value=0\n"
         "  text align=center capslock=yes color=#000000 dx=0 dy=0 font=* format=%title scroll=yes width=0"},
        {"caption with every attribute",
         R"(<button><text format="A" dx="-2147483648" dy="3" width="40" color="red" align="right" scroll="NO")"
         R"( capslock="No" resetcounter="yes"/></button>)",
         "button action=nothing chann=default value=0\n"
         "  text align=right capslock=no color=#ff0000 dx=-2147483648 dy=3 font=* format=A scroll=no width=40"},
        {"caption align compared exactly", R"(<button><text format="A" align="Left"/></button>)",
         "button action=nothing chann=default value=0\n"
         "  text align=center capslock=yes color=#000000 dx=0 dy=0 font=* format=A scroll=yes width=0"},
        {"empty caption format", R"(<button><text format="" color="red" dx="4"/></button>)",
         "button action=nothing chann=default value=0"},
    };
    // More traced rows. With value "+1", the equal leftclick and the empty rightclick are not
    // written, leaving only dblclick=-2. A mask-rect of width 0 is not written, and its elliptic
    // goes with it. Caption align is compared case-sensitively ("Left" falls back to center),
    // while "NO" and "No" still read as no. resetcounter never appears in the written text, and an
    // empty format drops the whole text child.
    for (const btn::SavedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const btn::Owned<button> element = btn::loaded<button>(QString::fromUtf8(c.xml));
        // Both the first load and the button read back from its own output must print the row's
        // text. So each row checks the reader and the stability of the writer together.
        EXPECT_EQ(btn::canonicalWithoutFonts(*element), std::string(c.written));
        const btn::Owned<button> again = btn::reloaded<button>(*element);
        EXPECT_EQ(btn::canonicalWithoutFonts(*again), std::string(c.written));
    }
}

TEST(ButtonElement, AnUnreadButtonWritesTheDefaultValueAsAuto)
{
    // Built with new and never loaded, the button writes value=auto, where a loaded empty button
    // writes value=0. It also writes construction geometry of 80x40 at (0, 0), where a loaded one
    // has -1 and writes no geometry.
    const btn::Owned<dj::model::control> element(new button);
    EXPECT_EQ(element->reference_count(), 1);
    EXPECT_EQ(btn::canonicalWithoutFonts(*element), "button action=nothing chann=default value=auto\n"
                                                    "  size height=40 width=80\n  pos x=0 y=0");
}

TEST(ButtonElement, ReadsTheTriplesAndTheCaptionIntoItsFields)
{
    const btn::Owned<button> empty = btn::loaded<button>(QStringLiteral("<button/>"));
    // Reading an empty button leaves action and channel at 0. The main value is whatever parsing
    // an empty string gives, and each click triple copies that value.
    const dj::model::action_triple& main = empty->triple(button::main_triple);
    EXPECT_EQ(main.action, 0);
    EXPECT_EQ(main.channel, 0);
    EXPECT_EQ(main.value, dj::get_value_by_string_value(QString()));
    for (auto click : {button::left_click, button::right_click, button::double_click})
        EXPECT_EQ(empty->triple(click).value, main.value);
    // Unread geometry is -1 in all four fields, and the mask rectangle stays a null QRect.
    EXPECT_EQ(empty->get_geometry(), QRect(-1, -1, -1, -1));
    EXPECT_EQ(empty->mask_rect(), QRect());
    EXPECT_FALSE(empty->has_caption());
    EXPECT_TRUE(empty->caption().reset_counter);  // no "text": the caption keeps its values
    EXPECT_FALSE(empty->caption().color.isValid());

    // Here pause_stop reads as action 11, which the left triple shares, and chan="1" reaches every
    // channel, including the double click's. leftclick "+1" gets a value of its own, while the
    // unset right click stays the same as main. The weight "BOLD" matches in any case. align
    // "Left" falls back to 2, the value written as center, and capitals and scroll default to
    // true. Reading a text child turns reset_counter off, and with no color attribute the colour
    // stays invalid.
    const btn::Owned<button> element = btn::loaded<button>(QStringLiteral(
        R"(<button action="pause_stop" chan="1" value="7" leftclick="+1">)"
        R"(<text format="%bpm" font="Sans,12,-1,5,50,0,0,0,0,0" size="0" weight="BOLD" align="Left"/></button>)"));
    EXPECT_EQ(element->triple(button::main_triple).action, 11);
    EXPECT_EQ(element->triple(button::left_click).action, 11);
    EXPECT_EQ(element->triple(button::double_click).channel, 1);
    EXPECT_EQ(element->triple(button::left_click).value, dj::get_value_by_string_value(QStringLiteral("+1")));
    EXPECT_TRUE(element->triple(button::right_click).same_as(element->triple(button::main_triple)));
    const dj::text_info& caption = element->caption();
    EXPECT_TRUE(element->has_caption());
    EXPECT_EQ(caption.font.weight(), QFont::Bold);
    EXPECT_EQ(caption.font.pointSize(), 12);  // "size" 0 leaves the font's size
    EXPECT_EQ(caption.font.pixelSize(), -1);
    EXPECT_EQ(caption.align, 2);
    EXPECT_TRUE(caption.capitals);
    EXPECT_TRUE(caption.scroll);
    EXPECT_FALSE(caption.reset_counter);
    EXPECT_FALSE(caption.color.isValid());
    // Written without a colour, read back black.
    const btn::Owned<button> again = btn::reloaded<button>(*element);
    EXPECT_EQ(again->caption().color, QColor(Qt::black));
    EXPECT_EQ(again->caption().font, caption.font);

    // A nonzero size sets the pixel size, 20, while the weight still applies. The sized font must
    // come back unchanged after a write and read.
    const btn::Owned<button> sized = btn::loaded<button>(
        QStringLiteral(R"(<button><text format="x" font="Sans,12,-1,5,50,0,0,0,0,0" size="20" weight="bold"/></button>)"));
    EXPECT_EQ(sized->caption().font.pixelSize(), 20);
    EXPECT_EQ(sized->caption().font.weight(), QFont::Bold);
    EXPECT_EQ(btn::reloaded<button>(*sized)->caption().font, sized->caption().font);
}

TEST(ButtonElement, ClickTriplesFollowTheMainValueUntilTheyGetOneOfTheirOwn)
{
    const btn::Owned<button> element = btn::loaded<button>(QStringLiteral(R"(<button action="play" value="1"/>)"));
    // Traced sequence: leftclick-value-int 5 gives the left triple a value of its own. The later
    // value-int 3 then moves main, right and double to 3, while left keeps 5.
    element->set_atribute(QStringLiteral("leftclick-value-int"), 5);
    element->set_atribute(QStringLiteral("value-int"), 3);
    EXPECT_EQ(element->triple(button::main_triple).value.value, 3.0);
    EXPECT_EQ(element->triple(button::right_click).value.value, 3.0);
    EXPECT_EQ(element->triple(button::double_click).value.value, 3.0);
    EXPECT_EQ(element->triple(button::left_click).value.value, 5.0);

    // "value" sets the kind, and 7 selects VALUE_string on main and on every click without a value
    // of its own. The value-string "deck" and temporary true then reach the right click too, but
    // not the left, which still holds its own value.
    element->set_atribute(QStringLiteral("value"), 7);
    EXPECT_EQ(element->triple(button::main_triple).value.kind, dj::VALUE_string);
    EXPECT_EQ(element->triple(button::double_click).value.kind, dj::VALUE_string);
    element->set_atribute(QStringLiteral("value-string"), QStringLiteral("deck"));
    element->set_atribute(QStringLiteral("temporary"), true);
    EXPECT_EQ(element->triple(button::right_click).value.text, QStringLiteral("deck"));
    EXPECT_TRUE(element->triple(button::right_click).value.temporary);
    EXPECT_FALSE(element->triple(button::left_click).value.temporary);

    // A click value of its own changes no other triple.
    element->set_atribute(QStringLiteral("dblclick-value"), 4);
    element->set_atribute(QStringLiteral("dblclick-temporary"), false);
    element->set_atribute(QStringLiteral("rightclick-value-string"), QStringLiteral("other"));
    // Kind 4 on the double click is VALUE_increment. Main keeps "deck" and temporary true, and the
    // right click now holds "other" alone.
    EXPECT_EQ(element->triple(button::double_click).value.kind, dj::VALUE_increment);
    EXPECT_EQ(element->triple(button::main_triple).value.text, QStringLiteral("deck"));
    EXPECT_TRUE(element->triple(button::main_triple).value.temporary);
    EXPECT_EQ(element->triple(button::right_click).value.text, QStringLiteral("other"));

    // Action and channel go to all four triples.
    element->set_atribute(QStringLiteral("action"), 12);
    element->set_atribute(QStringLiteral("chann"), -1);
    for (auto kind : {button::main_triple, button::left_click, button::right_click, button::double_click}) {
        EXPECT_EQ(element->triple(kind).action, 12);
        EXPECT_EQ(element->triple(kind).channel, -1);
    }
    // "value-int" takes the integer conversion of the variant: no fraction.
    element->set_atribute(QStringLiteral("value"), 6);
    element->set_atribute(QStringLiteral("value-int"), 7.75);
    // The expected number is computed with the same QVariant conversion the setter uses, so the
    // test holds whichever way Qt rounds 7.75.
    EXPECT_EQ(element->triple(button::main_triple).value.value, QVariant(7.75).toInt());
    EXPECT_EQ(element->triple(button::main_triple).value.kind, dj::VALUE_set);
}

// Each record as "name=value", with " enum/N" for an enumeration of N
// names and " dep=D" for a dependent record; sub-records indented.
void buttonRecordLines(const QList<dj::editor::ed_control_atribute>& records, int depth, QStringList& lines)
{
    // Indent is two spaces per depth. Font values print as the bare word "font", so the lines
    // don't depend on the platform's default font. The enumeration size is the length of the
    // string list held in the first property, and a record without properties takes the empty
    // default, giving enum/0. Sub-records follow their parent, so the lines come out depth first.
    for (const auto& record : records) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + record.name + QLatin1Char('=') +
                       (record.value.typeId() == QMetaType::QFont ? QStringLiteral("font")
                                                                  : btn::valueText(record.value));
        if (record.is_enum)
            line += QStringLiteral(" enum/") +
                    QString::number(record.properties.value(0, {QString(), QVariant()}).value.toStringList().size());
        if (record.dependent)
            line += QStringLiteral(" dep=") + record.dependency_value.toString();
        lines.append(line);
        buttonRecordLines(record.sub_atributes, depth + 1, lines);
    }
}

QStringList buttonRecords(button& element)
{
    // The whole record tree of one button, starting at depth 0.
    QStringList lines;
    buttonRecordLines(element.get_all_atributes(), 0, lines);
    return lines;
}

// This builds the six lines a value triple lists: its kind as an enumeration of 8, then three
// value-int rows depending on kinds 4, 5 and 6, one value-string row depending on kind 7, and
// temporary with no dependency. The prefix is empty for the main triple and "leftclick-",
// "rightclick-" or "dblclick-" for the clicks.
QStringList valueRecords(const QString& prefix, int kind, const QString& number, const QString& text,
                         const QString& temporary)
{
    return {prefix + QStringLiteral("value=%1 enum/8").arg(kind),
            QStringLiteral("  %1value-int=%2 dep=4").arg(prefix, number),
            QStringLiteral("  %1value-int=%2 dep=5").arg(prefix, number),
            QStringLiteral("  %1value-int=%2 dep=6").arg(prefix, number),
            QStringLiteral("  %1value-string=\"%2\" dep=7").arg(prefix, text),
            QStringLiteral("  %1temporary=%2").arg(prefix, temporary)};
}

TEST(ButtonElement, ListsItsAttributesAsOneTree)
{
    // Traced kinds: "+1" lists kind 4 with number 1, "range:0-10" kind 9, "hello" kind 7 with
    // number 0, and dblclick "0" kind 6. The left click's number and text are taken from the
    // triple itself rather than written out here.
    const btn::Owned<button> element = btn::loaded<button>(QStringLiteral(
        R"(<button action="play" chann="2" value="+1" leftclick="range:0-10" rightclick="hello" dblclick="0">)"
        R"(<size width="20" height="10"/><pos x="3" y="4"/><normal x="1" y="2"/><mask-rect x="1" y="1" width="5")"
        R"( height="6" elliptic="yes"/><text format="%t" dx="1" dy="2" width="30" color="#102030"/></button>)"));
    const dj::control_value left = element->triple(button::left_click).value;
    ASSERT_EQ(left.kind, dj::VALUE_range);
    ASSERT_EQ(element->triple(button::right_click).value.kind, dj::VALUE_string);

    // The parser keeps the text it read beside the number.
    QStringList expected{QStringLiteral("action=9 enum/212"), QStringLiteral("chann=2")};
    expected += valueRecords(QString(), 4, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("false"));
    expected += valueRecords(QStringLiteral("leftclick-"), 9, QString::number(left.value), left.text,
                             QStringLiteral("false"));
    expected += valueRecords(QStringLiteral("rightclick-"), 7, QStringLiteral("0"), QStringLiteral("hello"),
                             QStringLiteral("false"));
    expected += valueRecords(QStringLiteral("dblclick-"), 6, QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("false"));
    // Geometry lists size with pos and the nine pictures beneath it, unset pictures at (-1, -1),
    // then mask-rect with elliptic. The caption's rows hang under format, with its width listed as
    // textwidth and align as an enumeration of 3.
    expected += QStringList{
        "size=20x10",         "  pos=(3,4)",          "  normal=(1,2)",         "  hover=(-1,-1)",
        "  pressed=(-1,-1)",  "  selected=(-1,-1)",   "  seleted-hover=(-1,-1)", "  seleted-pushed=(-1,-1)",
        "  custom=(-1,-1)",   "  mask=(-1,-1)",       "  deck-mask=(-1,-1)",     "mask-rect=[1,1 5x6]",
        "  elliptic=true",    "format=\"%t\"",        "  dx=1",                  "  dy=2",
        "  textwidth=30",     "  font=font",          "  color=#ff102030",       "  align=2 enum/3",
        "  scroll=true",      "  resetcounter=false", "  capslock=true"};
    // Both sides are joined into one std::string so a failure shows a single readable diff.
    EXPECT_EQ(buttonRecords(*element).join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    // Numbers only set_atribute can store are listed and written as the
    // default rows.
    element->set_atribute(QStringLiteral("action"), 212);
    element->set_atribute(QStringLiteral("align"), -1);
    EXPECT_EQ(element->triple(button::main_triple).action, 212);
    EXPECT_EQ(element->caption().align, -1);
    const QStringList records = buttonRecords(*element);
    // 212 is one past the last of the 212 action names, and -1 is below align's three, so each
    // falls back to its first or default row.
    EXPECT_EQ(records.first(), QStringLiteral("action=0 enum/212"));
    EXPECT_TRUE(records.contains(QStringLiteral("  align=2 enum/3")));
    const std::string written = btn::canonicalWithoutFonts(*element);
    // rfind with position 0 succeeds only at the start, so this checks that the written line
    // begins with "button action=nothing ".
    EXPECT_EQ(written.rfind("button action=nothing ", 0), 0u) << written;
    EXPECT_NE(written.find(" align=center "), std::string::npos) << written;
}

TEST(ButtonElement, SetsEachPictureGeometryAndCaptionField)
{
    const btn::Owned<button> element = btn::loaded<button>(QStringLiteral("<button/>"));
    // The names follow button::picture's order, since index i is cast to that enumeration below.
    // Each point is (i, 10 + i), which is why deck-mask, at index 8, reads back as (8, 18).
    const char* points[] = {"normal", "hover", "pressed", "selected", "seleted-hover", "seleted-pushed",
                            "custom", "mask", "deck-mask"};
    for (int i = 0; i < 9; ++i)
        element->set_atribute(QLatin1String(points[i]), QPoint(i, 10 + i));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(element->point(button::picture(i)), QPoint(i, 10 + i)) << points[i];
    // pos and size together give the geometry (5, 6, 30, 20). The mask rectangle and elliptic are
    // separate fields.
    element->set_atribute(QStringLiteral("size"), QSize(30, 20));
    element->set_atribute(QStringLiteral("pos"), QPoint(5, 6));
    element->set_atribute(QStringLiteral("mask-rect"), QRect(1, 2, 3, 4));
    element->set_atribute(QStringLiteral("elliptic"), true);
    EXPECT_EQ(element->get_geometry(), QRect(5, 6, 30, 20));
    EXPECT_EQ(element->mask_rect(), QRect(1, 2, 3, 4));
    EXPECT_TRUE(element->elliptic());

    element->set_atribute(QStringLiteral("format"), QStringLiteral("%title"));
    element->set_atribute(QStringLiteral("dx"), 4);
    element->set_atribute(QStringLiteral("dy"), 5);
    element->set_atribute(QStringLiteral("textwidth"), 60);
    element->set_atribute(QStringLiteral("width"), 99);  // the file's name, not the record's
    element->set_atribute(QStringLiteral("align"), 0);
    element->set_atribute(QStringLiteral("scroll"), false);
    element->set_atribute(QStringLiteral("capslock"), true);
    element->set_atribute(QStringLiteral("resetcounter"), true);
    element->set_atribute(QStringLiteral("color"), QColor(1, 2, 3));
    const QFont font(QStringLiteral("Serif"), 17);
    element->set_atribute(QStringLiteral("font"), QVariant::fromValue(font));
    element->set_atribute(QStringLiteral("font"), 5);  // no font: nothing changes
    const dj::text_info& caption = element->caption();
    EXPECT_EQ(caption.text, QStringLiteral("%title"));
    EXPECT_EQ(caption.dx, 4);
    EXPECT_EQ(caption.dy, 5);
    EXPECT_EQ(caption.width, 60);
    EXPECT_EQ(caption.align, 0);
    EXPECT_FALSE(caption.scroll);
    EXPECT_TRUE(caption.capitals);
    EXPECT_TRUE(caption.reset_counter);
    EXPECT_EQ(caption.color, QColor(1, 2, 3));
    EXPECT_EQ(caption.font, font);

    // Written and read back: all but resetcounter, which a file's caption
    // always turns off.
    const btn::Owned<button> again = btn::reloaded<button>(*element);
    EXPECT_EQ(again->caption().font, font);
    EXPECT_EQ(again->caption().width, 60);
    EXPECT_FALSE(again->caption().reset_counter);
    EXPECT_EQ(again->point(button::deck_mask), QPoint(8, 18));

    // None of these names is a record name. They differ in case, are older file names, are
    // file-only attributes, are a bare prefix, or are empty. Setting them must leave every record
    // as it was.
    const QStringList before = buttonRecords(*element);
    for (const char* unknown : {"Normal", "chan", "up", "clipmask", "leftclick", "text", "value-", ""})
        element->set_atribute(QLatin1String(unknown), 1);
    EXPECT_EQ(buttonRecords(*element), before);
}

TEST(ButtonElement, ACopyEqualsTheOriginalAndOutlivesIt)
{
    btn::Owned<button> element = btn::loaded<button>(QStringLiteral(
        R"(<button action="play" chann="1" value="+1" dblclick="-1"><pos x="2" y="3"/><hover x="1" y="1"/>)"
        R"(<mask-rect x="0" y="0" width="4" height="4" elliptic="yes"/><text format="%a" dx="3" color="blue"/>)"
        R"(</button>)"));
    // resetcounter is turned on after the load, since a file's caption always reads it off. The
    // copy is then checked for carrying a value only a setter can give.
    element->set_atribute(QStringLiteral("resetcounter"), true);
    const QStringList records = buttonRecords(*element);
    const QString written = btn::canonical(*element).join(u'\n');
    // The four triples are saved by value before the original is released, so they can be compared
    // with the copy afterwards.
    std::array<dj::model::action_triple, 4> triples;
    for (int i = 0; i < 4; ++i)
        triples[std::size_t(i)] = element->triple(button::triple_kind(i));

    const btn::Owned<dj::model::control> copied(element->copy());
    element.reset();  // the original's last reference
    auto* copy = dynamic_cast<button*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->reference_count(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->triple(button::triple_kind(i)).value, triples[std::size_t(i)].value) << i;
    EXPECT_TRUE(copy->caption().reset_counter);
    EXPECT_EQ(buttonRecords(*copy), records);
    EXPECT_EQ(btn::canonical(*copy).join(u'\n'), written);
}

}  // namespace
