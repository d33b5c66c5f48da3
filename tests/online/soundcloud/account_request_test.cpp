// The addresses the account client builds and sends: the connect page, the
// parameters of any address, the token taken from the login's redirect, and
// what the API host receives.
#include "account_fixture.h"

#include "support/debug_lines.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrlQuery>

namespace orvane::test {
namespace {

// Fixture whose setup adds fixed answers for the two account paths. A profile request's calls to
// /me.json and /me/connections.json then both get a reply without each test registering them.
class AccountRequestTest : public AccountFixture {
protected:
    // The base setup runs first, before the server is used. A test that registers /me.json again
    // replaces this answer, as ANewRequestReplacesTheOneInFlight does with its slow and fast
    // answers.
    void SetUp() override
    {
        AccountFixture::SetUp();
        server->answer(QStringLiteral("/me.json"), json(R"({"kind":"user","id":5,"username":"Jane"})"));
        server->answer(QStringLiteral("/me/connections.json"), json("[]"));
    }

    // The decoded "oauth_token" of every request the server received, by
    // path.
    QMap<QString, QStringList> tokensByPath() const
    {
        QMap<QString, QStringList> tokens;
        // A recorded target holds only the path and query, so a dummy scheme and host are put in
        // front to parse it. Each request must carry exactly one query item, the token. Its value
        // is fully decoded, so "%26" compares as "&". Within each path the list keeps arrival
        // order, so constLast() is the most recent request.
        for (const LoopbackHttpServer::Request& request : server->requests()) {
            const QUrl target = QUrl::fromEncoded("https://host" + request.target);
            const QUrlQuery query(target);
            EXPECT_EQ(query.queryItems().size(), 1) << request.target.toStdString();
            tokens[target.path()] << query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded);
        }
        return tokens;
    }
};

TEST_F(AccountRequestTest, AddressesCarryTheirParametersInKeyOrder)
{
    const QString host = server->url().toString();
    // The expected connect parameters are also in ascending key order: client_id, display,
    // redirect_uri, response_type, scope.
    const QString connectPage =
        host + QStringLiteral("/connect?client_id=3f1a9c0e7d2b5a8461c0f9e3b7d2a580&display=popup"
                              "&redirect_uri=http://127.0.0.1:%1/desktop"
                              "&response_type=code_and_token&scope=non-expiring")
                   .arg(server->port());
    struct Case {
        const char* what;
        QUrl url;
        QString text;
    };
    const QString base = QStringLiteral("https://api.example.test/me.json");
    // In the delimiter case "&", "#", "+", "%", the space and "=" are each percent-encoded. In the
    // address case ":" and "/" stay literal.
    const Case cases[] = {
        {"no parameters: the base alone", SoundCloudManager::BuildUrlWithParameters(base, {}), base},
        {"keys in ascending order, no trailing &",
         SoundCloudManager::BuildUrlWithParameters(base, {{QStringLiteral("b"), QStringLiteral("2")},
                                                          {QStringLiteral("a"), QStringLiteral("1")},
                                                          {QStringLiteral("c"), QStringLiteral("3")}}),
         base + QStringLiteral("?a=1&b=2&c=3")},
        {"delimiters in a value are encoded",
         SoundCloudManager::BuildUrlWithParameters(base, {{QStringLiteral("t"), QStringLiteral("a&b#c+d%e f=g")}}),
         base + QStringLiteral("?t=a%26b%23c%2Bd%25e%20f%3Dg")},
        {"an address as a value stays readable",
         SoundCloudManager::BuildUrlWithParameters(base, {{QStringLiteral("u"), QStringLiteral("http://h:1/p")}}),
         base + QStringLiteral("?u=http://h:1/p")},
        {"the connect page", manager->GetAuthentificationUrl(), connectPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Validity is checked first, so a malformed address reports Qt's error text rather than
        // only a text mismatch.
        EXPECT_TRUE(c.url.isValid()) << c.url.errorString().toStdString();
        EXPECT_EQ(c.url.toString(QUrl::FullyEncoded), c.text);
    }
}

// Each token goes through the QString overload and must arrive as the single oauth_token item with
// its decoded value unchanged. The cases include delimiters, a literal "%20" that must not be
// decoded twice, and a non-ASCII letter.
TEST_F(AccountRequestTest, TheTokenReachesTheServerWhole)
{
    const QString tokens[] = {QStringLiteral("a&b#c+d"), QStringLiteral("x y%20z=w?"), QStringLiteral("jos\u00e9")};
    for (const QString& token : tokens) {
        SCOPED_TRACE(token.toStdString());
        // Counting the requests beforehand makes the checks on constLast() concern only this
        // iteration's request.
        const qsizetype before = server->requests().size();
        ASSERT_TRUE(sendAndWait([&] { manager->SendRequestForProfile(token); }, 1));
        ASSERT_EQ(server->requests().size(), before + 1);
        const QByteArray target = server->requests().constLast().target;
        const QUrlQuery query(QUrl::fromEncoded("https://host" + target));
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
                  (QList<std::pair<QString, QString>>{{QStringLiteral("oauth_token"), token}}))
            << target.toStdString();
    }
}

// Cases for where the token comes from. With access_token=A in the query and B in the fragment, B
// is expected, so the last one wins. The key "ACCESS_TOKEN_x" still yields T4. A redirect without
// a token keeps the token set at the start of the iteration. An empty value gives an empty token,
// not the previous one.
TEST_F(AccountRequestTest, TheRedirectGivesTheTokenForBothRequests)
{
    struct Case {
        const char* what;
        const char* redirect;
        QString token;
    };
    const Case cases[] = {
        {"code in the query, token in the fragment", "/desktop?code=c0de#access_token=T1&scope=non-expiring",
         QStringLiteral("T1")},
        {"two tokens: the last wins", "/desktop?access_token=A&code=1#access_token=B&scope=non-expiring",
         QStringLiteral("B")},
        {"no token: the previous one", "/desktop?code=c0de#scope=non-expiring", QString::fromLatin1(kToken)},
        {"a key containing the name in capitals", "/desktop?code=1#ACCESS_TOKEN_x=T4", QStringLiteral("T4")},
        {"an encoded token", "/desktop?code=1#access_token=a%26b%23c%2Bd", QStringLiteral("a&b#c+d")},
        {"an empty token", "/desktop?code=1#access_token=", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The token is reset for every case, so the "no token" case expects kToken and not
        // whatever the case before it left.
        profile->setToken(QString::fromLatin1(kToken));
        const qsizetype before = server->requests().size();
        // The redirect's host and port are never contacted; the requests counted below go to the
        // fixture server.
        const QUrl redirect = QUrl::fromEncoded(QByteArray("http://127.0.0.1:1") + c.redirect);
        // The capture of debug lines must exist before the requests so the loop below can check
        // that no logged line contains "token=".
        DebugLines lines;
        // The count 2 matches the two requests a redirect triggers: /me.json and
        // /me/connections.json.
        ASSERT_TRUE(sendAndWait([&] { manager->SendRequestForProfile(redirect); }, 2));
        EXPECT_EQ(profile->getToken(), c.token);
        ASSERT_EQ(server->requests().size(), before + 2);
        const QMap<QString, QStringList> tokens = tokensByPath();
        // constLast() is needed because tokensByPath() covers every request since the test
        // started, including earlier cases.
        EXPECT_EQ(tokens.value(QStringLiteral("/me.json")).constLast(), c.token);
        EXPECT_EQ(tokens.value(QStringLiteral("/me/connections.json")).constLast(), c.token);
        for (const QString& line : DebugLines::lines())
            EXPECT_FALSE(line.contains(QLatin1String("token="))) << line.toStdString();
    }
    // After all cases, every recorded request must be a GET with an empty body.
    for (const LoopbackHttpServer::Request& request : server->requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(AccountRequestTest, ANewRequestReplacesTheOneInFlight)
{
    // The first /me.json answer is marked silent. The first request is still pending when the
    // second one replaces it, so only the "Fast" answer may update the profile, exactly once.
    Answer slow = json(R"({"kind":"user","username":"Slow"})");
    slow.silent = true;
    server->answer(QStringLiteral("/me.json"), slow);
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    QSignalSpy received(server.get(), &LoopbackHttpServer::requestReceived);
    manager->SendRequestForProfile(QStringLiteral("first"));
    // Waiting until the server has received the first request makes the second request overlap it.
    ASSERT_TRUE(received.wait(kWaitMs));
    server->answer(QStringLiteral("/me.json"), json(R"({"kind":"user","username":"Fast"})"));
    ASSERT_TRUE(sendAndWait([&] { manager->SendRequestForProfile(QStringLiteral("second")); }, 1));
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(profile->getUsername(), QStringLiteral("Fast"));
}

// Three situations that must send nothing. Without a profile, no network object is created.
// Without hosts, the connect address is empty and nothing is sent, yet the redirect's token is
// still stored and something is logged. With a host other than the test server on the same port,
// neither a connections request nor a file address reaches the server.
TEST_F(AccountRequestTest, WithoutProfileOrHostsNothingIsSent)
{
    manager->SetCurrentProfile(nullptr);
    manager->SendRequestForProfile(QUrl(QStringLiteral("http://127.0.0.1:1/desktop?code=1#access_token=T")));
    EXPECT_EQ(network(), nullptr);
    // The profile is restored so the later parts of the test see a profile again.
    manager->SetCurrentProfile(profile.get());

    useHosts({});
    EXPECT_TRUE(manager->GetAuthentificationUrl().isEmpty());
    DebugLines lines;
    manager->SendRequestForProfile(QUrl(QStringLiteral("http://127.0.0.1:1/desktop?code=1#access_token=T")));
    EXPECT_EQ(profile->getToken(), QStringLiteral("T"));
    EXPECT_FALSE(DebugLines::lines().isEmpty());

    useHosts("http://example.invalid:" + QByteArray::number(server->port()));
    manager->SendRequestForConnections(QStringLiteral("T"));
    EXPECT_EQ(manager->sendRequest(QStringLiteral("file:///etc/passwd")), nullptr);
    // Processing events lets any queued connection attempt start before the server's connection
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(server->connectionCount(), 0);
}

// The impostor server presents a certificate the client does not trust. The redirect's two
// requests must fail without any request reaching it and without a ProfileUpdated signal.
TEST_F(AccountRequestTest, AnUntrustedCertificateFailsBeforeAnythingIsSent)
{
    const TestCertificates& stranger = TestCertificates::untrusted();
    ASSERT_TRUE(stranger.isValid()) << stranger.failure().toStdString();
    LoopbackHttpServer impostor(stranger.serverConfiguration());
    impostor.answer(QStringLiteral("/me.json"), json(R"({"kind":"user","username":"Impostor"})"));
    useHosts(impostor.url().toEncoded());
    // The expected state afterwards is this snapshot with only the token replaced by the
    // redirect's "T".
    const ProfileState before = ProfileState::of(*profile);
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    DebugLines lines;
    ASSERT_TRUE(sendAndWait(
        [&] {
            manager->SendRequestForProfile(QUrl(QStringLiteral("http://127.0.0.1:1/desktop?code=1#access_token=T")));
        },
        2));
    EXPECT_EQ(updated.size(), 0);
    EXPECT_TRUE(impostor.requests().isEmpty());
    EXPECT_EQ(ProfileState::of(*profile), (ProfileState{before.id, before.username, QStringLiteral("T"), before.avatar,
                                                        before.connections, before.connected}));
    const QStringList& logged = DebugLines::lines();
    // indexOf() matches the whole line exactly. The following line must start with "ssl error: "
    // and carry more text after that prefix.
    const qsizetype handler = logged.indexOf(QStringLiteral("---ERROR in SoundCloudManager: sslErrorHandler: "));
    ASSERT_GE(handler, 0) << logged.join('\n').toStdString();
    ASSERT_LT(handler + 1, logged.size());
    EXPECT_TRUE(logged[handler + 1].startsWith(QLatin1String("ssl error: "))) << logged[handler + 1].toStdString();
    EXPECT_GT(logged[handler + 1].size(), QStringLiteral("ssl error: ").size());
}

}  // namespace
}  // namespace orvane::test
