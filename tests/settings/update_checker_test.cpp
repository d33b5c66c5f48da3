// The update checker against a loopback server that plays the update
// server: a newer version is found and its installer downloaded byte for
// byte, and every hostile answer ends in a readable message with nothing
// left in Downloads and the about page idle.
#include "update_road.h"

#include "support/debug_lines.h"
#include "support/file_size_limit.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtTest/QSignalSpy>

namespace orvane::test::update {
namespace {

using dj::common::updateChecker;

// Fixed installer content: byte i is (i*131 + i/7) & 0xff, so byte 1 is 131 and byte 7 is (917+1)
// & 0xff = 150; a byte-for-byte comparison then catches shifted or lost chunks.
QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

using UpdateChecker = UpdateServerTest;

TEST_F(UpdateChecker, FindsANewerVersionAndDownloadsItsInstallerByteForByte)
{
    // A 300 KiB installer served with status 200.
    const QByteArray installer = installerBytes(300 * 1024);
    // The version line's second word is the offered version and the rest of the line, spaces
    // included, is the installer's name.
    offerVersion("ORVANE 2.0.100.12 orvane 2.0.100.deb\n");
    offerInstaller(QStringLiteral("orvane 2.0.100.deb"), {200, "application/octet-stream", installer});
    Road road(server);
    QSignalSpy found(&road.checker, &updateChecker::new_version_found);
    // The check alone emits the found version once and shows no box.
    ASSERT_TRUE(road.check());
    EXPECT_EQ(road.checker.get_status(), updateChecker::Compared);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("2.0.100.12"));
    EXPECT_EQ(road.checker.get_setup_name(), QStringLiteral("orvane 2.0.100.deb"));
    EXPECT_TRUE(road.boxes.isEmpty()) << "the check itself shows nothing";

    // The download asks one confirmation question, then saves the installer under its own name in
    // Downloads.
    ASSERT_TRUE(road.download());
    EXPECT_EQ(road.boxes, QStringList{QStringLiteral("ORVANE: Are you sure you want to update to version 2.0.100.12 ?")});
    EXPECT_EQ(road.checker.get_status(), updateChecker::Downloaded);
    const QString saved = QDir(downloadsFolder()).filePath(QStringLiteral("orvane 2.0.100.deb"));
    EXPECT_EQ(road.downloaded, QStringList{saved});
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == installer);
    EXPECT_EQ(folderContent(downloadsFolder()), QStringList{QStringLiteral("orvane 2.0.100.deb")});
    EXPECT_EQ(road.okEnabled, QList<bool>{false}) << "Ok stays off until the program closes";
    EXPECT_EQ(road.form()->labelVersion->text(), QStringLiteral("Version: 2.0.100.12"));
    EXPECT_TRUE(road.idle());

    // The server saw exactly two requests: the version file, then the installer with its space
    // encoded as %20.
    QStringList asked;
    for (const LoopbackHttpServer::Request& request : server.requests())
        asked << QString::fromUtf8(request.target);
    EXPECT_EQ(asked, (QStringList{kVersionPath, kFolder + QStringLiteral("/orvane%202.0.100.deb")}));
}

TEST_F(UpdateChecker, AnUpToDateAnswerOffersNothingAndTheCheckButtonSaysSo)
{
    // The offered 2.0.99.4563 is expected to compare as not newer than the program's own version,
    // so nothing is found.
    offerVersion("ORVANE 2.0.99.4563 orvane.deb\n");
    Road road(server);
    QSignalSpy found(&road.checker, &updateChecker::new_version_found);
    {
        // Debug lines from this thread are collected only within this block.
        const orvane::test::DebugLines debug(orvane::test::DebugLines::Threads::ThisOne);
        ASSERT_TRUE(road.check());
        // The log names the own version as it was compared, "build" read as ".".
        const QString compared = QStringLiteral(ORVANE_VERSION_STRING).replace(QStringLiteral("build"), QStringLiteral("."));
        EXPECT_TRUE(orvane::test::DebugLines::lines().contains(
            QStringLiteral("***Version up to date. \"%1\"").arg(compared)))
            << orvane::test::DebugLines::lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(road.checker.get_status(), updateChecker::Compared);
    EXPECT_EQ(found.count(), 0);
    // After an up-to-date check, the check button shows only the "no new updates" box.
    road.page.check_update();
    EXPECT_EQ(road.boxes, QStringList{QStringLiteral("ORVANE: No new updates available.")});
    EXPECT_TRUE(road.idle());
    // The program's own version stays as it is, in the checker and on the page.
    EXPECT_EQ(road.checker.version_text(), QStringLiteral(ORVANE_VERSION_STRING));
    EXPECT_EQ(road.form()->labelVersion->text(), QStringLiteral("Version: ") + QStringLiteral(ORVANE_VERSION_STRING));
}

// An offered version whose deciding part is not a number fails the check and
// sends an empty error: the page returns to idle (Ok enabled) without a box,
// and the check button then tells why.
TEST_F(UpdateChecker, AVersionThatIsNotANumberFailsTheCheckWithAnEmptyError)
{
    // "2.0.x" has a part that is not a number.
    offerVersion("x 2.0.x orvane.deb\n");
    Road road(server);
    QSignalSpy errors(&road.checker, &updateChecker::send_error);
    ASSERT_TRUE(road.check());
    EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_TRUE(road.boxes.isEmpty());
    EXPECT_EQ(road.okEnabled, QList<bool>{true});
    EXPECT_TRUE(road.idle());
    // Pressing the check button afterwards gives one box naming the reason.
    road.page.check_update();
    ASSERT_EQ(road.boxes.size(), 1);
    EXPECT_TRUE(road.boxes[0].contains(QStringLiteral("not a version number"))) << road.boxes[0].toStdString();
}

// A server that sends one byte of the version answer every second never
// falls silent for the silence time-out; the check as a whole ends at its
// own limit.
TEST_F(UpdateChecker, ATricklingVersionAnswerEndsAtTheCheckTimeLimit)
{
    // The 93 bytes, sent one per second, would take about 93 seconds; since a byte arrives every
    // second, the 5000 ms silence time-out never fires, and the 2500 ms check limit ends the
    // check, named as 2.5 seconds in the failure.
    LoopbackHttpServer::Answer trickle{200, "text/plain", "x 2.0.100 orvane-2.0.100.deb\n" + QByteArray(64, ' ')};
    trickle.chunked = true;
    trickle.chunkPauseMs = 1000;
    trickle.chunkBytes = 1;
    server.answer(kVersionPath, trickle);
    Road road(server, 5000);
    road.checker.set_check_time_limit(2500);
    QSignalSpy found(&road.checker, &updateChecker::new_version_found);
    road.checker.get_new_version();
    // The wait is generous; the check is expected to end far sooner, at its own limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.checker.get_status() != updateChecker::Checking; }, 60000));
    EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
    EXPECT_EQ(found.count(), 0);
    EXPECT_TRUE(road.checker.check_failure().contains(QStringLiteral("within 2.5 seconds")))
        << road.checker.check_failure().toStdString();
    // A failed check leaves the version text at the program's own version.
    EXPECT_EQ(road.checker.version_text(), QStringLiteral(ORVANE_VERSION_STRING));
}

// The installer's limit holds whether the server announces the length or
// sends an endless body without one; nothing is left in Downloads.
TEST_F(UpdateChecker, AnInstallerBeyondItsLimitIsStoppedWithOrWithoutALength)
{
    // Runs once with a Content-Length and once chunked with no length.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "without a length" : "with its length");
        // Downloads is emptied each round, so the final check sees only this round's leftovers.
        QDir(downloadsFolder()).removeRecursively();
        offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
        LoopbackHttpServer::Answer big{200, "application/octet-stream", installerBytes(256 * 1024)};
        big.chunked = chunked;
        big.chunkPauseMs = chunked ? 1 : 0;
        offerInstaller(QStringLiteral("orvane-2.0.100.deb"), big);
        Road road(server);
        // A 64 KiB limit against a 256 KiB installer; the message names the limit as 65536 bytes.
        road.checker.set_installer_limit(64 * 1024);
        ASSERT_TRUE(road.check());
        ASSERT_TRUE(road.download());
        EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
        EXPECT_TRUE(road.downloaded.isEmpty());
        // Two boxes: the confirmation question, then the error.
        ASSERT_EQ(road.boxes.size(), 2) << road.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(road.boxes[1].contains(QStringLiteral("larger than 65536 bytes"))) << road.boxes[1].toStdString();
        EXPECT_TRUE(road.idle());
        EXPECT_TRUE(folderContent(downloadsFolder()).isEmpty());
    }
}

// A disk that fills during the download (here: the file may not grow past
// 100 KiB) says so, and the part written is removed.
TEST_F(UpdateChecker, AFullDiskHasItsOwnMessageAndLeavesNothing)
{
    offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
    offerInstaller(QStringLiteral("orvane-2.0.100.deb"), {200, "application/octet-stream", installerBytes(1024 * 1024)});
    Road road(server);
    ASSERT_TRUE(road.check());
    ASSERT_TRUE(QDir().mkpath(downloadsFolder()));
    {
        // The limit holds only in this block; 100 KiB against a 1 MiB installer makes the write
        // fail part way.
        orvane::test::FileSizeLimit limit(100 * 1024);
        ASSERT_TRUE(limit.active());
        ASSERT_TRUE(road.download());
    }
    EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
    ASSERT_EQ(road.boxes.size(), 2) << road.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(road.boxes[1].contains(QStringLiteral("the disk is full"))) << road.boxes[1].toStdString();
    // The full-disk message must not contain the generic "Unknown error" text.
    EXPECT_FALSE(road.boxes[1].contains(QStringLiteral("Unknown error"))) << road.boxes[1].toStdString();
    EXPECT_TRUE(folderContent(downloadsFolder()).isEmpty())
        << folderContent(downloadsFolder()).join(' ').toStdString();
}

TEST_F(UpdateChecker, AChunkedInstallerWithoutALengthDownloadsWithABusyBar)
{
    // 64 KiB sent chunked with 10 ms pauses, so no length is known while it downloads.
    const QByteArray installer = installerBytes(64 * 1024);
    offerVersion("x 3.0 orvane-3.0.deb\n");
    LoopbackHttpServer::Answer chunked{200, "application/octet-stream", installer};
    chunked.chunked = true;
    chunked.chunkPauseMs = 10;
    offerInstaller(QStringLiteral("orvane-3.0.deb"), chunked);
    Road road(server);
    ASSERT_TRUE(road.check());
    ASSERT_TRUE(road.download());
    // With no length, the progress bar is expected to have been shown as busy.
    EXPECT_TRUE(road.sawBusyBar);
    EXPECT_EQ(road.checker.get_status(), updateChecker::Downloaded);
    QFile file(QDir(downloadsFolder()).filePath(QStringLiteral("orvane-3.0.deb")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == installer);
    // Only the confirmation box: a successful download shows no further box.
    EXPECT_EQ(road.boxes.size(), 1) << road.boxes.join(QLatin1Char('\n')).toStdString();
}

// Where a hostile answer stands: the version answer (the check fails, which
// the check button tells) or the installer (the download fails, which the
// "Error" box tells).
enum class Stage { Check, Download };

// One hostile answer: the stage it is served at, what is sent, and a part of the text the
// resulting message must contain.
struct HostileCase {
    const char* name;
    Stage stage;
    LoopbackHttpServer::Answer answer;
    const char* says;  // a part of the message
};

// Returns a copy of the answer with one header added.
LoopbackHttpServer::Answer withHeader(LoopbackHttpServer::Answer answer, const char* name, const char* value)
{
    answer.headers.append(qMakePair(QByteArray(name), QByteArray(value)));
    return answer;
}

std::vector<HostileCase> hostileCases()
{
    // Over 10 MiB after a valid first line, far past the 4096-byte limit for the version file.
    QByteArray huge = "x 2.0.100 s.deb\n" + QByteArray(10 * 1024 * 1024, 'a');
    LoopbackHttpServer::Answer hugeChunked{200, "text/plain", huge};
    hugeChunked.chunked = true;
    hugeChunked.chunkPauseMs = 1;  // sent as it goes, as a real server would
    QByteArray junk(2048, Qt::Uninitialized);
    // A fixed seed gives the same junk on every run; the byte set at index 3 makes sure the junk
    // holds at least one NUL.
    QRandomGenerator generator(154);
    for (char& byte : junk)
        byte = char(generator.bounded(256));
    junk[3] = '\0';
    // An answer that never replies.
    LoopbackHttpServer::Answer silent;
    silent.silent = true;
    LoopbackHttpServer::Answer cut{200, "application/octet-stream", installerBytes(1000)};
    // The header announces 50000 bytes while only 1000 are sent.
    cut.announcedLength = 50000;
    const LoopbackHttpServer::Answer away =
        withHeader({302, "text/html", "<html>moved</html>"}, "Location", "http://192.0.2.1/pub/webupdate/ORVANE40/x");
    // Sent back to where it came from.
    const LoopbackHttpServer::Answer round =
        withHeader({302, "text/html", "<html>moved</html>"}, "Location", kVersionPath.toUtf8().constData());
    // The installer redirected to its own path, which is expected to end as a loop.
    const LoopbackHttpServer::Answer installerRound = withHeader(
        {301, "text/html", "<html>moved</html>"}, "Location", "/pub/webupdate/ORVANE40/orvane-2.0.100.deb");
    // Check cases put the hostile answer on the version file; Download cases serve a valid version
    // file and put it on the installer.
    return {
        {"HugeVersionFile", Stage::Check, {200, "text/plain", huge}, "larger than 4096 bytes"},
        {"HugeVersionFileWithoutLength", Stage::Check, hugeChunked, "larger than 4096 bytes"},
        {"BinaryJunk", Stage::Check, {200, "application/octet-stream", junk}, "not text"},
        {"WebPageWithStatus200", Stage::Check, {200, "text/html; charset=utf-8", "<html><body>Hi</body></html>\n"},
         "web page"},
        {"Status404", Stage::Check, {404, "text/html", "<html>gone</html>"}, "404"},
        {"SetupNameClimbsOut", Stage::Check, {200, "text/plain", "x 2.0.100 ../x\n"}, "not a plain file name"},
        {"NeverAnswers", Stage::Check, silent, "Connection to host timeout!"},
        {"RedirectToPlainHttpElsewhere", Stage::Check, away, "192.0.2.1"},
        {"RedirectLoop", Stage::Check, round, "redirect loop"},
        {"InstallerCutShort", Stage::Download, cut, "The installer"},
        {"InstallerStatus404", Stage::Download, {404, "text/html", "<html>gone</html>"}, "404"},
        {"InstallerNeverAnswers", Stage::Download, silent, "Connection to host timeout!"},
        {"InstallerRedirectToPlainHttpElsewhere", Stage::Download, away, "192.0.2.1"},
        {"InstallerRedirectLoop", Stage::Download, installerRound, "redirect loop"},
        // A captive portal's page where the installer should be.
        {"InstallerIsAWebPage", Stage::Download,
         {200, "text/html; charset=utf-8", "<html><body>Sign in to the hotel network</body></html>\n"}, "web page"},
        {"InstallerIsAWebPageInCapitals", Stage::Download, {200, "TEXT/HTML", "<html></html>"}, "web page"},
        {"InstallerIsEmpty", Stage::Download, {200, "application/octet-stream", ""}, "empty file"},
    };
}

// Prints only the case's name in test output.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileAnswer : public UpdateServerTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileAnswer, EndsInAReadableMessageWithNothingLeftAndThePageIdle)
{
    const HostileCase& c = GetParam();
    // The temporary folder's contents before the test, to show afterwards that the answer left
    // nothing there.
    const QStringList tempBefore = folderContent(QDir::tempPath());
    if (c.stage == Stage::Check) {
        server.answer(kVersionPath, c.answer);
    } else {
        offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
        offerInstaller(QStringLiteral("orvane-2.0.100.deb"), c.answer);
    }
    // A short silence time-out for the answers that fall silent; the others
    // keep a long one, so that a loaded machine's pauses in a big answer are
    // not taken for silence.
    const bool expectsSilence = QByteArray(c.says) == "Connection to host timeout!";
    Road road(server, expectsSilence ? 1500 : 60000);
    QSignalSpy errors(&road.checker, &updateChecker::send_error);
    QSignalSpy downloaded(&road.checker, &updateChecker::setup_downloaded);
    ASSERT_TRUE(road.check());
    if (c.stage == Stage::Check) {
        EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
        EXPECT_TRUE(road.boxes.isEmpty()) << "a failed check shows no box by itself";
        // These failed checks emit no send_error at all; only the check button shows why.
        EXPECT_EQ(errors.count(), 0);
        road.page.check_update();
        ASSERT_EQ(road.boxes.size(), 1);
        EXPECT_TRUE(road.boxes[0].startsWith(QStringLiteral("ORVANE: The update check failed: ")))
            << road.boxes[0].toStdString();
        EXPECT_TRUE(road.boxes[0].contains(QString::fromUtf8(c.says))) << road.boxes[0].toStdString();
    } else {
        // The check must have succeeded for the installer to be asked for.
        ASSERT_EQ(road.checker.get_status(), updateChecker::Compared);
        ASSERT_TRUE(road.download());
        EXPECT_NE(road.checker.get_status(), updateChecker::Downloaded);
        ASSERT_EQ(road.boxes.size(), 2) << road.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(road.boxes[1].startsWith(QStringLiteral("Error: "))) << road.boxes[1].toStdString();
        EXPECT_TRUE(road.boxes[1].contains(QString::fromUtf8(c.says))) << road.boxes[1].toStdString();
        // Ok is disabled when the download starts and enabled again after the failure.
        EXPECT_EQ(road.okEnabled, (QList<bool>{false, true}));
    }
    EXPECT_EQ(downloaded.count(), 0);
    EXPECT_TRUE(road.idle());
    EXPECT_TRUE(road.form()->updateButton->isEnabled());
    // Every case ends with Downloads empty, the temporary folder unchanged and every request that
    // reached the loopback server lying under the update folder.
    EXPECT_TRUE(folderContent(downloadsFolder()).isEmpty()) << folderContent(downloadsFolder()).join(' ').toStdString();
    EXPECT_EQ(folderContent(QDir::tempPath()), tempBefore) << "the answer is never written to the temporary folder";
    for (const LoopbackHttpServer::Request& request : server.requests())
        EXPECT_TRUE(request.target.startsWith(kFolder.toUtf8())) << request.target.toStdString();
}

// Each case is named after its name field in test output.
INSTANTIATE_TEST_SUITE_P(Answers, HostileAnswer, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateChecker, ACancelledDownloadDeletesItsPartAndReturnsThePageWithoutABox)
{
    offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
    // The answer waits 3000 ms, leaving time to cancel while the download is still running.
    LoopbackHttpServer::Answer slow{200, "application/octet-stream", installerBytes(4096)};
    slow.delayMs = 3000;
    offerInstaller(QStringLiteral("orvane-2.0.100.deb"), slow);
    Road road(server);
    ASSERT_TRUE(road.check());
    // The check button, then the update button, start the download; the one box recorded is the
    // question.
    road.page.check_update();
    road.form()->updateButton->click();
    ASSERT_EQ(road.checker.get_status(), updateChecker::Downloading);
    EXPECT_FALSE(road.bar()->isHidden());
    EXPECT_FALSE(road.form()->updateButton->isEnabled());
    road.page.cancel_settings();  // the settings window's Cancel
    EXPECT_EQ(road.checker.get_status(), updateChecker::Failed);
    EXPECT_EQ(road.boxes.size(), 1) << "only the question: a cancel shows no box";
    EXPECT_TRUE(road.idle());
    EXPECT_TRUE(road.form()->updateButton->isEnabled());
    EXPECT_TRUE(road.okEnabled.endsWith(true));
    // Downloads is checked after a 100 ms wait, so a part still written late would be seen.
    QTest::qWait(100);
    EXPECT_TRUE(folderContent(downloadsFolder()).isEmpty());
}

TEST_F(UpdateChecker, AFileOfTheInstallersNameIsReplacedOnlyByACompleteDownload)
{
    offerVersion("x 2.0.100 orvane-2.0.100.deb\n");
    LoopbackHttpServer::Answer cut{200, "application/octet-stream", installerBytes(1000)};
    // 2000 bytes announced and 1000 sent, so the download ends short.
    cut.announcedLength = 2000;
    offerInstaller(QStringLiteral("orvane-2.0.100.deb"), cut);
    ASSERT_TRUE(QDir().mkpath(downloadsFolder()));
    const QString earlier = QDir(downloadsFolder()).filePath(QStringLiteral("orvane-2.0.100.deb"));
    {
        // A file of the installer's name is already in Downloads.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    Road road(server);
    ASSERT_TRUE(road.check());
    ASSERT_TRUE(road.download());
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed download leaves that file's content as it was and adds no other file.
    EXPECT_EQ(file.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(folderContent(downloadsFolder()), QStringList{QStringLiteral("orvane-2.0.100.deb")});
}

TEST_F(UpdateChecker, WithoutAServerNothingIsAskedAndTheCheckButtonSaysSo)
{
    // An empty server address.
    updateChecker checker(QUrl(), 1000);
    dj::settings_about page(&checker, nullptr);
    QStringList boxes;
    page.setMessageBoxRunner([&](QMessageBox& box) { boxes << box.text(); });
    // With no address the check does not start and the status stays Idle.
    checker.get_new_version();
    EXPECT_EQ(checker.get_status(), updateChecker::Idle);
    QSignalSpy errors(&checker, &updateChecker::send_error);
    // Asking for the setup without a server fails and emits one error.
    EXPECT_FALSE(checker.get_setup());
    EXPECT_EQ(errors.count(), 1);
    page.check_update();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("No update server is set"))) << boxes[0].toStdString();
}

TEST(UpdateCheckerAddress, OnlyHttpsOrALoopbackHostIsContacted)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org/pub/webupdate/ORVANE40", true},
        {"http://127.0.0.1:8000/pub/webupdate/ORVANE40", true},
        {"http://localhost:8000/pub/webupdate/ORVANE40", true},
        {"http://[::1]:8000/pub/webupdate/ORVANE40", true},
        {"http://updates.example.org/pub/webupdate/ORVANE40", false},
        {"http://192.0.2.1/pub/webupdate/ORVANE40", false},
        {"ftp://updates.example.org/pub/webupdate/ORVANE40", false},
        {"file:///pub/webupdate/ORVANE40", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updateChecker::is_allowed_url(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    // A plain http address elsewhere is refused before anything is asked.
    updateChecker checker(QUrl(QStringLiteral("http://192.0.2.1/pub/webupdate/ORVANE40")), 1000);
    checker.get_new_version();
    EXPECT_EQ(checker.get_status(), updateChecker::Failed);
    // The refusal is recorded as a non-empty check failure.
    EXPECT_FALSE(checker.check_failure().isEmpty());
}

TEST(UpdateCheckerProgress, PassesEveryTwentyFirstTheHalfWayAndTheFinalReport)
{
    updateChecker checker(QUrl(), 1000);
    QSignalSpy passed(&checker, &updateChecker::transfer_progress);
    // One report for each of 100 bytes.
    for (qint64 done = 1; done <= 100; ++done)
        checker.data_transfer_progress(done, 100);
    QList<qint64> dones;
    for (const QList<QVariant>& report : passed) {
        dones << report.at(0).toLongLong();
        EXPECT_EQ(report.at(1).toLongLong(), 100);
    }
    // Every 21st report is passed (21, 42), the half-way 50 is passed, the count of 21 restarts
    // from there (71, 92), and the final 100 is passed.
    EXPECT_EQ(dones, (QList<qint64>{21, 42, 50, 71, 92, 100}));
}

}  // namespace
}  // namespace orvane::test::update
