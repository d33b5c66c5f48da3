// The element base: geometry children with their relative form, action
// names, the channel rule, what is written and what is left out, reference
// counting and the attribute records.
#include "skin_test_files.h"

#include "app/vocabulary/vocabulary.h"
#include "skinxml/ed_control_atribute.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dj::model::control;
using skin_test::probe;

// The int limits check that coordinates read or derived saturate rather than wrap.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The caller keeps the document alive for as long as it uses the returned element; a failed parse
// is reported but still returns the document element.
QDomElement parse(const QString& xml, QDomDocument& document)
{
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

struct PointCase {
    const char* xml;
    QPoint position;
    QPoint expected;
};

TEST(SkinControlGeometry, PointsReadTheirRelativeAndPlainForms)
{
    // Worked example: from position (100, 50), x="+10" gives 110. A leading "+" marks an offset
    // from the position, and repeated "+" is accepted. A bare "+" adds 0, unparsable text reads 0,
    // and a missing child gives (-1, -1). " 12 " reads 12 and "1e3" reads 0. Offsets saturate at
    // the int limits, and a plain 2147483648 reads 0.
    const PointCase cases[] = {
        {R"(<e><p x="+10" y="+0"/></e>)", {100, 50}, {110, 50}},
        {R"(<e><p x="-3" y="7"/></e>)", {100, 50}, {-3, 7}},
        {R"(<e><p x="++7" y="+"/></e>)", {100, 50}, {107, 50}},
        {R"(<e><p x="abc" y=""/></e>)", {100, 50}, {0, 0}},
        {R"(<e><p/></e>)", {100, 50}, {0, 0}},
        {R"(<e><q x="1" y="1"/></e>)", {100, 50}, {-1, -1}},
        {R"(<e><p x="+10" y="5"/></e>)", {0, 0}, {10, 5}},
        {R"(<e><p x=" 12 " y="1e3"/></e>)", {0, 0}, {12, 0}},
        {R"(<e><p x="+2147483647" y="++2147483647"/></e>)", {100, 50}, {kMax, kMax}},
        {R"(<e><p x="+-2147483648" y="2147483648"/></e>)", {-100, 50}, {kMin, 0}},
        {R"(<e><p x="2147483647" y="-2147483648"/></e>)", {5, 5}, {kMax, kMin}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.xml);
        QDomDocument document;
        const QDomElement element = parse(QString::fromLatin1(c.xml), document);
        // A probe is heap-allocated and ended with release, not delete, because it is reference
        // counted.
        probe* element_probe = new probe;
        element_probe->set_position(c.position);
        EXPECT_EQ(element_probe->get_point(element, QStringLiteral("p")), c.expected);
        element_probe->release();
    }
}

TEST(SkinControlGeometry, SizesAndRectanglesReadTheirChildren)
{
    QDomDocument document;
    const QDomElement element = parse(QStringLiteral(R"(<e><size width="30"/><r x="2" y="3" width="4" height="5"/>)"
                                                     R"(<big x="2147483647" y="1" width="2147483647" height="2"/></e>)"),
                                      document);
    // A missing height reads 0, a missing child gives (-1, -1), and a missing rectangle gives a
    // null QRect.
    EXPECT_EQ(control::get_size(element, QStringLiteral("size")), QSize(30, 0));
    EXPECT_EQ(control::get_size(element, QStringLiteral("none")), QSize(-1, -1));
    EXPECT_EQ(control::get_rect(element, QStringLiteral("r")), QRect(2, 3, 4, 5));
    EXPECT_TRUE(control::get_rect(element, QStringLiteral("none")).isNull());
    // Here right() would be x + width - 1, which overflows, so it saturates at kMax; bottom is 1 +
    // 2 - 1 = 2.
    const QRect big = control::get_rect(element, QStringLiteral("big"));
    EXPECT_EQ(big.left(), kMax);
    EXPECT_EQ(big.right(), kMax);
    EXPECT_EQ(big.bottom(), 2);
}

TEST(SkinControlGeometry, ElementGeometryIsRelativeToThePositionJustRead)
{
    QDomDocument document;
    const QDomElement element =
        parse(QStringLiteral(R"(<e><size width="20" height="10"/><pos x="+10" y="5"/><pic x="+1" y="+2"/></e>)"),
              document);
    probe* element_probe = new probe;
    // The position's "+10" is taken from the probe's starting position, giving x 10. The picture's
    // "+1"/"+2" are then read against the position just stored, (10, 5), giving (11, 7).
    element_probe->get_control_geometry(element);
    EXPECT_EQ(element_probe->get_geometry(), QRect(10, 5, 20, 10));
    EXPECT_EQ(element_probe->get_point(element, QStringLiteral("pic")), QPoint(11, 7));

    // Without the children: (-1, -1) for both, and nothing written back.
    QDomDocument bare;
    // With neither child present, both size and position become (-1, -1), and put_control_geometry
    // then writes no child at all.
    element_probe->get_control_geometry(parse(QStringLiteral("<e/>"), bare));
    EXPECT_EQ(element_probe->size(), QSize(-1, -1));
    EXPECT_EQ(element_probe->position(), QPoint(-1, -1));
    const QRect geometry = element_probe->get_geometry();
    EXPECT_EQ(geometry.topLeft(), QPoint(-1, -1));
    EXPECT_EQ(geometry.width(), -1);
    EXPECT_EQ(geometry.height(), -1);
    QDomDocument out;
    QDomElement written = out.createElement(QStringLiteral("e"));
    element_probe->put_control_geometry(out, written);
    EXPECT_FALSE(written.hasChildNodes());

    // The right edge of a position at the end of the int range stays in it.
    element_probe->set_position(QPoint(kMax, kMax - 3));
    element_probe->set_size(QSize(80, 40));
    EXPECT_EQ(element_probe->get_geometry().right(), kMax);
    EXPECT_EQ(element_probe->get_geometry().bottom(), kMax);
    element_probe->release();
}

TEST(SkinControlGeometry, WritersLeaveOutWhatCannotBeRead)
{
    QDomDocument document;
    QDomElement parent = document.createElement(QStringLiteral("e"));
    // With the flag set, a point with a -1 coordinate is left out. A size with zero width and a
    // null rectangle are left out as well.
    control::put_point(document, parent, QStringLiteral("p"), QPoint(5, -1), true);
    control::put_size(document, parent, QStringLiteral("s"), QSize(0, 20));
    control::put_rect(document, parent, QStringLiteral("r"), QRect());
    EXPECT_FALSE(parent.hasChildNodes());

    // With the flag clear, the same point is written, -1 included.
    control::put_point(document, parent, QStringLiteral("p"), QPoint(5, -1), false);
    control::put_rect(document, parent, QStringLiteral("r"), QRect(2, 3, 1, 1));
    control::put_size(document, parent, QStringLiteral("s"), QSize(7, 8));
    const QDomElement point = parent.firstChildElement(QStringLiteral("p"));
    EXPECT_EQ(point.attribute(QStringLiteral("y")), QStringLiteral("-1"));
    const QDomElement rect = parent.firstChildElement(QStringLiteral("r"));
    EXPECT_EQ(rect.attribute(QStringLiteral("x")), QStringLiteral("2"));
    EXPECT_EQ(rect.attribute(QStringLiteral("y")), QStringLiteral("3"));
    EXPECT_EQ(rect.attribute(QStringLiteral("width")), QStringLiteral("1"));
    EXPECT_EQ(rect.attribute(QStringLiteral("height")), QStringLiteral("1"));
    EXPECT_EQ(control::get_size(parent, QStringLiteral("s")), QSize(7, 8));

    // A rectangle whose edges span the whole int range writes a saturated width.
    control::put_rect(document, parent, QStringLiteral("wide"), QRect(QPoint(kMin, 0), QPoint(kMax, 0)));
    EXPECT_EQ(parent.firstChildElement(QStringLiteral("wide")).attribute(QStringLiteral("width")),
              QString::number(kMax));
}

TEST(SkinControlActions, NamesAreMatchedExactlyThenByTheirOlderForms)
{
    // Matching is exact and case-sensitive, with no trimming or quote stripping. Older spellings
    // such as "show_pannel", "sample_volume_left" and "shift_loop" map to the current ids. Unknown
    // names give 0, the id of "nothing".
    const std::pair<const char*, int> cases[] = {
        {"play", 9},
        {"PLAY", 0},
        {" play", 0},
        {"play ", 0},
        {"\"play\"", 0},
        {"", 0},
        {"nothing", 0},
        {"abc", 0},
        {"show_pannel", 76},
        {"show_panel", 76},
        {"sample_volume", 105},
        {"sample_volume_left", 105},
        {"my_sample_volume", 0},
        {"key_lock", 112},
        {"Key_lock", 0},
        {"sample_options", 102},
        {"loop_move", 54},
        {"shift_loop", 54},
        {"browser_folder/files", dj::ACTION_browser_folder_files},
        {"update all tracks tables", dj::ACTION_update_all_tracks_tables},
    };
    for (const auto& [name, action] : cases)
        EXPECT_EQ(control::get_action_id(QString::fromLatin1(name)), action) << name;
    // Every row of the action table round-trips between its name and its value.
    for (const dj::UIActionRow& row : dj::UIActions) {
        EXPECT_EQ(control::get_action_id(QString::fromLatin1(row.name)), row.value) << row.name;
        EXPECT_EQ(control::action_name(row.value), QLatin1String(row.name));
    }
    // Ids outside the table, 212 (the table's size) and -1, are both named "nothing".
    EXPECT_EQ(control::action_name(212), QStringLiteral("nothing"));
    EXPECT_EQ(control::action_name(-1), QStringLiteral("nothing"));

    // The action record is an enum whose single property, enumNames, lists all 212 names indexed
    // by action id.
    const dj::editor::ed_control_atribute record = control::action_atribute(QStringLiteral("action"), 9);
    EXPECT_TRUE(record.is_enum);
    ASSERT_EQ(record.properties.size(), 1);
    EXPECT_EQ(record.properties[0].name, QStringLiteral("enumNames"));
    EXPECT_EQ(record.properties[0].value.toStringList().size(), 212);
    EXPECT_EQ(record.properties[0].value.toStringList().at(9), QStringLiteral("play"));
}

TEST(SkinControlChannels, ChannelsAreReadAndWrittenByTheirRule)
{
    struct Case {
        const char* xml;
        bool channOnly;
        int expected;
    };
    // "chann" wins over "chan" (1001 over 2). "active" gives -1 and "default" gives 0, matched
    // case-sensitively, so "Active" gives 0. With channOnly set, "chan" is ignored. A missing
    // attribute gives 0.
    const Case cases[] = {
        {R"(<e chann="active"/>)", false, -1},
        {R"(<e chan="2"/>)", false, 2},
        {R"(<e chann="" chan="default"/>)", false, 0},
        {R"(<e chann="Default"/>)", false, 0},
        {R"(<e chann="Active"/>)", false, 0},
        {R"(<e chann="1001" chan="2"/>)", false, 1001},
        {R"(<e chan="2"/>)", true, 0},
        {R"(<e/>)", false, 0},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        EXPECT_EQ(control::read_channel(parse(QString::fromLatin1(c.xml), document), c.channOnly), c.expected) << c.xml;
    }
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("e"));
    // Writing always goes to "chann": 0 as "default", -1 as "active" and others as numbers, and
    // each reads back unchanged.
    for (const auto& [channel, text] : {std::pair{0, "default"}, std::pair{-1, "active"}, std::pair{2, "2"}}) {
        control::write_channel(element, channel);
        EXPECT_EQ(element.attribute(QStringLiteral("chann")), QLatin1String(text));
        EXPECT_EQ(control::read_channel(element), channel);
    }
    EXPECT_EQ(control::channel_atribute(-1).value.toInt(), -1);
}

TEST(SkinControlReferences, TheLastReleaseDestroysTheElement)
{
    // living() counts the probes in existence, so the difference from before isolates this test; a
    // new probe starts with one reference.
    const int before = probe::living();
    probe* once = new probe;
    EXPECT_EQ(once->reference_count(), 1);
    once->release();
    EXPECT_EQ(probe::living(), before);

    // After add_ref, the first release leaves the probe alive and only the second destroys it.
    probe* twice = new probe;
    twice->add_ref();
    twice->release();
    EXPECT_EQ(probe::living(), before + 1);
    twice->release();
    EXPECT_EQ(probe::living(), before);
}

TEST(SkinAttributeRecords, RecordsAreDeepValuesBuiltIntoATree)
{
    using dj::editor::ed_control_atribute;
    // The two-argument record takes its value_type from the value and is not dependent; the
    // three-argument one sets dependent and keeps the dependency value.
    const ed_control_atribute plain(QStringLiteral("x"), 5);
    EXPECT_EQ(plain.value_type, int(QMetaType::Int));
    EXPECT_FALSE(plain.dependent);
    EXPECT_FALSE(plain.dependency_value.isValid());
    EXPECT_FALSE(plain.is_enum || plain.spare_flag1 || plain.spare_flag2);
    const ed_control_atribute dependent(QStringLiteral("x"), 5, 7);
    EXPECT_TRUE(dependent.dependent);
    EXPECT_EQ(dependent.dependency_value.toInt(), 7);

    dj::editor::atribute_tree tree;
    // add opens a top-level record, add_sub appends to the last top-level record, and add_sub_sub
    // appends to that record's last sub-record; each call returns the tree for chaining.
    tree.add(ed_control_atribute(QStringLiteral("size"), QSize(1, 2)))
        .add_sub(ed_control_atribute(QStringLiteral("pos"), QPoint(3, 4)))
        .add_sub_sub(ed_control_atribute(QStringLiteral("inner"), 1))
        .add(ed_control_atribute(QStringLiteral("indicator"), QSize(5, 6)))
        .add_sub(ed_control_atribute(QStringLiteral("picture"), QPoint(7, 8)));
    QList<ed_control_atribute> records = tree.records();
    ASSERT_EQ(records.size(), 2);
    ASSERT_EQ(records[0].sub_atributes.size(), 1);
    EXPECT_EQ(records[0].sub_atributes[0].name, QStringLiteral("pos"));
    ASSERT_EQ(records[0].sub_atributes[0].sub_atributes.size(), 1);
    EXPECT_EQ(records[1].sub_atributes[0].name, QStringLiteral("picture"));

    // A copy is independent at every level.
    records[0].sub_atributes[0].sub_atributes[0].name = QStringLiteral("changed");
    // Renaming the innermost record in the copy leaves the tree's own record "inner".
    EXPECT_EQ(tree.records()[0].sub_atributes[0].sub_atributes[0].name, QStringLiteral("inner"));
}

}  // namespace
