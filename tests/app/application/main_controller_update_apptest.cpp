// The update offer (answered through the controller's box runner) and the
// hand-over of a downloaded installer (through its launcher).
#include "main_controller_test_support.h"

#include "app/core/settings_panel.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace orvane::test::controller {
namespace {

const QString kVersion = QStringLiteral("2.1.0 build 5000");

QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct OfferCase {
    const char* name;
    bool tick;
    const char* button;
    bool downloads;
    bool stored;
};

void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateOffer : public ControllerTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(UpdateOffer, TheAnswerDecidesTheDownloadAndTheTickTheNextOffer)
{
    dj::main::MainController& c = make();
    int boxes = 0;
    c.setMessageBoxRunner([&](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("ORVANE"));
        EXPECT_FALSE(box.iconPixmap().isNull());
        EXPECT_TRUE(box.informativeText().contains(QStringLiteral("A new version is available for download")));
        box.show();
        auto* dontShowAgain = box.findChild<QCheckBox*>();
        ASSERT_TRUE(dontShowAgain);
        EXPECT_EQ(dontShowAgain->text(), QStringLiteral("Don't show this again"));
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
    QSignalSpy downloads(&c, &dj::main::MainController::get_update);
    c.show_update_popup(kVersion);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(downloads.count(), GetParam().downloads ? 1 : 0);
    EXPECT_EQ(setting(dj::SETTINGS_about, QStringLiteral("latest_version")),
              GetParam().stored ? kVersion : QString());

    // The same version comes again: offered unless it was declined for good.
    c.setMessageBoxRunner([&](QMessageBox&) { ++boxes; });
    c.show_update_popup(kVersion);
    EXPECT_EQ(boxes, GetParam().stored ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateOffer,
                         ::testing::Values(OfferCase{"NoTicked", true, "No", false, true},
                                           OfferCase{"YesUnticked", false, "Yes", true, false},
                                           OfferCase{"YesTicked", true, "Yes", true, true},
                                           OfferCase{"NoUnticked", false, "No", false, false}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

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
    ClosingPage()
        : dj::settings_panel(dj::SETTINGS_skin)
    {
    }
    void close_settings() override { ++closes; }
    int closes = 0;
};

using InstallUpdate = ControllerTest;

TEST_F(InstallUpdate, AWorkingHandOverClosesTheSettingsAndTheApplication)
{
    // A category that the start-up leaves free, so that no page of its own
    // replaces (and deletes) this one.
    auto* page = new ClosingPage();
    store()->register_settings_panel(dj::SETTINGS_skin, page);
    dj::view::resizable_skin_view* window = start();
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
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        texts << box.text();
    });
    const QString setup = QStringLiteral("/tmp/a <b>odd</b> folder/orvane-2.1.0.deb");
    later([this, setup] { controller->install_update(setup); });
    later([] { QCoreApplication::exit(5); });
    EXPECT_EQ(runEventLoop(), 5) << "the application did not quit";
    EXPECT_EQ(texts, QStringList{QStringLiteral("The update was saved as %1 but could not be opened.").arg(setup)});
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
}

} // namespace
} // namespace orvane::test::controller
