// The shut-down progress dialog: its form, the clamped bar, the first report
// that shows it, and Cancel (or closing it) that hides it and stops the save.
#include "main_controller_test_support.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace orvane::test::controller {
namespace {

// Looks the bar up by its object name; findChild gives null when the dialog has none, so callers
// assert on it before reading it.
QProgressBar* bar(QDialog& dialog)
{
    return dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

QPushButton* cancelButton(QDialog& dialog)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("cancelPushButton"));
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    // Counts each Show event and hands the event on to the base filter, which lets it reach the
    // widget, so watching does not change what the dialog does.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return QObject::eventFilter(watched, event);
    }
    int shows = 0;
};

TEST(ShutdownProgress, IsBuiltHiddenWithAnEmptyBarAndItsTexts)
{
    dj::main::ShutdownProgress dialog;
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("shutdown_progress"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ORVANE 40"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.size(), QSize(405, 78));
    ASSERT_TRUE(bar(dialog));
    EXPECT_EQ(bar(dialog)->value(), 0);
    EXPECT_FALSE(bar(dialog)->isTextVisible());
    ASSERT_TRUE(cancelButton(dialog));
    EXPECT_EQ(cancelButton(dialog)->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("label")));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Storing  Sound Library..."));
    EXPECT_FALSE(dialog.cancelRequested());
}

// The cases show the percent cut down to a whole number, not rounded, after clamping: 42.9 shows
// 42 and 99.99 shows 99, while -5 becomes 0, 150 becomes 100 and NaN falls to 0.
TEST(ShutdownProgress, TheBarHoldsTheWholePercentWithinNoughtToAHundred)
{
    const struct {
        float percent;
        int shown;
    } cases[] = {{-5.0f, 0}, {150.0f, 100}, {42.9f, 42}, {0.0f, 0}, {100.0f, 100}, {99.99f, 99}, {std::nanf(""), 0}};
    dj::main::ShutdownProgress dialog;
    for (const auto& c : cases) {
        dialog.SetProgress(c.percent);
        EXPECT_EQ(bar(dialog)->value(), c.shown) << c.percent;
    }
}

// The second report keeps the dialog visible and moves the bar to 4, so only the first report has
// to show it.
TEST(ShutdownProgress, TheFirstReportShowsTheDialog)
{
    dj::main::ShutdownProgress dialog;
    dialog.SetProgress(3.0f);
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetProgress(4.0f);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(bar(dialog)->value(), 4);
}

// Cancel and the window system's close act alike: the dialog goes, is never
// shown again, and the save is told to stop.
class ShutdownCancel : public ControllerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShutdownCancel, HidesTheDialogAndStopsTheSave)
{
    dj::main::MainController& c = make();
    dj::main::ShutdownProgress& dialog = c.shutdown_progress();
    // A true result tells the save to go on; a report of 10 shows the dialog with the bar at 10.
    EXPECT_TRUE(dj::main::MainController::ShutdownProgressProc(10, &c));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(bar(dialog)->value(), 10);

    // The parameter picks the way: "button" clicks Cancel, and any other value closes the dialog
    // as the window system would.
    if (QString::fromLatin1(GetParam()) == QLatin1String("button"))
        cancelButton(dialog)->click();
    else
        dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.cancelRequested());
    // After the cancel the callback answers false, which is how the save learns to stop.
    EXPECT_FALSE(dj::main::MainController::ShutdownProgressProc(20, &c));
    dialog.SetProgress(30.0f);
    EXPECT_FALSE(dialog.isVisible()) << "once cancelled it is never shown again";
}

INSTANTIATE_TEST_SUITE_P(Ways, ShutdownCancel, ::testing::Values("button", "close"));

// With a null controller there is no dialog and nothing to cancel, so the report answers true.
TEST(ShutdownProgress, AReportWithoutAControllerGoesOn)
{
    EXPECT_TRUE(dj::main::MainController::ShutdownProgressProc(50, nullptr));
}

using ShutdownDialog = ControllerTest;

TEST_F(ShutdownDialog, AShutDownWithNothingToSaveNeverShowsIt)
{
    start();
    settleLibrary();
    ShowCounter counter;
    // The filter goes on before the controller is destroyed, because that destruction is the
    // shut-down being watched; with the library settled it has nothing to save.
    controller->shutdown_progress().installEventFilter(&counter);
    controller.reset();
    EXPECT_EQ(counter.shows, 0);
}

TEST_F(ShutdownDialog, TheEndOfTheCleanUpClosesIt)
{
    dj::main::MainController& c = make();
    ASSERT_TRUE(dj::main::MainController::ShutdownProgressProc(10, &c));
    ASSERT_TRUE(c.shutdown_progress().isVisible());
    // Emitting the end-of-unload signal directly is enough to close the dialog, with no real save
    // running.
    emit c.sendDatabaseEndUnload();
    EXPECT_FALSE(c.shutdown_progress().isVisible());
}

} // namespace
} // namespace orvane::test::controller
