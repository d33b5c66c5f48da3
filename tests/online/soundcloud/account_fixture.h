#pragma once
// The account client tests' fixture: a loopback HTTPS server (its authority
// trusted by this process) set up as both the SoundCloud API host and the
// connect host, a profile as a signed-in account looks before the answers
// come, the account client for it, and waits for its replies.
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "trusted_server.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// What the account answers change in a profile.
struct ProfileState {
    unsigned long long id = 0;
    QString username;
    QString token;
    QString avatar;
    QList<SCloudShareCon> connections;
    bool connected = false;

    static ProfileState of(const SoundCloudProfile& profile)
    {
        return {profile.getId(),     profile.getUsername(),         profile.getToken(),
                profile.getAvatar(), profile.getShareConnections(), profile.IsConnected()};
    }
    friend bool operator==(const ProfileState&, const ProfileState&) = default;
};

inline void PrintTo(const ProfileState& state, std::ostream* out)
{
    *out << "{id " << state.id << ", user \"" << state.username.toStdString() << "\", token \""
         << state.token.toStdString() << "\", avatar \"" << state.avatar.toStdString() << "\", "
         << state.connections.size() << " connections, connected " << state.connected << "}";
}

class AccountFixture : public ::testing::Test {
protected:
    using Answer = LoopbackHttpServer::Answer;
    static constexpr int kWaitMs = 60000;
    static constexpr char kToken[] = "tok-secret-4711";

    void SetUp() override
    {
        ASSERT_TRUE(startTrustedServer(server));
        useHosts(server->url().toEncoded());
        profile = std::make_unique<SoundCloudProfile>(QString::fromLatin1(kToken));
        profile->setId(11);
        profile->setUsername(QStringLiteral("Before"));
        profile->setIsConnected(true);
        profile->setSharedConnections({{1, QStringLiteral("old"), QStringLiteral("soundcloud")}});
        manager = std::make_unique<SoundCloudManager>(nullptr, profile.get());
    }
    void TearDown() override
    {
        manager.reset();
        qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
        qunsetenv("ORVANE_SOUNDCLOUD_CONNECT_URL");
    }

    // Both hosts at `address`; an empty address sets up neither.
    static void useHosts(const QByteArray& address) { useSoundCloudHosts(address); }

    static Answer json(const QByteArray& body, int status = 200)
    {
        Answer answer;
        answer.status = status;
        answer.contentType = "application/json; charset=utf-8";
        answer.body = body;
        return answer;
    }

    static Answer picture(const QByteArray& body)
    {
        Answer answer;
        answer.contentType = "image/png";
        answer.body = body;
        return answer;
    }

    // A PNG of `size` pixels.
    static QByteArray png(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // The client's network access; null before its first request.
    QNetworkAccessManager* network() const { return manager->findChild<QNetworkAccessManager*>(); }

    // Waits until `replies` requests of the client have finished since
    // `finished` began counting.
    static bool waitForReplies(QSignalSpy& finished, int replies)
    {
        while (finished.size() < replies) {
            if (!finished.wait(kWaitMs))
                return false;
        }
        return true;
    }

    // Runs `send` (which makes the client's requests) and waits until
    // `replies` of them have finished.
    template <typename Send>
    bool sendAndWait(Send send, int replies)
    {
        send();
        QNetworkAccessManager* access = network();
        if (!access)
            return replies == 0;
        QSignalSpy finished(access, &QNetworkAccessManager::finished);
        return waitForReplies(finished, replies);
    }

    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<SoundCloudProfile> profile;
    std::unique_ptr<SoundCloudManager> manager;
};

}  // namespace orvane::test
