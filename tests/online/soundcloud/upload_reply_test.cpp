// How the upload reads the service's answer, and when it refuses to send:
// the answer table, an untrusted certificate, no or no secure API address.
#include "upload_fixture.h"

#include "support/debug_lines.h"

#include <QtCore/QCoreApplication>

namespace orvane::test {
namespace {

using Answer = LoopbackHttpServer::Answer;

// Builds a JSON answer, 201 unless told otherwise. The content type has no charset parameter,
// unlike the fixture's answerJson.
Answer json(const QByteArray& body, int status = 201)
{
    Answer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = body;
    return answer;
}

class UploadReplyTest : public UploadFixture {};

TEST_F(UploadReplyTest, TheAnswerGivesTheResult)
{
    const QString link = QStringLiteral("https://127.0.0.1/jane/friday-mix");
    const QString unreadable = QStringLiteral("Link not found");
    const QString tooLarge = QStringLiteral("The answer of SoundCloud is too large.");
    Answer html;
    html.contentType = "text/html";
    html.body = "<html><body>Welcome</body></html>";
    // Valid JSON with a usable link, padded with 1536 × 1024 = 1,572,864 'x' bytes, so that only
    // its size can make it fail.
    QByteArray large = R"({"permalink_url":"https://127.0.0.1/big","pad":")" + QByteArray(1536 * 1024, 'x') + "\"}";
    Answer largeChunked = json(large, 200);
    // A chunked answer announces no Content-Length. Getting the same message shows that the size
    // is also limited on the bytes actually received.
    largeChunked.chunked = true;
    struct Case {
        const char* what;
        const char* sharing;
        Answer answer;
        bool result;
        QString message;
    };
    // The secret is appended as "/secret" only when the sharing reads as private, whatever its
    // case; for example, "PRIVATE" gives link + "/s-Q7". A public track ignores the secret even
    // when it has the wrong type (7). A private track whose secret is an array fails. For a
    // private track, a zero byte ends the answer, so the secret after it is never read and the
    // link alone comes back.
    const Case cases[] = {
        {"public with a link", "public", json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})"), true, link},
        {"private with a secret", "private",
         json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix","secret_token":"s-Q7"})"), true,
         link + QStringLiteral("/s-Q7")},
        {"private in capitals", "PRIVATE",
         json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix","secret_token":"s-Q7"})"), true,
         link + QStringLiteral("/s-Q7")},
        {"private without a secret", "Private", json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})"), true,
         link},
        {"public never gets the secret", "public",
         json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix","secret_token":"s-Q7"})"), true, link},
        {"no link", "public", json(R"({"id":81723,"title":"Friday mix"})"), false, unreadable},
        {"an array", "public", json(R"(["https://127.0.0.1/x"])"), false, unreadable},
        {"a web page", "public", html, false, unreadable},
        {"an empty link", "public", json(R"({"permalink_url":""})"), false, unreadable},
        {"a number for the link", "public", json(R"({"permalink_url":81723})"), false, unreadable},
        {"an object for the link", "public", json(R"({"permalink_url":{"href":"https://127.0.0.1/x"}})"), false,
         unreadable},
        {"no JSON", "public", json(R"({"permalink_url":"https://127.0.0.1/x")"), false, unreadable},
        {"an empty answer", "public", json(""), false, unreadable},
        {"a private track's secret of another type", "private",
         json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix","secret_token":["s"]})"), false, unreadable},
        {"a public track's secret is not read", "public",
         json(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix","secret_token":7})"), true, link},
        {"a zero byte ends the answer", "private",
         json(QByteArray(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})") + '\0'
              + R"(,"secret_token":"s-Q7"}{{{)"),
         true, link},
        {"UTF-8 in the link", "public", json("{\"permalink_url\":\"https://127.0.0.1/zo\xc3\xab\"}"), true,
         QStringLiteral("https://127.0.0.1/zo\u00eb")},
        {"status 500", "public", json(R"({"permalink_url":"https://127.0.0.1/x"})", 500), false,
         QStringLiteral("SoundCloud answered with status 500.")},
        {"status 404", "public", json(R"({"permalink_url":"https://127.0.0.1/x"})", 404), false,
         QStringLiteral("SoundCloud answered with status 404.")},
        {"1.5 MiB answer", "public", json(large, 200), false, tooLarge},
        {"1.5 MiB answer in chunks", "public", largeChunked, false, tooLarge},
    };
    // One 64 KiB recording serves every case.
    const QString audio = makeFile(QStringLiteral("rec.ogg"), 64 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the answer on the same server.
        server->answer(QStringLiteral("/tracks.json"), c.answer);
        auto bag = bagFor(audio, QString::fromLatin1(c.sharing));
        // Captures the debug lines logged during this case, which are checked below.
        DebugLines lines;
        EXPECT_EQ(upload(bag.get()), std::make_pair(c.result, c.message));
        // The OAuth token must never reach the log, whether the upload succeeds or fails.
        for (const QString& line : DebugLines::lines())
            EXPECT_FALSE(line.contains(QLatin1String("tok-secret-4711"))) << line.toStdString();
        // QStringList::contains matches whole lines, so every failure must log a line that is
        // exactly "upload error:".
        if (!c.result) {
            EXPECT_TRUE(DebugLines::lines().contains(QStringLiteral("upload error:")))
                << DebugLines::lines().join('\n').toStdString();
        }
    }
}

TEST_F(UploadReplyTest, AWebPageIsLoggedAsUnreadableAndIsAFailure)
{
    Answer html;
    html.contentType = "text/html";
    html.body = "<html>not json</html>";
    server->answer(QStringLiteral("/tracks.json"), html);
    auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 1024));
    DebugLines lines;
    EXPECT_EQ(upload(bag.get()), std::make_pair(false, QStringLiteral("Link not found")));
    // A body that is not JSON gives a logged line with exactly this text.
    EXPECT_TRUE(DebugLines::lines().contains(QStringLiteral("error parsing sjonResult")));
}

// A redirect is not followed: the track was not created.
TEST_F(UploadReplyTest, ARedirectIsAFailureAndIsNotFollowed)
{
    // A second trusted server that the Location header points to. Its connection count shows
    // whether the redirect was followed.
    LoopbackHttpServer elsewhere(TestCertificates::trusted().serverConfiguration());
    elsewhere.answer(QStringLiteral("/tracks.json"), json(R"({"permalink_url":"https://127.0.0.1/x"})"));
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // An empty body: only the status and the Location header matter.
        Answer redirect = json({}, status);
        redirect.headers = {{"Location", elsewhere.url(QStringLiteral("/tracks.json?client_id=x")).toEncoded()}};
        server->answer(QStringLiteral("/tracks.json"), redirect);
        auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 32 * 1024));
        EXPECT_EQ(upload(bag.get()),
                  std::make_pair(false, QStringLiteral("SoundCloud redirected the request to another address "
                                                       "(status %1); it was not followed.")
                                            .arg(status)));
    }
    // Lets any pending connection reach `elsewhere` before its count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere.connectionCount(), 0);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(UploadReplyTest, AnUntrustedCertificateFailsBeforeAnythingIsSent)
{
    // Certificates whose authority this process does not trust.
    const TestCertificates& stranger = TestCertificates::untrusted();
    ASSERT_TRUE(stranger.isValid()) << stranger.failure().toStdString();
    LoopbackHttpServer impostor(stranger.serverConfiguration());
    useApiHost(impostor.url());
    auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 32 * 1024));
    DebugLines lines;
    EXPECT_EQ(upload(bag.get()),
              std::make_pair(false, QStringLiteral("The certificate of SoundCloud is not trusted.")));
    EXPECT_TRUE(impostor.requests().isEmpty());
    const QStringList& logged = DebugLines::lines();
    // The handler logs its own line, exactly as given here, and the next line must start with "ssl
    // error: ".
    const qsizetype handler = logged.indexOf(QStringLiteral("---ERROR in UploadManager: sslErrorHandler: "));
    ASSERT_GE(handler, 0) << logged.join('\n').toStdString();
    ASSERT_LT(handler + 1, logged.size());
    EXPECT_TRUE(logged[handler + 1].startsWith(QLatin1String("ssl error: "))) << logged[handler + 1].toStdString();
    // The line must be longer than the prefix, so an actual error description follows it.
    EXPECT_GT(logged[handler + 1].size(), QStringLiteral("ssl error: ").size());
}

// Without an API address, or with one that is not secure, no socket is
// opened and the result comes at once.
TEST_F(UploadReplyTest, NoUsableAddressSendsNothing)
{
    // An answer is ready, so a request that wrongly went out would succeed, and the connection
    // count would show it.
    answerJson(R"({"permalink_url":"https://127.0.0.1/x"})");
    auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 32 * 1024));
    const QString notHttps = QStringLiteral("SoundCloud's address is not an https address.");
    const std::pair<QByteArray, QString> addresses[] = {
        {QByteArray(), QStringLiteral("SoundCloud is not set up.")},
        {"http://example.invalid:" + QByteArray::number(server->port()), notHttps},
        {"ftp://127.0.0.1:" + QByteArray::number(server->port()), notHttps},
    };
    for (const auto& [address, why] : addresses) {
        SCOPED_TRACE(address.toStdString());
        if (address.isEmpty())
            qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
        else
            qputenv("ORVANE_SOUNDCLOUD_API_URL", address);
        // The uploader is used directly rather than through upload(), so that the assertion right
        // after UploadTrack() shows the result arrived inside that call, without waiting.
        TrackUploader uploader(nullptr, bag.get());
        QSignalSpy finished(&uploader, &TrackUploader::uploadFinished);
        DebugLines lines;
        uploader.UploadTrack();
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.at(0).at(0).toBool(), false);
        EXPECT_EQ(finished.at(0).at(1).toString(), why);
        // Each refusal logs at least one line.
        EXPECT_FALSE(DebugLines::lines().isEmpty());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server->connectionCount(), 0);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(UploadReplyTest, PlainHttpReachesAServerOnThisMachine)
{
    // A server without a TLS configuration, so it speaks plain HTTP on loopback.
    LoopbackHttpServer plain;
    plain.answer(QStringLiteral("/tracks.json"), json(R"({"permalink_url":"http://127.0.0.1/plain"})"));
    useApiHost(plain.url());
    auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 4096));
    EXPECT_EQ(upload(bag.get()), std::make_pair(true, QStringLiteral("http://127.0.0.1/plain")));
    EXPECT_EQ(plain.requests().size(), 1);
}

TEST(UploadEndpointTest, TheEndpointIsTheTracksPathOnTheApiHostWithTheClientId)
{
    // Without the variable there is no endpoint at all.
    qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
    EXPECT_TRUE(SERVER().isEmpty());
    // The surrounding spaces and the trailing slash are dropped, and /tracks.json plus the
    // client_id query are added.
    qputenv("ORVANE_SOUNDCLOUD_API_URL", " https://api.example.test:8443/ ");
    EXPECT_EQ(SERVER(), QUrl(QStringLiteral("https://api.example.test:8443/tracks.json?client_id=3f1a9c0e7d2b5a8461c0f9e3b7d2a580")));
    // Unset again so that later tests start without the variable.
    qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
}

TEST(CommandLineInfoTest, StoresReplacesAndComparesNamesExactly)
{
    CommandLineInfo bag;
    // An unset name reads as an empty string, not a null one.
    EXPECT_EQ(bag.getProperty(TRACK_TITLE), QStringLiteral(""));
    EXPECT_FALSE(bag.getProperty(TRACK_TITLE).isNull());
    bag.setProperty(TRACK_TITLE, QStringLiteral("first"));
    // A second set replaces the first value rather than adding another.
    bag.setProperty(TRACK_TITLE, QStringLiteral("second"));
    EXPECT_EQ(bag.getProperty(TRACK_TITLE), QStringLiteral("second"));
    // "TRACK[TITLE]" finds nothing; names are looked up exactly as given.
    EXPECT_EQ(bag.getProperty(QStringLiteral("TRACK[TITLE]")), QStringLiteral(""));
}

}  // namespace
}  // namespace orvane::test
