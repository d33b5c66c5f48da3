// The dialog that asks what becomes of a finished recording, offscreen: each
// button's answer, the question before deleting, and the window's close
// button and Escape that keep the files after saying where they are.
#include "app/base/app_settings.h"
#include "audio/engine/pages/encoding_options.h"
#include "support/scripted_modals.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvane::test::audio::pages {
namespace {

using dj::audio::Encoding_options;

using orvane::test::ScriptedModals;

// A step that clicks the button with this text on the Encoding_options dialog.
ScriptedModals::Step press(const char* text)
{
    return ScriptedModals::clickButton("dj::audio::Encoding_options", QString::fromUtf8(text));
}

ScriptedModals::Step answerBox(QMessageBox::StandardButton which) { return ScriptedModals::answerBox(which); }

// Escape sent to the dialog; the cases below expect answer 1 after a box saying where the files
// are kept.
const ScriptedModals::Step kEscape{"dj::audio::Encoding_options",
                                   [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }};
// What the program's end does to an open question: every dialog's loop ends
// without an answer.
void endEveryDialog()
{
    // QMessageBox is a QDialog too, so an open delete question is rejected along with the main
    // dialog.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}
const ScriptedModals::Step kEndedFromOutside{"dj::audio::Encoding_options", [](QWidget*) { endEveryDialog(); }};
// close() on the dialog, like Escape, keeps the files and shows the "kept" box, while
// kEndedFromOutside keeps them with no box.
const ScriptedModals::Step kCloseWindow{"dj::audio::Encoding_options", [](QWidget* dialog) { dialog->close(); }};

class EncodingOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = dj::global_settings.record.get();
        // The folder name, space included, appears word for word in both box texts below.
        dj::global_settings.record.update([](dj::cfg_record& r) { r.directory = QStringLiteral("/music/my records"); });
    }
    void TearDown() override { dj::global_settings.record.update([this](dj::cfg_record& r) { r = saved; }); }

    dj::cfg_record saved;
};

TEST_F(EncodingOptionsTest, AnswersOfTheButtonsTheCloseButtonAndEscape)
{
    const QString question =
        QStringLiteral("Delete this recording? The files in /music/my records cannot be brought back.");
    const QString kept = QStringLiteral("The recording was kept as it is in /music/my records.");
    // A case runs its steps in order against the dialogs that open; answer is what showDialog
    // returns and boxes are the texts of the message boxes shown.
    struct Case {
        const char* name;
        std::vector<ScriptedModals::Step> steps;
        int answer;
        QStringList boxes;
    };
    // Cancel asks before deleting: Yes gives 0, while No returns to the dialog, where another
    // button then gives the answer.
    const Case cases[] = {
        {"Save", {press("Save")}, 1, {}},
        {"Save Compressed", {press("Save Compressed")}, 2, {}},
        {"Save And Share", {press("Save And Share")}, 3, {}},
        {"Cancel, confirmed", {press("Cancel"), answerBox(QMessageBox::Yes)}, 0, {question}},
        {"Cancel, not confirmed, then Save Compressed",
         {press("Cancel"), answerBox(QMessageBox::No), press("Save Compressed")},
         2,
         {question}},
        {"Escape", {kEscape, answerBox(QMessageBox::Ok)}, 1, {kept}},
        {"the window's close button", {kCloseWindow, answerBox(QMessageBox::Ok)}, 1, {kept}},
        // The program ends while the question is open: nothing is said, the
        // files stay.
        {"ended from outside", {kEndedFromOutside}, 1, {}},
        {"ended from outside while deleting is asked",
         {press("Cancel"), {"QMessageBox", [](QWidget*) { endEveryDialog(); }}},
         1,
         {question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModals script(c.steps);
        EXPECT_EQ(Encoding_options::showDialog(), c.answer);
        // Every scripted step was consumed, so no dialog closed before the script expected it to.
        EXPECT_EQ(script.done(), c.steps.size());
        EXPECT_EQ(script.boxTexts(), c.boxes);
        // No modal widget is left open after a case, so the next case starts clean.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(EncodingOptionsTest, TheDialogHoldsItsTitlePictureAndFourButtonsAtAFixedSize)
{
    // Built with no parent, the dialog's response is 0 until a button is pressed.
    Encoding_options dialog;
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_EQ(dialog.getResponse(), 0);
    // Equal minimum and maximum sizes fix the dialog at 200 × 230.
    EXPECT_EQ(dialog.minimumSize(), QSize(200, 230));
    EXPECT_EQ(dialog.maximumSize(), QSize(200, 230));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(dialog.styleSheet().contains(QStringLiteral("background:#000000;")));

    auto* main = qobject_cast<QVBoxLayout*>(dialog.layout());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(main->count(), 2);
    // The main layout holds a header row with the picture and the title, then a column with the
    // buttons.
    auto* header = qobject_cast<QHBoxLayout*>(main->itemAt(0)->layout());
    auto* column = qobject_cast<QVBoxLayout*>(main->itemAt(1)->layout());
    ASSERT_NE(header, nullptr);
    ASSERT_NE(column, nullptr);
    // The header has a 15-pixel right margin and 3 pixels between picture and title.
    EXPECT_EQ(header->contentsMargins(), QMargins(0, 0, 15, 0));
    EXPECT_EQ(header->spacing(), 3);
    ASSERT_EQ(header->count(), 2);
    auto* icon = qobject_cast<QLabel*>(header->itemAt(0)->widget());
    auto* title = qobject_cast<QLabel*>(header->itemAt(1)->widget());
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(icon->size(), QSize(33, 33));
    ASSERT_FALSE(icon->pixmap().isNull()) << "the compiled-in picture";
    EXPECT_EQ(icon->pixmap().size(), QSize(33, 33));
    EXPECT_EQ(title->text(), QStringLiteral("Save the record"));
    EXPECT_EQ(title->size(), QSize(130, 30));

    EXPECT_EQ(column->spacing(), 10);
    EXPECT_EQ(column->contentsMargins(), QMargins(30, 0, 30, 0));
    const QStringList texts{QStringLiteral("Save"), QStringLiteral("Save Compressed"), QStringLiteral("Save And Share"),
                            QStringLiteral("Cancel")};
    ASSERT_EQ(column->count(), 4);
    // The buttons appear in this order, each at least 25 pixels high, expanding across but fixed
    // in height, with the pressed-state image in its style sheet.
    for (int i = 0; i < 4; ++i) {
        auto* button = qobject_cast<QPushButton*>(column->itemAt(i)->widget());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), texts[i]);
        EXPECT_GE(button->minimumHeight(), 25);
        EXPECT_TRUE(button->testAttribute(Qt::WA_LayoutUsesWidgetRect));
        EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral(":/closeDialog/res/btn_pressed.png")));
    }
    dialog.show();
    // Showing the dialog does not change its fixed size.
    EXPECT_EQ(dialog.size(), QSize(200, 230));
    // The title is shown whole.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width());
}

}  // namespace
}  // namespace orvane::test::audio::pages
