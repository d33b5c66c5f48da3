#pragma once
// The login window's web view: a plain widget until its first load, which
// loads the Chromium module (ChromiumModule) and creates the Chromium view
// inside it (with an off-the-record profile, so no cookie, cache or form data
// of the service stays on disk). A login window made only to fetch an avatar
// therefore loads no Chromium library and starts no Chromium process. When
// the module cannot be loaded, the view says so in its place and the load
// finishes unsuccessfully.
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QLabel;

namespace dj::online {

class LoginWebView : public QWidget {
    Q_OBJECT
public:
    explicit LoginWebView(QWidget* parent = nullptr);
    // The Chromium view goes before its profile.
    ~LoginWebView() override;

    // Creates the Chromium view on the first call, then loads `address`.
    void load(const QUrl& address);
    // The view's address; "about:blank" before the first load.
    QUrl url() const;
    // The Chromium view (a QWebEngineView); null before the first load and
    // when the module could not be loaded.
    QWidget* view() const { return m_view; }
    // Why the Chromium view could not be made; empty when it was or before
    // the first load.
    QString failure() const;

signals:
    void loadFinished(bool ok);
    // The connect host's desktop redirect, caught before it loads.
    void redirectCaught(const QUrl& address);

private:
    bool createView();
    void showFailure(const QString& reason);

    QObject* m_profile = nullptr;
    QWidget* m_view = nullptr;
    QLabel* m_failure = nullptr;
};

}  // namespace dj::online
