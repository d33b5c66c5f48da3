#include "online/login/login_web_view.h"

#include "online/login/chromium_setup.h"
#include "online/login/login_web_page.h"
#include "online/net/service_addresses.h"

#include <QtCore/QDebug>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QVBoxLayout>

namespace dj::online {

LoginWebView::LoginWebView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

LoginWebView::~LoginWebView()
{
    delete m_view;  // with its page, which needs the profile
    delete m_profile;
}

void LoginWebView::load(const QUrl& address)
{
    if (!m_view)
        createView();
    m_view->load(address);
}

QUrl LoginWebView::url() const
{
    return m_view ? m_view->url() : QUrl(QStringLiteral("about:blank"));
}

void LoginWebView::createView()
{
    makeSharedOpenGLContext();  // before Chromium's first profile looks for it
    // A profile without a storage name is off the record.
    m_profile = new QWebEngineProfile(this);
    m_view = new QWebEngineView(this);
    auto* page = new LoginWebPage(m_profile, soundcloudConnectUrl(), m_view);
    m_view->setPage(page);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &LoginWebView::loadFinished);
    connect(page, &LoginWebPage::redirectCaught, this, &LoginWebView::redirectCaught);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                qDebug().noquote() << QStringLiteral("LoginWebView: the page's render process ended (status %1, exit code %2)")
                                          .arg(static_cast<int>(status))
                                          .arg(exitCode);
            });
}

}  // namespace dj::online

#include "moc_login_web_view.cpp"
