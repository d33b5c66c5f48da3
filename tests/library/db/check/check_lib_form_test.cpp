// The check panel's form and look: the live widget tree against the tree
// fixture beside the tests, what the tree dump does not show (the results
// grid's two spacings, cells and column stretch, the palette of the texts,
// the buttons' layout attribute), and the background that the browser gives
// the panel through its object name, painted by the panel itself.
#include "library/db/check/check_lib_widget.h"

#include "library/db/library_db_test_support.h"
#include "library/models/widgets/dialog_test_support.h"

#include <QtGui/QImage>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace check_lib_form_test {

using dj::view::CheckLibWidget;
using library_db_test::LibraryDatabase;

// ORVANE_CHECK_LIB_TREES is a macro that holds the directory of the tree fixtures.
const QString kTree = QStringLiteral(ORVANE_CHECK_LIB_TREES "/check_lib_widget.tree");

class CheckLibForm : public LibraryDatabase {};

TEST_F(CheckLibForm, LiveTreeMatchesTheFixture)
{
    CheckLibWidget panel;
    // Compares the live widget tree with the fixture file.
    EXPECT_TRUE(library_dialogs_test::dialogMatchesTree(&panel, kTree));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("CheckLibWidget"));
    EXPECT_TRUE(panel.autoFillBackground());
    // The panel has no style sheet of its own; its background comes from its parent, as the last
    // test shows.
    EXPECT_TRUE(panel.styleSheet().isEmpty());
}

TEST_F(CheckLibForm, ResultsGridAndLook)
{
    CheckLibWidget panel;
    auto* grid = panel.findChild<QGridLayout*>(QStringLiteral("gridResults"));
    ASSERT_TRUE(grid);
    // Six pixels between columns, three between rows. Only column 0 stretches, so the value column
    // keeps its natural width.
    EXPECT_EQ(grid->horizontalSpacing(), 6);
    EXPECT_EQ(grid->verticalSpacing(), 3);
    EXPECT_EQ(grid->columnStretch(0), 1);
    EXPECT_EQ(grid->columnStretch(1), 0);
    const struct {
        const char* label;
        int row, column;
    } cells[] = {{"label_1", 0, 0}, {"label_2", 1, 0}, {"label_3", 2, 0},
                 {"label_11", 0, 1}, {"label_22", 1, 1}, {"label_33", 2, 1}};
    for (const auto& cell : cells) {
        const int at = grid->indexOf(panel.findChild<QLabel*>(QString::fromLatin1(cell.label)));
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        EXPECT_EQ(std::make_pair(row, column), std::make_pair(cell.row, cell.column)) << cell.label;
    }

    // Every text label must have white text in all three colour groups and fully transparent
    // Midlight, Dark and Mid.
    for (const char* name : {"busylabel", "label_1", "label_11", "label_2", "label_22", "label_3", "label_33",
                             "status"}) {
        const QPalette palette = panel.findChild<QLabel*>(QString::fromLatin1(name))->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::BrightText,
                                                   QPalette::HighlightedText})
                EXPECT_EQ(palette.color(group, role), QColor(Qt::white)) << name << " role " << role;
            for (const QPalette::ColorRole role : {QPalette::Midlight, QPalette::Dark, QPalette::Mid})
                EXPECT_EQ(palette.color(group, role).alpha(), 0) << name << " role " << role;
        }
    }
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("status"))->hasScaledContents());
    // Every push button must have Qt::WA_LayoutUsesWidgetRect set.
    for (const QPushButton* button : panel.findChildren<QPushButton*>())
        EXPECT_TRUE(button->testAttribute(Qt::WA_LayoutUsesWidgetRect)) << button->objectName().toStdString();
}

TEST_F(CheckLibForm, PaintsTheBackgroundItsObjectNameIsGiven)
{
    // Each style is set on the parent and targets the panel through its object name, using an id
    // selector.
    const struct {
        const char* style;
        QColor colour;
    } cases[] = {
        {"#CheckLibWidget {background-color: #1F1F1D;}", QColor(0x1F, 0x1F, 0x1D)},
        {"#CheckLibWidget {background-color: #000000;}", QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        QWidget browser;
        browser.setStyleSheet(QString::fromLatin1(c.style));
        CheckLibWidget panel(&browser);
        // Gives the panel a fixed size before grabbing, so the sampled pixel lies inside it.
        panel.resize(456, 206);
        // grab renders the panel offscreen, so the image shows what the panel paints for itself.
        const QImage picture = panel.grab().toImage();
        // A corner that no child covers.
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), c.colour) << c.style;
    }
}

}  // namespace check_lib_form_test
