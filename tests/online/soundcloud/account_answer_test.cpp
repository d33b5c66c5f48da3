// How the account client reads the API's answers into the profile, each
// through the real reply path: the account, the connections list, and
// hostile or failed answers.
#include "account_fixture.h"

#include "support/debug_lines.h"

#include <functional>

namespace orvane::test {
namespace {

// Adds nothing to AccountFixture: each test starts with a running server, the profile in its
// "Before" state with id 11 and one old connection, and a client bound to it.
class AccountAnswerTest : public AccountFixture {};

// Chooses both the request and the answered path: Account sends SendRequestForProfile against
// /me.json, Connections sends SendRequestForConnections against /me/connections.json.
enum class Kind { Account, Connections };

TEST_F(AccountAnswerTest, AnswersChangeTheProfileAsTheyShould)
{
    Answer html;
    html.contentType = "text/html";
    html.body = "<html><body>Sign in</body></html>";
    // A JSON object whose "pad" string alone is 2 * 1024 * 1024 = 2097152 bytes, used by the two
    // cases that expect the answer to be refused.
    const QByteArray big = R"({"kind":"user","username":"Big","pad":")" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
    Answer bigChunked = json(big);
    // Same body as json(big) with only chunked set, so the two 2 MiB cases compare a plain and a
    // chunked reply of identical content.
    bigChunked.chunked = true;
    using Change = std::function<void(ProfileState&)>;
    const Change unchanged = [](ProfileState&) {};
    // updated says whether the case expects one ProfileUpdated and no RequestFailed, or the
    // reverse; change edits the expected state; parseLine whether the "error parsing sjonResult"
    // debug line must appear.
    struct Case {
        const char* what;
        Kind kind;
        Answer answer;
        bool updated;
        Change change;
        bool parseLine = false;
    };
    const Case cases[] = {
        {"the account", Kind::Account,
         json("{\"kind\":\"user\",\"id\":5000000001,\"username\":\"Jos\xc3\xa9\",\"avatar_url\":\"file:///"
              "nowhere.png\"}"),
         true,
         [](ProfileState& s) {
             // 5000000001 is past 32 bits, so the id has to survive as a 64-bit value; the bytes
             // \xc3\xa9 are UTF-8 and are expected back as U+00E9.
             s.id = 5000000001ull;
             s.username = QStringLiteral("Jos\u00e9");
             s.avatar = QStringLiteral("file:///nowhere.png");
             s.connected = true;
         }},
        {"an account without user name", Kind::Account, json(R"({"kind":"user","id":12})"), true,
         [](ProfileState& s) {
             // The username stays "Before" (it is not cleared), but connected drops from SetUp's
             // true to false.
             s.id = 12;
             s.connected = false;
         }},
        {"an account kind in other case reads as the account", Kind::Connections,
         json(R"([{"kind":"Connection","id":3,"display_name":"x","type":"y"}])"), true,
         [](ProfileState& s) {
             // A Connections request whose list holds one item of kind "Connection" is expected to
             // change the id and connected as an account would, and to leave the connection list
             // alone.
             s.id = 3;
             s.connected = false;
         }},
        {"a zero byte ends the answer", Kind::Account,
         json(QByteArray(R"({"kind":"user","username":"Zed"})") + '\0' + R"(,"id":99})"), true,
         [](ProfileState& s) { s.username = QStringLiteral("Zed"); }},
        {"the connections", Kind::Connections,
         json(R"([{"kind":"connection","id":7,"display_name":"@dj","type":"twitter"},)"
              R"({"kind":"connection","id":"8","display_name":"Page","type":"facebook"},)"
              R"({"kind":"connection","id":9,"display_name":"no type"},)"
              R"({"id":10,"display_name":"no kind","type":"tumblr"}, 42, "text", null])"),
         true,
         [](ProfileState& s) {
             // Only 7 and 8 survive, "8" read from text as a number; 9 lacks a type, 10 lacks a
             // kind, and 42, "text" and null are not objects. The old connection is replaced, not
             // appended to.
             s.connections = {{7, QStringLiteral("@dj"), QStringLiteral("twitter")},
                              {8, QStringLiteral("Page"), QStringLiteral("facebook")}};
         }},
        {"a connection id past a 32-bit int", Kind::Connections,
         json(R"([{"kind":"connection","id":2147483648,"display_name":"big","type":"t"},)"
              R"({"kind":"connection","id":-12,"display_name":"minus","type":"t"},)"
              R"({"kind":"connection","id":1.5,"display_name":"fraction","type":"t"}])"),
         true,
         [](ProfileState& s) {
             // 2147483648 is one past a 32-bit int's maximum 2147483647 and reads as 0, as does
             // 1.5; -12 is kept as it is.
             s.connections = {{0, QStringLiteral("big"), QStringLiteral("t")},
                              {-12, QStringLiteral("minus"), QStringLiteral("t")},
                              {0, QStringLiteral("fraction"), QStringLiteral("t")}};
         }},
        {"an empty list keeps the connections", Kind::Connections, json("[]"), true, unchanged},
        {"a bare number", Kind::Account, json("42"), false, unchanged},
        {"a bare text", Kind::Connections, json(R"("connection")"), false, unchanged},
        {"an empty object", Kind::Account, json("{}"), false, unchanged},
        {"a web page", Kind::Account, html, false, unchanged, true},
        {"no JSON", Kind::Account, json(R"({"kind":"user","username":"Half)"), false, unchanged, true},
        {"a number for the user name", Kind::Account, json(R"({"kind":"user","id":5,"username":42})"), false,
         unchanged},
        {"a list for the avatar", Kind::Account,
         json(R"({"kind":"user","username":"Jane","avatar_url":["https://127.0.0.1/a.png"]})"), false, unchanged},
        {"an object for the id", Kind::Account, json(R"({"kind":"user","username":"Jane","id":{"n":5}})"), false,
         unchanged},
        {"a connection of other types is left out", Kind::Connections,
         json(R"([{"kind":"connection","id":7,"display_name":["@dj"],"type":"twitter"},)"
              R"({"kind":"connection","id":8,"display_name":"Page","type":5},)"
              R"({"kind":"connection","id":9,"display_name":"Fine","type":"tumblr"}])"),
         true, [](ProfileState& s) { s.connections = {{9, QStringLiteral("Fine"), QStringLiteral("tumblr")}}; }},
        {"status 401", Kind::Account, json(R"({"kind":"user","username":"Denied"})", 401), false, unchanged},
        {"status 500", Kind::Connections, json("[]", 500), false, unchanged},
        {"a 2 MiB answer", Kind::Account, json(big), false, unchanged},
        {"a 2 MiB answer in chunks", Kind::Account, bigChunked, false, unchanged},
    };
    // SetUp and TearDown are called per case inside one test body, so every case starts from a
    // fresh server, profile and client; the gtest-driven SetUp and TearDown still run once around
    // the whole loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const QString path =
            c.kind == Kind::Account ? QStringLiteral("/me.json") : QStringLiteral("/me/connections.json");
        server->answer(path, c.answer);
        // Starts from the profile as it is before the request, so change only names the fields the
        // case expects to differ.
        ProfileState expected = ProfileState::of(*profile);
        c.change(expected);
        // Both spies exist before the request is sent, so no signal can be missed.
        QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
        QSignalSpy failed(manager.get(), &SoundCloudManager::RequestFailed);
        // Captures debug output for this case only; it ends with the iteration.
        DebugLines lines;
        // Exactly one reply is awaited: each case sends a single request.
        ASSERT_TRUE(sendAndWait(
            [&] {
                if (c.kind == Kind::Account)
                    manager->SendRequestForProfile(QString::fromLatin1(kToken));
                else
                    manager->SendRequestForConnections(QString::fromLatin1(kToken));
            },
            1));
        EXPECT_EQ(updated.size(), c.updated ? 1 : 0);
        // Every answer not read is a failure with its message.
        ASSERT_EQ(failed.size(), c.updated ? 0 : 1);
        if (!c.updated)
            EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
        // Neither failure messages nor any debug line (checked below) may contain kToken, the
        // token sent with the request.
        for (const QList<QVariant>& failure : failed)
            EXPECT_FALSE(failure.at(0).toString().contains(QLatin1String(kToken)));
        EXPECT_EQ(ProfileState::of(*profile), expected);
        // Only the web page and the cut-off JSON expect the parse line; every other refusal must
        // not log it.
        EXPECT_EQ(DebugLines::lines().contains(QStringLiteral("error parsing sjonResult")), c.parseLine)
            << DebugLines::lines().join('\n').toStdString();
        for (const QString& line : DebugLines::lines())
            EXPECT_FALSE(line.contains(QLatin1String(kToken))) << line.toStdString();
        // Drops the client and unsets both host variables before the next case's SetUp sets them
        // again.
        TearDown();
    }
}

// A login's two answers: two passes, two signals, both read.
TEST_F(AccountAnswerTest, ALoginReadsTheAccountAndItsConnections)
{
    // Both paths are answered up front because the login goes on from the account to the
    // connections by itself.
    server->answer(QStringLiteral("/me.json"), json(R"({"kind":"user","id":4711,"username":"DJ Loopback"})"));
    server->answer(QStringLiteral("/me/connections.json"),
                   json(R"([{"kind":"connection","id":1,"display_name":"@djloopback","type":"twitter"}])"));
    // A fresh profile with no token, so the expected token can only come from the address below.
    profile = std::make_unique<SoundCloudProfile>();
    manager->SetCurrentProfile(profile.get());
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    ASSERT_TRUE(sendAndWait(
        [&] {
            // The fragment carries access_token=T9, and T9 is what the expected state holds as the
            // token, not the code query value.
            manager->SendRequestForProfile(QUrl(QStringLiteral("http://127.0.0.1:1/desktop?code=c#access_token=T9")));
        },
        2));
    EXPECT_EQ(updated.size(), 2);
    // The avatar stays empty because the account answer names none.
    EXPECT_EQ(ProfileState::of(*profile), (ProfileState{4711,
                                                        QStringLiteral("DJ Loopback"),
                                                        QStringLiteral("T9"),
                                                        QStringLiteral(""),
                                                        {{1, QStringLiteral("@djloopback"), QStringLiteral("twitter")}},
                                                        true}));
}

// UpdateProfile reads whatever result it is given, without a profile nothing.
TEST_F(AccountAnswerTest, UpdateProfileReadsTheJsonResult)
{
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    // 1e300 is far past any 64-bit integer; the check below expects it to read as id 0 while the
    // username is still taken.
    manager->setJsonResult({QVariantMap{{QStringLiteral("kind"), QStringLiteral("user")},
                                        {QStringLiteral("id"), 1e300},
                                        {QStringLiteral("username"), QStringLiteral("Far")}},
                            QVariant(), QStringLiteral("text")});
    // Reads the result set just above, with no request involved.
    manager->UpdateProfile();
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(profile->getId(), 0u);
    EXPECT_EQ(profile->getUsername(), QStringLiteral("Far"));
    EXPECT_EQ(manager->getJsonResult().size(), 3);

    // Without a profile UpdateProfile must emit nothing: the count stays at 1.
    manager->SetCurrentProfile(nullptr);
    manager->UpdateProfile();
    EXPECT_EQ(updated.size(), 1);
}

// The profile's owner may delete it: the client then reads nothing into it.
TEST_F(AccountAnswerTest, ADeletedProfileReadsAsNone)
{
    server->answer(QStringLiteral("/me.json"), json(R"({"kind":"user","username":"Late"})"));
    QSignalSpy updated(manager.get(), &SoundCloudManager::ProfileUpdated);
    QSignalSpy received(server.get(), &LoopbackHttpServer::requestReceived);
    manager->SendRequestForProfile(QString::fromLatin1(kToken));
    // The profile is destroyed after sending but before any reply is processed.
    profile.reset();
    // Already null before the event loop runs, so the client does not wait for the reply to
    // notice.
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    // network() is not null here because a request has already been made.
    QSignalSpy finished(network(), &QNetworkAccessManager::finished);
    ASSERT_TRUE(waitForReplies(finished, 1));
    // The late account answer must not produce an update.
    EXPECT_EQ(updated.size(), 0);
}

}  // namespace
}  // namespace orvane::test
