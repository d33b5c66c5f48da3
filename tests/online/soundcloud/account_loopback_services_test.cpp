// A whole login against the stand-in services of tools/online/loopback_services.py
// (plain http on this machine): the connect page's button leads to the
// desktop page, whose address gives the token; the account, its connections
// and its picture follow. Keeps the stand-in's answers in step with the
// client.
#include "account_fixture.h"

#include "online/net/request_rules.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkReply>

#include <memory>

namespace orvane::test {
namespace {

// Replaces the fixture's HTTPS server as the host for both services with a Python process serving
// plain http on this machine.
class AccountLoopbackServicesTest : public AccountFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first; useHosts below then overrides its host setting with the
        // services' address.
        AccountFixture::SetUp();
        services.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 lets the script pick a free port; the real one is read from its output.
        services.start(QStringLiteral("python3"),
                       {QStringLiteral(ORVANE_LOOPBACK_SERVICES), QStringLiteral("--port"), QStringLiteral("0")});
        ASSERT_TRUE(services.waitForStarted(kWaitMs)) << services.errorString().toStdString();
        static const QRegularExpression serving(QStringLiteral("serving on (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray printed;
        QRegularExpressionMatch match;
        // Output is accumulated until the "serving on" line matches, since one read may bring only
        // part of it; a silent wait fails with the error output.
        while (!(match = serving.match(QString::fromLatin1(printed))).hasMatch()) {
            ASSERT_TRUE(services.waitForReadyRead(kWaitMs)) << services.readAllStandardError().toStdString();
            printed += services.readAllStandardOutput();
        }
        base = QUrl(match.captured(1));
        useHosts(base.toEncoded());
    }
    void TearDown() override
    {
        // Killed before the base TearDown so the process never outlives the test.
        services.kill();
        services.waitForFinished(kWaitMs);
        AccountFixture::TearDown();
    }

    // The address the connect page's button leads to.
    QUrl pressConnect()
    {
        // A separate access manager keeps this request out of the client's own, whose finished
        // replies the tests count.
        QNetworkAccessManager access;
        dj::online::applyRules(access);
        QNetworkRequest request(manager->GetAuthentificationUrl());
        // Manual redirects return the 302 and its Location instead of following them.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> reply(access.post(request, QByteArray()));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        EXPECT_TRUE(finished.wait(kWaitMs));
        EXPECT_EQ(dj::online::httpStatus(reply.get()), 302);
        // Location may be relative, so it is resolved against base.
        return base.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    }

    QProcess services;
    QUrl base;
};

TEST_F(AccountLoopbackServicesTest, ALoginFillsTheProfile)
{
    const QUrl desktop = pressConnect();
    EXPECT_EQ(desktop.path(), QStringLiteral("/desktop"));
    profile = std::make_unique<SoundCloudProfile>();
    manager->SetCurrentProfile(profile.get());
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    // The account, the connections and the picture.
    ASSERT_TRUE(sendAndWait([&] { manager->SendRequestForProfile(desktop); }, 3));
    EXPECT_EQ(updated.size(), 2);
    EXPECT_EQ(ProfileState::of(*profile), (ProfileState{4711,
                                                        QStringLiteral("DJ Loopback"),
                                                        QStringLiteral("loopback-token-0001"),
                                                        base.toString() + QStringLiteral("/avatar.png"),
                                                        {{1, QStringLiteral("@djloopback"), QStringLiteral("twitter")}},
                                                        true}));
    // The picture is expected to decode at 64 x 64 pixels.
    EXPECT_EQ(profile->getAvatarPixmap().size(), QSize(64, 64));
}

}  // namespace
}  // namespace orvane::test
