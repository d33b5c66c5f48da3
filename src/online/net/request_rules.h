#pragma once
// The rules every request to an online service follows:
// - https only; plain http only to a host on this machine (isAllowedUrl);
// - no proxy for a host on this machine (applyRules on the manager);
// - GETs follow redirects only within the same origin, uploads follow none
//   (a 3xx answer to an upload is a failure: the thing was not created);
// - a transfer ends after transferTimeoutMs() of silence, and a whole request
//   after its overall time limit (time_limit.h);
// - answers are read through a BoundedReader, which gives up past its bound;
// - log lines show addresses without their query and with private path
//   pieces written as "..." (loggableUrl, loggableError).
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;

namespace dj::online {

inline constexpr int kTransferTimeoutMs = 60000;

enum class RequestKind { Get, Upload };

// True for "localhost" and for loopback addresses (127.0.0.0/8, ::1).
bool isLoopbackHost(const QString& host);
// True for an address a request may go to: https with a host, or http to a
// loopback host.
bool isAllowedUrl(const QUrl& url);

// Makes the manager reach loopback hosts without a proxy; other hosts get the
// application's proxy settings.
void applyRules(QNetworkAccessManager& manager);
// The silence after which a transfer ends: kTransferTimeoutMs unless a test
// set another.
int transferTimeoutMs();
// Sets the silence time-out of every later request; 0 or less restores the
// default.
void setTransferTimeoutMs(int milliseconds);
// A request for `url` with the redirect policy of its kind and the silence
// time-out.
QNetworkRequest makeRequest(const QUrl& url, RequestKind kind);

// The reply's HTTP status, 0 when there is none.
int httpStatus(const QNetworkReply* reply);
// True when the reply ended without error and with a 2xx status.
bool succeeded(const QNetworkReply* reply);

// `url` without query, fragment and user information, each of
// `privatePieces` in its path written as "...".
QString loggableUrl(const QUrl& url, const QStringList& privatePieces = {});
// The reply's error text with its address written as loggableUrl does.
QString loggableError(const QNetworkReply* reply, const QStringList& privatePieces = {});

} // namespace dj::online
