// Flat skins: elements that name their group and panel are regrouped into a
// nested tree. Each case loads a small flat file, writes the tree back and
// compares an outline of the written text; the elements that cannot be
// placed are reported as import error lines and stay where they are.
#include "skin_test_files.h"

#include "skinxml/skin_file_reader.h"
#include "support/debug_lines.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <tuple>

namespace {

using dj::model::skin;

// Wraps the given elements, verbatim and possibly several siblings, in a SkinML doctype and a root
// skin titled "flat", so that each case only spells out the elements under the root.
QByteArray flatFile(const QByteArray& elements)
{
    return "<!DOCTYPE SkinML>\n<skin title=\"flat\">\n" + elements + "\n</skin>\n";
}

// One line per element of a written skin file below its <skin>: indentation
// by depth, the tag, its "id", "visible" when "no", its position and size.
void outlineInto(const QDomElement& parent, int depth, QStringList& lines)
{
    // Walks only the direct child elements; the recursive call at the end of the loop body handles
    // the grandchildren one space deeper.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        // These three tags become no line of their own: pos and size are folded into their
        // parent's line below, and preview-rect is left out of the outline.
        if (tag == QLatin1String("size") || tag == QLatin1String("pos") || tag == QLatin1String("preview-rect"))
            continue;
        QString line = QString(depth, QLatin1Char(' ')) + tag;
        if (e.hasAttribute(QStringLiteral("id")))
            line += QStringLiteral(" id=") + e.attribute(QStringLiteral("id"));
        // Only the exact value "no" marks a line hidden; a missing or other "visible" value adds
        // nothing.
        if (e.attribute(QStringLiteral("visible")) == QLatin1String("no"))
            line += QStringLiteral(" hidden");
        // Only the first pos child is read, so a logo with pos x="10" y="10" and size 5 by 5
        // outlines as "logo @10,10 5x5"; a missing x or y leaves an empty number in its place.
        const QDomElement pos = e.firstChildElement(QStringLiteral("pos"));
        if (!pos.isNull())
            line += QStringLiteral(" @%1,%2").arg(pos.attribute(QStringLiteral("x")), pos.attribute(QStringLiteral("y")));
        const QDomElement size = e.firstChildElement(QStringLiteral("size"));
        if (!size.isNull())
            line += QStringLiteral(" %1x%2").arg(size.attribute(QStringLiteral("width")),
                                                 size.attribute(QStringLiteral("height")));
        lines.append(line);
        outlineInto(e, depth + 1, lines);
    }
}

// Writes the document and outlines the text written.
QStringList writtenOutline(skin& document, const QString& path)
{
    // A failed save or an unparsable file returns a single marker line, which matches no expected
    // outline, so the case fails with that reason visible in the comparison.
    if (!document.save_xml(path))
        return {QStringLiteral("not written")};
    QDomDocument written;
    if (!written.setContent(skin_test::readFile(path)))
        return {QStringLiteral("not readable")};
    QStringList lines;
    // Starts at the skin element itself with depth 0, so its children get no indentation and the
    // root gets no line.
    outlineInto(written.documentElement(), 0, lines);
    return lines;
}

// Keeps the debug lines that begin with the import error prefix, in the order they were emitted,
// so cases can compare the whole ordered list.
QStringList importErrors(const QStringList& lines)
{
    QStringList errors;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Import error at:")))
            errors.append(line);
    }
    return errors;
}

// Builds the exact expected error text; an absent attribute is passed as "", e.g. ("a", "",
// "Nope", "logo") gives id= "a" group= "" panel= "Nope" type= logo.
QString importError(const char* id, const char* group, const char* panel, const char* tag)
{
    return QStringLiteral("Import error at: id= \"%1\" group= \"%2\" panel= \"%3\" type= %4")
        .arg(QLatin1String(id), QLatin1String(group), QLatin1String(panel), QLatin1String(tag));
}

// A 100 by 100 panel at the origin, shared by cases where an element lies outside it or must be
// found in it.
const QByteArray kPanelP = R"(<panel id="P"><pos x="0" y="0"/><size width="100" height="100"/></panel>)";

// One regrouping case: the name is shown by SCOPED_TRACE, outline is the expected written tree,
// and errors is the expected ordered list of import error lines.
struct RegroupCase {
    const char* name;
    QByteArray elements;
    QStringList outline;
    QStringList errors;
};

class FlatSkinRegrouping : public ::testing::Test {
protected:
    // Asserting in SetUp stops the test before any case runs when the temporary folder could not
    // be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Returns the written path, or an empty string when the file could not be written.
    QString write(const QString& name, const QByteArray& elements)
    {
        const QString path = m_folder.filePath(name);
        return skin_test::writeFile(path, flatFile(elements)) ? path : QString();
    }

    // Each test gets its own fixture and so its own folder, which QTemporaryDir removes with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_folder;
};

TEST_F(FlatSkinRegrouping, ElementsEndInTheirGroupsAndPanels)
{
    // In the first case the group G is placed before the ungrouped logos, and the logo with only
    // an id keeps its place after the plain one.
    const RegroupCase cases[] = {
        {"a group is made at the front of the root by its first element",
         R"(<logo><pos x="1" y="1"/></logo>
            <logo group="G"><pos x="2" y="2"/></logo>
            <logo id="x"><pos x="3" y="3"/></logo>
            <logo group="G"><pos x="4" y="4"/></logo>)",
         {"group id=G", " logo @2,2", " logo @4,4", "logo @1,1", "logo @3,3"},
         {}},
        {"two panels naming one group share the group made in the first one",
         R"(<panel id="P1"><pos x="0" y="0"/><size width="100" height="100"/></panel>
            <panel id="P2"><pos x="200" y="0"/><size width="100" height="100"/></panel>
            <logo group="G" pannel="P1"><pos x="10" y="10"/><size width="5" height="5"/></logo>
            <logo group="G" pannel="P2"><pos x="210" y="10"/><size width="5" height="5"/></logo>)",
         {"panel id=P1 @0,0 100x100", " group id=G", "  logo @10,10 5x5", "  logo @210,10 5x5",
          "panel id=P2 @200,0 100x100"},
         {}},
        {"a panel moves into its group and takes the elements placed in it",
         R"(<logo pannel="P"><pos x="10" y="10"/><size width="5" height="5"/></logo>
            <panel id="P" group="G"><pos x="0" y="0"/><size width="100" height="100"/></panel>
            <logo pannel="P"><pos x="20" y="20"/><size width="5" height="5"/></logo>)",
         {"group id=G", " panel id=P @0,0 100x100", "  logo @10,10 5x5", "  logo @20,20 5x5"},
         {}},
        {"an element outside its named panel gets a panel of that name in the panel's group",
         R"(<panel id="P" group="G" visible="no"><pos x="0" y="0"/><size width="100" height="100"/></panel>
            <logo pannel="P"><pos x="300" y="200"/><size width="20" height="10"/></logo>)",
         {"group id=G", " panel id=P hidden @300,200 20x10", "  logo @300,200 20x10",
          " panel id=P hidden @0,0 100x100"},
         {}},
        {"the same when the group is made later: the second pass places it",
         R"(<logo pannel="P"><pos x="300" y="200"/><size width="20" height="10"/></logo>
            <panel id="P" group="G"><pos x="0" y="0"/><size width="100" height="100"/></panel>)",
         {"group id=G", " panel id=P @300,200 20x10", "  logo @300,200 20x10", " panel id=P @0,0 100x100"},
         {}},
        {"an element whose panel's group is never made stays, silently",
         R"(<logo pannel="P"><pos x="300" y="200"/></logo>
            <panel id="P" group="G" pannel="Q"><pos x="0" y="0"/><size width="100" height="100"/></panel>)",
         {"logo @300,200", "panel id=P @0,0 100x100"},
         {importError("P", "G", "Q", "panel")}},
        {"a panel name that no element bears is an import error",
         R"(<logo id="a" pannel="Nope"><pos x="1" y="1"/></logo>
            <logo id="b" group="G" pannel="Nope"><pos x="2" y="2"/></logo>)",
         {"logo @1,1", "logo @2,2"},
         {importError("a", "", "Nope", "logo"), importError("b", "G", "Nope", "logo")}},
        {"a group's panel that does not hold the element is an import error",
         kPanelP + R"(<button id="b" group="G" pannel="P"><pos x="500" y="500"/></button>)",
         {"panel id=P @0,0 100x100", "button @500,500"},
         {importError("b", "G", "P", "button")}},
        {"a named panel without group that does not hold the element is an import error",
         kPanelP + R"(<logo id="c" pannel="P"><pos x="500" y="500"/></logo>)",
         {"panel id=P @0,0 100x100", "logo @500,500"},
         {importError("c", "", "P", "logo")}},
        {"elements with an id only stay where they are",
         R"(<logo id="b"><pos x="1" y="1"/></logo>)" + kPanelP + R"(<group id="G"/>)",
         {"logo @1,1", "panel id=P @0,0 100x100", "group id=G"},
         {}},
        {"a panel that would move into a group made inside itself stays",
         R"(<logo id="a" group="G" pannel="P"><pos x="10" y="10"/><size width="5" height="5"/></logo>
            <panel id="P" group="G"><pos x="0" y="0"/><size width="100" height="100"/></panel>)",
         {"panel id=P @0,0 100x100", " group id=G", "  logo @10,10 5x5"},
         {importError("P", "G", "", "panel")}},
        {"an element naming itself as its panel and group stays",
         R"(<logo id="X" group="X" pannel="X"><pos x="1" y="1"/></logo>
            <logo id="Y" pannel="Y"><pos x="2" y="2"/></logo>)",
         {"logo @1,1", "logo @2,2"},
         {importError("X", "X", "X", "logo"), importError("Y", "", "Y", "logo")}},
        {"a nested skin has no rectangle: it is reported and stays",
         kPanelP + R"(<skin id="S" group="G" pannel="P"><logo/></skin><skin id="T" pannel="P"/>)"
                   R"(<logo pannel="S"><pos x="1" y="1"/></logo>)",
         {"panel id=P @0,0 100x100", "skin", " logo", "skin", "logo @1,1"},
         {importError("S", "G", "P", "skin"), importError("T", "", "P", "skin"),
          importError("", "", "S", "logo")}},
    };
    // Gives each case its own file name (flat0.xml, flat1.xml, ...) so no case reads another's
    // input.
    int serial = 0;
    for (const RegroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("flat%1.xml").arg(serial++), c.elements);
        skin document;
        // The spy is attached before the load, so the count checked below covers only emissions
        // made by this load; exactly one is expected.
        QSignalSpy changed(&document, &skin::changed);
        orvane::test::DebugLines debug;
        // The second argument true selects the regrouping load; the next test shows that false
        // keeps elements where the file has them and makes no group records.
        ASSERT_TRUE(document.load_xml(path, true, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(importErrors(orvane::test::DebugLines::lines()), c.errors);
        EXPECT_EQ(changed.count(), 1);
        // All cases write to the same written.xml; each save replaces the previous case's file
        // before it is outlined.
        EXPECT_EQ(writtenOutline(document, m_folder.filePath(QStringLiteral("written.xml"))), c.outline);
        // Every link of the tree holds, and every record names its node.
        for (const QString& line : skin_test::dump(document.root_node()))
            EXPECT_FALSE(line.contains(QLatin1String("!parent"))) << line.toStdString();
        // Every panel record must point at a node that is still inside this document's root tree.
        for (const auto& record : document.panel_list())
            EXPECT_TRUE(record->node && document.root_node().holds(record->node));
        // Every group record must point at a node of group kind, whatever case produced it.
        for (const auto& record : document.group_list())
            EXPECT_EQ(record->node->kind(), dj::ELEMENT_group);
    }
}

TEST_F(FlatSkinRegrouping, AFullLoadLeavesTheElementsWhereTheFileHasThem)
{
    // A single logo naming a group, loaded with false, must stay a plain logo under the root.
    const QString path = write(QStringLiteral("flat.xml"), R"(<logo group="G"/>)");
    skin document;
    ASSERT_TRUE(document.load_xml(path, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(skin_test::dump(document.root_node()), QStringList{QStringLiteral("logo")});
    EXPECT_TRUE(document.group_list().empty());
}

TEST_F(FlatSkinRegrouping, ASecondLoadActsOnlyOnItsOwnRecords)
{
    // The first file yields two groups, G and H, which the assertion below checks before the
    // second load.
    const QString first = write(QStringLiteral("first.xml"), kPanelP + R"(
        <logo group="G" pannel="P"><pos x="1" y="1"/><size width="5" height="5"/></logo>
        <logo pannel="Q"><pos x="500" y="500"/></logo>
        <panel id="Q" group="H"><pos x="0" y="0"/><size width="10" height="10"/></panel>)");
    const QString second = write(QStringLiteral("second.xml"), R"(
        <logo group="G"><pos x="2" y="2"/></logo>
        <logo id="a" pannel="P"><pos x="3" y="3"/></logo>)");
    // The expected outline is what the second file alone gives; the panel P and the groups of the
    // first load must not survive or be used.
    const QStringList secondAlone = {QStringLiteral("group id=G"), QStringLiteral(" logo @2,2"),
                                     QStringLiteral("logo @3,3")};

    skin document;
    ASSERT_TRUE(document.load_xml(first, true, nullptr, nullptr, nullptr, false));
    ASSERT_EQ(document.group_list().size(), 2u);
    orvane::test::DebugLines debug;
    ASSERT_TRUE(document.load_xml(second, true, nullptr, nullptr, nullptr, false));
    // The logo naming P is reported because P is not part of the second file, even though the
    // first load had a panel P.
    EXPECT_EQ(importErrors(orvane::test::DebugLines::lines()), QStringList{importError("a", "", "P", "logo")});
    EXPECT_EQ(writtenOutline(document, m_folder.filePath(QStringLiteral("written.xml"))), secondAlone);
    ASSERT_EQ(document.group_list().size(), 1u);
    // The one remaining group record must point at the root's first child, where its group was
    // made.
    EXPECT_EQ(document.group_list()[0]->node, &document.root_node().child(0));
}

// A chain of panels, each naming the one before as its panel and a new
// group, would nest two levels per element: the regrouping stops short of
// the depth a skin file may have, so that the tree written reads back.
TEST_F(FlatSkinRegrouping, AChainOfPanelsStaysWithinTheNestingAFileMayHave)
{
    // P0 has no group; each later Pi names group Gi and the previous panel, giving 199 chained
    // panels.
    QByteArray elements = R"(<panel id="P0"><size width="100" height="100"/></panel>)";
    for (int i = 1; i < 200; ++i)
        elements += QStringLiteral(R"(<panel id="P%1" group="G%1" pannel="P%2"><size width="100" height="100"/></panel>)")
                        .arg(i)
                        .arg(i - 1)
                        .toUtf8();
    const QString path = write(QStringLiteral("chain.xml"), elements);
    skin document;
    orvane::test::DebugLines debug;
    ASSERT_TRUE(document.load_xml(path, true, nullptr, nullptr, nullptr, false));
    // At least one import error is expected for this chain.
    EXPECT_FALSE(importErrors(orvane::test::DebugLines::lines()).isEmpty());

    const QString written = m_folder.filePath(QStringLiteral("written.xml"));
    ASSERT_TRUE(document.save_xml(written));
    QDomDocument reread;
    dj::model::SkinFileFault fault;
    // The written file must pass the file reader; on failure its fault text is printed.
    EXPECT_TRUE(dj::model::readSkinFile(written, reread, fault)) << fault.text.toStdString();
    const QStringList tree = skin_test::dump(document.root_node());
    int deepest = 0;
    for (const QString& line : tree)
        deepest = std::max(deepest, int(line.indexOf(QRegularExpression(QStringLiteral("\\S")))));
    // Requiring more than 20 levels checks that the chain was nested deeply, not just left flat.
    EXPECT_GT(deepest, 20);
    skin again;
    // Loading the written file with regrouping again must give the same tree, so the regrouped
    // result is stable on reload.
    ASSERT_TRUE(again.load_xml(written, true, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(skin_test::dump(again.root_node()), tree);
}

struct HostileFlatCase {
    const char* name;
    QByteArray elements;
    // Expected size of the group list after the load.
    int groups;  // groups the regrouping makes
};

// Large hostile files finish (the guard only catches a run that never
// ends; no time is measured) and leave a sound tree.
TEST_F(FlatSkinRegrouping, LargeHostileFilesFinishWithASoundTree)
{
    QByteArray manyGroups;
    QByteArray selfNamed;
    // manyGroups gives 10000 logos, each in a different group; selfNamed repeats the two
    // self-naming logos 10000 times.
    for (int i = 0; i < 10000; ++i) {
        manyGroups += QStringLiteral(R"(<logo group="G%1"/>)").arg(i).toUtf8();
        selfNamed += R"(<logo id="X" group="X" pannel="X"/><logo id="Y" pannel="Y"/>)";
    }
    const HostileFlatCase cases[] = {
        {"10000 elements naming 10000 groups", manyGroups, 10000},
        {"elements naming their own id as panel and group", selfNamed, 1},
    };
    for (const HostileFlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases overwrite hostile.xml; each is loaded before the next write.
        const QString path = write(QStringLiteral("hostile.xml"), c.elements);
        orvane::test::DebugLines debug;
        // The load runs on another thread so that a load that never ends shows up as a timeout in
        // wait_for instead of a stuck test; the lambda captures path by reference.
        auto run = std::async(std::launch::async, [&] {
            skin document;
            const bool loaded = document.load_xml(path, true, nullptr, nullptr, nullptr, false);
            QStringList broken;
            for (const QString& line : skin_test::dump(document.root_node())) {
                if (line.contains(QLatin1String("!parent")))
                    broken.append(line);
            }
            // The document is built and destroyed inside the task, and only plain results are
            // handed back for checking on the test thread.
            return std::make_tuple(loaded, int(document.group_list().size()), broken);
        });
        ASSERT_EQ(run.wait_for(std::chrono::minutes(10)), std::future_status::ready);
        // get() is only reached after the task reported ready, so it returns without waiting.
        const auto [loaded, groups, broken] = run.get();
        EXPECT_TRUE(loaded);
        EXPECT_EQ(groups, c.groups);
        EXPECT_TRUE(broken.isEmpty());
    }
}

}  // namespace
