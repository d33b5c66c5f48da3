/*
 * Stays a plain widget with an empty layout until load() first needs Chromium. Then it loads the
 * module and lets its entry build the view, page and profile as this widget's children, and passes
 * on the view's loadFinished and the page's redirectCaught as its own signals. A failed load shows
 * the reason in a label and finishes with false, and every later load tries again.
 */
#include "online/login/login_web_view.h"

#include "online/login/chromium_module.h"
#include "online/login/chromium_setup.h"
#include "online/net/service_addresses.h"

#include <QtWidgets/QLabel>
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
    // The signal is queued so it reaches the caller's slots after load() returns, as a real page
    // load would.
    if (!m_view && !createView()) {
        QMetaObject::invokeMethod(this, [this] { emit loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    m_view->setProperty("url", address);
}

QUrl LoginWebView::url() const
{
    return m_view ? m_view->property("url").toUrl() : QUrl(QStringLiteral("about:blank"));
}

QString LoginWebView::failure() const
{
    return m_failure ? m_failure->text() : QString();
}

bool LoginWebView::createView()
{
    makeSharedOpenGLContext();  // before Chromium's first profile looks for it
    const ChromiumModule::Loaded module = ChromiumModule::load();
    if (!module.make) {
        showFailure(module.error);
        return false;
    }
    LoginChromium made;
    const QUrl connectHost = soundcloudConnectUrl();
    module.make(this, &connectHost, &made);
    m_view = made.view;
    m_profile = made.profile;
    layout()->addWidget(m_view);
    // These are string-based connections because the view and page are only known here as QWidget
    // and QObject, so their signals are found by name at run time.
    connect(m_view, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    connect(made.page, SIGNAL(redirectCaught(QUrl)), this, SIGNAL(redirectCaught(QUrl)));
    return true;
}

void LoginWebView::showFailure(const QString& reason)
{
    if (!m_failure) {
        m_failure = new QLabel(this);
        m_failure->setTextFormat(Qt::PlainText);
        m_failure->setWordWrap(true);
        m_failure->setAlignment(Qt::AlignCenter);
        // Legible over the window's transparent background and alone.
        m_failure->setStyleSheet(QStringLiteral("QLabel{color:white; background-color:#1e1e1e; padding:16px;}"));
        layout()->addWidget(m_failure);
    }
    m_failure->setText(tr("The sign-in page cannot be shown: %1.").arg(reason));
}

}  // namespace dj::online

#include "moc_login_web_view.cpp"
