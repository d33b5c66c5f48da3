#pragma once
// The login window's web view: a plain widget until its first load, which
// creates the Chromium view inside it (with an off-the-record profile, so no
// cookie, cache or form data of the service stays on disk). A login window
// made only to fetch an avatar therefore starts no Chromium process.
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace dj::online {

class LoginWebPage;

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
    // Null before the first load.
    QWebEngineView* view() const { return m_view; }

signals:
    void loadFinished(bool ok);
    // The connect host's desktop redirect, caught before it loads.
    void redirectCaught(const QUrl& address);

private:
    void createView();

    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
};

}  // namespace dj::online
