#pragma once
// Why a request to an online service failed, in words for the user that name
// the service, so that every client says the same thing for the same cause.
#include <QtCore/QString>

class QNetworkReply;

namespace dj::online {

// Why the finished `reply` failed, or an empty text when it succeeded (its
// answer still to be read). The causes, in the order they are looked for:
// - its time limit ran out: notInTimeText();
// - its answer grew past its BoundedReader's bound: "The answer of <service>
//   is too large.";
// - it was aborted otherwise, which for a request of makeRequest() is the
//   silence time-out: silenceText() with the request's time-out (a client
//   that aborts its own request, to cancel it, tells that apart before);
// - a redirect that was not followed: "<service> redirected the request to
//   another address (status N); it was not followed.";
// - any other status outside 2xx: "<service> answered with status N.";
// - the connection closed before any answer: "<service> closed the
//   connection without an answer."; after part of one: "<service> closed the
//   connection before its answer was complete.";
// - a certificate that is not trusted: "The certificate of <service> is not
//   trusted.";
// - anything else (no connection, an unknown host): "<service> could not be
//   reached.".
QString failureText(const QNetworkReply* reply, const QString& service);

} // namespace dj::online
