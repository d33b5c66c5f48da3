// The quit question of the main window (for the close action and for a
// close from the window system), full screen on and off, and minimising.
#include "ui/support/views_bench.h"

#include "ui/elements/picture_cache.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using orvane::test::views::answerNextModal;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::pressButton;
using orvane::test::views::TestWindow;

QString centred(const char* message)
{
    // Wraps a message in the bold, coloured, centred markup the quit question uses, so expected
    // texts compare as whole rich-text strings; the markup must match character for character,
    // spaces included.
    return QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">") + QString::fromUtf8(message) +
           QStringLiteral("</center>");
}

// Exact style sheet each button of the question must carry; it is compared as a string, so any
// change of order or spacing in the window's code fails the check.
const QString kButtonStyle =
    QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                   "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                   "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}");

// What the quit question showed.
struct Question {
    QString title;
    QString text;
    QString informative;
    // Defaults to AutoText so a Question always holds a defined format; the tests expect RichText.
    Qt::TextFormat format = Qt::AutoText;
};

class WindowClose : public ::testing::Test {
protected:
    // Connects the bench engine to the window and shows it active, then clears the window's sent
    // list so later checks of sent.empty() see only what the test itself caused.
    void SetUp() override
    {
        engine.connect(&window);
        ASSERT_TRUE(window.showActive());
        window.sent.clear();
    }

    // Runs `close` with the question answered by `answer` (the box is
    // checked on the way); nothing when no question came.
    std::optional<Question> ask(const std::function<void()>& close, const std::function<void(QMessageBox*)>& answer)
    {
        std::optional<Question> seen;
        // The handler is armed before close() runs because the question is modal: close() blocks
        // in the box's event loop until the handler answers, and only then returns.
        answerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            // Read before answering, since pressing a button ends the box's loop.
            seen = Question{box->windowTitle(), box->text(), box->informativeText(), box->textFormat()};
            checkLook(box);
            answer(box);
        });
        close();
        // Delivers events queued after the box closes before the caller inspects commands or
        // visibility.
        QCoreApplication::processEvents();
        return seen;
    }
    static std::function<void(QMessageBox*)> press(const char* button)
    {
        // The button is looked up by its text; a missing button fails the check without stopping
        // the test.
        return [button](QMessageBox* box) { EXPECT_TRUE(pressButton(box, QString::fromUtf8(button))); };
    }
    // Feeds the close action to the window on channel 0 with a default value.
    void closeAction() { window.receive_action(dj::ACTION_close, 0, dj::control_value()); }

    void checkLook(QMessageBox* box)
    {
        EXPECT_EQ(box->parent(), &window);
        EXPECT_TRUE(box->isModal());
        const QList<QAbstractButton*> buttons = box->buttons();
        ASSERT_EQ(buttons.size(), 2);
        // Picks the accept-role button of the two, whatever order the box lists them in; the other
        // one is taken as cancel.
        auto* ok = qobject_cast<QPushButton*>(buttons[box->buttonRole(buttons[0]) == QMessageBox::AcceptRole ? 0 : 1]);
        auto* cancel = qobject_cast<QPushButton*>(buttons[ok == buttons[0] ? 1 : 0]);
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
        EXPECT_EQ(box->buttonRole(ok), QMessageBox::AcceptRole);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(box->buttonRole(cancel), QMessageBox::RejectRole);
        EXPECT_EQ(box->defaultButton(), ok);
        EXPECT_EQ(box->escapeButton(), cancel);
        // Both buttons must be at least as large as the normal-state face picture loaded through
        // the picture cache; the non-empty check keeps two empty sizes from passing.
        const QSize face = dj::view::loadPicture(QStringLiteral(":/closeDialog/res/btn_normal.png")).size();
        EXPECT_FALSE(face.isEmpty());
        for (QPushButton* button : {ok, cancel}) {
            EXPECT_EQ(button->styleSheet(), kButtonStyle);
            EXPECT_EQ(button->minimumSize(), face);
        }
        // Only the size and non-null state of the icon are checked, not its pixels.
        EXPECT_EQ(box->iconPixmap().size(), QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")).size());
        EXPECT_FALSE(box->iconPixmap().isNull());
        EXPECT_EQ(box->styleSheet(),
                  QStringLiteral("QMessageBox{ font-weight=bold;border-width: 4px;background:#000000;}"
                                 "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"));
    }

    // Declared before the window, so the engine is built first and destroyed after it.
    BenchEngine engine;
    TestWindow window;
};

TEST_F(WindowClose, TheQuestionSaysWhenDecksArePlaying)
{
    // The engine is not reset between rows, so reports build up: "deck 2 paused" undoes the play
    // of the row before it, and "deck 1 unloaded" undoes the play on deck 1, leaving only channel
    // 1001 playing, which must not bring up the playing warning.
    const struct {
        const char* name;
        std::vector<std::pair<dj::AUDIOEnum, int>> reports;
        QString text;
        QString informative;
    } rows[] = {
        {"no deck", {}, centred("Do you want to quit ORVANE?"), QString()},
        {"deck 2 plays", {{dj::AUDIO_play, 2}}, centred("Decks are playing"), centred("Do you want to quit ORVANE?")},
        {"deck 2 paused", {{dj::AUDIO_pause, 2}}, centred("Do you want to quit ORVANE?"), QString()},
        {"deck 1 plays", {{dj::AUDIO_play, 1}}, centred("Decks are playing"), centred("Do you want to quit ORVANE?")},
        {"deck 1 unloaded, a sampler plays",
         {{dj::AUDIO_track_unloaded, 1}, {dj::AUDIO_play, 1001}},
         centred("Do you want to quit ORVANE?"),
         QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [property, channel] : row.reports)
            engine.report(property, channel, QVariant());
        // Each row answers Cancel so the window stays open for the next one.
        const std::optional<Question> question = ask([this] { closeAction(); }, press("Cancel"));
        ASSERT_TRUE(question);
        EXPECT_EQ(question->title, QStringLiteral("ORVANE"));
        EXPECT_EQ(question->format, Qt::RichText);
        EXPECT_EQ(question->text, row.text);
        EXPECT_EQ(question->informative, row.informative);
    }
}

// The close-requested flag stays set after a Cancel, so every later Ok
// sends 1.0, even for a close from the window system.
TEST_F(WindowClose, CancelKeepsTheWindowAndOkAfterTheCloseActionSendsOne)
{
    // The first Cancel sends nothing and keeps the window, yet already sets the close-requested
    // flag.
    ASSERT_TRUE(ask([this] { closeAction(); }, press("Cancel")));
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_TRUE(window.sent.empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.closeRequested());

    ASSERT_TRUE(ask([this] { closeAction(); }, press("Ok"))) << "a second close asks again";
    std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_close);
    EXPECT_EQ(commands[0].channel, 0);
    // Only value is set, so comparing the whole value also checks every other field at its
    // default.
    dj::control_value one;
    one.value = 1.0;
    EXPECT_EQ(commands[0].value, one);
    EXPECT_EQ(commands[0].value.kind, dj::VALUE_auto);

    bool accepted = false;
    // A window-system close is accepted here and, with the flag still set, carries 1.0 instead of
    // the -1.0 a fresh window-system close sends.
    ASSERT_TRUE(ask([&] { accepted = window.close(); }, press("Ok")));
    EXPECT_TRUE(accepted);
    commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].value.value, 1.0);
}

TEST_F(WindowClose, AWindowSystemCloseGoesOnOnlyAfterOk)
{
    const struct {
        const char* name;
        std::function<void(QMessageBox*)> answer;
        bool accepted;
    } rows[] = {
        {"Cancel", press("Cancel"), false},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Ok", press("Ok"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the opposite of the expected result, so the check proves close() assigned
        // it.
        bool accepted = !row.accepted;
        ASSERT_TRUE(ask([&] { accepted = window.close(); }, row.answer));
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(window.isVisible(), !row.accepted);
        const std::vector<Command> commands = engine.commands();
        ASSERT_EQ(commands.size(), row.accepted ? 1u : 0u);
        if (row.accepted) {
            EXPECT_EQ(commands[0].action, dj::ACTION_close);
            EXPECT_EQ(commands[0].channel, 0);
            // -1.0 marks a window-system close with no close action before it; no other field of
            // the value is filled.
            EXPECT_EQ(commands[0].value.value, -1.0);
            EXPECT_EQ(commands[0].value.kind, dj::VALUE_auto);
            EXPECT_TRUE(commands[0].value.text.isEmpty());
            EXPECT_FALSE(commands[0].value.extra.isValid());
        }
    }
    // Only window-system closes ran, so the flag was never set.
    EXPECT_FALSE(window.closeRequested());
}

// A question whose loop is ended from outside (a shut-down) is no Ok.
TEST_F(WindowClose, AQuestionLeftWithoutAnAnswerKeepsTheWindow)
{
    bool accepted = true;
    // done(0) ends the modal loop with a result tied to no accept-role button; close() has to
    // treat it like Cancel.
    ASSERT_TRUE(ask([&] { accepted = window.close(); }, [](QMessageBox* box) { box->done(0); }));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(engine.commands().empty());
}

// The size comes back and the window lands centred on the screen, moved
// down by the top of the available area (integer halves of the inclusive
// right and bottom edges).
TEST_F(WindowClose, FullScreenTwiceReturnsTheSizeCentredBelowTheAvailableTop)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Full-screen geometry is expected to equal the whole screen, not the available area.
    const QRect area = screen->geometry();
    const QSize windowed(501, 301);
    window.resize(windowed);
    // The start position is off centre, so the final position can only come from re-centring.
    window.move(7, 9);
    // The grip starts on so the test sees full screen switch it off and leaving switch it back on.
    window.statusBar()->setSizeGripEnabled(true);
    QCoreApplication::processEvents();

    window.toggleFullscreenMac();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isFullscreenMac());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), area);
    EXPECT_FALSE(window.statusBar()->isSizeGripEnabled());

    window.toggleFullscreenMac();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isFullscreenMac());
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), windowed);
    const int right = area.left() + area.width() - 1;
    const int bottom = area.top() + area.height() - 1;
    // For a 1920x1080 screen at (0,0): right is 1919, bottom 1079, x is 959 - 250 = 709 and y is
    // 539 - 150 = 389 plus the available top.
    const QPoint expected((area.left() + right) / 2 - (windowed.width() - 1) / 2,
                          (area.top() + bottom) / 2 - (windowed.height() - 1) / 2 + screen->availableGeometry().top());
    EXPECT_EQ(window.pos(), expected);
    EXPECT_TRUE(window.statusBar()->isSizeGripEnabled());
}

TEST_F(WindowClose, MinimiseActsOnlyOutsideFullScreenAndSwitchesTheGripOn)
{
    // Full screen runs first, so the second round leaves it through the toggle before minimising.
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen);
        if (fullScreen != window.isFullscreenMac())
            window.toggleFullscreenMac();
        // The grip is switched off before each minimise, showing that minimise turns it on even
        // when full screen blocks minimising.
        window.statusBar()->setSizeGripEnabled(false);
        window.receive_action(dj::ACTION_minimize, 0, dj::control_value());
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isMinimized(), !fullScreen);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.isFullscreenMac(), fullScreen);
        EXPECT_TRUE(window.statusBar()->isSizeGripEnabled());
    }
    // Neither toggling nor minimising sends any message out of the window.
    EXPECT_TRUE(window.sent.empty());
}

}  // namespace
