// The bench's answerer of modal boxes and menus, which the views tests use
// for every question and menu a view opens.
#include "ui/support/views_bench.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// Runs the same box twice, answering "Ok" and then "Cancel"; the cancel button's text is
// "&Cancel", so pressButton is expected to find it by the text without the ampersand.
TEST(ViewsBench, AnswersAModalBoxByItsButtonText)
{
    for (const char* text : {"Ok", "Cancel"}) {
        SCOPED_TRACE(text);
        QMessageBox box;
        QPushButton* ok = box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
        QString seenText;
        // The answer is set before exec, which runs a modal loop until a button is pressed;
        // seenText shows that the answer was handed this very box.
        answerNextModal([&](QWidget* modal) {
            seenText = modal == &box ? QStringLiteral("box") : QString();
            EXPECT_TRUE(pressButton(modal, QString::fromUtf8(text)));
        });
        box.exec();
        EXPECT_EQ(seenText, QStringLiteral("box"));
        EXPECT_EQ(box.clickedButton(),
                  static_cast<QAbstractButton*>(QString::fromUtf8(text) == QStringLiteral("Ok") ? ok : cancel));
    }
}

TEST(ViewsBench, TriggersAMenuEntryOrClosesTheMenuWithoutChoice)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Track Player"));
    QAction* sampler = menu.addAction(QStringLiteral("&Sampler"));
    answerNextModal([](QWidget* popup) { EXPECT_TRUE(pressButton(popup, QStringLiteral("Sampler"))); });
    // "Sampler" finds "&Sampler", so exec returns that action.
    EXPECT_EQ(menu.exec(QPoint(10, 10)), sampler);

    // No entry is called "Sequencer", so pressButton returns false; closing the popup ends exec
    // with no choice, and exec returns nullptr.
    answerNextModal([](QWidget* popup) {
        EXPECT_FALSE(pressButton(popup, QStringLiteral("Sequencer")));
        popup->close();
    });
    EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
}

}  // namespace
