// The update offer (answered through the controller's box runner) and the
// hand-over of a downloaded installer (through its launcher); the whole road
// from the start-up's version check against a loopback update server.
#include "main_controller_test_support.h"

#include "app/core/settings_panel.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "settings/settings_about.h"
#include "settings/update_checker.h"
#include "support/loopback_http_server.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace orvane::test::controller {
namespace {

// The version every offer in this suite names; a decline for good stores exactly this text under
// the about category's latest_version.
const QString kVersion = QStringLiteral("2.1.0 build 5000");

// Returns the first button of the box whose label equals `text` exactly, or nullptr when none
// does, so callers assert on the result before clicking.
QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// One way of answering the offer: whether the checkbox is ticked first, which button is clicked,
// whether a download request is expected, and whether the version is expected to be stored as
// declined. In the table, only the tick decides storing, whatever the answer.
struct OfferCase {
    const char* name;
    bool tick;
    const char* button;
    bool downloads;
    bool stored;
};

// Lets gtest print a case by its name in failure output instead of dumping the struct's bytes.
void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves both the parameterised test and a plain TEST_F; the latter never calls GetParam.
class UpdateOffer : public ControllerTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(UpdateOffer, TheAnswerDecidesTheDownloadAndTheTickTheNextOffer)
{
    dj::main::MainController& c = make();
    int boxes = 0;
    // The runner stands in for the box's modal run. It shows the box so that the visibility checks
    // mean something, then answers it by clicking.
    c.setMessageBoxRunner([&](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("ORVANE"));
        EXPECT_FALSE(box.iconPixmap().isNull());
        EXPECT_TRUE(box.informativeText().contains(QStringLiteral("A new version is available for download")));
        box.show();
        auto* dontShowAgain = box.findChild<QCheckBox*>();
        ASSERT_TRUE(dontShowAgain);
        EXPECT_EQ(dontShowAgain->text(), QStringLiteral("Don't show this again"));
        // Ticking must neither close the box nor count as its answer, so clickedButton stays null
        // until a real button is clicked.
        if (GetParam().tick) {
            dontShowAgain->click();
            EXPECT_TRUE(box.isVisible()) << "ticking does not close the box";
            EXPECT_EQ(box.clickedButton(), nullptr);
        }
        QAbstractButton* answer = buttonNamed(box, QString::fromLatin1(GetParam().button));
        ASSERT_TRUE(answer);
        answer->click();
        EXPECT_FALSE(box.isVisible());
    });
    // Each get_update emission is one download request; "Yes" should give exactly one and "No"
    // none.
    QSignalSpy downloads(&c, &dj::main::MainController::get_update);
    c.show_update_popup(kVersion);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(downloads.count(), GetParam().downloads ? 1 : 0);
    // The settings file was removed in SetUp, so an unticked answer leaves the key empty rather
    // than holding an older version.
    EXPECT_EQ(setting(dj::SETTINGS_about, QStringLiteral("latest_version")),
              GetParam().stored ? kVersion : QString());

    // The same version comes again: offered unless it was declined for good.
    c.setMessageBoxRunner([&](QMessageBox&) { ++boxes; });
    // The same version offered again with a runner that only counts. A stored decline suppresses
    // the box and leaves the count at 1; otherwise it reaches 2.
    c.show_update_popup(kVersion);
    EXPECT_EQ(boxes, GetParam().stored ? 1 : 2);
}

// All four combinations of tick and answer; the name generator turns each case's name into the
// test's suffix, e.g.
// Answers/UpdateOffer.TheAnswerDecidesTheDownloadAndTheTickTheNextOffer/NoTicked.
INSTANTIATE_TEST_SUITE_P(Answers, UpdateOffer,
                         ::testing::Values(OfferCase{"NoTicked", true, "No", false, true},
                                           OfferCase{"YesUnticked", false, "Yes", true, false},
                                           OfferCase{"YesTicked", true, "Yes", true, true},
                                           OfferCase{"NoUnticked", false, "No", false, false}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A decline stored beforehand suppresses the offer of that exact version, while a different
// version string still opens one box.
TEST_F(UpdateOffer, AVersionDeclinedForGoodIsNotOfferedAndANewerOneIs)
{
    dj::main::MainController& c = make();
    store()->set_property(dj::SETTINGS_about, QStringLiteral("latest_version"), kVersion);
    int boxes = 0;
    c.setMessageBoxRunner([&](QMessageBox&) { ++boxes; });
    c.show_update_popup(kVersion);
    EXPECT_EQ(boxes, 0);
    c.show_update_popup(QStringLiteral("2.1.1 build 5001"));
    EXPECT_EQ(boxes, 1);
}

// A page that records when the settings window closes it.
class ClosingPage : public dj::settings_panel {
public:
    // Registered under the skin category, which the start-up does not fill.
    ClosingPage()
        : dj::settings_panel(dj::SETTINGS_skin)
    {
    }
    // Counts the settings window's close calls, the moment at which pages store their settings.
    void close_settings() override { ++closes; }
    int closes = 0;
};

using InstallUpdate = ControllerTest;

TEST_F(InstallUpdate, AWorkingHandOverClosesTheSettingsAndTheApplication)
{
    // A category that the start-up leaves free, so that no page of its own
    // replaces (and deletes) this one.
    auto* page = new ClosingPage();
    // Registered before start() so the settings window built during start-up already holds this
    // page.
    store()->register_settings_panel(dj::SETTINGS_skin, page);
    dj::view::resizable_skin_view* window = start();
    // A distinctive size that must come back as the stored "1100*650" resolution once the
    // application closes.
    window->resize(1100, 650);
    store()->show_settings_window(true);
    QPointer<QWidget> settingsWindow = store()->settings_window();
    ASSERT_TRUE(settingsWindow && settingsWindow->isVisible());
    QStringList handed;
    controller->setInstallerLauncher([&](const QString& path) {
        handed << path;
        return true;
    });
    int boxes = 0;
    controller->setMessageBoxRunner([&](QMessageBox&) { ++boxes; });
    const QString setup = QStringLiteral("/tmp/downloads/orvane-2.1.0.deb");
    // Posted so that install_update runs inside the event loop; a working hand-over must itself
    // end the loop with code 0.
    later([this, setup] { controller->install_update(setup); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(handed, QStringList{setup});
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(settingsWindow->isVisible());
    EXPECT_GE(page->closes, 1) << "the pages store their settings";
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), QStringLiteral("1100*650"));
}

TEST_F(InstallUpdate, AFailedHandOverSaysWhereTheFileIsAndKeepsRunning)
{
    start();
    controller->setInstallerLauncher([](const QString&) { return false; });
    QStringList texts;
    controller->setMessageBoxRunner([&](QMessageBox& box) {
        // Plain text keeps the markup-like path below from being rendered as HTML, so the message
        // shows it literally.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        texts << box.text();
    });
    const QString setup = QStringLiteral("/tmp/a <b>odd</b> folder/orvane-2.1.0.deb");
    later([this, setup] { controller->install_update(setup); });
    // Queued after install_update: the loop ends with 5 only if the failed hand-over did not quit
    // the application first.
    later([] { QCoreApplication::exit(5); });
    EXPECT_EQ(runEventLoop(), 5) << "the application did not quit";
    EXPECT_EQ(texts, QStringList{QStringLiteral("The update was saved as %1 but could not be opened.").arg(setup)});
    // An empty resolution shows the failed hand-over did not run the closing path that stores the
    // window size.
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
}

// The start-up's checker asks a loopback server (the environment names it;
// nothing else is ever handed out).
class UpdateRoad : public ControllerTest {
protected:
    // Points the update checker at the loopback server through the environment and empties the
    // downloads folder, so a leftover installer cannot satisfy a check.
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_TRUE(server.isListening());
        const QUrl base = server.url(kFolder);
        ASSERT_EQ(base.host(), QStringLiteral("127.0.0.1"));
        qputenv("ORVANE_UPDATE_URL", base.toEncoded());
        QDir(downloads()).removeRecursively();
    }
    void TearDown() override
    {
        // The step observer is static and its lambda captures the test's locals by reference, so
        // it is cleared before they go out of scope.
        dj::main::MainController::setStepObserver({});
        ControllerTest::TearDown();
        qunsetenv("ORVANE_UPDATE_URL");
    }
    static QString downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }
    static dj::settings_about* aboutPage()
    {
        // Null when no about page is registered yet, or when the registered page is not a
        // settings_about.
        return qobject_cast<dj::settings_about*>(store()->getSettingsPannel(dj::SETTINGS_about));
    }
    // Clicks the button of `box` labelled `text`.
    static void answer(QMessageBox& box, const QString& text)
    {
        // Shown first so the click hides a visible box, as a real answer would.
        box.show();
        QAbstractButton* button = buttonNamed(box, text);
        ASSERT_TRUE(button) << text.toStdString();
        button->click();
    }

    // The folder the checker requests; the listing sits at orvane_linux.txt inside it.
    const QString kFolder = QStringLiteral("/pub/webupdate/ORVANE40");
    LoopbackHttpServer server;
};

TEST_F(UpdateRoad, ANewerVersionIsOfferedConfirmedDownloadedAndHandedOver)
{
    // Fixed contents built from each index, so the saved file can be compared byte for byte with
    // what was served.
    QByteArray installer(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < installer.size(); ++i)
        installer[i] = char((i * 7 + i / 251) & 0xff);
    // The listing names version 2.0.100 and its installer's file name; the next line serves that
    // file.
    server.answer(kFolder + QStringLiteral("/orvane_linux.txt"), {200, "text/plain", "ORVANE 2.0.100 orvane-2.0.100.deb\n"});
    server.answer(kFolder + QStringLiteral("/orvane-2.0.100.deb"), {200, "application/octet-stream", installer});

    // The answer may come while the start-up still runs: every box is
    // answered from the first step on.
    make();
    ASSERT_TRUE(controller->update_checker());
    QStringList questions;
    controller->setMessageBoxRunner([&](QMessageBox& box) {
        questions << box.informativeText();
        answer(box, QStringLiteral("Yes"));
    });
    QStringList pageBoxes;
    // The about page can appear at any start-up step, so each step reinstalls its runner. The
    // runner answers the page's confirmation box with Yes.
    dj::main::MainController::setStepObserver([&](const QString&) {
        if (dj::settings_about* about = aboutPage())
            about->setMessageBoxRunner([&](QMessageBox& box) {
                pageBoxes << box.text();
                answer(box, QStringLiteral("Yes"));
            });
    });
    // Installed before the start-up too: the download may end while it runs.
    QStringList handed;
    bool aboutShownWhileDownloading = false;
    bool okOffWhileDownloading = false;
    // Records the path and the state of the settings window at the moment of hand-over: the about
    // tab in front and Ok disabled while downloading.
    controller->setInstallerLauncher([&](const QString& path) {
        handed << path;
        auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
        aboutShownWhileDownloading =
            window && window->isVisible() && window->tab_widget()->currentWidget() == aboutPage();
        okOffWhileDownloading = window && !window->ok_button()->isEnabled();
        return true;
    });
    // The window's first exposure runs the event loop, so the whole road can
    // end before the start-up has: the hand-over then stops the start-up.
    const bool started = controller->show();
    dj::settings_about* page = aboutPage();
    ASSERT_TRUE(page) << "the start-up registers the about page";

    // When show() returns false, the hand-over already stopped the start-up and closed the
    // application, so there is no loop left to run.
    if (started) {
        EXPECT_EQ(runEventLoop(), 0) << "the hand-over closes the application";
    }
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("A new version is available for download")));
    EXPECT_EQ(pageBoxes, QStringList{QStringLiteral("Are you sure you want to update to version 2.0.100 ?")});
    const QString saved = QDir(downloads()).filePath(QStringLiteral("orvane-2.0.100.deb"));
    EXPECT_EQ(handed, QStringList{saved});
    EXPECT_TRUE(aboutShownWhileDownloading);
    EXPECT_TRUE(okOffWhileDownloading);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == installer);
    // After the download, the about page's version label shows the offered version.
    auto* version = page->findChild<QLabel*>(QStringLiteral("labelVersion"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), QStringLiteral("Version: 2.0.100"));
}

TEST_F(UpdateRoad, AFailedStartUpCheckShowsNoBoxWritesNoFileAndTheCheckButtonTellsWhy)
{
    // A snapshot of the temp folder, so the check can prove it left no file there.
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    make();
    int controllerBoxes = 0;
    controller->setMessageBoxRunner([&](QMessageBox&) { ++controllerBoxes; });
    ASSERT_TRUE(controller->show());
    dj::common::updateChecker* checker = controller->update_checker();
    // Waits up to 120 s for the start-up check to leave Checking. The server has no answers
    // registered, so it must end Failed.
    EXPECT_TRUE(QTest::qWaitFor([checker] { return checker->get_status() != dj::common::updateChecker::Checking; }, 120000));
    EXPECT_EQ(checker->get_status(), dj::common::updateChecker::Failed);
    EXPECT_EQ(controllerBoxes, 0);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), tempBefore);
    // Exactly one request reached the server: the listing, with no retry and no installer fetch.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/pub/webupdate/ORVANE40/orvane_linux.txt"));

    dj::settings_about* page = aboutPage();
    ASSERT_TRUE(page);
    QStringList boxes;
    page->setMessageBoxRunner([&](QMessageBox& box) { boxes << box.text(); });
    // A manual check through the about page reports the failure in one box, including the server's
    // 404 status.
    page->check_update();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The update check failed: "))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("404"))) << boxes[0].toStdString();
}

} // namespace
} // namespace orvane::test::controller
