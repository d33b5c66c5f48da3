#pragma once
// The connect settings page tests' fixture: a home and settings file of the
// test's own, a loopback HTTPS server (trusted by this process) as both
// SoundCloud hosts with an account, its connections and its avatar, and the
// steps the settings window and the login window take: sign-in through the
// account client (the login page's redirect address handed to it), Ok and
// Cancel.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "online/login/soundcloud_widget.h"
#include "online/settings_connect.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "online/token_store.h"
#include "online/soundcloud/trusted_server.h"
#include "support/test_environment.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

struct SecretAnswer {
    bool answered = false;
    bool found = false;
    QString token;
    QString failure;
};

class ConnectPageFixture : public ::testing::Test {
protected:
    using Answer = LoopbackHttpServer::Answer;
    static constexpr int kWaitMs = 120000;
    static constexpr char kToken[] = "1-98765-4711-AbCdEfGhIjKlMnOp";

    void SetUp() override
    {
        dj::settings_manager::release();
        home = std::make_unique<QTemporaryDir>(isolatedRoot() + QStringLiteral("/home-XXXXXX"));
        ASSERT_TRUE(home->isValid());
        previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home->path()));
        dj::global_settings.connect.set(dj::cfg_connect{});
        ASSERT_TRUE(startTrustedServer(server));
        useHosts(server->url().toEncoded());
        server->answer(QStringLiteral("/me.json"), json("{\"kind\":\"user\",\"id\":5,\"username\":\"Jane\","
                                                        "\"avatar_url\":\"" + avatarUrl().toEncoded() + "\"}"));
        server->answer(QStringLiteral("/me/connections.json"), json("[]"));
        server->answer(QStringLiteral("/avatar.png"), picture());
    }

    void TearDown() override
    {
        page.reset();
        dj::settings_manager::release();
        useHosts(QByteArray());
        qputenv("HOME", previousHome);
        server.reset();
    }

    static void useHosts(const QByteArray& address) { useSoundCloudHosts(address); }

    static Answer json(const QByteArray& body)
    {
        Answer answer;
        answer.contentType = "application/json; charset=utf-8";
        answer.body = body;
        return answer;
    }

    static Answer picture(int delayMs = 0)
    {
        QImage image(QSize(8, 8), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        Answer answer;
        QBuffer buffer(&answer.body);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        answer.contentType = "image/png";
        answer.delayMs = delayMs;
        return answer;
    }

    QUrl avatarUrl(const QString& path = QStringLiteral("/avatar.png")) const { return server->url(path); }

    static dj::settings_manager* store() { return dj::settings_manager::instance(); }
    static QString stored(const QString& key) { return store()->get_property(dj::SETTINGS_connect, key); }
    static QString storedPlain(const QString& key) { return dj::settings_connect::unscramble(stored(key)); }

    // A settings file as an older program wrote it: the token scrambled in
    // "SC-token" beside the account's other values.
    void writeOlderSettings(const QString& token, const QUrl& avatar)
    {
        dj::settings_manager* settings = store();
        settings->set_property(dj::SETTINGS_connect, dj::settings_connect::kTokenKey, dj::settings_connect::scramble(token));
        settings->set_property(dj::SETTINGS_connect, dj::settings_connect::kUserNameKey,
                               dj::settings_connect::scramble(QStringLiteral("Stored Jane")));
        settings->set_property(dj::SETTINGS_connect, dj::settings_connect::kIdKey,
                               dj::settings_connect::scramble(QStringLiteral("5")));
        settings->set_property(dj::SETTINGS_connect, dj::settings_connect::kAvatarKey,
                               dj::settings_connect::scramble(avatar.toString()));
        dj::settings_manager::release();  // written, read again by the page
    }

    dj::settings_connect& makePage()
    {
        page.reset();
        page = std::make_unique<dj::settings_connect>();
        return *page;
    }

    // The login page's redirect handed to the account client; true once the
    // page shows the account.
    bool signIn(const QString& token = QString::fromLatin1(kToken))
    {
        page->prepareLogin();
        const QUrl redirect = server->url(QStringLiteral("/desktop?code=1#access_token=%1&scope=non-expiring").arg(token));
        page->getSoundCloudWidget()->manager()->SendRequestForProfile(redirect);
        return QTest::qWaitFor([&] { return page->isConnected() && page->record().user_name == QStringLiteral("Jane"); },
                               kWaitMs);
    }

    void pressOk()
    {
        ASSERT_TRUE(page->apply_settings());
        page->close_settings();
    }

    void pressCancel()
    {
        page->cancel_settings();
        page->close_settings();
    }

    // The store's answer for the token (waited for).
    static SecretAnswer readSecret()
    {
        dj::online::TokenStore secrets;
        SecretAnswer answer;
        secrets.read([&](bool found, const QString& token, const QString& failure) {
            answer = {true, found, token, failure};
        });
        if (!QTest::qWaitFor([&] { return answer.answered; }, kWaitMs))
            ADD_FAILURE() << "the secret store did not answer";
        return answer;
    }

    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const auto& request : server->requests())
            count += QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0) == path ? 1 : 0;
        return count;
    }

    std::unique_ptr<QTemporaryDir> home;
    QByteArray previousHome;
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<dj::settings_connect> page;
};

}  // namespace orvane::test
