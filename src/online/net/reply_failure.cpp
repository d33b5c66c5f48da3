#include "online/net/reply_failure.h"

#include "online/net/bounded_reader.h"
#include "online/net/request_rules.h"
#include "online/net/time_limit.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkReply>

namespace dj::online {

QString failureText(const QNetworkReply* reply, const QString& service)
{
    if (timedOut(reply))
        return notInTimeText(service, timeLimitOf(reply));
    const auto* reader = reply->findChild<BoundedReader*>();
    if (reader && reader->overflowed())
        return QCoreApplication::translate("dj::online", "The answer of %1 is too large.").arg(service);
    if (succeeded(reply))
        return QString();
    const QNetworkReply::NetworkError error = reply->error();
    // Qt ends a transfer that fell silent for its time-out as if it had been
    // aborted; the time limit and the bounded reader, the other aborts of
    // the rules, were told apart above.
    const int silence = reply->request().transferTimeout();
    if (error == QNetworkReply::OperationCanceledError && silence > 0)
        return silenceText(service, silence);
    // An upload's redirect ends the reply without error, a GET's redirect
    // off the origin with an error; both carry the 3xx status.
    const int status = httpStatus(reply);
    const bool redirect = status >= 300 && status < 400;
    if (redirect && (error == QNetworkReply::NoError || error == QNetworkReply::InsecureRedirectError))
        return QCoreApplication::translate(
                   "dj::online", "%1 redirected the request to another address (status %2); it was not followed.")
            .arg(service)
            .arg(status);
    if (status != 0 && (status < 200 || status >= 300))
        return QCoreApplication::translate("dj::online", "%1 answered with status %2.").arg(service).arg(status);
    if (error == QNetworkReply::RemoteHostClosedError && status == 0)
        return QCoreApplication::translate("dj::online", "%1 closed the connection without an answer.").arg(service);
    if (error == QNetworkReply::RemoteHostClosedError)
        return QCoreApplication::translate("dj::online", "%1 closed the connection before its answer was complete.")
            .arg(service);
    if (error == QNetworkReply::SslHandshakeFailedError)
        return QCoreApplication::translate("dj::online", "The certificate of %1 is not trusted.").arg(service);
    return QCoreApplication::translate("dj::online", "%1 could not be reached.").arg(service);
}

} // namespace dj::online
