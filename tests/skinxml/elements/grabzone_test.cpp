// The grab zone: a bare rectangle; attributes of its element are ignored.
#include "skinxml/elements/grabzone.h"

#include "element_checks.h"

namespace {

using dj::model::grabzone;
using namespace element_checks;

// One table row: the XML read, the geometry expected, and the canonical text expected from
// saved().
struct GrabzoneCase {
    const char* xml;
    QRect geometry;
    const char* written;
};

// The chann and id attributes are dropped, a second pos is ignored, and "+3" reads as 3. The row
// with height 0 and y -4 keeps that geometry in memory but is written as a bare tag. Only the row
// with a positive size and position writes its children.
TEST(SkinGrabzone, ReadsWritesAndReadsBackItsGeometryOnly)
{
    const GrabzoneCase cases[] = {
        {R"(<grabzone/>)", QRect(-1, -1, -1, -1), "grabzone"},
        {R"(<grabzone chann="1" id="4"><size width="10" height="0"/><pos x="3" y="-4"/></grabzone>)",
         QRect(3, -4, 10, 0), "grabzone"},
        {R"(<grabzone><size width="10" height="6"/><pos x="+3" y="4"/><pos x="9" y="9"/></grabzone>)",
         QRect(3, 4, 10, 6), "grabzone [size height=6 width=10] [pos x=3 y=4]"},
    };
    for (const GrabzoneCase& c : cases) {
        SCOPED_TRACE(c.xml);
        auto element = loaded<grabzone>(QString::fromLatin1(c.xml));
        EXPECT_EQ(element->get_geometry(), c.geometry);
        EXPECT_EQ(saved(*element), QLatin1String(c.written));
        // What is not written reads back as no size and no position.
        auto again = reloaded(*element);
        EXPECT_EQ(saved(*again), QLatin1String(c.written));
    }
}

TEST(SkinGrabzone, ListsSetsAndCopiesItsGeometry)
{
    auto element = loaded<grabzone>(QStringLiteral(R"(<grabzone><size width="5" height="6"/></grabzone>)"));
    // Without a pos element, the position lists as (-1,-1), indented one level under size.
    EXPECT_EQ(recordLines(*element), QStringList({"size=5x6", " pos=(-1,-1)"}));
    // Setter names are case-sensitive, so "Pos" leaves the position unchanged.
    element->set_atribute(QStringLiteral("Pos"), QPoint(1, 1));
    EXPECT_EQ(element->position(), QPoint(-1, -1));
    expectEveryRecordSets(*element);

    Held copied(element->copy());
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(recordLines(*copied), recordLines(*element));
}

}  // namespace
