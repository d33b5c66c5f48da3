// The panel and group elements: what they read (older picture names, the
// visibility that only "no" turns off, the colour kept but never written),
// what they write, the attributes the regrouping of flat skins sets, and
// their copies.
#include "skinxml/elements/panel.h"

#include "skinxml/elements/skin_element_checks.h"

namespace {

namespace pg = element_test;
using dj::model::group;
using dj::model::panel;

// Fields: a trace label, the XML, the canonical lines joined by newlines with two spaces of indent
// per level, and the expected geometry.
struct ContainerCase {
    const char* what;
    const char* xml;
    const char* written;
    QRect geometry;
};

// The first tag decides between panel and group. The element is then compared, written with
// pg::saved, and loaded into a new element of the same class, which must give the same text and
// geometry.
TEST(PanelElement, PanelsAndGroupsReadWriteAndReadBack)
{
    // A panel without size or pos has the "none" geometry. A group always keeps (0,0,80,40),
    // whatever size or pos it reads.
    const QRect none(-1, -1, -1, -1);
    const QRect group_default(0, 0, 80, 40);
    // Only lowercase "no" hides; "No" and "false" stay visible. "chan" sets the channel, and color
    // is never written. down stands in for normal when normal is missing or exactly (-1,-1), but
    // not for (-1,5). up stands in for hidden-graphic only when hidden-graphic is missing.
    // "+0,+40" against pos (100,50) gives (100,90).
    const ContainerCase cases[] = {
        {"empty panel", "<panel/>", "panel chann=default id= visible=yes", none},
        {"No keeps the panel visible", R"(<panel visible="No" id="deck"/>)", "panel chann=default id=deck visible=yes",
         none},
        {"false keeps it visible", R"(<panel visible="false" chan="2"/>)", "panel chann=2 id= visible=yes", none},
        {"no hides it", R"(<panel visible="no" chann="active" color="#202020"/>)",
         "panel chann=active id= visible=no", none},
        {"down when normal is missing", R"(<panel><down x="10" y="20"/></panel>)",
         "panel chann=default id= visible=yes\n  normal x=10 y=20", none},
        {"down when normal is (-1, -1)", R"(<panel><normal x="-1" y="-1"/><down x="10" y="20"/></panel>)",
         "panel chann=default id= visible=yes\n  normal x=10 y=20", none},
        {"normal wins over down", R"(<panel><normal x="10" y="20"/><down x="1" y="2"/></panel>)",
         "panel chann=default id= visible=yes\n  normal x=10 y=20", none},
        {"(-1, 5) does not read down", R"(<panel><normal x="-1" y="5"/><down x="1" y="2"/></panel>)",
         "panel chann=default id= visible=yes", none},
        {"relative hidden-graphic, up as its older name",
         R"(<panel id="p"><size width="50" height="40"/><pos x="100" y="50"/><hidden-graphic x="+0" y="+40"/>)"
         R"(<up x="1" y="1"/><mask x="2" y="3"/><deck-mask x="4" y="5"/></panel>)",
         "panel chann=default id=p visible=yes\n  size height=40 width=50\n  pos x=100 y=50\n"
         "  hidden-graphic x=100 y=90\n  mask x=2 y=3\n  deck-mask x=4 y=5",
         QRect(100, 50, 50, 40)},
        {"up when hidden-graphic is missing", R"(<panel><up x="7" y="8"/></panel>)",
         "panel chann=default id= visible=yes\n  hidden-graphic x=7 y=8", none},
        {"empty group", "<group/>", "group id= visible=yes", group_default},
        {"group ignores size and pos",
         R"(<group id="decks" visible="no" chann="2"><size width="5" height="5"/><pos x="9" y="9"/></group>)",
         "group id=decks visible=no", group_default},
        {"group visible No", R"(<group visible="No"/>)", "group id= visible=yes", group_default},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isGroup = QByteArray(c.xml).startsWith("<group");
        const pg::Owned<dj::model::control> element(isGroup ? static_cast<dj::model::control*>(new group)
                                                              : static_cast<dj::model::control*>(new panel));
        QDomDocument document;
        ASSERT_TRUE(bool(document.setContent(QString::fromUtf8(c.xml))));
        element->load(document.documentElement());
        EXPECT_EQ(pg::canonical(*element).join(u'\n'), QString::fromUtf8(c.written));
        EXPECT_EQ(element->get_geometry(), c.geometry);
        const pg::Owned<dj::model::control> again(isGroup ? static_cast<dj::model::control*>(new group)
                                                            : static_cast<dj::model::control*>(new panel));
        QDomDocument written;
        // pg::saved writes the element into `written`, and the new element loads that result.
        again->load(pg::saved(*element, written));
        EXPECT_EQ(pg::canonical(*again).join(u'\n'), QString::fromUtf8(c.written));
        EXPECT_EQ(again->get_geometry(), c.geometry);
    }
}

// The colour is kept as text as read. The color setter changes nothing, the records do not list
// it, the writer omits it, and a copy keeps it.
TEST(PanelElement, AColourIsKeptAndCopiedButNeitherWrittenNorListed)
{
    pg::Owned<panel> element = pg::loaded<panel>(QStringLiteral(
        R"(<panel id="mixer" color="#202020" chann="1"><size width="10" height="10"/><pos x="1" y="2"/>)"
        R"(<normal x="3" y="4"/></panel>)"));
    EXPECT_EQ(element->color(), QStringLiteral("#202020"));
    element->set_atribute(QStringLiteral("color"), QStringLiteral("#ffffff"));
    EXPECT_EQ(element->color(), QStringLiteral("#202020"));
    // Records list the id as quoted text and visible as a bool. pos and the four picture points
    // sit under size, and chann comes last.
    EXPECT_EQ(pg::recordText(*element),
              QStringList({"id=\"mixer\"", "visible=true", "size=10x10", "  pos=(1,2)", "  normal=(3,4)",
                           "  hidden-graphic=(-1,-1)", "  mask=(-1,-1)", "  deck-mask=(-1,-1)", "chann=1"}));
    const QStringList written = pg::canonical(*element);
    EXPECT_FALSE(written.join(u'\n').contains(QStringLiteral("color")));

    const pg::Owned<dj::model::control> copied(element->copy());
    // Releasing the original before reading the copy shows that the copy holds its own fields and
    // its own reference.
    element.reset();
    auto* copy = dynamic_cast<panel*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->reference_count(), 1);
    EXPECT_EQ(copy->color(), QStringLiteral("#202020"));
    EXPECT_EQ(copy->id(), QStringLiteral("mixer"));
    EXPECT_EQ(copy->channel(), 1);
    EXPECT_EQ(copy->point(panel::normal), QPoint(3, 4));
    EXPECT_EQ(copy->get_geometry(), QRect(1, 2, 10, 10));
    // `written` was taken from the original before it was released.
    EXPECT_EQ(pg::canonical(*copy), written);

    // A colour QColor does not know stays text.
    const pg::Owned<panel> odd = pg::loaded<panel>(QStringLiteral(R"(<panel color="not a colour"/>)"));
    EXPECT_EQ(odd->color(), QStringLiteral("not a colour"));
}

// These are the four names that regrouping sets. A panel stores and writes them all. A group
// stores only id and visibility: its geometry stays (0,0,80,40), and it lists just visible and id.
TEST(PanelElement, TheRegroupingSetsIdSizePositionAndVisibility)
{
    const pg::Owned<panel> element(new panel);
    EXPECT_EQ(element->reference_count(), 1);
    element->set_atribute(QStringLiteral("id"), QStringLiteral("deck1"));
    element->set_atribute(QStringLiteral("size"), QSize(200, 100));
    element->set_atribute(QStringLiteral("pos"), QPoint(10, 20));
    element->set_atribute(QStringLiteral("visible"), false);
    EXPECT_EQ(pg::canonical(*element).join(u'\n'),
              QStringLiteral("panel chann=default id=deck1 visible=no\n  size height=100 width=200\n"
                             "  pos x=10 y=20"));
    pg::expectEachRecordSetsItsOwnField(*element);

    const pg::Owned<group> grouped(new group);
    EXPECT_EQ(grouped->reference_count(), 1);
    grouped->set_atribute(QStringLiteral("id"), QStringLiteral("left"));
    grouped->set_atribute(QStringLiteral("size"), QSize(200, 100));
    grouped->set_atribute(QStringLiteral("pos"), QPoint(10, 20));
    grouped->set_atribute(QStringLiteral("visible"), false);
    EXPECT_EQ(grouped->get_geometry(), QRect(0, 0, 80, 40));
    EXPECT_EQ(pg::recordText(*grouped), QStringList({"visible=false", "id=\"left\""}));
    EXPECT_EQ(pg::canonical(*grouped).join(u'\n'), QStringLiteral("group id=left visible=no"));
    pg::expectEachRecordSetsItsOwnField(*grouped);

    const pg::Owned<dj::model::control> copied(grouped->copy());
    auto* copy = dynamic_cast<group*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->reference_count(), 1);
    EXPECT_EQ(pg::recordText(*copy), pg::recordText(*grouped));
    EXPECT_EQ(copy->get_geometry(), QRect(0, 0, 80, 40));
}

}  // namespace
