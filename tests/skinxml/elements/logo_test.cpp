// The logo: its picture point, read after the geometry so that its "+" form
// is relative to the logo's position, and written back absolute.
#include "skinxml/elements/logo.h"

#include "element_checks.h"

namespace {

using dj::model::logo;
using namespace element_checks;

// One table row: the XML read, the picture point expected, and the canonical text expected.
struct LogoCase {
    const char* xml;
    QPoint picture;
    const char* written;
};

// With pos (10,20), "+5" gives (15,25), which is written as absolute numbers. Without pos, "+5"
// gives 4 and "++1" gives 0. A missing graph-pos stays at (-1,-1), and one with a negative y is
// not written. An empty graph-pos reads as (0,0). Adding "+9" to an x of INT_MAX stays at INT_MAX.
TEST(SkinLogo, ReadsWritesAndReadsBackItsPicture)
{
    const LogoCase cases[] = {
        {R"(<logo><pos x="10" y="20"/><graph-pos x="+5" y="+5"/><size width="4" height="3"/></logo>)",
         {15, 25},
         "logo [size height=3 width=4] [pos x=10 y=20] [graph-pos x=15 y=25]"},
        {R"(<logo><graph-pos x="+5" y="++1"/></logo>)", {4, 0}, "logo [graph-pos x=4 y=0]"},
        {R"(<logo id="l"><pos x="1" y="1"/></logo>)", {-1, -1}, "logo [pos x=1 y=1]"},
        {R"(<logo><graph-pos x="5" y="-1"/></logo>)", {5, -1}, "logo"},
        {R"(<logo><graph-pos/></logo>)", {0, 0}, "logo [graph-pos x=0 y=0]"},
        {R"(<logo><pos x="2147483647" y="0"/><graph-pos x="+9" y="7"/></logo>)",
         {2147483647, 7},
         "logo [pos x=2147483647 y=0] [graph-pos x=2147483647 y=7]"},
    };
    for (const LogoCase& c : cases) {
        SCOPED_TRACE(c.xml);
        auto element = loaded<logo>(QString::fromLatin1(c.xml));
        EXPECT_EQ(element->graph_pos(), c.picture);
        EXPECT_EQ(saved(*element), QLatin1String(c.written));
        auto again = reloaded(*element);
        EXPECT_EQ(saved(*again), QLatin1String(c.written));
        // Only a point with both coordinates non-negative is written, so only such points can be
        // compared after reloading.
        if (c.picture.x() >= 0 && c.picture.y() >= 0) {
            EXPECT_EQ(again->graph_pos(), c.picture);
        }
    }
}

TEST(SkinLogo, ListsSetsAndCopiesItsPicture)
{
    Held fresh(new logo);
    // A new logo lists size 80x40, with pos and graph-pos indented under it; graph-pos starts at
    // (-1,-1).
    EXPECT_EQ(recordLines(*fresh), QStringList({"size=80x40", " pos=(0,0)", " graph-pos=(-1,-1)"}));

    auto element = loaded<logo>(QStringLiteral("<logo/>"));
    EXPECT_EQ(saved(*element), QLatin1String("logo"));
    // Setting (0,0) makes graph-pos written, while the empty loaded logo wrote a bare tag.
    element->set_atribute(QStringLiteral("graph-pos"), QPoint(0, 0));
    EXPECT_EQ(saved(*element), QLatin1String("logo [graph-pos x=0 y=0]"));
    expectEveryRecordSets(*element);

    Held copied(element->copy());
    EXPECT_EQ(copied->reference_count(), 1);
    EXPECT_EQ(recordLines(*copied), recordLines(*element));
    EXPECT_EQ(saved(*copied), saved(*element));
}

}  // namespace
