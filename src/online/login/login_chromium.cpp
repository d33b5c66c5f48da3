// The module's entry (see login_chromium.h).
#include "online/login/login_chromium.h"

#include "online/login/login_web_page.h"

#include <QtCore/QDebug>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineWidgets/QWebEngineView>

extern "C" Q_DECL_EXPORT void orvane_make_login_chromium(QWidget* parent, const QUrl* connectHost,
                                                        dj::online::LoginChromium* made)
{
    // A profile without a storage name is off the record: no cookie, cache or
    // form data of the service stays on disk.
    auto* profile = new QWebEngineProfile(parent);
    auto* view = new QWebEngineView(parent);
    auto* page = new dj::online::LoginWebPage(profile, *connectHost, view);
    view->setPage(page);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         qDebug().noquote() << QStringLiteral(
                                                   "LoginWebView: the page's render process ended (status %1, exit code %2)")
                                                   .arg(static_cast<int>(status))
                                                   .arg(exitCode);
                     });
    made->view = view;
    made->page = page;
    made->profile = profile;
}
