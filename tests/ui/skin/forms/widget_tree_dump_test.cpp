// The widget-tree dump that the form tests compare with their fixtures: the
// line of each kind of object, the order of the lines, what is left out, and
// the report of where a live tree parts from its fixture.
#include "ui/support/widget_tree_dump.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using orvane::test::views::dumpWidgetTree;
using orvane::test::views::readTreeFixture;
using orvane::test::views::treeDifference;
using orvane::test::views::treeMatchesFixture;

// root (own layout "row": a frame, a nested layout with a spacer and a
// label, an unnamed label) and a child placed by geometry on top.
struct SmallTree {
    // The order of construction below is the order the dump must reproduce. Each widget is
    // parented to root, and the layouts hang off root through row, so destroying root frees the
    // whole tree.
    SmallTree()
    {
        root.setObjectName(QStringLiteral("root"));
        // The size shows up as size=300x100 on root's line, because root sits in no layout.
        root.resize(300, 100);
        // Passing root makes row root's own layout, which is why row's line reads in=root.
        auto* row = new QHBoxLayout(&root);
        row->setObjectName(QStringLiteral("row"));
        row->setSpacing(3);
        // The four values are left, top, right and bottom, and they come out in that order as
        // margins=1,2,3,4.
        row->setContentsMargins(1, 2, 3, 4);
        auto* line = new QFrame(&root);
        line->setObjectName(QStringLiteral("line"));
        // The newlines and quotes here check that the dump escapes them, giving \n and \" inside
        // the quoted style value.
        line->setStyleSheet(QStringLiteral("QFrame\n{\ncolor: \"#333333\";\n}"));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Plain);
        row->addWidget(line);
        // inner sets no spacing of its own. Its expected line still reads spacing=3, because a
        // nested box layout reports its parent layout's spacing.
        auto* inner = new QVBoxLayout();
        inner->setObjectName(QStringLiteral("inner"));
        // The spacer has no name but is still listed, unlike the unnamed label. It is the item at
        // index 0 of inner.
        inner->addItem(new QSpacerItem(5, 7, QSizePolicy::Minimum, QSizePolicy::Expanding));
        auto* label = new QLabel(&root);
        label->setObjectName(QStringLiteral("label"));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
        label->setMinimumSize(10, 11);
        label->setMaximumSize(20, 21);
        inner->addWidget(label);
        // The stretch of 2 is why row's line reads stretch=0,2,0, for line, inner and the unnamed
        // label.
        row->addLayout(inner, 2);
        // The label is left out of the lines but still takes the third stretch slot of row.
        row->addWidget(new QLabel(&root));  // unnamed: left out
        // free is in no layout, so its line carries geometry= instead of layout=.
        auto* free = new QWidget(&root);
        free->setObjectName(QStringLiteral("free"));
        free->setGeometry(4, 5, 6, 7);
    }
    QWidget root;
};

TEST(WidgetTreeDump, ListsNamedObjectsInCreationOrder)
{
    SmallTree tree;
    const QStringList expected{
        "widget root QWidget parent=- min=0x0 max=16777215x16777215 policy=Preferred/Preferred size=300x100",
        "layout row QHBoxLayout in=root spacing=3 margins=1,2,3,4 stretch=0,2,0",
        "widget line QFrame parent=root layout=row:0 min=0x0 max=16777215x16777215 policy=Fixed/Minimum "
        "frame=VLine/Plain style=\"QFrame\\n{\\ncolor: \\\"#333333\\\";\\n}\"",
        "layout inner QVBoxLayout in=row:1 spacing=3 margins=0,0,0,0 stretch=0,0",
        "spacer in=inner:0 size=5x7 policy=Minimum/Expanding",
        "widget label QLabel parent=root layout=inner:1 min=10x11 max=20x21 policy=Fixed/MinimumExpanding",
        "widget free QWidget parent=root min=0x0 max=16777215x16777215 policy=Preferred/Preferred geometry=4,5,6x7",
    };
    // line's policy=Fixed/Minimum is set by QFrame itself when the frame shape becomes VLine; the
    // test never sets it.
    EXPECT_EQ(dumpWidgetTree(&tree.root), expected);
}

TEST(WidgetTreeDump, ReportsTheFirstLinesWhereTheTreeDiffers)
{
    const QStringList fixture{"a", "b", "c", "d", "e"};
    EXPECT_TRUE(treeDifference(fixture, fixture).isEmpty());

    const QString changed = treeDifference(fixture, {"a", "b", "C", "d", "e"});
    EXPECT_TRUE(changed.contains(QStringLiteral("- 3: c"))) << changed.toStdString();
    EXPECT_TRUE(changed.contains(QStringLiteral("+ 3: C"))) << changed.toStdString();
    EXPECT_FALSE(changed.contains(QStringLiteral(": d"))) << changed.toStdString();

    // With b dropped, everything after it shifts up by one. Yet only b and the new f are reported,
    // so the lines are aligned as in a diff rather than compared position by position.
    const QString missing = treeDifference(fixture, {"a", "c", "d", "e", "f"});
    EXPECT_TRUE(missing.contains(QStringLiteral("- 2: b"))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("+ 5: f"))) << missing.toStdString();
    EXPECT_EQ(missing.count(QLatin1Char('\n')), 2);  // the heading and two lines

    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString::number(i);
    // The third argument caps the report: removing all 40 lines still yields just five line
    // breaks.
    EXPECT_EQ(treeDifference(many, {}, 5).count(QLatin1Char('\n')), 5);
}

TEST(WidgetTreeDump, ComparesWithAFixtureFile)
{
    SmallTree tree;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("small.tree"));
    QStringList lines = dumpWidgetTree(&tree.root);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The comment line, the empty line and the whitespace-only line around the dump must all be
    // skipped by readTreeFixture for the equality below to hold.
    file.write("# a comment\n\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n   \n");
    file.close();
    EXPECT_EQ(readTreeFixture(path), lines);
    EXPECT_TRUE(treeMatchesFixture(&tree.root, path));

    tree.root.findChild<QWidget*>(QStringLiteral("free"))->move(9, 9);
    // The AssertionResult message carries the live tree's differing line, here the moved geometry.
    const ::testing::AssertionResult moved = treeMatchesFixture(&tree.root, path);
    EXPECT_FALSE(moved);
    EXPECT_NE(std::string(moved.message()).find("geometry=9,9,6x7"), std::string::npos) << moved.message();

    QString error;
    // A missing file yields an empty list and an error text that names the file;
    // treeMatchesFixture then fails instead of matching an empty tree.
    EXPECT_TRUE(readTreeFixture(folder.filePath(QStringLiteral("none.tree")), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("none.tree"))) << error.toStdString();
    const ::testing::AssertionResult unreadable =
        treeMatchesFixture(&tree.root, folder.filePath(QStringLiteral("none.tree")));
    EXPECT_FALSE(unreadable);
}

}  // namespace
