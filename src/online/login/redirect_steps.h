#pragma once
// What an address the login page reaches means for the sign-in. Only the
// desktop page of the configured connect host (same scheme, host and port;
// path "/desktop" in any letter case) is the redirect that ends the sign-in;
// a "/desktop" page anywhere else is an ordinary page. Of the redirect only
// the query is read (never the fragment), item by item in order: a key
// containing "error" (any case) is an error step, else a key containing
// "code" is a code step; other items are no step.
#include <QtCore/QList>
#include <QtCore/QUrl>

namespace dj::online {

enum class RedirectStep {
    Error,  // the window drops its profile and closes
    Code,   // the account client gets the address; the window closes
};

// True when `address` is the desktop page of `connectHost`.
bool isDesktopRedirect(const QUrl& address, const QUrl& connectHost);

// The steps of `address` in query order; none for any other page and for a
// redirect without error or code items (the window stays open).
QList<RedirectStep> redirectSteps(const QUrl& address, const QUrl& connectHost);

}  // namespace dj::online
