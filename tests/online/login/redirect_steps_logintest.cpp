// The desktop redirect rule as a table: which addresses end the sign-in and
// how, without Chromium.
#include "online/login/redirect_steps.h"

#include <gtest/gtest.h>

namespace {

using dj::online::RedirectStep;

// One row of the table: a name for the failure trace, the address as Latin-1 text, and the steps
// expected in order; an empty list means the address does not end the sign-in.
struct RedirectCase {
    const char* name;
    const char* address;
    QList<RedirectStep> steps;
};

// Scheme, host and port of this host must all match; the rows below change each in turn, and a row
// with no port means 443, which differs from 8443.
const QUrl kConnectHost(QStringLiteral("https://connect.example.test:8443"));

// One step per matching query item, in query order: a key containing error gives Error even when
// it also contains code, a key named code in any letter case gives Code, and keys found only in
// the fragment count for nothing. Host and path compare without letter case, and a path below
// /desktop gives nothing.
const RedirectCase kCases[] = {
    {"error without code", "https://connect.example.test:8443/desktop?error=access_denied", {RedirectStep::Error}},
    {"error description", "https://connect.example.test:8443/desktop?error_description=no", {RedirectStep::Error}},
    {"key with both words", "https://connect.example.test:8443/desktop?errorcode=1", {RedirectStep::Error}},
    {"code", "https://connect.example.test:8443/desktop?code=C#access_token=T", {RedirectStep::Code}},
    {"path in capitals", "https://connect.example.test:8443/DESKTOP?code=C", {RedirectStep::Code}},
    {"host in capitals", "https://CONNECT.example.test:8443/desktop?Code=C", {RedirectStep::Code}},
    {"every item in order", "https://connect.example.test:8443/desktop?code=C&x=1&error=e",
     {RedirectStep::Code, RedirectStep::Error}},
    {"another host", "https://evil.example.test:8443/desktop?code=C", {}},
    {"another port", "https://connect.example.test:9443/desktop?code=C", {}},
    {"default port", "https://connect.example.test/desktop?code=C", {}},
    {"plain http", "http://connect.example.test:8443/desktop?code=C", {}},
    {"another path", "https://connect.example.test:8443/desktop/x?code=C", {}},
    {"token only in the fragment", "https://connect.example.test:8443/desktop#code=C&access_token=T", {}},
    {"error only in the fragment", "https://connect.example.test:8443/desktop#error=x", {}},
    {"neither key", "https://connect.example.test:8443/desktop?state=1", {}},
    {"no query", "https://connect.example.test:8443/desktop", {}},
};

TEST(RedirectSteps, FollowsTheConfiguredDesktopPageOnly)
{
    for (const RedirectCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dj::online::redirectSteps(QUrl(QString::fromLatin1(c.address)), kConnectHost), c.steps);
    }
}

TEST(RedirectSteps, NothingWithoutAConnectHost)
{
    const QUrl address(QStringLiteral("https://connect.example.test:8443/desktop?code=C"));
    // With an empty connect host nothing matches, even an address that matches the table's host.
    EXPECT_TRUE(dj::online::redirectSteps(address, QUrl()).isEmpty());
    EXPECT_FALSE(dj::online::isDesktopRedirect(address, QUrl()));
}

TEST(RedirectSteps, DefaultPortMatchesTheSpelledOne)
{
    // Port 443 spelled out matches a host given with none, since https defaults to it, and
    // /Desktop matches without regard to case.
    EXPECT_TRUE(dj::online::isDesktopRedirect(QUrl(QStringLiteral("https://h.test:443/Desktop")),
                                              QUrl(QStringLiteral("https://h.test"))));
}

}  // namespace
