// The request rules every online client shares: which addresses may be
// reached, redirects, proxies, bounded answers and log lines without secrets.
#include "online/net/bounded_reader.h"
#include "online/net/request_rules.h"
#include "online/net/service_addresses.h"
#include "support/loopback_http_server.h"
#include "support/test_certificates.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace dj::online {
namespace {

using orvane::test::LoopbackHttpServer;
using orvane::test::TestCertificates;

// Upper bound on each wait for a reply's end, so a reply that never finishes fails the test
// instead of hanging it.
constexpr int kWaitMs = 60000;

TEST(RequestRulesTest, OnlySecureOrLocalAddressesAreAllowed)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example.test/tracks.json", true},
        {"HTTPS://api.example.test:8443/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.4.5.6/", true},
        {"http://[::1]:9000/api/", true},
        {"http://LOCALHOST/", true},
        {"http://api.example.test/", false},
        {"http://127.0.0.1.example.test/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
        {"/tracks.json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAllowedUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(RequestRulesTest, RequestsCarryTheirRedirectPolicyAndTimeOut)
{
    const QUrl url(QStringLiteral("https://api.example.test/me.json"));
    // Reads follow redirects only within their origin, while uploads get the manual policy and so
    // follow none; both carry the same silence time-out.
    const QNetworkRequest get = makeRequest(url, RequestKind::Get);
    EXPECT_EQ(get.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::SameOriginRedirectPolicy));
    EXPECT_EQ(get.transferTimeout(), kTransferTimeoutMs);
    const QNetworkRequest upload = makeRequest(url, RequestKind::Upload);
    EXPECT_EQ(upload.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::ManualRedirectPolicy));
    EXPECT_EQ(upload.transferTimeout(), kTransferTimeoutMs);
    EXPECT_EQ(kTransferTimeoutMs, 60000);
    // Tests shorten the silence; 0 restores the default.
    setTransferTimeoutMs(500);
    EXPECT_EQ(makeRequest(url, RequestKind::Upload).transferTimeout(), 500);
    setTransferTimeoutMs(0);
    EXPECT_EQ(makeRequest(url, RequestKind::Get).transferTimeout(), kTransferTimeoutMs);
}

TEST(RequestRulesTest, LoggedAddressesLoseQueryUserAndPrivatePieces)
{
    struct Case {
        const char* url;
        QStringList privatePieces;
        const char* logged;
    };
    // Query, user, password and fragment are dropped, and each listed private piece found in the
    // path is replaced by three dots.
    const Case cases[] = {
        {"https://api.example.test/me.json?oauth_token=T0K3N", {}, "https://api.example.test/me.json"},
        {"https://user:pw@api.example.test/a#frag", {}, "https://api.example.test/a"},
        {"https://party.example.test/api/f00dcafe/playlist/upload?x=1", {QStringLiteral("f00dcafe")},
         "https://party.example.test/api/.../playlist/upload"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loggableUrl(QUrl(QString::fromLatin1(c.url)), c.privatePieces), QString::fromLatin1(c.logged));
}

TEST(ServiceAddressesTest, TheEnvironmentNamesTheAddressElseTheBuild)
{
    // With the variable unset the built-in address is used, and an empty built-in address gives an
    // empty QUrl; a set variable wins after its surrounding spaces are trimmed.
    qunsetenv("ORVANE_TEST_SERVICE_URL");
    EXPECT_EQ(configuredUrl("ORVANE_TEST_SERVICE_URL", ""), QUrl());
    EXPECT_EQ(configuredUrl("ORVANE_TEST_SERVICE_URL", "https://built.example.test/"),
              QUrl(QStringLiteral("https://built.example.test/")));
    qputenv("ORVANE_TEST_SERVICE_URL", "  https://env.example.test/api/ ");
    EXPECT_EQ(configuredUrl("ORVANE_TEST_SERVICE_URL", "https://built.example.test/"),
              QUrl(QStringLiteral("https://env.example.test/api/")));
    qunsetenv("ORVANE_TEST_SERVICE_URL");
    // The tests' environment sets up no service.
    EXPECT_TRUE(soundcloudApiUrl().isEmpty());
    EXPECT_TRUE(soundcloudConnectUrl().isEmpty());
    EXPECT_TRUE(partyUrl().isEmpty());
}

TEST(ServiceAddressesTest, ServicePathsJoinTheBase)
{
    struct Case {
        const char* base;
        const char* path;
        const char* url;
    };
    // A base with or without a trailing slash joins a leading-slash path with a single slash, a
    // relative path lands under the base's own path, the base's query and fragment are dropped,
    // and an empty base gives an empty address.
    const Case cases[] = {
        {"https://api.example.test", "/tracks.json", "https://api.example.test/tracks.json"},
        {"https://api.example.test/", "/me.json", "https://api.example.test/me.json"},
        {"https://p.example.test/party/api/", "dj/u1", "https://p.example.test/party/api/dj/u1"},
        {"https://api.example.test/?a=b#c", "/x", "https://api.example.test/x"},
        {"", "/tracks.json", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceUrl(QUrl(QString::fromLatin1(c.base)), QString::fromLatin1(c.path)).toString().toStdString(),
                  c.url)
            << c.base << " + " << c.path;
}

// A manager following the rules, over the trusted test certificates.
class RulesRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Trust is set up in this process before any TLS request so Qt accepts the server's
        // certificate; applyRules then configures the manager that every request of the fixture
        // goes through.
        const TestCertificates& certificates = TestCertificates::trusted();
        ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
        certificates.trustInThisProcess();
        server = std::make_unique<LoopbackHttpServer>(certificates.serverConfiguration());
        applyRules(manager);
    }

    // Sends the request and waits for its end; the reply lives until the test ends.
    QNetworkReply* finish(QNetworkReply* reply)
    {
        // Parenting to replies keeps the reply alive after the test reads it, until the fixture is
        // destroyed; the spy exists before the isRunning check, and a reply already finished is
        // not waited on.
        reply->setParent(&replies);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (reply->isRunning()) {
            EXPECT_TRUE(finished.wait(kWaitMs));
        }
        return reply;
    }
    QNetworkReply* get(const QString& path)
    {
        return finish(manager.get(makeRequest(server->url(path), RequestKind::Get)));
    }

    QObject replies;
    QNetworkAccessManager manager;
    std::unique_ptr<LoopbackHttpServer> server;
};

TEST_F(RulesRequestTest, GetsFollowRedirectsOnlyWithinTheOrigin)
{
    // A second server on its own port is another origin; it does answer /me.json, so a failure
    // below means the redirect was refused, not that its target was missing.
    LoopbackHttpServer elsewhere(TestCertificates::trusted().serverConfiguration());
    elsewhere.answer(QStringLiteral("/me.json"), {200, "application/json", "{}"});
    LoopbackHttpServer::Answer toElsewhere{302, "text/html"};
    toElsewhere.headers = {{"Location", elsewhere.url(QStringLiteral("/me.json")).toEncoded()}};
    server->answer(QStringLiteral("/away"), toElsewhere);
    LoopbackHttpServer::Answer toPlain{302, "text/html"};
    // Same host and port with the scheme switched to http: a downgrade that leaves the origin.
    QUrl plain = server->url(QStringLiteral("/me.json"));
    plain.setScheme(QStringLiteral("http"));
    toPlain.headers = {{"Location", plain.toEncoded()}};
    server->answer(QStringLiteral("/downgrade"), toPlain);
    LoopbackHttpServer::Answer toHere{302, "text/html"};
    // A relative location stays in the origin and is the only redirect here that is followed.
    toHere.headers = {{"Location", "/me.json"}};
    server->answer(QStringLiteral("/here"), toHere);
    server->answer(QStringLiteral("/me.json"), {200, "application/json", R"({"id":1})"});

    EXPECT_FALSE(succeeded(get(QStringLiteral("/away"))));
    EXPECT_FALSE(succeeded(get(QStringLiteral("/downgrade"))));
    QNetworkReply* followed = get(QStringLiteral("/here"));
    EXPECT_TRUE(succeeded(followed));
    EXPECT_EQ(followed->readAll(), R"({"id":1})");
    // No connection at all to the other server shows the cross-origin redirect was refused before
    // it was tried.
    EXPECT_EQ(elsewhere.connectionCount(), 0);
    EXPECT_EQ(server->requests().size(), 4);  // away, downgrade, here, me.json
}

TEST_F(RulesRequestTest, UploadsFollowNoRedirect)
{
    // Even a 307, which keeps method and body, is not followed for an upload: the reply carries
    // the redirect status itself and counts as failed.
    LoopbackHttpServer::Answer moved{307, "text/html"};
    moved.headers = {{"Location", "/elsewhere"}};
    server->answer(QStringLiteral("/tracks.json"), moved);
    QNetworkReply* reply =
        finish(manager.post(makeRequest(server->url(QStringLiteral("/tracks.json")), RequestKind::Upload), "body"));
    EXPECT_EQ(httpStatus(reply), 307);
    EXPECT_FALSE(succeeded(reply));
    // Exactly one request, with the body intact: the upload was not resent anywhere.
    EXPECT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests().constFirst().body, "body");
}

TEST_F(RulesRequestTest, ALoopbackHostIsReachedWithoutTheProxy)
{
    // An application proxy that refuses everything.
    QTcpServer deadProxy;
    // Port 0 picks a free port; closing the listener at once leaves a port that refuses
    // connections, so any request routed through this proxy fails.
    ASSERT_TRUE(deadProxy.listen(QHostAddress::LocalHost, 0));
    const quint16 proxyPort = deadProxy.serverPort();
    deadProxy.close();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    server->answer(QStringLiteral("/me.json"), {200, "application/json", "{}"});
    QNetworkReply* reply = get(QStringLiteral("/me.json"));
    // The default proxy is restored right after the request so later tests do not send through the
    // dead one; success then shows loopback requests go direct.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    EXPECT_TRUE(succeeded(reply)) << reply->errorString().toStdString();
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(RulesRequestTest, AnswersAreReadWithinTheBound)
{
    struct Case {
        const char* what;
        qint64 size;
        bool chunked;
        bool overflow;
    };
    // The bound is inclusive: exactly kJsonAnswerLimit bytes are kept and one more overflows. An
    // answer too large is refused whether its length is announced or it comes chunked without one,
    // so the length header alone does not decide it.
    const Case cases[] = {
        {"small", 100, false, false},
        {"exactly the bound", BoundedReader::kJsonAnswerLimit, false, false},
        {"one past the bound", BoundedReader::kJsonAnswerLimit + 1, false, true},
        {"1.5 MiB announced", 1536 * 1024, false, true},
        {"1.5 MiB without a length", 1536 * 1024, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer::Answer answer{200, "application/json", QByteArray(c.size, 'a')};
        answer.chunked = c.chunked;
        // Each round replaces the /big answer with one of this case's size.
        server->answer(QStringLiteral("/big"), answer);
        QNetworkReply* reply = manager.get(makeRequest(server->url(QStringLiteral("/big")), RequestKind::Get));
        // The reader is attached before the reply is run to its end; on overflow the reply fails
        // and take gives back nothing.
        auto* reader = new BoundedReader(reply);
        finish(reply);
        EXPECT_EQ(reader->overflowed(), c.overflow);
        EXPECT_EQ(succeeded(reply), !c.overflow);
        EXPECT_EQ(reader->take(), c.overflow ? QByteArray() : QByteArray(c.size, 'a'));
    }
}

TEST_F(RulesRequestTest, ErrorTextsLoseTheQuery)
{
    QNetworkReply* reply = get(QStringLiteral("/me.json?oauth_token=T0K3N-secret&x=1"));
    EXPECT_FALSE(succeeded(reply));
    // This guards the premise: /me.json has no answer here, and Qt's error text contains the whole
    // address with its query, so the checks below show loggableError removing the token while
    // keeping the path.
    EXPECT_TRUE(reply->errorString().contains(QLatin1String("T0K3N-secret")))
        << "this check needs an error text that names the address: " << reply->errorString().toStdString();
    const QString logged = loggableError(reply);
    EXPECT_FALSE(logged.contains(QLatin1String("T0K3N"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("/me.json"))) << logged.toStdString();
}

}  // namespace
}  // namespace dj::online
