// The login window with Chromium against loopback servers: each case runs a
// whole sign-in flow (each starts Chromium's page once), so related checks
// share a case. The connect host is a plain HTTP loopback server (Chromium
// does not read this process's trusted test authority); the certificate case
// uses an HTTPS server whose authority nothing trusts.
#include "online/login/login_web_view.h"
#include "online/login/soundcloud_widget.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "support/debug_lines.h"
#include "support/loopback_http_server.h"
#include "support/test_certificates.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtCore/QBuffer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

using orvane::test::LoopbackHttpServer;

constexpr int kWaitMs = 60000;

template <typename Condition>
bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

// The QtWebEngineProcess children of this process.
QSet<int> chromiumChildren()
{
    QSet<int> children;
    const QString self = QString::number(getpid());
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == self.toLatin1() && name.startsWith("QtWebEngine"))
            children.insert(entry.toInt());
    }
    return children;
}

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<LoopbackHttpServer>();
        ASSERT_TRUE(server->isListening());
        useHost(server->url().toEncoded());
        profile = std::make_unique<SoundCloudProfile>();
        window = std::make_unique<SoundCloudWidget>(profile.get(), nullptr);
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
        qunsetenv("ORVANE_SOUNDCLOUD_CONNECT_URL");
    }

    static void useHost(const QByteArray& address)
    {
        qputenv("ORVANE_SOUNDCLOUD_API_URL", address);
        qputenv("ORVANE_SOUNDCLOUD_CONNECT_URL", address);
    }

    static LoopbackHttpServer::Answer page(const QByteArray& html, int delayMs = 0)
    {
        LoopbackHttpServer::Answer answer;
        answer.contentType = "text/html; charset=utf-8";
        answer.body = html;
        answer.delayMs = delayMs;
        return answer;
    }

    // A redirect of the connect page to `location`.
    void redirectConnectTo(const QByteArray& location)
    {
        LoopbackHttpServer::Answer answer = page("<html><body>moved</body></html>");
        answer.status = 302;
        answer.headers = {{"Location", location}};
        server->answer(QStringLiteral("/connect"), answer);
    }

    static LoopbackHttpServer::Answer json(const QByteArray& body)
    {
        LoopbackHttpServer::Answer answer;
        answer.contentType = "application/json; charset=utf-8";
        answer.body = body;
        return answer;
    }

    // The paths with queries the server received.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> all;
        for (const auto& request : server->requests())
            all << request.target;
        return all;
    }
    bool received(const QByteArray& prefix) const
    {
        for (const QByteArray& target : targets()) {
            if (target.startsWith(prefix))
                return true;
        }
        return false;
    }

    QLabel* loadingLabel() const { return window->findChild<QLabel*>(); }
    dj::online::LoginWebView* webView() const { return window->findChild<dj::online::LoginWebView*>(QStringLiteral("webView")); }

    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<SoundCloudProfile> profile;
    std::unique_ptr<SoundCloudWidget> window;
};

// Made only to fetch an avatar, the window starts no Chromium process.
TEST_F(LoginWindowTest, AvatarOnlyWindowStartsNoChromium)
{
    const QSet<int> before = chromiumChildren();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    LoopbackHttpServer::Answer avatar;
    avatar.contentType = "image/png";
    avatar.body = png;
    server->answer(QStringLiteral("/avatar.png"), avatar);

    window->SendRequestForAvatar(server->url(QStringLiteral("/avatar.png")));

    ASSERT_TRUE(waitFor([&] { return !profile->getAvatarPixmap().isNull(); }));
    EXPECT_EQ(webView()->view(), nullptr);
    EXPECT_EQ(webView()->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(chromiumChildren() - before, QSet<int>());
}

// The connect page redirects (302) to the desktop page with a code: the
// window closes, the desktop page is never requested, the account client
// asks for the account and its connections with the token of the fragment.
TEST_F(LoginWindowTest, CodeRedirectSignsInWithoutLoadingTheDesktopPage)
{
    redirectConnectTo(server->url(QStringLiteral("/desktop")).toEncoded() + "?code=C#access_token=T&scope=x");
    server->answer(QStringLiteral("/desktop"), page("<html>desktop</html>"));
    server->answer(QStringLiteral("/me.json"), json(R"({"id": 7, "username": "dj", "avatar_url": ""})"));
    server->answer(QStringLiteral("/me/connections.json"), json("[]"));
    QSignalSpy updated(window.get(), &SoundCloudWidget::ProfileUpdated);

    window->show();
    window->AuthenticateToSoundCloud();

    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return updated.size() == 2; })) << updated.size();
    EXPECT_FALSE(received("/desktop")) << targets().join(' ').toStdString();
    EXPECT_TRUE(received("/me.json?")) << targets().join(' ').toStdString();
    EXPECT_TRUE(received("/me/connections.json?"));
    for (const QByteArray& target : targets()) {
        if (target.startsWith("/me")) {
            EXPECT_TRUE(target.contains("oauth_token=T")) << target.toStdString();
        }
    }
    EXPECT_EQ(profile->getToken(), QStringLiteral("T"));
    EXPECT_EQ(window->getCurrentProfile(), profile.get());
}

// An error redirect: the window closes and drops its own profile; the
// account client keeps its profile and sends nothing.
TEST_F(LoginWindowTest, ErrorRedirectClosesWithoutRequest)
{
    redirectConnectTo(server->url(QStringLiteral("/desktop")).toEncoded() + "?error=access_denied");
    window->show();
    window->AuthenticateToSoundCloud();

    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(window->getCurrentProfile(), nullptr);
    EXPECT_EQ(window->manager()->GetCurrentProfile(), profile.get());
    ASSERT_TRUE(waitFor([&] { return !server->requests().isEmpty(); }));
    EXPECT_EQ(targets().size(), 1) << targets().join(' ').toStdString();
    EXPECT_TRUE(received("/connect?"));
}

// While the connect page loads, "Loading..." covers the hidden view; after
// the load the view shows, and an ordinary page leaves the window open.
TEST_F(LoginWindowTest, LoadingLabelCoversTheViewUntilTheLoadEnds)
{
    server->answer(QStringLiteral("/connect"), page("<html><body>sign in</body></html>", 500));
    window->show();
    QSignalSpy finished(webView(), &dj::online::LoginWebView::loadFinished);
    window->AuthenticateToSoundCloud();

    EXPECT_TRUE(loadingLabel()->isVisible());
    EXPECT_EQ(loadingLabel()->text(), QStringLiteral("Loading..."));
    EXPECT_FALSE(webView()->isVisible());
    ASSERT_TRUE(waitFor([&] { return finished.size() >= 1; }));
    EXPECT_EQ(finished.first().first().toBool(), true);
    EXPECT_FALSE(loadingLabel()->isVisible());
    EXPECT_TRUE(webView()->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// A connect page whose certificate nothing trusts is refused: the handler's
// lines are written, no HTTP request reaches the server, the window stays.
TEST_F(LoginWindowTest, UntrustedCertificateIsRefused)
{
    const auto& certificates = orvane::test::TestCertificates::untrusted();
    ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
    LoopbackHttpServer tls(certificates.serverConfiguration());
    ASSERT_TRUE(tls.isListening());
    tls.answer(QStringLiteral("/connect"), page("<html>password here</html>"));
    useHost(tls.url().toEncoded());
    orvane::test::DebugLines lines(orvane::test::DebugLines::Threads::ThisOne);
    window->show();
    QSignalSpy finished(webView(), &dj::online::LoginWebView::loadFinished);
    window->AuthenticateToSoundCloud();

    ASSERT_TRUE(waitFor([&] { return finished.size() >= 1; }));
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("---ERROR: sslErrorHandler: ")))
        << lines.lines().join('\n').toStdString();
    EXPECT_FALSE(lines.lines().filter(QStringLiteral("ssl error: ")).isEmpty());
    EXPECT_GE(tls.connectionCount(), 1);
    EXPECT_TRUE(tls.requests().isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(webView()->isVisible());
}

}  // namespace
