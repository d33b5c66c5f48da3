// One table of hostile replies (a slow drip, silence, a web page, damaged
// JSON, members of the wrong type, markup in a text), each served by a
// loopback HTTPS server to every online client in turn: the account client
// as the connect page shows it, the track upload, and the party dialog at its
// first request and at its upload request. Each row ends with its message and
// no success, after the time the test's limit allows (the drip and the
// silence) or at once; the markup row ends in success with the text shown as
// it is, never drawn as markup.
#include "app/base/settings_manager.h"
#include "app/vocabulary/vocabulary.h"
#include "library/db/playlist_database.h"
#include "online/connect/connect_page_fixture.h"
#include "online/net/time_limit.h"
#include "online/party_upload_widget.h"
#include "online/qr_widget.h"
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/track_uploader.h"
#include "online/soundcloud/upload_fields.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"
#include "support/scripted_modals.h"
#include "support/test_certificates.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace hostile_replies {

using orvane::test::ConnectPageFixture;
using orvane::test::LoopbackHttpServer;
using orvane::test::ScriptedModals;
using orvane::test::TestCertificates;
using Answer = LoopbackHttpServer::Answer;

// The time limit of the tests' requests while a row needs it: short, so that
// the drip and the silence end soon; the other rows keep the default.
constexpr int kTestLimitMs = 2000;
// How long a run may take before the test gives up on it. At 60000 ms it lies well above the
// latest end a timed row may have (2000 + 30000 = 32000 ms), so a slow row fails in
// expectEndedInTime with its numbers rather than as an end that never came.
constexpr int kWaitMs = 60000;
// How much later than its limit a request may end on a loaded machine.
constexpr qint64 kLateMs = 30000;
// A bold tag and an image tag. Each client must give this text back byte for byte as plain text,
// and any rich-text rendering would lose or change it.
const QByteArray kMarkup = "<b>x</b><img src=x>";

// The enumerators run in table order. Their int values, 0 to 6, make each row's access token
// distinct in the account test.
enum class Reply { SlowDrip, Silence, WebPage, BadJson, NumberForText, ListForLink, Markup };

// One row of the table: the reply the server gives and the name SCOPED_TRACE prints when an
// expectation of that row fails.
struct Row {
    Reply reply;
    const char* name;
};

// The table every client goes through.
const Row kTable[] = {
    {Reply::SlowDrip, "slow drip: one byte every 250 ms"},
    {Reply::Silence, "silence: the request read, never answered"},
    {Reply::WebPage, "a web page"},
    {Reply::BadJson, "damaged JSON"},
    {Reply::NumberForText, "a number where the client reads text"},
    {Reply::ListForLink, "a list where the client reads a link"},
    {Reply::Markup, "markup in a text"},
};

// Only these two rows depend on the time limit. Every other row must end as soon as its answer
// arrives.
bool timed(Reply reply) { return reply == Reply::SlowDrip || reply == Reply::Silence; }

// Builds a JSON answer with the given status, 200 unless a caller passes another, such as 201 for
// the track upload.
Answer json(const QByteArray& body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = body;
    return answer;
}

// The row's answer; `good` is a complete answer of the endpoint (what the
// drip trickles), `numberForText`, `listForLink` and `markup` the endpoint's
// answers with those faults.
Answer answerFor(Reply reply, const QByteArray& good, const QByteArray& numberForText, const QByteArray& listForLink,
                 const QByteArray& markup, int status = 200)
{
    switch (reply) {
    // The drip sends the complete good body, only slowly: one byte per chunk every 250 ms. The
    // account body is 79 bytes, so it would take nearly 20 s to arrive, far past the 2000 ms limit
    // that ends the request first.
    case Reply::SlowDrip: {
        Answer drip = json(good, status);
        drip.chunked = true;
        drip.chunkPauseMs = 250;
        drip.chunkBytes = 1;
        return drip;
    }
    // The server reads the request and never writes anything back, so status and content type play
    // no part here.
    case Reply::Silence: {
        Answer silent;
        silent.silent = true;
        return silent;
    }
    // A page with the endpoint's own success status but an HTML body, so the status alone cannot
    // tell the client the answer is unusable.
    case Reply::WebPage: {
        Answer page;
        page.status = status;
        page.contentType = "text/html";
        page.body = "<html><body><h1>Welcome</h1><p>Please sign in to continue.</p></body></html>";
        return page;
    }
    // Keeps the first half of the good body, rounded down. For the 79-byte account body, left(39)
    // cuts inside a string value, so the JSON is unterminated.
    case Reply::BadJson:
        return json(good.left(good.size() / 2), status);
    case Reply::NumberForText:
        return json(numberForText, status);
    case Reply::ListForLink:
        return json(listForLink, status);
    case Reply::Markup:
        return json(markup, status);
    }
    // Each of the seven cases returns, so this line only keeps every path of the function
    // returning a value.
    return json(good);
}

// Sets the short limit for a timed row, the default for the others.
void limitFor(Reply reply) { dj::online::setAnswerTimeLimitMs(timed(reply) ? kTestLimitMs : 0); }

// A timed row may end up to 50 ms before its limit, allowing for timer granularity, and up to
// kLateMs after it. With a 2000 ms limit the accepted window is [1950, 32000) ms. An untimed row
// must end within kLateMs.
void expectEndedInTime(Reply reply, qint64 elapsedMs, int limitMs)
{
    if (timed(reply)) {
        EXPECT_GE(elapsedMs, limitMs - 50);
        EXPECT_LT(elapsedMs, limitMs + kLateMs);
    } else {
        EXPECT_LT(elapsedMs, kLateMs);
    }
}

// ------------------------------------------------ the account client, shown by the connect page

class AccountThroughConnectPage : public ConnectPageFixture {
protected:
    // Resets the limit to the default before the fixture tears down, so a timed row's short limit
    // cannot reach later tests.
    void TearDown() override
    {
        dj::online::setAnswerTimeLimitMs(0);
        ConnectPageFixture::TearDown();
    }
    // Looked up again on every call because each row destroys its page and builds a new one.
    QLabel* label() const { return page->findChild<QLabel*>(QStringLiteral("_userNameLabel")); }
};

TEST_F(AccountThroughConnectPage, EachHostileReplyEndsWithItsMessage)
{
    const QByteArray good = R"({"kind":"user","id":5,"username":"Jane","avatar_url":"https://127.0.0.1/a.png"})";
    // The one message every non-timed failing row must show, whatever its fault.
    const QString unreadable = QStringLiteral("The answer of SoundCloud could not be read.");
    // Built from kTestLimitMs itself, because the account request's limit does not grow the way
    // the upload's does.
    const QString late = dj::online::notInTimeText(QStringLiteral("SoundCloud"), kTestLimitMs);
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        // Set before the row's page and request are made.
        limitFor(row.reply);
        server->answer(QStringLiteral("/me.json"),
                       answerFor(row.reply, good, R"({"kind":"user","id":5,"username":42})",
                                 R"({"kind":"user","id":5,"username":"Jane","avatar_url":["https://127.0.0.1/a.png"]})",
                                 R"({"kind":"user","id":5,"username":")" + kMarkup + "\"}"));
        // A new page for each row, so no connection state from the previous row carries over.
        makePage();
        page->prepareLogin();
        SoundCloudManager* client = page->getSoundCloudWidget()->manager();
        QSignalSpy failed(client, &SoundCloudManager::RequestFailed);
        QElapsedTimer clock;
        clock.start();
        // The argument is a sign-in address whose fragment carries an access token ending in the
        // row's number.
        client->SendRequestForProfile(server->url(QStringLiteral("/desktop?code=1#access_token=T-%1").arg(int(row.reply))));
        // The label becomes non-empty on failure (the message) and on success (the user name), so
        // this condition ends every row, good or bad.
        const bool ended = QTest::qWaitFor([&] { return page->isConnected() || !label()->text().isEmpty(); }, kWaitMs);
        const qint64 elapsed = clock.elapsed();
        ASSERT_TRUE(ended);
        // Checked on every row, so neither a message nor a user name is ever interpreted as
        // markup.
        EXPECT_EQ(label()->textFormat(), Qt::PlainText);
        if (row.reply == Reply::Markup) {
            EXPECT_TRUE(page->isConnected());
            EXPECT_EQ(label()->text(), QString::fromLatin1(kMarkup));
            EXPECT_TRUE(failed.isEmpty());
        } else {
            // Both the page and its record must say disconnected.
            EXPECT_FALSE(page->isConnected());
            EXPECT_FALSE(page->record().connected);
            EXPECT_EQ(label()->text(), timed(row.reply) ? late : unreadable);
            // Exactly one failure signal, and its first argument is the very text the label shows.
            ASSERT_EQ(failed.size(), 1);
            EXPECT_EQ(failed.at(0).at(0).toString(), label()->text());
            expectEndedInTime(row.reply, elapsed, kTestLimitMs);
        }
        // Destroys the page before the next row's makePage.
        page.reset();
    }
}

TEST_F(AccountThroughConnectPage, TheDefaultLimitIsOnEveryAccountRequest)
{
    // A limit of 0 means the default.
    dj::online::setAnswerTimeLimitMs(0);
    makePage();
    page->prepareLogin();
    SoundCloudManager* client = page->getSoundCloudWidget()->manager();
    client->SendRequestForProfile(QStringLiteral("tok"));
    client->SendRequestForConnections(QStringLiteral("tok"));
    client->SendRequestForAvatar(avatarUrl());
    // Nothing answers these three requests in the time between sending and this line, so exactly
    // the three replies are still children of the client.
    const QList<QNetworkReply*> replies = client->findChildren<QNetworkReply*>();
    ASSERT_EQ(replies.size(), 3);
    for (QNetworkReply* reply : replies)
        EXPECT_EQ(dj::online::timeLimitOf(reply), 30000);
}

// ------------------------------------------------ the track upload

class TrackUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the loopback server; the environment variable then points the uploader's API at
        // it.
        ASSERT_TRUE(orvane::test::startTrustedServer(server));
        qputenv("ORVANE_SOUNDCLOUD_API_URL", server->url().toEncoded());
        ASSERT_TRUE(folder.isValid());
        recording = folder.filePath(QStringLiteral("rec.ogg"));
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 64 KiB recording. uploadTimeLimitMs grows with the body size, and the expectations
        // below rely on this size.
        file.write(QByteArray(64 * 1024, 'r'));
    }
    void TearDown() override
    {
        // Restores the default limit and removes the API address so other tests use neither.
        dj::online::setAnswerTimeLimitMs(0);
        qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
    }

    std::unique_ptr<LoopbackHttpServer> server;
    QTemporaryDir folder;
    QString recording;
};

TEST_F(TrackUpload, EachHostileReplyEndsWithItsMessage)
{
    const QByteArray good = R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})";
    // The uploader's message for any answer it cannot read.
    const QString unreadable = QStringLiteral("Link not found");
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        limitFor(row.reply);
        // Status 201 for every row that sends one, so only the body differs from a good answer.
        server->answer(QStringLiteral("/tracks.json"),
                       answerFor(row.reply, good, R"({"permalink_url":42})",
                                 R"({"permalink_url":["https://127.0.0.1/jane/friday-mix"]})",
                                 R"({"permalink_url":")" + kMarkup + "\"}", 201));
        CommandLineInfo bag;
        bag.setProperty(OAUTH_TOKEN, QStringLiteral("tok"));
        bag.setProperty(ASSET_DATA, recording);
        bag.setProperty(TRACK_SHARING, QString::fromLatin1(PUBLIC));
        // Built per row on the stack without a parent, so each row starts a new uploader.
        TrackUploader uploader(nullptr, &bag);
        QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
        QElapsedTimer clock;
        clock.start();
        uploader.UploadTrack();
        // The signal may already have been emitted inside UploadTrack; checking the spy first
        // avoids waiting the full kWaitMs for a second emission.
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(kWaitMs));
        const qint64 elapsed = clock.elapsed();
        ASSERT_EQ(finished.size(), 1);
        const bool result = finished.at(0).at(0).toBool();
        const QString message = finished.at(0).at(1).toString();
        // The upload's own limit, which is the answer limit plus an allowance for the body.
        const int limit = dj::online::uploadTimeLimitMs(64 * 1024);
        if (row.reply == Reply::Markup) {
            EXPECT_TRUE(result);
            EXPECT_EQ(message, QString::fromLatin1(kMarkup));
            // The markup row skips the failure and timing checks below.
            continue;
        }
        EXPECT_FALSE(result);
        if (timed(row.reply)) {
            // For 64 KiB the allowance is 2000 ms: 2000 + 2000 = 4000 ms here, just as the default
            // test sees 30000 + 2000 = 32000 ms.
            EXPECT_EQ(limit, kTestLimitMs + 2000);
            EXPECT_EQ(message, dj::online::notInTimeText(QStringLiteral("SoundCloud"), limit));
        } else {
            EXPECT_EQ(message, unreadable);
        }
        // Measured against the grown limit, not kTestLimitMs.
        expectEndedInTime(row.reply, elapsed, limit);
    }
}

// ------------------------------------------------ the party dialog

const QString kUid = QStringLiteral("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
// The code the first request's answer carries; partyPath is built from it.
const QByteArray kMaster = "M4st3r";

// One message box as the run met it: its title, its text and the format it drew the text in.
struct Box {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// An upload run of the party dialog: the boxes met (each answered with OK),
// the time from the Upload button to the end, and the success view's code.
struct PartyRun {
    std::vector<Box> boxes;
    qint64 elapsedMs = 0;
    bool success = false;
    QString code;
    Qt::TextFormat codeFormat = Qt::AutoText;
};

class PartyDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The certificates are trusted in this process, so the dialog's HTTPS client accepts the
        // loopback server.
        const TestCertificates& certificates = TestCertificates::trusted();
        ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
        certificates.trustInThisProcess();
        server = std::make_unique<LoopbackHttpServer>(certificates.serverConfiguration());
        ASSERT_TRUE(server->isListening());
        qputenv("ORVANE_PARTY_URL", server->url(QStringLiteral("/api/")).toEncoded());
        // The stored uid is what makes firstPath /api/dj/ followed by kUid.
        dj::settings_manager::instance()->set_property(dj::SETTINGS_general, QStringLiteral("party-uid"), kUid);
        // Good answers for all three stages. A test that replaces one stage's answer still gets
        // good answers from the others.
        server->answer(firstPath(), json(R"({"uniq_code": ")" + kMaster + "\"}"));
        server->answer(partyPath(), json(R"({"is_actived": false})"));
        server->answer(uploadPath(), json(R"({"short_url": "https://p.example/x1", "code": "4711"})"));
        // Empties the track list of playlist 0.
        dj::dbase::HPlaylistDatabase::getInstance()->setTrackList(0, {});
    }
    void TearDown() override
    {
        dj::online::setAnswerTimeLimitMs(0);
        qunsetenv("ORVANE_PARTY_URL");
    }

    static QString firstPath() { return QStringLiteral("/api/dj/") + kUid; }
    static QString partyPath() { return QStringLiteral("/api/") + QString::fromLatin1(kMaster) + QStringLiteral("/playlist/"); }
    static QString uploadPath() { return partyPath() + QStringLiteral("upload"); }

    template <typename T>
    static T* child(dj::party_upload_widget& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }

    // An upload run from the Upload button until the dialog closes or shows
    // its success view.
    PartyRun upload()
    {
        PartyRun run;
        // Each message box is recorded and then closed with OK, so the run never blocks on a
        // modal.
        ScriptedModals modals({{"QMessageBox", [&run](QWidget* modal) {
                                    auto* box = static_cast<QMessageBox*>(modal);
                                    run.boxes.push_back({box->windowTitle(), box->text(), box->textFormat()});
                                    box->button(QMessageBox::Ok)->click();
                                }}});
        dj::party_upload_widget dialog(false, nullptr);
        dialog.show();
        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(dialog, "_startUploadPushButton")->click();
        // A failure closes the dialog; success shows the OK button of the success view. EXPECT
        // rather than ASSERT, so the run still returns what it collected.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !dialog.isVisible() || child<QPushButton>(dialog, "_okPushButton")->isVisible(); }, kWaitMs));
        run.elapsedMs = clock.elapsed();
        // Still visible here means the success view was reached.
        run.success = dialog.isVisible();
        run.code = child<QLabel>(dialog, "_partyCodeLabel")->text();
        run.codeFormat = child<QLabel>(dialog, "_partyCodeLabel")->textFormat();
        return run;
    }

    std::unique_ptr<LoopbackHttpServer> server;
};

// The failure boxes: the time limit's own, else the dialog's box for an
// answer it cannot read.
void expectFailureBox(Reply reply, const PartyRun& run)
{
    EXPECT_FALSE(run.success);
    // Exactly one box per failing run, drawn as plain text.
    ASSERT_EQ(run.boxes.size(), 1u);
    const Box& box = run.boxes.front();
    EXPECT_EQ(box.format, Qt::PlainText);
    if (timed(reply)) {
        EXPECT_EQ(box.title, QStringLiteral("Party service"));
        EXPECT_EQ(box.text, dj::online::notInTimeText(QStringLiteral("The party service"), kTestLimitMs));
    } else {
        EXPECT_EQ(box.title, QStringLiteral("Could not parse server reply"));
        // Only the title is fixed for unreadable answers; the text differs between rows.
        EXPECT_FALSE(box.text.isEmpty());
    }
    expectEndedInTime(reply, run.elapsedMs, kTestLimitMs);
}

TEST_F(PartyDialog, EachHostileReplyToTheFirstRequestEndsWithItsMessage)
{
    const QByteArray good = R"({"uniq_code": ")" + kMaster + "\"}";
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        limitFor(row.reply);
        server->answer(firstPath(), answerFor(row.reply, good, R"({"uniq_code": 4711})", R"({"uniq_code": ["abc"]})",
                                              R"({"uniq_code": ")" + kMarkup + "\"}"));
        // Counted before the run, so only this row's requests are measured.
        const qsizetype before = server->requests().size();
        const PartyRun run = upload();
        // A private id is part of an address: markup is no id, and the dialog
        // says it cannot read the answer, showing it as text.
        expectFailureBox(row.reply, run);
        // The empty check is needed because an ASSERT failure in expectFailureBox returns only
        // from that helper, and front() on an empty vector would follow.
        if (row.reply == Reply::Markup && !run.boxes.empty())
            EXPECT_TRUE(run.boxes.front().text.contains(QString::fromLatin1(kMarkup)));
        // A failed first request makes the dialog send no further request.
        EXPECT_EQ(server->requests().size() - before, 1);
    }
}

TEST_F(PartyDialog, EachHostileReplyToTheUploadEndsWithItsMessage)
{
    const QByteArray good = R"({"short_url": "https://p.example/x1", "code": "4711"})";
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        limitFor(row.reply);
        server->answer(uploadPath(),
                       answerFor(row.reply, good, R"({"short_url": 42, "code": "4711"})",
                                 R"({"short_url": ["https://p.example/x1"], "code": "4711"})",
                                 R"({"short_url": "https://p.example/x1", "code": ")" + kMarkup + "\"}"));
        const PartyRun run = upload();
        // Markup in the code is no fault: the success view shows it as plain text after its
        // prefix.
        if (row.reply == Reply::Markup) {
            EXPECT_TRUE(run.success);
            EXPECT_TRUE(run.boxes.empty());
            EXPECT_EQ(run.codeFormat, Qt::PlainText);
            EXPECT_EQ(run.code, QStringLiteral("Party code: ") + QString::fromLatin1(kMarkup));
            continue;
        }
        expectFailureBox(row.reply, run);
    }
}

TEST_F(PartyDialog, TheDefaultLimitIsOnEveryRequestAndTheUploadsGrowsWithItsBody)
{
    dj::online::setAnswerTimeLimitMs(0);
    Answer silent;
    silent.silent = true;
    // The first request is never answered, so its reply is still pending when the children are
    // counted.
    server->answer(firstPath(), silent);
    dj::party_upload_widget dialog(false, nullptr);
    dialog.show();
    child<QPushButton>(dialog, "_startUploadPushButton")->click();
    const QList<QNetworkReply*> replies = dialog.findChildren<QNetworkReply*>();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(dj::online::timeLimitOf(replies.front()), 30000);
    // With the default limit, 64 KiB raises the upload's limit by 2000 ms.
    EXPECT_EQ(dj::online::uploadTimeLimitMs(64 * 1024), 32000);
    // Installed before Cancel is clicked, so any box that Cancel raises is answered with OK.
    ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Ok)});
    child<QPushButton>(dialog, "_cancelUploadPushButton")->click();
}

}  // namespace hostile_replies
