#include "online/login/login_web_page.h"

#include "online/login/redirect_steps.h"
#include "online/net/request_rules.h"

#include <QtCore/QDebug>
#include <QtWebEngineCore/QWebEngineCertificateError>

namespace dj::online {

LoginWebPage::LoginWebPage(QWebEngineProfile* profile, const QUrl& connectHost, QObject* parent)
    : QWebEnginePage(profile, parent), m_connectHost(connectHost)
{
    connect(this, &QWebEnginePage::certificateError, this, &LoginWebPage::refuseCertificate);
}

bool LoginWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    if (isDesktopRedirect(url, m_connectHost)) {
        emit redirectCaught(url);
        return false;
    }
    if (!isAllowedUrl(url)) {
        qDebug().noquote() << QStringLiteral("LoginWebPage: refused page ") + loggableUrl(url)
                + (isMainFrame ? QString() : QStringLiteral(" (frame)"));
        return false;
    }
    return true;
}

void LoginWebPage::refuseCertificate(const QWebEngineCertificateError& error)
{
    // The user would type the account's password into a page whose origin is
    // not proven: the page is refused and Chromium shows its error page.
    qDebug() << "---ERROR: sslErrorHandler: ";
    qDebug().noquote() << QStringLiteral("ssl error: ") + error.description();
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
}

}  // namespace dj::online

#include "moc_login_web_page.cpp"
