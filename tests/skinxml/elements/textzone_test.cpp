// The text zone element: its five lines (the older name of the first, the
// font overrides, lines written only with a format), its mask and flags,
// its records and line edits, a zone made in code, and its copies.
#include "skinxml/elements/textzone.h"

#include "skinxml/elements/text_line_checks.h"

namespace {

namespace tz = element_test;
using dj::model::textzone;

// Each case is read, written without font strings, then written, read back and written again. Both
// texts must equal `written`.
TEST(TextzoneElement, ReadsWritesAndReadsBackTheSameZone)
{
    // The cases show several rules. An empty chann uses chan. editable accepts "Yes", but capslock
    // "true" reads as no. Mask points are relative to pos, so (10,20) plus (+1,+2) gives (11,22).
    // A negative mask or a zero-width mask rectangle is not written. text1 wins over the older
    // text whatever their order. An empty format drops its line from the output, and text6 is
    // ignored.
    const tz::SavedCase cases[] = {
        {"empty element", "<textzone/>", "textzone capslock=no chann=default editable=no"},
        {"chann empty, chan given", R"(<textzone chann="" chan="2" editable="Yes" capslock="true"/>)",
         "textzone capslock=no chann=2 editable=yes"},
        {"chann compared exactly", R"(<textzone chann="Active"/>)", "textzone capslock=no chann=default editable=no"},
        {"mask and mask rectangle, relative to the position",
         R"(<textzone chann="active" capslock="YES"><pos x="10" y="20"/><mask x="+1" y="+2"/>)"
         R"(<mask-rect x="1" y="2" width="3" height="4" elliptic="yes"/></textzone>)",
         "textzone capslock=yes chann=active editable=no\n  pos x=10 y=20\n  mask x=11 y=22\n"
         "  mask-rect elliptic=yes height=4 width=3 x=1 y=2"},
        {"no negative mask, no empty mask rectangle",
         R"(<textzone><mask x="5" y="-1"/><mask-rect x="1" y="2" width="0" height="4" elliptic="yes"/></textzone>)",
         "textzone capslock=no chann=default editable=no"},
        {"only the third line", R"(<textzone><text3 format="%bpm" align="right" scroll="NO"/></textzone>)",
         "textzone capslock=no chann=default editable=no\n"
         "  text3 align=right color=#000000 font=* format=%bpm resetcounter=yes scroll=no"},
        {"text1 before the older text", R"(<textzone><text format="old"/><text1 format="new"/></textzone>)",
         "textzone capslock=no chann=default editable=no\n"
         "  text1 align=center color=#000000 font=* format=new resetcounter=yes scroll=yes"},
        {"the older text fills only line 1",
         R"(<textzone><text format="old" align="Left" resetcounter="no" color="lime"/><text5 format="five"/></textzone>)",
         "textzone capslock=no chann=default editable=no\n"
         "  text1 align=center color=#00ff00 font=* format=old resetcounter=no scroll=yes\n"
         "  text5 align=center color=#000000 font=* format=five resetcounter=yes scroll=yes"},
        {"empty formats are not written",
         R"(<textzone><text1 format="" color="red"/><text2 format="two"/><text6 format="six"/></textzone>)",
         "textzone capslock=no chann=default editable=no\n"
         "  text2 align=center color=#000000 font=* format=two resetcounter=yes scroll=yes"},
    };
    for (const tz::SavedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const tz::Owned<textzone> element = tz::loaded<textzone>(QString::fromUtf8(c.xml));
        // A loaded zone always has five lines, however many text children it gives.
        EXPECT_EQ(element->lines().size(), 5);
        EXPECT_EQ(tz::canonicalWithoutFonts(*element), std::string(c.written));
        const tz::Owned<textzone> again = tz::reloaded<textzone>(*element);
        EXPECT_EQ(tz::canonicalWithoutFonts(*again), std::string(c.written));
    }
}

TEST(TextzoneElement, ReadsEachLineFromItsOwnChild)
{
    const tz::Owned<textzone> element = tz::loaded<textzone>(QStringLiteral(
        R"(<textzone><text format="first" font="Sans,12,-1,5,50,0,0,0,0,0" size="30" weight="BOLD"/>)"
        R"(<text3 format="third" font="Serif,9,-1,5,50,0,0,0,0,0" size="0" weight="light" color="#0a0b0c")"
        R"( resetcounter="No"/></textzone>)"));
    const QList<dj::text_info>& lines = element->lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].text, QStringLiteral("first"));
    EXPECT_EQ(lines[0].font.pixelSize(), 30);
    EXPECT_EQ(lines[0].font.weight(), QFont::Bold);
    EXPECT_EQ(lines[0].font.family(), QStringLiteral("Sans"));
    EXPECT_FALSE(lines[0].color.isValid());
    EXPECT_EQ(lines[2].font.pointSize(), 9);
    EXPECT_EQ(lines[2].font.weight(), QFont::Normal);
    EXPECT_EQ(lines[2].color, QColor(10, 11, 12));
    EXPECT_FALSE(lines[2].reset_counter);
    // Lines with no child equal a default text_info: align 2, which is center, with scroll and
    // reset on.
    for (int i : {1, 3, 4}) {
        const dj::text_info defaults;
        EXPECT_EQ(lines[i].text, defaults.text) << i;
        EXPECT_EQ(lines[i].font, defaults.font) << i;
        EXPECT_FALSE(lines[i].color.isValid()) << i;
        EXPECT_EQ(lines[i].align, 2) << i;
        EXPECT_TRUE(lines[i].scroll && lines[i].reset_counter) << i;
    }
    // A zone's lines never take the caption fields.
    for (const dj::text_info& line : lines)
        EXPECT_TRUE(!line.capitals && line.dx == 0 && line.dy == 0 && line.width == 0);

    // Fonts survive a write and read. An unset color is written as "#000000", so it reads back as
    // black.
    const tz::Owned<textzone> again = tz::reloaded<textzone>(*element);
    EXPECT_EQ(again->lines()[0].font, lines[0].font);
    EXPECT_EQ(again->lines()[2].font, lines[2].font);
    EXPECT_EQ(again->lines()[0].color, QColor(Qt::black));  // written as "#000000"
}

TEST(TextzoneElement, AnUnreadZoneHasNoLines)
{
    // A zone made with new and not loaded has no lines at all, and its records show the 80x40
    // starting size.
    const tz::Owned<textzone> element(new textzone);
    EXPECT_EQ(element->reference_count(), 1);
    EXPECT_TRUE(element->lines().isEmpty());
    EXPECT_EQ(tz::recordText(*element),
              QStringList({"size=80x40", "  pos=(0,0)", "  mask=(-1,-1)", "chann=0", "mask-rect=[0,0 0x0]",
                           "  elliptic=false", "editable=false", "capslock=false"}));
    // Setting line records when there are no lines changes nothing, and no text line is written.
    element->set_atribute(QStringLiteral("format1"), QStringLiteral("x"));
    element->set_atribute(QStringLiteral("align1"), 1);
    EXPECT_TRUE(element->lines().isEmpty());
    EXPECT_EQ(tz::canonicalWithoutFonts(*element), "textzone capslock=no chann=default editable=no\n"
                                                   "  size height=40 width=80\n  pos x=0 y=0");
}

TEST(TextzoneElement, AZoneMadeInCodeSavesItsOneLine)
{
    // As a button view wraps its caption.
    const tz::Owned<textzone> element(new textzone);
    dj::text_info caption;
    caption.text = QStringLiteral("%title");
    caption.align = 0;
    caption.color = QColor(Qt::white);
    // set_lines gives the zone one line, written as text1. Align 0 is written as left.
    element->set_lines({caption});
    EXPECT_EQ(tz::canonicalWithoutFonts(*element), "textzone capslock=no chann=default editable=no\n"
                                                   "  size height=40 width=80\n  pos x=0 y=0\n"
                                                   "  text1 align=left color=#ffffff font=* format=%title "
                                                   "resetcounter=yes scroll=yes");
    // format2 refers to a line the zone does not have, so it is ignored. scroll1 still applies to
    // the one line.
    element->set_atribute(QStringLiteral("format2"), QStringLiteral("no second line"));
    element->set_atribute(QStringLiteral("scroll1"), false);
    ASSERT_EQ(element->lines().size(), 1);
    EXPECT_FALSE(element->lines()[0].scroll);
}

TEST(TextzoneElement, SetsEachRecordAndOnlyLinesItHas)
{
    const tz::Owned<textzone> element = tz::loaded<textzone>(
        QStringLiteral(R"(<textzone chann="1"><text2 format="two" color="red"/></textzone>)"));
    const QStringList records = tz::recordText(*element);
    // 8 zone records come first, then 6 records for each of the 5 lines. Line n starts at 8 + 6(n
    // - 1), so format1 is at 8, align1 at 11, format2 at 14 and color2 at 16.
    ASSERT_EQ(records.size(), 8 + 5 * 6);
    EXPECT_EQ(records[8], QStringLiteral("format1=\"\""));
    EXPECT_EQ(records[11], QStringLiteral("  align1=2 enum enumNames:left|right|center"));
    EXPECT_EQ(records[14], QStringLiteral("format2=\"two\""));
    // Red is listed in #AARRGGBB form.
    EXPECT_EQ(records[16], QStringLiteral("  color2=#ffff0000"));
    tz::expectEachRecordSetsItsOwnField(*element);

    const tz::Owned<textzone> zone = tz::loaded<textzone>(
        QStringLiteral(R"(<textzone><text2 format="two"/></textzone>)"));
    zone->set_atribute(QStringLiteral("align2"), 1);
    EXPECT_NE(tz::canonicalWithoutFonts(*zone).find("text2 align=right "), std::string::npos);
    // Align 7 is kept in the field but has no table row. It is written as center, and the record
    // shows 2.
    zone->set_atribute(QStringLiteral("align2"), 7);  // outside the table: written as the default row
    EXPECT_EQ(zone->lines()[1].align, 7);
    EXPECT_NE(tz::canonicalWithoutFonts(*zone).find("text2 align=center "), std::string::npos);
    EXPECT_TRUE(tz::recordText(*zone).contains(QStringLiteral("  align2=2 enum enumNames:left|right|center")));

    const QFont before = zone->lines()[0].font;
    // font1 takes only a string. An integer leaves the font as it was.
    zone->set_atribute(QStringLiteral("font1"), 5);  // an integer is no font
    EXPECT_EQ(zone->lines()[0].font, before);
    zone->set_atribute(QStringLiteral("color1"), QColor(Qt::green));
    EXPECT_EQ(zone->lines()[0].color, QColor(Qt::green));
    zone->set_atribute(QStringLiteral("font1"), QStringLiteral("Serif,11,-1,5,50,0,0,0,0,0"));
    EXPECT_EQ(zone->lines()[0].font.family(), QStringLiteral("Serif"));

    const QStringList unchanged = tz::recordText(*zone);
    // Names outside format1 to format5 and their kin are all ignored, and so are names whose
    // letter case differs, names with no number, and names with an overflowing number. The records
    // stay unchanged.
    for (const char* name : {"format0", "format6", "format01", "Format1", "format", "text1", "font", "align+1",
                             "resetcounter99999999999", "chan"})
        zone->set_atribute(QLatin1String(name), QStringLiteral("1"));
    EXPECT_EQ(tz::recordText(*zone), unchanged);
}

TEST(TextzoneElement, ACopyEqualsTheOriginalAndOutlivesIt)
{
    tz::Owned<textzone> element = tz::loaded<textzone>(QStringLiteral(
        R"(<textzone chann="2" editable="yes" capslock="yes"><pos x="1" y="1"/><mask x="3" y="3"/>)"
        R"(<mask-rect x="0" y="0" width="2" height="2" elliptic="yes"/><text1 format="a" color="red"/>)"
        R"(<text4 format="d" align="left" scroll="no"/></textzone>)"));
    const QStringList records = tz::recordText(*element);
    const QStringList written = tz::canonical(*element);
    const tz::Owned<dj::model::control> copied(element->copy());
    // The original is destroyed before the copy is checked. The copy must still hold every field,
    // records and written text.
    element.reset();
    auto* copy = dynamic_cast<textzone*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->reference_count(), 1);
    EXPECT_EQ(copy->lines().size(), 5);
    EXPECT_TRUE(copy->editable() && copy->capslock() && copy->elliptic());
    EXPECT_EQ(tz::recordText(*copy), records);
    EXPECT_EQ(tz::canonical(*copy), written);
}

}  // namespace
