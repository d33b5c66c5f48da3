// The connect settings page and the token store against a real Secret
// Service (GNOME Keyring on a private session bus, see keyring_session.h).
#include "keyring_session.h"
#include "online/connect/connect_page_fixture.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace orvane::test {
namespace {

class ConnectPageKeyring : public ConnectPageFixture {
protected:
    void SetUp() override
    {
        // Every test of the suite is skipped with the session's reason when the keyring did not
        // come up.
        if (!KeyringSession::instance().running())
            GTEST_SKIP() << "no Secret Service for this test: " << KeyringSession::instance().failure().toStdString();
        ConnectPageFixture::SetUp();
        // An ASSERT failure in the fixture's SetUp returns only from that call, so this check
        // keeps the test from going on.
        if (HasFatalFailure())
            return;
        // Every test starts with no secret entry.
        removeSecret();
    }

    // Blocks until the store answers, and fails on a timeout or on a removal that did not succeed.
    static void removeSecret()
    {
        dj::online::TokenStore secrets;
        bool answered = false;
        bool removed = false;
        secrets.remove([&](bool done, const QString&) {
            answered = true;
            removed = done;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
        ASSERT_TRUE(removed);
    }

    static bool tokenLeftTheSettings()
    {
        return QTest::qWaitFor(
            [] {
                // Requires both no running job and no plain token in the settings, so a pending
                // write to the store has finished.
                return dj::online::TokenStore::runningJobs() == 0
                       && storedPlain(dj::settings_connect::kTokenKey).isEmpty();
            },
            kWaitMs);
    }
};

TEST_F(ConnectPageKeyring, TokenStoreKeepsReplacesAndRemovesTheToken)
{
    dj::online::TokenStore secrets;
    // The second write must replace the first. Its non-ASCII token checks that the text comes back
    // unchanged.
    for (const QString& token : {QStringLiteral("first"), QStringLiteral("sécond-token-ü")}) {
        bool answered = false;
        bool stored = false;
        secrets.write(token, [&](bool done, const QString&) {
            answered = true;
            stored = done;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
        ASSERT_TRUE(stored);
        const SecretAnswer answer = readSecret();
        EXPECT_TRUE(answer.found);
        EXPECT_EQ(answer.token, token);
    }
    removeSecret();
    const SecretAnswer gone = readSecret();
    EXPECT_FALSE(gone.found);
    // A missing entry is reported as not found, with no failure text.
    EXPECT_TRUE(gone.failure.isEmpty()) << gone.failure.toStdString();
}

TEST_F(ConnectPageKeyring, FirstStartHasNoSecretEntry)
{
    makePage();
    // On first start the token key holds some stored value while its plain reading is empty, and
    // no secret entry is written.
    EXPECT_TRUE(stored(dj::settings_connect::kTokenKey).size() > 0);
    EXPECT_TRUE(storedPlain(dj::settings_connect::kTokenKey).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([] { return dj::online::TokenStore::runningJobs() == 0; }, kWaitMs));
    const SecretAnswer answer = readSecret();
    EXPECT_FALSE(answer.found);
    EXPECT_TRUE(answer.failure.isEmpty()) << answer.failure.toStdString();
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("_connectPushButton"))->size(), QSize(242, 29));
}

TEST_F(ConnectPageKeyring, OlderSettingsMoveTheTokenIntoTheStore)
{
    writeOlderSettings(QString::fromLatin1(kToken), avatarUrl());
    makePage();
    // Connected at once from the older settings, before the token moves.
    EXPECT_TRUE(page->isConnected());
    ASSERT_TRUE(tokenLeftTheSettings());
    const SecretAnswer answer = readSecret();
    EXPECT_TRUE(answer.found);
    EXPECT_EQ(answer.token, QString::fromLatin1(kToken));
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Stored Jane"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(QStringLiteral("/avatar.png")) == 1; }, kWaitMs));
    // The avatar is the only request: the stored name is used without asking for the profile.
    EXPECT_EQ(server->requests().size(), 1);

    // The next start finds the token in the store.
    dj::settings_manager::release();
    page.reset();
    makePage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isConnected(); }, kWaitMs));
    EXPECT_EQ(page->getSoundCloudProfile()->getToken(), QString::fromLatin1(kToken));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("_userNameLabel"))->text(), QStringLiteral("Stored Jane"));
}

TEST_F(ConnectPageKeyring, SignInThenOkPutsTheTokenInTheStoreOnly)
{
    makePage();
    ASSERT_TRUE(signIn());
    pressOk();
    ASSERT_TRUE(tokenLeftTheSettings());
    const SecretAnswer answer = readSecret();
    EXPECT_TRUE(answer.found);
    EXPECT_EQ(answer.token, QString::fromLatin1(kToken));
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Jane"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kIdKey), QStringLiteral("5"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kAvatarKey), avatarUrl().toString());
    const dj::cfg_connect published = dj::global_settings.connect.get();
    EXPECT_TRUE(published.connected);
    EXPECT_EQ(published.token, QString::fromLatin1(kToken));
    EXPECT_EQ(published.user_name, QStringLiteral("Jane"));
    EXPECT_EQ(published.user_id, QStringLiteral("5"));
    // After release, the settings file is read from disk and must not contain the token's bytes.
    dj::settings_manager::release();
    QFile file(dj::settings_manager::settings_file_path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(kToken));
}

TEST_F(ConnectPageKeyring, SignInThenCancelChangesNothingInTheStore)
{
    makePage();
    const QString before = stored(dj::settings_connect::kUserNameKey);
    ASSERT_TRUE(signIn());
    pressCancel();
    // Waits for every store job so that an unwanted write would show.
    ASSERT_TRUE(QTest::qWaitFor([] { return dj::online::TokenStore::runningJobs() == 0; }, kWaitMs));
    EXPECT_FALSE(readSecret().found);
    EXPECT_EQ(stored(dj::settings_connect::kUserNameKey), before);
    // Cancel leaves the page connected.
    EXPECT_TRUE(page->isConnected());
}

TEST_F(ConnectPageKeyring, DisconnectWhileTheAvatarWaitsThenOkDeletesTheEntry)
{
    // An avatar answered after 1500 ms, so the disconnect below happens while its request is
    // pending.
    server->answer(QStringLiteral("/slow-avatar.png"), picture(1500));
    writeOlderSettings(QString::fromLatin1(kToken), avatarUrl(QStringLiteral("/slow-avatar.png")));
    makePage();
    ASSERT_TRUE(tokenLeftTheSettings());
    ASSERT_TRUE(readSecret().found);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(QStringLiteral("/slow-avatar.png")) == 1; }, kWaitMs));
    page->buttonConnectPressed();
    EXPECT_FALSE(page->isConnected());
    auto* access = page->getSoundCloudWidget()->manager()->findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(access);
    QSignalSpy finished(access, &QNetworkAccessManager::finished);
    // Waits for the late avatar reply to finish before OK, so it arrives after the disconnect.
    ASSERT_TRUE(finished.wait(kWaitMs));
    pressOk();
    ASSERT_TRUE(QTest::qWaitFor([] { return dj::online::TokenStore::runningJobs() == 0; }, kWaitMs));
    EXPECT_FALSE(readSecret().found);
    // Deleting the entry keeps the name, the id and the avatar in the settings.
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Stored Jane"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kIdKey), QStringLiteral("5"));
    EXPECT_FALSE(storedPlain(dj::settings_connect::kAvatarKey).isEmpty());
}

}  // namespace
}  // namespace orvane::test
