// Drop zones, grab zones, logos and visuals in skin files: a file with one
// visual of every type reads back to the same fields after one write, and
// hostile numbers and repetitions load, write and read back quietly.
#include "skinxml/elements/dropzone.h"
#include "skinxml/elements/logo.h"
#include "skinxml/elements/visual.h"
#include "skinxml/skin_test_files.h"

#include "element_checks.h"

#include <QtCore/QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

using dj::model::skin;
using dj::model::visual;

// The expected value wherever a hostile number is held at the top of the int range.
constexpr int kLargestInt = std::numeric_limits<int>::max();

// One visual per type, in the order whose index the test expects as its type field, followed by a
// dropzone, a grabzone and a logo. Several spellings here must not reappear in the written file:
// source vumeterright, type rotate, an up child and chan. The logo's '+5' graph-pos is relative to
// its pos (20,30), which gives (25,35).
const char kFixture[] = R"(<!DOCTYPE SkinML>
<skin title="elements" version="1" width="400" height="300">
 <visual source="beat" type="onoff" chann="1"><size width="10" height="10"/><pos x="5" y="5"/>
  <up-graph-pos x="+1" y="2"/><down-graph-pos x="3" y="4"/><clipmask x="0" y="0"/></visual>
 <visual source="vumeterright" type="transparent"><up x="1" y="1"/><down x="2" y="2"/></visual>
 <visual source="level" type="linear" orientation="horizontal" direction="down" factor="2">
  <up-graph-pos x="7" y="7"/><deck-mask x="8" y="8"/></visual>
 <visual source="rotation" type="rotate"><up-graph-pos x="1" y="9"/></visual>
 <visual source="arm" type="custom" chann="active"><down x="10" y="20" nb="5" nbx="0"/></visual>
 <visual source="progress" type="length_in_circles" circle-offset="0.75">
  <length-graph-pos width-length="20" height-length="20" nb-length="12" nbx-length="6">
   <length-graph-pos x="0" y="100"/></length-graph-pos>
  <loop-graph-pos nb-loop="3"><loop-graph-pos x="0" y="140"/></loop-graph-pos></visual>
 <visual source="sample" type="length_in_segments"><down x="4" y="4"/></visual>
 <dropzone chan="2" id="4"><size width="30" height="30"/><pos x="+10" y="10"/></dropzone>
 <grabzone chann="1"><size width="400" height="12"/><pos x="0" y="0"/></grabzone>
 <logo><pos x="20" y="30"/><size width="50" height="20"/><graph-pos x="+5" y="+5"/></logo>
</skin>
)";

// Each test gets its own temporary folder, and every file it reads or writes is placed there by
// name.
class SkinFileElements : public ::testing::Test {
protected:
    // Without a usable folder no file can be written, so the test stops here.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const char* name) const { return m_folder.filePath(QLatin1String(name)); }

    // The file `bytes` read into `document` (a flat read: the skin settings
    // stay as they are).
    bool read(skin& document, const QByteArray& bytes, const char* name = "skin.xml")
    {
        // The && skips load_xml when the file could not be written.
        return skin_test::writeFile(path(name), bytes) &&
               document.load_xml(path(name), true, nullptr, nullptr, nullptr, false);
    }

    // `document` written and read back into `again`; the text written.
    QByteArray rewrite(skin& document, skin& again, const char* name)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. A failed save still lets the caller compare what was read back.
        EXPECT_TRUE(document.save_xml(path(name)));
        const QByteArray text = skin_test::readFile(path(name));
        EXPECT_TRUE(again.load_xml(path(name), true, nullptr, nullptr, nullptr, false));
        return text;
    }

    QTemporaryDir m_folder;
};

TEST_F(SkinFileElements, EveryTypeAndZoneReadsBackAfterOneWrite)
{
    skin document;
    ASSERT_TRUE(read(document, kFixture));
    const dj::model::element_node& root = document.root_node();
    // Ten children: the seven visuals, then the dropzone at 7, the grabzone at 8 and the logo at
    // 9.
    ASSERT_EQ(root.child_count(), 10);
    // Each visual's type field must equal its position in the fixture, 0 through 6.
    for (int i = 0; i < 7; ++i) {
        const auto* element = dynamic_cast<const visual*>(root.child(i).element());
        ASSERT_NE(element, nullptr) << i;
        EXPECT_EQ(element->fields().type, i);
    }
    const auto& zone = dynamic_cast<const dj::model::dropzone&>(*root.child(7).element());
    EXPECT_EQ(zone.channel(), 2);
    EXPECT_EQ(zone.id(), 4);
    EXPECT_EQ(zone.get_geometry(), QRect(10, 10, 30, 30));
    EXPECT_EQ(dynamic_cast<const dj::model::logo&>(*root.child(9).element()).graph_pos(), QPoint(25, 35));

    skin again;
    const QByteArray first = rewrite(document, again, "first.xml");
    ASSERT_EQ(again.root_node().child_count(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        dj::model::control& before = *root.child(i).element();
        dj::model::control& after = *again.root_node().child(i).element();
        // After one write and read, each child must show the same records and geometry as before.
        EXPECT_EQ(element_checks::recordLines(after), element_checks::recordLines(before));
        EXPECT_EQ(after.get_geometry(), before.get_geometry());
    }
    skin third;
    // A second write of the reread skin must give the same bytes as the first, so the text settles
    // after one pass.
    EXPECT_EQ(rewrite(again, third, "second.xml"), first);
    EXPECT_FALSE(first.contains("vumeterright"));
    EXPECT_FALSE(first.contains("rotate\""));
    EXPECT_FALSE(first.contains("<up "));
    EXPECT_FALSE(first.contains(" chan="));
}

// check runs twice per case: on the fields after the first read and again after the reread.
struct HostileVisualCase {
    const char* name;
    QByteArray visual;
    void (*check)(const visual::settings&);
};

// The hostile skin has no width or height attributes, so only the visual under test varies.
QByteArray inSkin(const QByteArray& body) { return "<!DOCTYPE SkinML><skin title=\"hostile\">" + body + "</skin>"; }

TEST_F(SkinFileElements, HostileNumbersAndRepetitionsLoadWriteAndReadBack)
{
    // The expected readings are these. A height of -2147483648 becomes 1. An nbx of 2147483648,
    // one past the int range, gives one frame per row. factor keeps the smallest int. A hundred
    // thousand identical custom pictures leave one point and one count. The circle offset keeps
    // 1e308, NaN and infinity. A relative up picture past the end of the range stays at the
    // largest int, with y at 5+1=6.
    const HostileVisualCase cases[] = {
        {"largest length count",
         R"(<visual type="length_in_circles"><length-graph-pos nb-length="2147483647" nbx-length="2147483647"
              width-length="2147483647" height-length="-2147483648"><length-graph-pos x="0" y="0"/>
              </length-graph-pos></visual>)",
         [](const visual::settings& f) {
             EXPECT_EQ(f.length_frame_count, kLargestInt);
             EXPECT_EQ(f.length_frames_per_row, kLargestInt);
             EXPECT_EQ(f.length_frame_width, kLargestInt);
             EXPECT_EQ(f.length_frame_height, 1);
         }},
        {"largest custom count",
         R"(<visual type="custom" factor="-2147483648"><custom-graph-pos x="2147483647" y="0" nb="2147483647"
              nbx="2147483648"/></visual>)",
         [](const visual::settings& f) {
             EXPECT_EQ(f.frame_count, kLargestInt);
             EXPECT_EQ(f.frames_per_row, 1);
             EXPECT_EQ(f.factor, std::numeric_limits<int>::min());
         }},
        {"a custom picture repeated",
         "<visual type=\"custom\">" + QByteArray(R"(<custom-graph-pos x="1" y="2" nb="3" nbx="4"/>)").repeated(100000) +
             "</visual>",
         [](const visual::settings& f) {
             EXPECT_EQ(f.custom_pictures, QPoint(1, 2));
             EXPECT_EQ(f.frame_count, 3);
         }},
        {"a huge circle offset", R"(<visual type="length_in_circles" circle-offset="1e308"/>)",
         [](const visual::settings& f) { EXPECT_EQ(f.circle_offset, 1e308); }},
        {"a circle offset that is no number", R"(<visual type="length_in_circles" circle-offset="nan"/>)",
         [](const visual::settings& f) { EXPECT_TRUE(std::isnan(f.circle_offset)); }},
        {"an infinite circle offset", R"(<visual type="length_in_circles" circle-offset="-inf"/>)",
         [](const visual::settings& f) { EXPECT_TRUE(std::isinf(f.circle_offset)); }},
        {"a relative picture past the end of the range",
         R"(<visual type="onoff"><pos x="2147483647" y="5"/><up-graph-pos x="+2147483647" y="+1"/></visual>)",
         [](const visual::settings& f) { EXPECT_EQ(f.up_picture, QPoint(kLargestInt, 6)); }},
    };
    for (const HostileVisualCase& c : cases) {
        SCOPED_TRACE(c.name);
        skin document;
        // An ASSERT inside the loop ends the whole test at the first failing case, and
        // SCOPED_TRACE names that case.
        ASSERT_TRUE(read(document, inSkin(c.visual)));
        ASSERT_EQ(document.root_node().child_count(), 1);
        const auto* element = dynamic_cast<const visual*>(document.root_node().child(0).element());
        ASSERT_NE(element, nullptr);
        c.check(element->fields());

        skin again;
        const QByteArray first = rewrite(document, again, "first.xml");
        ASSERT_EQ(again.root_node().child_count(), 1);
        const auto* back = dynamic_cast<const visual*>(again.root_node().child(0).element());
        ASSERT_NE(back, nullptr);
        // The same check on the reread fields shows that every hostile value survives the write.
        c.check(back->fields());
        skin third;
        // Byte equality of the second write with the first again shows that one pass settles the
        // text.
        EXPECT_EQ(rewrite(again, third, "second.xml"), first);
    }
}

// Writes an empty element for each of the first 14 keywords of dj::UIElements, in table order.
TEST_F(SkinFileElements, EveryKindOfAFileHasItsElement)
{
    QByteArray body;
    for (int kind = 0; kind < 14; ++kind)
        body += '<' + QByteArray(dj::UIElements[std::size_t(kind)].keyword) + "/>";
    skin document;
    ASSERT_TRUE(read(document, inSkin(body)));
    ASSERT_EQ(document.root_node().child_count(), 14);
    for (int kind = 0; kind < 14; ++kind) {
        // The child at each position must carry a kind equal to its keyword's index, and a
        // non-null element.
        EXPECT_EQ(document.root_node().child(kind).kind(), kind);
        EXPECT_NE(document.root_node().child(kind).element(), nullptr) << dj::UIElements[std::size_t(kind)].keyword;
    }
}

}  // namespace
