// The party dialog's requests to the party service: a loopback HTTPS server
// (its authority trusted by this process) as the API base, the party list in
// the library under key 0, boxes answered by scripted modals.
#include "app/base/settings_manager.h"
#include "app/vocabulary/vocabulary.h"
#include "library/db/playlist_database.h"
#include "online/party/party_body.h"
#include "online/party/party_test_support.h"
#include "online/party_upload_widget.h"
#include "online/qr_widget.h"
#include "support/loopback_http_server.h"
#include "support/scripted_modals.h"
#include "support/test_certificates.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace party_service_test {

using dj::party_upload_widget;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using orvane::test::LoopbackHttpServer;
using orvane::test::ScriptedModals;
using orvane::test::TestCertificates;

// Upper bound of 60 s for each wait on the dialog settling or the server receiving a request; the
// waits return as soon as their condition holds, so the large value only costs time when a test
// fails.
constexpr int kWaitMs = 60000;
// SetUp stores this as the party-uid setting, so the first request of every upload or show goes to
// /api/dj/ followed by it.
const QString kUid = QStringLiteral("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
// The uniq_code the fake server hands back; it becomes the path segment of the playlist requests
// and the text of the master code label, and its hyphen and underscore still pass the dialog's
// checks.
const QString kMaster = QStringLiteral("M4st3r-code_9");
// The value UploadSendsTheThreeRequestsAndShowsTheParty expects in both the User-Agent and
// X-Custom-User-Agent headers of every request.
const QByteArray kAgent = "ORVANE 40 2.0.99 build 4563";

// The box titles met, each answered with OK.
struct Boxes {
    QStringList titles;
    QStringList texts;
    // Builds a step matched on the class name "QMessageBox" that records the box's title and text
    // in arrival order and presses OK, so the dialog's code after the box runs on.
    ScriptedModals::Step okStep()
    {
        return {"QMessageBox", [this](QWidget* modal) {
                    // The cast relies on the step only being matched against QMessageBox modals.
                    auto* box = static_cast<QMessageBox*>(modal);
                    titles << box->windowTitle();
                    texts << box->text();
                    box->button(QMessageBox::Ok)->click();
                }};
    }
};

// Each test gets its own loopback HTTPS server and its own canned answers for a successful upload.
// The environment variable, the uid setting and library list 0 are process-wide, so SetUp sets
// them and TearDown puts them back.
class PartyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test authority must be trusted before the dialog connects, or the TLS handshake
        // fails as in UntrustedCertificateFailsBeforeAnyRequest.
        const TestCertificates& certificates = TestCertificates::trusted();
        ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
        certificates.trustInThisProcess();
        server = std::make_unique<LoopbackHttpServer>(certificates.serverConfiguration());
        ASSERT_TRUE(server->isListening());
        // The dialog takes its API base from ORVANE_PARTY_URL; ending it in /api/ makes every
        // request target start with /api/, which the answered paths below match.
        qputenv("ORVANE_PARTY_URL", server->url(QStringLiteral("/api/")).toEncoded());
        dj::settings_manager::instance()->set_property(dj::SETTINGS_general, QStringLiteral("party-uid"), kUid);
        // Default answers for the three requests of a successful upload: the master code lookup, a
        // playlist state with no active party (so no replace question), and an upload reply with
        // link and code. Tests answer a path again to change its reply.
        answerJson(QStringLiteral("/api/dj/") + kUid, "{\"uniq_code\": \"" + kMaster.toUtf8() + "\"}");
        answerJson(playlistPath(), "{\"is_actived\": false}");
        answerJson(playlistPath() + QStringLiteral("upload"), "{\"short_url\": \"https://p.example/x1\", \"code\": \"4711\"}");
        // List 0 is what the dialog uploads; these two tracks produce kGoldenBody.
        library()->setTrackList(0, twoTracks());
    }
    void TearDown() override
    {
        qunsetenv("ORVANE_PARTY_URL");
        // SilentServerTimesOut lowers the static transfer timeout, so it is put back at 60000 ms
        // for later tests.
        party_upload_widget::setTransferTimeout(60000);
        library()->setTrackList(0, {});
    }

    static dj::dbase::HPlaylistDatabase* library() { return dj::dbase::HPlaylistDatabase::getInstance(); }
    // For the default master this gives "/api/M4st3r-code_9/playlist/"; appending "upload" gives
    // the PUT target.
    static QString playlistPath(const QString& master = kMaster) { return QStringLiteral("/api/") + master + QStringLiteral("/playlist/"); }

    // Registers a canned JSON reply for a path; the status defaults to 200, and
    // FailuresShowOneBoxAndSendNothingMore passes 500.
    void answerJson(const QString& path, const QByteArray& body, int status = 200)
    {
        LoopbackHttpServer::Answer answer;
        answer.status = status;
        answer.contentType = "application/json";
        answer.body = body;
        server->answer(path, answer);
    }

    // Sets only the columns the upload body reads: title, artist, album, absolute path (sent as
    // id_piste) and length (sent as time).
    static TrackPtr track(const QString& title, const QString& artist, const QString& album, const QString& path,
                          const QString& length)
    {
        auto track = TrackPtr::create(true);
        track->setColumns({{dj::dbase::COLUMN_title, title},
                           {dj::dbase::COLUMN_artist, artist},
                           {dj::dbase::COLUMN_album, album},
                           {dj::dbase::COLUMN_absolute_path, path},
                           {dj::dbase::COLUMN_length, length}});
        return track;
    }
    static TrackList twoTracks()
    {
        // The first title holds quotes and a NUL, which the body must escape and turn into a
        // space; 215.7 s gives 00:03:35 with the fraction dropped. The second has a non-ASCII
        // title and an empty album, and 3725 s gives 01:02:05.
        return {track(QStringLiteral("Say \"hi\"") + QChar(0) + QStringLiteral("now"), QStringLiteral("Ana"),
                      QStringLiteral("Alb"), QStringLiteral("/music/a b.mp3"), QStringLiteral("215.7")),
                track(QStringLiteral("Caf\u00e9"), QStringLiteral("Bo"), QString(), QStringLiteral("/music/b.flac"),
                      QStringLiteral("3725"))};
    }

    static QWidget* child(party_upload_widget& dialog, const char* name)
    {
        // Looks a widget up by object name; the helpers below cast the result without a null
        // check, so a renamed widget crashes the test.
        return dialog.findChild<QWidget*>(QString::fromLatin1(name));
    }
    static QString label(party_upload_widget& dialog, const char* name)
    {
        return static_cast<QLabel*>(child(dialog, name))->text();
    }
    static QProgressBar* progress(party_upload_widget& dialog)
    {
        return dialog.findChild<QProgressBar*>(QStringLiteral("_uploadPartyProgressBar"));
    }
    // Waits until the dialog closed or shows its success view.
    static bool settle(party_upload_widget& dialog)
    {
        // True when the dialog is hidden (closed after a failure or cancel) or its OK button shows
        // (success view); false only when kWaitMs runs out.
        return QTest::qWaitFor([&] { return !dialog.isVisible() || child(dialog, "_okPushButton")->isVisible(); },
                               kWaitMs);
    }
    // An upload-mode dialog with the Upload button pressed, run until it
    // settles; the dialog's result through `result` (-1 while open).
    std::unique_ptr<party_upload_widget> upload(int& result)
    {
        // false opens the dialog in upload mode; the show-mode tests pass true.
        auto dialog = std::make_unique<party_upload_widget>(false, nullptr);
        // This name is sent as "name" in the uploaded body.
        static_cast<QLineEdit*>(child(*dialog, "_partyNameLineEdit"))->setText(QStringLiteral("Beach Night"));
        result = -1;
        // The dialog is the connection's context, so the lambda, which writes to the caller's
        // `result`, is disconnected when the dialog is destroyed.
        QObject::connect(dialog.get(), &QDialog::finished, dialog.get(), [&result](int code) { result = code; });
        dialog->show();
        static_cast<QPushButton*>(child(*dialog, "_startUploadPushButton"))->click();
        // EXPECT, not ASSERT, because an ASSERT cannot return from a helper that returns a value.
        EXPECT_TRUE(settle(*dialog));
        return dialog;
    }
    // An upload that ends in failure boxes, each answered with OK; the boxes
    // met.
    Boxes failingUpload()
    {
        Boxes boxes;
        // The modals object must live until the dialog settles, since the boxes appear during
        // upload().
        ScriptedModals modals({boxes.okStep()});
        int result = 0;
        auto dialog = upload(result);
        // 0 means the dialog closed by rejection, unlike -1 when it stays open.
        EXPECT_EQ(result, 0);
        // Stage 3 is the stage every failure test in this file expects after the box.
        EXPECT_EQ(dialog->uploadStage(), 3);
        return boxes;
    }
    QStringList requestLines() const
    {
        QStringList lines;
        // One "METHOD target" line per request in arrival order, e.g. "GET
        // /api/dj/0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9".
        for (const LoopbackHttpServer::Request& request : server->requests())
            lines << QString::fromUtf8(request.method + ' ' + request.target);
        return lines;
    }

    std::unique_ptr<LoopbackHttpServer> server;
};

// The exact PUT bytes for twoTracks and the name "Beach Night": keys in alphabetical order,
// nb_piste equal to the track count, the NUL turned into a space, the quotes escaped, and the
// accented letter as its two UTF-8 bytes.
const QByteArray kGoldenBody =
    "{ \"is_private\" : false, \"name\" : \"Beach Night\", \"nb_piste\" : 2, \"pistes\" : [ "
    "{ \"album\" : \"Alb\", \"artist\" : \"Ana\", \"id_piste\" : \"/music/a b.mp3\", \"time\" : \"00:03:35\", "
    "\"title\" : \"Say \\\"hi\\\" now\" }, "
    "{ \"album\" : \"\", \"artist\" : \"Bo\", \"id_piste\" : \"/music/b.flac\", \"time\" : \"01:02:05\", "
    "\"title\" : \"Caf\xc3\xa9\" } ] }";

TEST_F(PartyServiceTest, UploadSendsTheThreeRequestsAndShowsTheParty)
{
    int result = 0;
    auto dialog = upload(result);
    // -1 means no finished signal: the dialog stays open on its success view.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(requestLines(), (QStringList{QStringLiteral("GET /api/dj/") + kUid, QStringLiteral("GET ") + playlistPath(),
                                           QStringLiteral("PUT ") + playlistPath() + QStringLiteral("upload")}));
    for (const LoopbackHttpServer::Request& request : server->requests()) {
        EXPECT_EQ(request.header("User-Agent"), kAgent);
        EXPECT_EQ(request.header("X-Custom-User-Agent"), kAgent);
    }
    // ASSERT so that at(2) below is in range.
    ASSERT_EQ(server->requests().size(), 3);
    const LoopbackHttpServer::Request& put = server->requests().at(2);
    EXPECT_EQ(put.header("Content-Type"), "application/json");
    // The declared length must match the bytes of the body actually sent.
    EXPECT_EQ(put.header("Content-Length"), QByteArray::number(kGoldenBody.size()));
    EXPECT_EQ(put.body, kGoldenBody);
    EXPECT_TRUE(label(*dialog, "_uploadURLLabel").contains(QStringLiteral("https://p.example/x1")));
    EXPECT_EQ(label(*dialog, "_partyCodeLabel"), QStringLiteral("Party code: 4711"));
    EXPECT_EQ(label(*dialog, "_masterCodeLabel"), QStringLiteral("My MASTER code: ") + kMaster);
    EXPECT_EQ(progress(*dialog)->value(), 1000);
    // Upload success ends at stage 2, show-mode success at stage 1.
    EXPECT_EQ(dialog->uploadStage(), 2);
}

TEST(PartyBody, TrackTimes)
{
    const struct {
        const char* length;
        const char* time;
    } rows[] = {{"215.7", "00:03:35"}, {"3725", "01:02:05"}, {"", "00:00:00"}, {"360000", "100:00:00"},
                {"abc", "00:00:00"},   {"59.999", "00:00:59"}, {"1e400", "00:00:00"}};
    for (const auto& row : rows) {
        EXPECT_EQ(dj::party::trackTime(QString::fromLatin1(row.length)), QString::fromLatin1(row.time)) << row.length;
        const TrackList tracks = {TrackPtr::create(true)};
        tracks.first()->setColumn(dj::dbase::COLUMN_length, QString::fromLatin1(row.length));
        // The same value must also come out through uploadBody for a one-track list.
        EXPECT_TRUE(dj::party::uploadBody(QString(), tracks).contains("\"time\" : \"" + QByteArray(row.time) + '"'))
            << row.length;
    }
}

TEST(PartyBody, CleaningReplacesOnlyZeroCharacters)
{
    const QString text = QChar(0) + QStringLiteral("a\tb\u00e9") + QChar(0) + QChar(0);
    // Each NUL becomes one space while the tab and the accented letter stay, so the three NULs
    // give three spaces.
    EXPECT_EQ(dj::checkIfStringIsUnicodeAndReturnUTF8(text), QStringLiteral(" a\tb\u00e9  "));
    // An empty list still gives a complete body, with nb_piste 0 and "[  ]".
    EXPECT_EQ(dj::party::uploadBody(QStringLiteral("x"), {}), "{ \"is_private\" : false, \"name\" : \"x\", \"nb_piste\" : 0, \"pistes\" : [  ] }");
}

TEST_F(PartyServiceTest, ReplaceQuestionDecidesTheUpload)
{
    // An active party makes the dialog ask before replacing it.
    answerJson(playlistPath(), "{\"is_actived\": true}");
    {
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Cancel)});
        int result = 0;
        auto dialog = upload(result);
        EXPECT_EQ(modals.done(), 1u);
        EXPECT_EQ(modals.boxTexts(), QStringList{QStringLiteral("You have already a Party. Replace it?")});
        EXPECT_EQ(result, 0);
        // Declining closes the dialog at stage 6 after only the two GETs, with no PUT.
        EXPECT_EQ(dialog->uploadStage(), 6);
        EXPECT_EQ(server->requests().size(), 2);
    }
    {
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Yes)});
        int result = 0;
        auto dialog = upload(result);
        EXPECT_EQ(result, -1);
        // Five requests are the two of the first block plus this block's three.
        ASSERT_EQ(server->requests().size(), 5);
        EXPECT_EQ(server->requests().last().method, "PUT");
        EXPECT_EQ(server->requests().last().body, kGoldenBody);
    }
}

TEST_F(PartyServiceTest, ShowModeShowsTheActiveParty)
{
    // is_actived as the number 1 and the code as the number 99 are both accepted here.
    answerJson(playlistPath(),
               "{\"is_actived\": 1, \"short_url\": \"https://p.example/s\", \"code\": 99, \"name\": \"Caf\xc3\xa9\"}");
    answerJson(QStringLiteral("/api/dj/") + kUid, "{\"uniq_code\": \"" + kMaster.toUtf8() + "\"}");
    party_upload_widget dialog(true, nullptr);
    int progressAfterFirst = -1;
    // Samples the progress bar when the second request arrives, i.e. after the first reply was
    // handled: 100 of the maximum 200.
    QObject::connect(server.get(), &LoopbackHttpServer::requestReceived, &dialog, [&] {
        if (server->requests().size() == 2)
            progressAfterFirst = progress(dialog)->value();
    });
    dialog.show();
    ASSERT_TRUE(settle(dialog));
    EXPECT_EQ(progress(dialog)->maximum(), 200);
    EXPECT_EQ(progressAfterFirst, 100);
    // Show mode only reads; no PUT is sent.
    EXPECT_EQ(server->requests().size(), 2);
    EXPECT_EQ(static_cast<QLineEdit*>(child(dialog, "_partyNameLineEdit"))->text(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(label(dialog, "_uploadSuccessLabel"), QStringLiteral("Caf\u00e9 successfully created."));
    EXPECT_EQ(label(dialog, "_partyCodeLabel"), QStringLiteral("Party code: 99"));
    EXPECT_EQ(dialog.uploadStage(), 1);
}

TEST_F(PartyServiceTest, ShowModeWithoutPartyClosesAfterItsBox)
{
    Boxes boxes;
    ScriptedModals modals({boxes.okStep()});
    party_upload_widget dialog(true, nullptr);
    // exec runs its own event loop; the scripted step answers the box and the dialog then closes
    // with 0.
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("No playlist")});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("No playlist uploaded to server")});
    EXPECT_EQ(dialog.uploadStage(), 3);
    // The default playlist reply has is_actived false, so the box follows the second GET.
    EXPECT_EQ(server->requests().size(), 2);
}

TEST_F(PartyServiceTest, FailuresShowOneBoxAndSendNothingMore)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* title;
        const char* text;  // a part of the box text
    };
    const QString title0 = QStringLiteral("The server returned error ");
    const QByteArray html = "<html><body>Welcome</body></html>";
    // Each case replaces only the master-code reply: an error status, non-JSON, an oversized
    // reply, codes that would be unsafe or empty path segments, a reply that is not an object, and
    // a code of 129 characters.
    const Case cases[] = {
        {"status 500", 500, "{\"uniq_code\": \"abc\"}", "The server returned error ", "Internal Server Error"},
        {"html page", 200, html, "Could not parse server reply", "<html><body>Welcome</body></html>"},
        {"2 MiB", 200, "{\"uniq_code\": \"" + QByteArray(2 * 1024 * 1024, 'a') + "\"}", "Could not parse server reply",
         "The server's answer is too large."},
        {"dot dot slash", 200, "{\"uniq_code\": \"../x\"}", "Could not parse server reply", "../x"},
        {"dot dot", 200, "{\"uniq_code\": \"..\"}", "Could not parse server reply", "\"..\""},
        {"empty", 200, "{\"uniq_code\": \"\"}", "Could not parse server reply", "uniq_code"},
        {"missing", 200, "[1, 2]", "Could not parse server reply", "[1, 2]"},
        {"too long", 200, "{\"uniq_code\": \"" + QByteArray(129, 'a') + "\"}", "Could not parse server reply", "aaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerJson(QStringLiteral("/api/dj/") + kUid, c.body, c.status);
        const qsizetype before = server->requests().size();
        const Boxes boxes = failingUpload();
        EXPECT_EQ(boxes.titles, QStringList{QString::fromLatin1(c.title)});
        // Guarded so a missing box fails on the title check above instead of indexing an empty
        // list.
        if (boxes.texts.size() == 1) {
            EXPECT_TRUE(boxes.texts.first().contains(QString::fromUtf8(c.text))) << boxes.texts.first().toStdString();
            // The text stays within 500 characters even when the reply is 2 MiB.
            EXPECT_LE(boxes.texts.first().size(), 500);
        }
        // Exactly one request per case: the failed lookup stops the chain.
        EXPECT_EQ(server->requests().size(), before + 1);
    }
}

TEST_F(PartyServiceTest, SilentServerTimesOut)
{
    LoopbackHttpServer::Answer silent;
    silent.silent = true;
    server->answer(QStringLiteral("/api/dj/") + kUid, silent);
    // A short timeout may run out during the connection's handshake on a
    // loaded machine, before the request went out; such a try still fails
    // with the box, and the next one waits twice as long.
    qsizetype received = 0;
    // Timeouts run 300, 600, … 38400 ms, at most eight tries, and stop at the first try whose
    // request reached the server.
    for (int timeoutMs = 300; received == 0 && timeoutMs <= 38400; timeoutMs *= 2) {
        SCOPED_TRACE(timeoutMs);
        party_upload_widget::setTransferTimeout(timeoutMs);
        const qsizetype before = server->requests().size();
        const Boxes boxes = failingUpload();
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("The server returned error ")});
        received = server->requests().size() - before;
    }
    // Proves that at least one try timed out while the server held an actual request, not only
    // during the handshake.
    EXPECT_EQ(received, 1) << "the request reached the silent server before the timeout";
}

TEST_F(PartyServiceTest, UntrustedCertificateFailsBeforeAnyRequest)
{
    const TestCertificates& untrusted = TestCertificates::untrusted();
    ASSERT_TRUE(untrusted.isValid());
    // A second server whose certificate comes from an authority this process does not trust; the
    // fixture's server is left unused.
    LoopbackHttpServer stranger(untrusted.serverConfiguration());
    ASSERT_TRUE(stranger.isListening());
    qputenv("ORVANE_PARTY_URL", stranger.url(QStringLiteral("/api/")).toEncoded());
    const Boxes boxes = failingUpload();
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("The server returned error ")});
    // The handshake fails, so no HTTP request reaches the stranger.
    EXPECT_TRUE(stranger.requests().isEmpty());
}

TEST_F(PartyServiceTest, CancelWhileWaitingAbortsTheRequest)
{
    LoopbackHttpServer::Answer late;
    // The delay keeps the reply pending long enough for the Cancel click below.
    late.delayMs = 30000;
    late.body = "{\"uniq_code\": \"abc\"}";
    server->answer(QStringLiteral("/api/dj/") + kUid, late);
    Boxes boxes;
    ScriptedModals modals({boxes.okStep()});
    party_upload_widget dialog(false, nullptr);
    // Starts at -1 so that 0 below proves the finished signal fired.
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int code) { result = code; });
    dialog.show();
    static_cast<QPushButton*>(child(dialog, "_startUploadPushButton"))->click();
    // Cancel is only meaningful once the request is in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests().size() == 1; }, kWaitMs));
    static_cast<QPushButton*>(child(dialog, "_cancelUploadPushButton"))->click();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog.uploadStage(), 3);
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("The server returned error ")});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << boxes.texts.first().toStdString();
    // Cancelling sends nothing further, and the delayed reply starts no next step.
    EXPECT_EQ(server->requests().size(), 1);
}

// An answer without what the dialog reads from it is a failure: the box for
// an answer it cannot read, never the success view with an empty link or
// code.
TEST_F(PartyServiceTest, AnUploadAnswerWithoutItsLinkOrCodeIsAFailure)
{
    // In turn: no link, empty link, no code, empty code, a code that is not a whole number, a
    // boolean code, a link that is an object, and an array instead of an object.
    const QByteArray answers[] = {
        "{\"code\": \"12\"}",
        "{\"short_url\": \"\", \"code\": \"12\"}",
        "{\"short_url\": \"https://p.example/x1\"}",
        "{\"short_url\": \"https://p.example/x1\", \"code\": \"\"}",
        "{\"short_url\": \"https://p.example/x1\", \"code\": 1.5}",
        "{\"short_url\": \"https://p.example/x1\", \"code\": true}",
        "{\"short_url\": {\"href\": \"https://p.example/x1\"}, \"code\": \"12\"}",
        "[\"https://p.example/x1\"]",
    };
    for (const QByteArray& body : answers) {
        SCOPED_TRACE(body.constData());
        answerJson(playlistPath() + QStringLiteral("upload"), body);
        const Boxes boxes = failingUpload();
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Could not parse server reply")});
        // The box text is the whole reply as received.
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(body)});
    }
}

// A whole number is a code as well: shown in decimal.
TEST_F(PartyServiceTest, AWholeNumberIsTheCodeInDecimal)
{
    answerJson(playlistPath() + QStringLiteral("upload"), "{\"short_url\": \"https://p.example/x1\", \"code\": 4711}");
    int result = 0;
    auto dialog = upload(result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(label(*dialog, "_partyCodeLabel"), QStringLiteral("Party code: 4711"));
    // A successful numeric code also leads to a drawn QR image.
    EXPECT_FALSE(dialog->findChild<QRWidget*>()->getImage().isNull());
}

// Show mode reads the party's name too: text, shown as it is.
TEST_F(PartyServiceTest, ShowModeShowsTheNameAsPlainTextAndRefusesOneOfAnotherType)
{
    // The name holds markup that must show as literal text.
    answerJson(playlistPath(), "{\"is_actived\": true, \"short_url\": \"https://p.example/s\", \"code\": \"9\", "
                               "\"name\": \"<b>Beach</b><img src=x>\"}");
    {
        party_upload_widget dialog(true, nullptr);
        dialog.show();
        ASSERT_TRUE(settle(dialog));
        ASSERT_TRUE(dialog.isVisible());
        // Plain text format keeps the labels from rendering the reply's tags or image.
        for (const char* name : {"_uploadSuccessLabel", "_statusLabel", "_partyCodeLabel", "_masterCodeLabel"})
            EXPECT_EQ(static_cast<QLabel*>(child(dialog, name))->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(label(dialog, "_uploadSuccessLabel"), QStringLiteral("<b>Beach</b><img src=x> successfully created."));
        EXPECT_EQ(label(dialog, "_statusLabel"), QStringLiteral("<b>Beach</b><img src=x> with ORVANE Master."));
    }
    // A name that is a number, an array or null is refused with the parse box.
    for (const QByteArray& name : {QByteArray("42"), QByteArray("[\"x\"]"), QByteArray("null")}) {
        SCOPED_TRACE(name.constData());
        answerJson(playlistPath(), "{\"is_actived\": true, \"short_url\": \"https://p.example/s\", \"code\": \"9\", "
                                   "\"name\": " + name + "}");
        Boxes boxes;
        ScriptedModals modals({boxes.okStep()});
        party_upload_widget dialog(true, nullptr);
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Could not parse server reply")});
    }
}

// A long link is drawn at the size it needs; one longer than any QR code
// holds shows the success view with the reason in the code's place, and
// nothing to print or save.
TEST_F(PartyServiceTest, ALongLinkIsDrawnLargerAndOneTooLongSaysSo)
{
    // A link of 1020 bytes: longer than the usual short link but still drawable.
    const QByteArray longLink = "https://p.example/x?" + QByteArray(1000, 'a');
    answerJson(playlistPath() + QStringLiteral("upload"), "{\"short_url\": \"" + longLink + "\", \"code\": \"7\"}");
    {
        int result = 0;
        auto dialog = upload(result);
        EXPECT_EQ(result, -1);
        auto* code = dialog->findChild<QRWidget*>();
        EXPECT_TRUE(code->failure().isEmpty());
        EXPECT_GT(code->getImage().width(), 150);
        // The widget grows to the image, so the larger code is not clipped.
        EXPECT_GE(code->width(), code->getImage().width());
        EXPECT_TRUE(child(*dialog, "_printPushButton")->isEnabled());
        EXPECT_TRUE(child(*dialog, "_savePushButton")->isEnabled());
        // Read back at four pixels a module (the drawn one has one or two).
        const QImage picture = code->getImage();
        // Fast transformation keeps modules as hard-edged squares, and the white padding gives the
        // decoder a quiet zone; the check only runs when zbar is available.
        const QImage larger = picture.scaled(picture.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (party_test::zbar())
            EXPECT_EQ(party_test::decodeImage(party_test::padWhite(larger, 16), longLink), longLink);
    }
    // 3020 bytes: the link the widget refuses to draw.
    const QByteArray tooLong = "https://p.example/x?" + QByteArray(3000, 'a');
    answerJson(playlistPath() + QStringLiteral("upload"), "{\"short_url\": \"" + tooLong + "\", \"code\": \"7\"}");
    int result = 0;
    auto dialog = upload(result);
    EXPECT_EQ(result, -1);
    auto* code = dialog->findChild<QRWidget*>();
    EXPECT_TRUE(code->isVisible());
    EXPECT_TRUE(code->getImage().isNull());
    EXPECT_EQ(code->failure(), QStringLiteral("The link is too long to be drawn as a QR code."));
    EXPECT_FALSE(child(*dialog, "_printPushButton")->isEnabled());
    EXPECT_FALSE(child(*dialog, "_savePushButton")->isEnabled());
    // The party code still shows, since only the drawing failed.
    EXPECT_EQ(label(*dialog, "_partyCodeLabel"), QStringLiteral("Party code: 7"));
}

TEST_F(PartyServiceTest, WithoutAddressNothingIsSent)
{
    // With no address, neither mode may contact any server.
    qunsetenv("ORVANE_PARTY_URL");
    {
        const Boxes boxes = failingUpload();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The party service is not set up.")});
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Party service")});
    }
    {
        Boxes boxes;
        ScriptedModals modals({boxes.okStep()});
        party_upload_widget dialog(true, nullptr);
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The party service is not set up.")});
        EXPECT_EQ(dialog.uploadStage(), 3);
    }
    // Zero connections proves that not even a TLS handshake was attempted.
    EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(PartyServiceTest, PartyUserIdIsMadeOnceAndKept)
{
    auto* settings = dj::settings_manager::instance();
    // Clearing the setting makes the constructor generate a new id.
    settings->set_property(dj::SETTINGS_general, QStringLiteral("party-uid"), QString());
    QString first;
    {
        party_upload_widget dialog(false, nullptr);
        first = settings->get_property(dj::SETTINGS_general, QStringLiteral("party-uid"));
    }
    // 37 characters in the regex's 8-4-4-4-4-8 hex grouping, with a 4 and an 8 leading the third
    // and fourth groups.
    EXPECT_EQ(first.size(), 37);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-8[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{8}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    // The upload must use the generated id as its path, so the lookup is answered there.
    answerJson(QStringLiteral("/api/dj/") + first, "{\"uniq_code\": \"" + kMaster.toUtf8() + "\"}");
    int result = 0;
    auto dialog = upload(result);
    // The upload neither replaces nor clears the stored id.
    EXPECT_EQ(settings->get_property(dj::SETTINGS_general, QStringLiteral("party-uid")), first);
    ASSERT_FALSE(server->requests().isEmpty());
    EXPECT_EQ(server->requests().first().target, "/api/dj/" + first.toUtf8());
}

}  // namespace party_service_test
