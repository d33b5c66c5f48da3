// The tree edits: copies, moves and deletions keep every node's parent
// right, remove the node itself (also among siblings without element),
// refuse a move into the node's own subtree, and keep the panel records on
// living nodes.
#include "skin_test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using dj::model::element_node;
using dj::model::skin;
using skin_test::dump;
using skin_test::probe;

element_node& addProbe(element_node& parent, const char* name)
{
    // The probe's constructor calls add_ref and counts itself as living. The node is added after
    // any existing children, as the dumps below show.
    return parent.append_child(std::make_unique<element_node>(dj::ELEMENT_logo, new probe(QLatin1String(name))));
}

// A node without element (a nested <skin>) holding one probe named `inner`.
element_node& addBare(element_node& parent, const char* inner)
{
    // A node of kind skin with no element; the dump shows it as "skin" with no name.
    element_node& bare = parent.append_child(std::make_unique<element_node>(dj::ELEMENT_skin, nullptr));
    addProbe(bare, inner);
    return bare;
}

class SkinTree : public ::testing::Test {
protected:
    // The number of living probes is taken before the test, and TearDown checks it again after
    // destroying the document. A probe lost or kept alive by a copy, move or delete fails the
    // test.
    void SetUp() override { m_living = probe::living(); }
    void TearDown() override
    {
        m_document.reset();
        EXPECT_EQ(probe::living(), m_living);
    }

    element_node& root() { return m_document->root_node(); }

    std::unique_ptr<skin> m_document = std::make_unique<skin>();
    int m_living = 0;
};

TEST_F(SkinTree, ACopiedSubtreeStandsFirstWithItsOrder)
{
    element_node& source = addProbe(root(), "source");
    addProbe(source, "a");
    addProbe(source, "b");
    addProbe(source, "c");
    element_node& target = addProbe(root(), "target");
    addProbe(target, "old1");
    addProbe(target, "old2");

    // The copy becomes target's first child, ahead of old1 and old2.
    m_document->copy_node(source, target);
    EXPECT_EQ(dump(root()), (QStringList{"logo source", " logo a", " logo b", " logo c", "logo target",
                                         " logo source", "  logo a", "  logo b", "  logo c", " logo old1",
                                         " logo old2"}));
    // The copy holds elements of its own.
    EXPECT_NE(target.child(0).element(), source.element());
    EXPECT_NE(target.child(0).child(2).element(), source.child(2).element());
    // There are 7 built probes plus 4 copied ones: source and its three children.
    EXPECT_EQ(probe::living(), m_living + 11);

    // A copy into the node's own subtree copies the subtree as it was.
    m_document->copy_node(source, source.child(0));
    EXPECT_EQ(source.child(0).child(0).child_count(), 3);
    EXPECT_FALSE(dump(root()).join(QLatin1Char('\n')).contains(QLatin1String("!parent")));
}

TEST_F(SkinTree, AMoveWithinTheParentBringsTheNodeToAnEnd)
{
    element_node& first = addProbe(root(), "first");
    addProbe(first, "inner");
    addProbe(root(), "second");
    addProbe(root(), "third");

    // true puts the node last under the parent, false first. The test goes on with the returned
    // node rather than `first`.
    element_node& moved = m_document->move_node(first, root(), true);
    EXPECT_EQ(dump(root()), (QStringList{"logo second", "logo third", "logo first", " logo inner"}));
    EXPECT_EQ(&root().child(2), &moved);
    EXPECT_EQ(moved.child(0).parent(), &moved);

    m_document->move_node(moved, root(), false);
    EXPECT_EQ(dump(root()), (QStringList{"logo first", " logo inner", "logo second", "logo third"}));
    // Four probes in all: two moves neither duplicated nor lost one.
    EXPECT_EQ(probe::living(), m_living + 4);
}

TEST_F(SkinTree, AMoveIntoTheNodesOwnSubtreeIsRefused)
{
    element_node& panel = addProbe(root(), "panel");
    element_node& inner = addProbe(panel, "inner");
    element_node& deeper = addProbe(inner, "deeper");
    const QStringList before = dump(root());

    // Each refused move returns the node itself and changes nothing: into a descendant, into
    // itself, and the root into its own child.
    EXPECT_EQ(&m_document->move_node(panel, deeper, true), &panel);
    EXPECT_EQ(&m_document->move_node(panel, panel, false), &panel);
    EXPECT_EQ(&m_document->move_node(root(), panel, true), &root());
    EXPECT_EQ(dump(root()), before);
    EXPECT_EQ(deeper.parent(), &inner);

    // Into another branch, the whole subtree goes along.
    element_node& other = addProbe(root(), "other");
    element_node& moved = m_document->move_node(inner, other, true);
    EXPECT_EQ(dump(root()), (QStringList{"logo panel", "logo other", " logo inner", "  logo deeper"}));
    EXPECT_EQ(moved.child(0).parent(), &moved);
}

TEST_F(SkinTree, NodesWithoutElementAreRemovedThemselves)
{
    addBare(root(), "one");
    element_node& second = addBare(root(), "two");
    addBare(root(), "three");

    // The bare node goes together with its probe, not just the probe under it.
    m_document->delete_node(second);
    EXPECT_EQ(dump(root()), (QStringList{"skin", " logo one", "skin", " logo three"}));

    // Child 1 is now the bare node holding "three"; false brings it to the front.
    element_node& last = root().child(1);
    m_document->move_node(last, root(), false);
    EXPECT_EQ(dump(root()), (QStringList{"skin", " logo three", "skin", " logo one"}));

    // Deleting the root changes nothing.
    m_document->delete_node(root());
    EXPECT_EQ(root().child_count(), 2);
    EXPECT_EQ(probe::living(), m_living + 2);
}

TEST_F(SkinTree, PanelRecordsFollowMovedNodesAndForgetDeletedOnes)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("skin.xml"));
    ASSERT_TRUE(skin_test::writeFile(file, R"(<!DOCTYPE SkinML><skin>
 <panel id="A"><logo id="inA"/><group id="deep"><logo id="deepest"/></group></panel>
 <panel id="B"/>
</skin>)"));
    ASSERT_TRUE(m_document->load_xml(file, true, nullptr, nullptr, nullptr, false));
    // There is one record for each of the five elements with an id below the skin. The checks
    // below index them in file order: A, inA, deep, deepest, B.
    ASSERT_EQ(m_document->panel_list().size(), 5u);

    // A goes last under B, which leaves B as the root's only child.
    element_node& moved = m_document->move_node(root().child(0), root().child(1), true);
    const auto& records = m_document->panel_list();
    EXPECT_EQ(records[0]->node, &moved);
    EXPECT_EQ(records[1]->node, &moved.child(0));
    EXPECT_EQ(records[3]->node, &moved.child(1).child(0));
    EXPECT_EQ(records[4]->node, &root().child(0));

    // This deletes the group "deep". Its record and the record of the logo under it lose their
    // node, while inA's record keeps its node.
    m_document->delete_node(moved.child(1));
    EXPECT_EQ(records[2]->node, nullptr);
    EXPECT_EQ(records[3]->node, nullptr);
    EXPECT_EQ(records[1]->node, &moved.child(0));
}

TEST_F(SkinTree, InsertedNodesStandFirstAndAreAnnounced)
{
    QSignalSpy changed(m_document.get(), &skin::changed);
    addProbe(root(), "old");
    // Each inserted node goes first under its parent and sends one changed signal, even for a kind
    // outside the known ones.
    element_node* bare = m_document->add_control(dj::ELEMENT_skin, &root());
    element_node* unknown = m_document->add_control(dj::UIElementsEnum(99), bare);
    EXPECT_EQ(&root().child(0), bare);
    EXPECT_EQ(unknown->parent(), bare);
    EXPECT_EQ(changed.count(), 2);
    // The static overload gives no control for the skin kind or a negative kind.
    EXPECT_EQ(skin::add_control(dj::ELEMENT_skin), nullptr);
    EXPECT_EQ(skin::add_control(dj::UIElementsEnum(-1)), nullptr);

    // A node of no kind has no tag: it is left out of a saved file.
    QDomDocument document;
    const QDomElement written = m_document->generate_xml_for_element(document, root());
    // The root is written as "skin", and so is the bare child, which is left empty because the
    // node of kind 99 under it is not written.
    EXPECT_EQ(written.tagName(), QStringLiteral("skin"));
    EXPECT_EQ(written.firstChildElement().tagName(), QStringLiteral("skin"));
    EXPECT_FALSE(written.firstChildElement().hasChildNodes());
}

}  // namespace
