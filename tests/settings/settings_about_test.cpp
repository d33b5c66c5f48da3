// The about page: its form, and the four states of its update controls as
// the checker's reports and the user's answers drive them.
#include "update_road.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

namespace orvane::test::update {
namespace {

using dj::common::updateChecker;

TEST(SettingsAboutForm, HoldsTheControlsOfTheAboutPage)
{
    // Built with no parent and no checker. AboutForm only gives access to the page's widgets.
    dj::settings_about page(nullptr);
    const AboutForm form(page);
    const AboutForm* ui = &form;
    EXPECT_EQ(page.category(), dj::SETTINGS_about);
    EXPECT_EQ(page.size(), QSize(517, 445));
    EXPECT_FALSE(ui->labelImage->pixmap().isNull()) << "the logo is compiled in";
    EXPECT_TRUE(ui->labelImage->hasScaledContents());
    EXPECT_EQ(ui->labelImage->minimumSize(), QSize(80, 40));
    EXPECT_EQ(ui->labelImage->maximumSize(), QSize(200, 100));
    // The version comes from the build macro ORVANE_VERSION_STRING, with "Version: " in front of
    // it.
    EXPECT_EQ(ui->labelVersion->text(), QStringLiteral("Version: ") + QStringLiteral(ORVANE_VERSION_STRING));
    EXPECT_EQ(ui->check_update_button->parentWidget(), ui->logo_widget);
    EXPECT_EQ(ui->check_update_button->text(), QStringLiteral("CHECK\nFOR\nUPDATE"));
    EXPECT_EQ(ui->check_update_button->minimumSize(), QSize(75, 75));
    EXPECT_EQ(ui->check_update_button->maximumSize(), QSize(75, 75));
    EXPECT_TRUE(ui->check_update_button->styleSheet().contains(QStringLiteral(":/sampler/btn_ok_pressed_settings.png")));
    EXPECT_EQ(ui->updateButton->parentWidget(), ui->logo_widget);
    EXPECT_EQ(ui->updateButton->text(), QStringLiteral("New version available"));
    EXPECT_EQ(ui->updateButton->maximumSize(), QSize(195, 30));
    // The update button and the progress bar start hidden; only the check button shows at first.
    EXPECT_TRUE(ui->updateButton->isHidden());
    EXPECT_EQ(ui->progress_download->parentWidget(), ui->logo_widget);
    EXPECT_TRUE(ui->progress_download->isHidden());
    EXPECT_EQ(ui->progress_download->minimum(), 0);
    EXPECT_EQ(ui->progress_download->maximum(), 100);
    EXPECT_EQ(ui->progress_download->value(), 0);
    EXPECT_FALSE(ui->progress_download->isTextVisible());
    EXPECT_TRUE(ui->logo_widget->styleSheet().contains(QStringLiteral(":/about/res/bg-logo.png")));
    EXPECT_EQ(ui->labelAbout->text(), QStringLiteral("About ORVANE"));
    EXPECT_FALSE(ui->labelCopyright->text().isEmpty());
    EXPECT_TRUE(ui->labelThirdParty->openExternalLinks());
    EXPECT_TRUE(ui->labelThirdParty->textInteractionFlags() & Qt::LinksAccessibleByMouse);
}

TEST(SettingsAboutForm, LinksTheLicenceListBesideTheExecutableAsALocalFileUrl)
{
    dj::settings_about page(nullptr);
    const QString text = AboutForm(page).labelThirdParty->text();
    // third_party_url is static, so the link is the same for any page.
    const QUrl link = dj::settings_about::third_party_url();
    EXPECT_TRUE(link.isLocalFile());
    // Rules out a URL with four slashes after the scheme, while the local path must still sit in
    // the application's own folder.
    EXPECT_FALSE(link.toString().startsWith(QStringLiteral("file:////")));
    EXPECT_EQ(QFileInfo(link.toLocalFile()).absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFileInfo(link.toLocalFile()).isFile()) << "the build copies the list beside the executables";
    // The label's href must be the fully encoded URL, in double quotes.
    EXPECT_TRUE(text.contains(QStringLiteral("href=\"") + link.toString(QUrl::FullyEncoded) + QLatin1Char('"')))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(">Third Parties Softwares</a>")));
}

TEST(SettingsAboutForm, WithoutACheckerTheButtonsDoNothing)
{
    dj::settings_about page(nullptr);
    int boxes = 0;
    // The runner takes the place of showing boxes, so each box is counted instead of blocking the
    // test.
    page.setMessageBoxRunner([&](QMessageBox&) { ++boxes; });
    // A page without a checker ignores all three slots: no box appears and both controls stay
    // hidden.
    page.show_update_button(QStringLiteral("3.0"));
    page.check_update();
    page.get_update();
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(AboutForm(page).updateButton->isHidden());
    EXPECT_TRUE(AboutForm(page).progress_download->isHidden());
}

using SettingsAbout = UpdateServerTest;

TEST_F(SettingsAbout, MovesThroughIdleOfferDownloadingAndDoneAsItsSlotsAreCalled)
{
    offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
    LoopbackHttpServer::Answer slow{200, "application/octet-stream", QByteArray(1000, 'i')};
    // Delaying the installer by 5000 ms keeps the download in progress for the whole test.
    slow.delayMs = 5000;
    offerInstaller(QStringLiteral("orvane-2.0.100.deb"), slow);
    Road road(server);
    const AboutForm* ui = road.form();
    EXPECT_TRUE(road.idle());
    // A finished check stores the offered version, but the controls change only once check_update
    // is called.
    ASSERT_TRUE(road.check());
    EXPECT_EQ(road.page.offered_version(), QStringLiteral("2.0.100")) << "show_update_button stores the version";
    EXPECT_TRUE(road.idle()) << "and shows nothing";

    // Offer.
    road.page.check_update();
    // A stored offer swaps the check button for the enabled update button, without asking
    // anything.
    EXPECT_TRUE(ui->check_update_button->isHidden());
    EXPECT_FALSE(ui->updateButton->isHidden());
    EXPECT_TRUE(ui->updateButton->isEnabled());
    EXPECT_TRUE(road.boxes.isEmpty());

    // "No" keeps the offer; nothing is fetched.
    road.answerYes = false;
    // Answering No gives exactly one question box. The status stays Compared, the offer stays
    // visible and Ok is never disabled.
    ui->updateButton->click();
    EXPECT_EQ(road.boxes, QStringList{QStringLiteral("ORVANE: Are you sure you want to update to version 2.0.100 ?")});
    EXPECT_EQ(road.checker.get_status(), updateChecker::Compared);
    EXPECT_FALSE(ui->updateButton->isHidden());
    EXPECT_TRUE(road.okEnabled.isEmpty());

    // Downloading.
    road.answerYes = true;
    // Answering Yes starts the download, shows the bar, disables the update button and records Ok
    // being disabled once.
    ui->updateButton->click();
    EXPECT_EQ(road.checker.get_status(), updateChecker::Downloading);
    EXPECT_FALSE(road.bar()->isHidden());
    EXPECT_FALSE(ui->updateButton->isEnabled());
    EXPECT_EQ(road.okEnabled, QList<bool>{false});

    // Progress: a share of the total, a total of 0 changes nothing, an
    // unknown total makes the bar busy.
    road.page.update_progress_bar(50, 200);
    // 50 of 200 is 25 percent.
    EXPECT_EQ(road.bar()->value(), 25);
    road.page.update_progress_bar(70, 0);
    EXPECT_EQ(road.bar()->value(), 25);
    EXPECT_EQ(road.bar()->maximum(), 100);
    // A total of -1 sets the maximum to 0, which makes the bar busy.
    road.page.update_progress_bar(70, -1);
    EXPECT_EQ(road.bar()->maximum(), 0);
    road.page.update_progress_bar(199, 200);
    EXPECT_EQ(road.bar()->maximum(), 100);
    // 199 of 200 is 99.5 percent, which ends up as 99, and the maximum goes back to 100.
    EXPECT_EQ(road.bar()->value(), 99);

    // An empty error text returns to idle without a box.
    road.page.error_received(QString());
    EXPECT_TRUE(road.idle());
    EXPECT_TRUE(ui->updateButton->isEnabled());
    // The two boxes are the two questions asked before; an empty error adds none. Ok is enabled
    // again.
    EXPECT_EQ(road.boxes.size(), 2);
    EXPECT_EQ(road.okEnabled, (QList<bool>{false, true}));
    // The version stays offered; an error with a text shows the "Error" box.
    road.page.check_update();
    road.page.error_received(QStringLiteral("Connection to host timeout!"));
    EXPECT_TRUE(road.idle());
    EXPECT_EQ(road.boxes.last(), QStringLiteral("Error: Connection to host timeout!"));

    // The bar only follows while it is shown.
    road.page.update_progress_bar(150, 200);
    // After the error the bar is hidden and reset, so this report leaves its value at 0.
    EXPECT_EQ(road.bar()->value(), 0);

    // Done.
    road.page.check_update();
    // Once the update is done, the page returns to idle and the version label shows the installed
    // version.
    road.page.hide_update_button();
    EXPECT_TRUE(road.idle());
    EXPECT_EQ(ui->labelVersion->text(), QStringLiteral("Version: 2.0.100"));
}

TEST_F(SettingsAbout, OkAndCancelOfTheWindowStopTheDownloadAndReturnToIdle)
{
    offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
    LoopbackHttpServer::Answer slow{200, "application/octet-stream", QByteArray(1000, 'i')};
    slow.delayMs = 5000;
    offerInstaller(QStringLiteral("orvane-2.0.100.deb"), slow);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        Road road(server);
        ASSERT_TRUE(road.check());
        road.page.check_update();
        road.form()->updateButton->click();
        ASSERT_EQ(road.checker.get_status(), updateChecker::Downloading);
        if (ok) {
            // apply_settings and cancel_settings both end the download: the status becomes Failed,
            // the page is idle and Ok is enabled again.
            EXPECT_TRUE(road.page.apply_settings());
        } else {
            road.page.cancel_settings();
        }
        EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
        EXPECT_TRUE(road.idle());
        EXPECT_EQ(road.okEnabled.last(), true);
        // The one box is the question asked before the download started.
        EXPECT_EQ(road.boxes.size(), 1) << "no box for a cancel";
        QTest::qWait(50);
        // After a short wait the downloads folder must be empty, so the stopped download leaves no
        // file behind.
        EXPECT_TRUE(folderContent(downloadsFolder()).isEmpty());
    }
}

TEST_F(SettingsAbout, ACheckThatHasNotEndedIsNotReportedAsUpToDate)
{
    LoopbackHttpServer::Answer silent;
    // The server never answers the version request, so the check never ends.
    silent.silent = true;
    server.answer(kVersionPath, silent);
    Road road(server);
    road.page.check_update();
    road.checker.get_new_version();
    road.page.check_update();
    // Both check_update calls, one before get_new_version and one after it, get the "not finished
    // yet" box.
    ASSERT_EQ(road.boxes.size(), 2);
    for (const QString& box : road.boxes)
        EXPECT_EQ(box, QStringLiteral("ORVANE: The update check has not finished yet."));
    // Closing the settings window ends the check; the button then says so.
    road.page.apply_settings();
    // After apply_settings has ended the check, the button reports it as failed because it was
    // cancelled.
    road.page.check_update();
    EXPECT_EQ(road.boxes.last(), QStringLiteral("ORVANE: The update check failed: the check was cancelled"));
}

}  // namespace
}  // namespace orvane::test::update
