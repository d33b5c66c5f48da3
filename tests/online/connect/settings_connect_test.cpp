// The connect settings page where the machine has no secret store (the test
// environment's session bus address leads nowhere): the token stays
// scrambled in the settings, and the page loses nothing.
#include "connect_page_fixture.h"

#include "ui_settings_connect.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace orvane::test {
namespace {

class ConnectPage : public ConnectPageFixture {
protected:
    // The widgets are looked up by object name and are null if absent, which is why the tests
    // assert on button() before using it.
    QPushButton* button() const { return page->findChild<QPushButton*>(QStringLiteral("_connectPushButton")); }
    QLabel* label() const { return page->findChild<QLabel*>(QStringLiteral("_userNameLabel")); }
};

TEST_F(ConnectPage, FirstStartWritesTheFourKeysAndShowsTheConnectButton)
{
    // On a first start the page writes all four keys. Each stored value is non-empty yet
    // unscrambles to an empty text.
    dj::settings_connect& connectPage = makePage();
    for (const QString& key : {dj::settings_connect::kTokenKey, dj::settings_connect::kUserNameKey,
                               dj::settings_connect::kIdKey, dj::settings_connect::kAvatarKey}) {
        EXPECT_FALSE(stored(key).isEmpty()) << key.toStdString();
        EXPECT_TRUE(storedPlain(key).isEmpty()) << key.toStdString();
    }
    EXPECT_FALSE(connectPage.isConnected());
    ASSERT_TRUE(button());
    // Connect is 242×29 and disconnect is 140×29, so the size shows which state the button is in.
    EXPECT_EQ(button()->size(), QSize(242, 29));
    EXPECT_TRUE(button()->styleSheet().contains(QStringLiteral(":/sampler/button_SC_connect.png")));
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_TRUE(label()->text().isEmpty());
    EXPECT_EQ(dj::global_settings.connect.get(), connectPage.record());
    EXPECT_EQ(connectPage.getSoundCloudWidget(), nullptr);
    // A page that is not connected sends no request to the server.
    EXPECT_EQ(server->requests().size(), 0);
}

TEST_F(ConnectPage, WithoutTheServiceTheButtonIsOffAndSaysWhy)
{
    // Hosts are cleared before the page is built, so the page finds no service, and Connect() then
    // creates no login widget.
    useHosts(QByteArray());
    makePage();
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(label()->text(), QStringLiteral("SoundCloud is not set up in this build."));
    page->Connect();
    EXPECT_EQ(page->getSoundCloudWidget(), nullptr);
}

TEST_F(ConnectPage, SignInThenOkKeepsTheTokenScrambledAndANewPageIsConnected)
{
    makePage();
    ASSERT_TRUE(signIn());
    pressOk();
    EXPECT_EQ(storedPlain(dj::settings_connect::kTokenKey), QString::fromLatin1(kToken));
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Jane"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kIdKey), QStringLiteral("5"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kAvatarKey), avatarUrl().toString());
    const dj::cfg_connect published = dj::global_settings.connect.get();
    EXPECT_EQ(published, page->record());
    EXPECT_TRUE(published.connected);
    // The store's refusal comes back; the token must still be there after it.
    ASSERT_TRUE(QTest::qWaitFor([] { return dj::online::TokenStore::runningJobs() == 0; }, kWaitMs));
    EXPECT_EQ(storedPlain(dj::settings_connect::kTokenKey), QString::fromLatin1(kToken));

    // Release writes the settings file. Resetting the page makes the next page read that file
    // back.
    dj::settings_manager::release();  // written as at shut-down
    page.reset();
    dj::settings_connect& again = makePage();
    EXPECT_TRUE(again.isConnected());
    EXPECT_EQ(again.getSoundCloudProfile()->getToken(), QString::fromLatin1(kToken));
    EXPECT_EQ(label()->text(), QStringLiteral("Jane"));
    EXPECT_EQ(button()->size(), QSize(140, 29));
    EXPECT_TRUE(button()->styleSheet().contains(QStringLiteral(":/sampler/button_SC_disconnect.png")));
}

TEST_F(ConnectPage, SignInThenCancelStoresNothingAndStaysConnectedThroughAReopen)
{
    makePage();
    const QString before = stored(dj::settings_connect::kTokenKey);
    ASSERT_TRUE(signIn());
    pressCancel();
    // The raw scrambled value is compared, not just its plain text, so Cancel leaves the key
    // untouched.
    EXPECT_EQ(stored(dj::settings_connect::kTokenKey), before);
    EXPECT_TRUE(storedPlain(dj::settings_connect::kUserNameKey).isEmpty());
    EXPECT_TRUE(page->isConnected());
    // The page in memory stays connected, but nothing is published to the global settings until
    // Ok.
    EXPECT_FALSE(dj::global_settings.connect.get().connected);
    // The window opened again: the account in memory keeps its fields, and
    // a later Ok stores them.
    page->open_settings();
    // Opening the window starts secret store work. The checks wait for it, so they see the state
    // after it ends.
    ASSERT_TRUE(QTest::qWaitFor([] { return dj::online::TokenStore::runningJobs() == 0; }, kWaitMs));
    EXPECT_TRUE(page->isConnected());
    EXPECT_EQ(page->record().user_name, QStringLiteral("Jane"));
    pressOk();
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Jane"));
}

// The avatar answer comes after the profile is gone: nothing writes into it.
TEST_F(ConnectPage, DisconnectWhileTheAvatarIsOnItsWayThenOkKeepsTheAccountFields)
{
    // The 1500 ms delay keeps the avatar answer pending while the account is disconnected.
    server->answer(QStringLiteral("/slow-avatar.png"), picture(1500));
    // A scrambled token in the settings makes the page connected on construction, without a
    // sign-in.
    writeOlderSettings(QString::fromLatin1(kToken), avatarUrl(QStringLiteral("/slow-avatar.png")));
    makePage();
    ASSERT_TRUE(page->isConnected());
    ASSERT_TRUE(page->getSoundCloudWidget());
    EXPECT_FALSE(page->getSoundCloudWidget()->isVisible());
    QSignalSpy received(server.get(), &LoopbackHttpServer::requestReceived);
    // Disconnecting only once the avatar request has reached the server makes its answer arrive
    // after the profile is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(QStringLiteral("/slow-avatar.png")) == 1; }, kWaitMs));
    page->buttonConnectPressed();
    EXPECT_FALSE(page->isConnected());
    EXPECT_EQ(page->getSoundCloudProfile(), nullptr);
    auto* access = page->getSoundCloudWidget()->manager()->findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(access);
    QSignalSpy finished(access, &QNetworkAccessManager::finished);
    // Waits for the late avatar answer before Ok, so any write it made into the account would show
    // in the stored fields.
    ASSERT_TRUE(finished.wait(kWaitMs));
    pressOk();
    EXPECT_TRUE(storedPlain(dj::settings_connect::kTokenKey).isEmpty());
    // The stored name is still "Stored Jane" and no profile was fetched, so the fields come from
    // the older settings, not the network.
    EXPECT_EQ(storedPlain(dj::settings_connect::kUserNameKey), QStringLiteral("Stored Jane"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kIdKey), QStringLiteral("5"));
    EXPECT_EQ(storedPlain(dj::settings_connect::kAvatarKey), avatarUrl(QStringLiteral("/slow-avatar.png")).toString());
    EXPECT_EQ(requestsTo(QStringLiteral("/me.json")), 0);
}

// Values the page did not write: nothing is restored from them, nothing is
// asked of the network, and the page stays usable.
TEST_F(ConnectPage, HostileStoredValuesRestoreNothing)
{
    QByteArray bomb = qCompress(QByteArray(100, 'A'), 9);
    bomb[0] = bomb[1] = bomb[2] = bomb[3] = char(0xff);
    const QList<QString> tokens = {QStringLiteral("%%% not base64"), QStringLiteral("AgIAAAA="),
                                   QString::fromLatin1(QByteArray(4000, 'A')),
                                   QString::fromLatin1((QByteArray("\x03\x01\x00", 3) + bomb).toBase64())};
    for (const QString& token : tokens) {
        // Each value goes into the token key raw, without scramble. None may connect the page, and
        // the page empties the stored token.
        store()->set_property(dj::SETTINGS_connect, dj::settings_connect::kTokenKey, token);
        store()->set_property(dj::SETTINGS_connect, dj::settings_connect::kAvatarKey,
                              dj::settings_connect::scramble(avatarUrl().toString()));
        makePage();
        EXPECT_FALSE(page->isConnected()) << token.left(40).toStdString();
        EXPECT_TRUE(storedPlain(dj::settings_connect::kTokenKey).isEmpty());
    }
    // A token with an id that is no number: connected, id 0.
    writeOlderSettings(QString::fromLatin1(kToken), QUrl());
    // The id "12abc" is not a number, yet the token still connects, with the id read as 0.
    store()->set_property(dj::SETTINGS_connect, dj::settings_connect::kIdKey,
                          dj::settings_connect::scramble(QStringLiteral("12abc")));
    makePage();
    EXPECT_TRUE(page->isConnected());
    EXPECT_EQ(page->getSoundCloudProfile()->getId(), 0u);
}

TEST_F(ConnectPage, TokenStoreSaysWhyWithoutAStore)
{
    // Without a secret store the read answers not found and gives a non-empty reason.
    const SecretAnswer answer = readSecret();
    EXPECT_FALSE(answer.found);
    EXPECT_FALSE(answer.failure.isEmpty());
    dj::online::TokenStore secrets;
    bool answered = false;
    // stored starts true, so false afterwards proves the write callback reported failure.
    bool stored = true;
    secrets.write(QStringLiteral("t"), [&](bool done, const QString&) {
        answered = true;
        stored = done;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
    EXPECT_FALSE(stored);
}

}  // namespace
}  // namespace orvane::test
