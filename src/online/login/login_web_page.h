#pragma once
// The login window's web page. It catches the connect host's desktop
// redirect before Chromium requests it (links, form answers and server
// redirects alike) and hands its address on instead; it refuses pages that
// break the request rules of online_net (https, or http to this machine),
// and refuses every page whose certificate is not valid.
#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEnginePage>

class QWebEngineCertificateError;
class QWebEngineProfile;

namespace dj::online {

class LoginWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    LoginWebPage(QWebEngineProfile* profile, const QUrl& connectHost, QObject* parent);

signals:
    // The desktop redirect was reached; Chromium does not load it.
    void redirectCaught(const QUrl& address);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void refuseCertificate(const QWebEngineCertificateError& error);

    QUrl m_connectHost;
};

}  // namespace dj::online
