// The scratch element: current and older names of its mask, its file form
// read, written and read back, its attribute records and its copies.
#include "skinxml/elements/skin_element_checks.h"

#include "skinxml/elements/scratch.h"

namespace {

using dj::model::scratch;
namespace elem = element_test;

// Sets every attribute the element records. The mask x of '+5' is read relative to the position,
// so the expected mask is (35,7): 30 from pos plus 5, while y='7', with no sign, stays as written.
const QString kFullScratch =
    QStringLiteral("<scratch chann='2'><size width='90' height='80'/><pos x='30' y='40'/><mask x='+5' y='7'/>"
                   "<mask-rect x='1' y='2' width='60' height='50' elliptic='YES'/></scratch>");

TEST(ScratchElement, EveryAttributeReadsBackAfterOneWrite)
{
    // The first read must give the listed records. Written and read into a new element, both the
    // records and the sorted XML must match again, so one write loses nothing.
    const elem::Owned<scratch> element = elem::loaded<scratch>(kFullScratch);
    // Record order and nesting: size first, with pos and mask indented beneath it, then chann,
    // then mask-rect with elliptic beneath it. elliptic='YES' in capitals reads as true.
    const QStringList expected = {
        QStringLiteral("size=90x80"), QStringLiteral("  pos=(30,40)"),         QStringLiteral("  mask=(35,7)"),
        QStringLiteral("chann=2"),    QStringLiteral("mask-rect=[1,2 60x50]"), QStringLiteral("  elliptic=true"),
    };
    EXPECT_EQ(elem::recordText(*element), expected);
    const elem::Owned<scratch> again = elem::reloaded<scratch>(*element);
    EXPECT_EQ(elem::recordText(*again), expected);
    EXPECT_EQ(elem::canonical(*again), elem::canonical(*element));
}

struct ScratchCase {
    const char* xml;
    const char* records;  // the records after the load, "|"-joined, geometry left out
    const char* written;  // the elem::canonical lines below the element, "|"-joined
};

TEST(ScratchElement, OlderNamesAreReadOnlyInPlaceOfUnusableCurrentOnes)
{
    // An empty chann gives way to chan='2', while chann='Active' reads as 0. mousemask and
    // mouserect are taken only when mask is absent or mask-rect has a zero width, and mask x='-1'
    // still keeps mousemask out. Older names are written back as mask and mask-rect, but elliptic
    // from mouserect is not taken. An unusable mask-rect writes no child, even with
    // elliptic='yes'.
    const ScratchCase cases[] = {
        {"<scratch/>", "  mask=(-1,-1)|chann=0|mask-rect=[0,0 0x0]|  elliptic=false", ""},
        {"<scratch chann='' chan='2'/>", "  mask=(-1,-1)|chann=2|mask-rect=[0,0 0x0]|  elliptic=false", ""},
        {"<scratch chann='Active'/>", "  mask=(-1,-1)|chann=0|mask-rect=[0,0 0x0]|  elliptic=false", ""},
        {"<scratch><mousemask x='3' y='4'/></scratch>", "  mask=(3,4)|chann=0|mask-rect=[0,0 0x0]|  elliptic=false",
         "  mask x=3 y=4"},
        {"<scratch><mask x='-1' y='5'/><mousemask x='3' y='4'/></scratch>",
         "  mask=(-1,5)|chann=0|mask-rect=[0,0 0x0]|  elliptic=false", ""},
        {"<scratch><mask-rect x='1' y='1' width='0' height='5'/><mouserect x='2' y='3' width='4' "
         "height='5'/></scratch>",
         "  mask=(-1,-1)|chann=0|mask-rect=[2,3 4x5]|  elliptic=false",
         "  mask-rect elliptic=no height=5 width=4 x=2 y=3"},
        {"<scratch><mask-rect x='1' y='1' width='0' height='5' elliptic='yes'/></scratch>",
         "  mask=(-1,-1)|chann=0|mask-rect=[0,0 0x0]|  elliptic=true", ""},
        {"<scratch><mouserect x='2' y='3' width='4' height='5' elliptic='yes'/></scratch>",
         "  mask=(-1,-1)|chann=0|mask-rect=[2,3 4x5]|  elliptic=false",
         "  mask-rect elliptic=no height=5 width=4 x=2 y=3"},
    };
    for (const ScratchCase& row : cases) {
        const elem::Owned<scratch> element = elem::loaded<scratch>(QString::fromLatin1(row.xml));
        // mid(2) drops the size and pos records, the two geometry lines at the front.
        EXPECT_EQ(elem::recordText(*element).mid(2).join(u'|'), QString::fromLatin1(row.records)) << row.xml;
        QStringList written = elem::canonical(*element);
        // Guards takeFirst, which needs a non-empty list.
        ASSERT_FALSE(written.isEmpty());
        // The first written line is the scratch element itself. Only rows whose text holds
        // chan='2' write chann=2; every other row, chann='Active' included, writes chann=default.
        EXPECT_EQ(written.takeFirst(),
                  QStringLiteral("scratch chann=") + (QString::fromLatin1(row.xml).contains(QLatin1String("chan='2'"))
                                                          ? QStringLiteral("2")
                                                          : QStringLiteral("default")));
        EXPECT_EQ(written.join(u'|'), QString::fromLatin1(row.written)) << row.xml;
    }
}

TEST(ScratchElement, ALoadTurnsEllipticOnButNeverOff)
{
    const elem::Owned<scratch> element = elem::loaded<scratch>(kFullScratch);
    // An empty scratch element from a throwaway document. This load and the next, which has
    // elliptic='no', must both leave the true that was read from kFullScratch.
    element->load(QDomDocument().createElement(QStringLiteral("scratch")));
    QDomDocument document;
    document.setContent(
        QStringLiteral("<scratch><mask-rect x='0' y='0' width='3' height='3' elliptic='no'/></scratch>"));
    element->load(document.documentElement());
    EXPECT_TRUE(element->elliptic());
}

TEST(ScratchElement, EachRecordSetsItsOwnField)
{
    const elem::Owned<scratch> element = elem::loaded<scratch>(kFullScratch);
    elem::expectEachRecordSetsItsOwnField(*element);
    const QStringList before = elem::recordText(*element);
    // set_atribute accepts neither the older name nor a capitalised one, so the records stay as
    // they were.
    element->set_atribute(QStringLiteral("mousemask"), QPoint(1, 1));
    element->set_atribute(QStringLiteral("Mask"), QPoint(1, 1));
    EXPECT_EQ(elem::recordText(*element), before);
}

TEST(ScratchElement, ACopyEqualsTheOriginalAndOwnsOneReference)
{
    const elem::Owned<scratch> element = elem::loaded<scratch>(kFullScratch);
    // Owned over the base type releases the copy's reference when the test ends. The cast then
    // shows that copy keeps the scratch type.
    const elem::Owned<dj::model::control> copied(element->copy());
    ASSERT_NE(dynamic_cast<scratch*>(copied.get()), nullptr);
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(elem::recordText(*copied), elem::recordText(*element));
    EXPECT_EQ(elem::canonical(*copied), elem::canonical(*element));
}

}  // namespace
