// Sliders and two-dimensional sliders in skin files: a file holding every
// attribute of both kinds, the older "fader" forms included, reads back to
// the same fields after one write; hostile numbers and repetitions load,
// write and read back quietly.
#include "skinxml/skin.h"
#include "skinxml/skin_test_files.h"

#include "slider_checks.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <limits>

namespace {

using dj::model::skin;
using dj::model::slider;
using dj::model::slider2d;

// The int limits that the hostile cases give as text ("2147483647", "-2147483648"). They are the
// values expected back wherever a field keeps what it read.
constexpr int kLargest = std::numeric_limits<int>::max();
constexpr int kSmallest = std::numeric_limits<int>::min();

// Each test gets its own temporary folder. read and rewrite put files in it by name, so a second
// call with the same name writes over the first file.
class SlidersInFile : public ::testing::Test {
protected:
    // If the temporary folder could not be made, the test stops here, before any file is written.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // `bytes` written as a skin file and read into `document` (a flat read:
    // the skin settings stay as they are).
    bool read(skin& document, const QByteArray& bytes, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        // The && means nothing is loaded when the write fails, and read then returns false.
        return skin_test::writeFile(path, bytes) && document.load_xml(path, true, nullptr, nullptr, nullptr, false);
    }

    // `document` written and read into `again`; the text written.
    QByteArray rewrite(skin& document, skin& again, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        // The save is checked with EXPECT, not ASSERT. A failed save still goes on to read and
        // load, so the caller's comparison of the returned text is what fails.
        EXPECT_TRUE(document.save_xml(path));
        // The text comes back from the disk, so callers compare the bytes that were really
        // written.
        const QByteArray text = skin_test::readFile(path);
        EXPECT_TRUE(again.load_xml(path, true, nullptr, nullptr, nullptr, false));
        return text;
    }

    // Element is slider or slider2d. dynamic_cast gives null when the child at `index` is of the
    // other kind, and the failure message carries the index.
    template <typename Element>
    static Element& childOf(skin& document, int index)
    {
        // Children are looked up by their position under the root node, in file order.
        auto* element = dynamic_cast<Element*>(document.root_node().child(index).element());
        EXPECT_NE(element, nullptr) << index;
        return *element;
    }

    // QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir m_folder;
};

TEST_F(SlidersInFile, EveryAttributeAndOlderFormReadsBackAfterOneWrite)
{
    // ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS is a compile-time macro naming the folder that holds the
    // fixture file.
    const QByteArray fixture = skin_test::readFile(
        QDir(QStringLiteral(ORVANE_SKIN_DOCUMENT_FUZZ_CORPUS)).filePath(QStringLiteral("sliders_every_attribute")));
    // An empty result means the fixture could not be read, so parsing is not tried.
    ASSERT_FALSE(fixture.isEmpty());
    skin document;
    ASSERT_TRUE(read(document, fixture, QStringLiteral("sliders.xml")));
    // Nine children: the loops below treat 0 to 6 as sliders and 7 and 8 as two-dimensional
    // sliders.
    ASSERT_EQ(document.root_node().child_count(), 9);

    // These spot checks run on the first read only. After that, the reread is compared field by
    // field against this document.
    const slider& knob = childOf<slider>(document, 3);
    EXPECT_EQ(knob.fields().pictures.normal, QPoint(250, 500));
    EXPECT_EQ(knob.fields().nb_normal, 64);
    EXPECT_EQ(knob.fields().nbx_hover, 8);
    EXPECT_EQ(knob.fields().thumb_sensibility, 15);
    const slider& turned = childOf<slider>(document, 4);
    EXPECT_EQ(turned.fields().orientation, slider::kCircle);
    EXPECT_EQ(turned.fields().anglemax, 135);
    const slider& thumbed = childOf<slider>(document, 5);
    EXPECT_EQ(thumbed.fields().pictures.thumb_normal, QPoint(12, 800));
    EXPECT_EQ(thumbed.fields().pictures.thumb_size, QSize(10, 10));
    EXPECT_EQ(thumbed.triples().main.value.value, 4.0);
    // The two-dimensional sliders differ in their vertical channel: child 7 reads -1 and child 8
    // reads 2.
    EXPECT_EQ(childOf<slider2d>(document, 7).vertical().main.channel, -1);
    EXPECT_EQ(childOf<slider2d>(document, 8).vertical().main.channel, 2);

    skin again;
    const QByteArray first = rewrite(document, again, QStringLiteral("first.xml"));
    ASSERT_EQ(again.root_node().child_count(), 9);
    // Every field of every child must survive one write and read. slider_checks compares the
    // pairs, and SCOPED_TRACE names the child that differs.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        slider_checks::expectSameFields(childOf<slider>(again, i), childOf<slider>(document, i));
    }
    for (int i = 7; i < 9; ++i) {
        SCOPED_TRACE(i);
        slider_checks::expectSameFields(childOf<slider2d>(again, i), childOf<slider2d>(document, i));
    }
    skin third;
    // Writing the reread document must give the same bytes as the first write, so the written form
    // no longer changes after one write.
    EXPECT_EQ(rewrite(again, third, QStringLiteral("second.xml")), first);
    // Older forms are accepted on read but never written. The trailing space in "<up " keeps
    // "<up-..." names from matching, and the leading space in " chan=" keeps "chann=" from
    // matching.
    for (const char* older : {"<fader", "<up ", "<clipmask", " chan=", "show_pannel", "key_lock", "sample_volume_"})
        EXPECT_FALSE(first.contains(older)) << older;
}

// One hostile case: a name for the trace, a body that goes inside the skin root, and checks that
// run on both reads.
struct HostileSliderCase {
    const char* name;
    QByteArray body;
    void (*check)(skin&, bool reread);  // `reread`: the document read from what was written
};

TEST_F(SlidersInFile, HostileNumbersAndRepetitionsLoadWriteAndReadBack)
{
    // The hostile inputs are extreme ints, a repetition ten thousand long, a zero-width thumb,
    // relative points past the range, and values that are not finite numbers.
    const HostileSliderCase cases[] = {
        {"largest frame count", R"(<slider orientation="round" nb-normal="2147483647" nb-hover="-2147483648"/>)",
         [](skin& d, bool) {
             // The largest int is kept for nb-normal, while the smallest int given for nb-hover
             // reads as 1.
             EXPECT_EQ(childOf<slider>(d, 0).fields().nb_normal, kLargest);
             EXPECT_EQ(childOf<slider>(d, 0).fields().nb_hover, 1);
         }},
        {"smallest angle", R"(<slider orientation="circle" anglemin="-2147483648" direction="ccw"/>)",
         [](skin& d, bool) {
             EXPECT_EQ(childOf<slider>(d, 0).fields().anglemin, kSmallest);
             // With orientation "circle", the smallest int is kept for anglemin, and direction
             // "ccw" reads as 5.
             EXPECT_EQ(childOf<slider>(d, 0).fields().direction, 5);
         }},
        {"a fader with ten thousand positions",
         "<slider orientation=\"round\"><fader>" + QByteArray(R"(<pos x="1" y="2" nb="3"/>)").repeated(10000) +
             "</fader></slider>",
         [](skin& d, bool) {
             // Ten thousand identical pos children under the older fader give one point (1,2) and
             // one count 3.
             EXPECT_EQ(childOf<slider>(d, 0).fields().pictures.normal, QPoint(1, 2));
             EXPECT_EQ(childOf<slider>(d, 0).fields().nb_normal, 3);
         }},
        {"a thumb of no width", R"(<slider><thumb-size width="0" height="2147483647"/></slider>)",
         [](skin& d, bool reread) {
             // Not written, so read back as no thumb.
             EXPECT_EQ(childOf<slider>(d, 0).fields().pictures.thumb_size, reread ? QSize(-1, -1) : QSize(0, kLargest));
         }},
        {"relative points past the range",
         R"(<slider2d><pos x="2147483647" y="0"/><normal x="+2147483647" y="+1"/></slider2d>)",
         [](skin& d, bool) { EXPECT_EQ(childOf<slider2d>(d, 0).pictures().normal.x(), kLargest); }},
        {"values that are no finite numbers",
         R"(<slider2d value="1e999" leftclick="nan" rightclick="-inf" chann="-2147483648"/>)",
         [](skin& d, bool) { EXPECT_EQ(childOf<slider2d>(d, 0).vertical().main.channel, kSmallest); }},
    };
    // Each case uses fresh documents, so nothing carries over from one case to the next.
    for (const HostileSliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        skin document;
        // The body is wrapped in a DOCTYPE and a skin root so it reads as a whole skin file. Every
        // case reuses the same three file names.
        ASSERT_TRUE(read(document, "<!DOCTYPE SkinML><skin title=\"hostile\">" + c.body + "</skin>",
                         QStringLiteral("hostile.xml")));
        ASSERT_EQ(document.root_node().child_count(), 1);
        // The check runs with reread false on the first read, then with reread true on the
        // document read back from the first write.
        c.check(document, false);
        skin again;
        const QByteArray first = rewrite(document, again, QStringLiteral("first.xml"));
        ASSERT_EQ(again.root_node().child_count(), 1);
        c.check(again, true);
        skin third;
        // As in the fixture test, the second write must match the first byte for byte.
        EXPECT_EQ(rewrite(again, third, QStringLiteral("second.xml")), first);
    }
}

}  // namespace
