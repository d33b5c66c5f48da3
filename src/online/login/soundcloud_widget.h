#pragma once
// The SoundCloud login window: the service's connect page in an embedded web
// view. When the page reaches the connect host's desktop redirect, the window
// reads the outcome from that address (the address itself is never loaded),
// hands it to its account client and closes itself. The window never shows
// itself; the connect settings page shows and closes it.
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QLabel;
class SoundCloudManager;
class SoundCloudProfile;
class Ui_connect_SoundCloud;

class SoundCloudWidget : public QWidget {
    Q_OBJECT
public:
    // `profile` is not owned and may be none.
    SoundCloudWidget(SoundCloudProfile* profile, QWidget* parent);
    ~SoundCloudWidget() override;

    // Shows "Loading..." over the hidden view and loads the connect page;
    // nothing without a profile.
    void AuthenticateToSoundCloud();
    // The window's and the account client's profile.
    void SetCurrentProfile(SoundCloudProfile* profile);
    SoundCloudProfile* getCurrentProfile() const;
    void SendRequestForAvatar(const QUrl& address);

    // The account client (a child of the window).
    SoundCloudManager* manager() const { return m_manager; }

signals:
    void ProfileUpdated();
    // The account client's RequestFailed, passed on.
    void RequestFailed(QString message);

public slots:
    // After every page load, whatever `ok` says: the view shows again and
    // the view's address goes through the redirect rule.
    void loadFinished(bool ok);

private:
    void setUpLabel();
    // The desktop redirect's steps: an error drops the window's profile, a
    // code hands the address to the account client; either closes the window.
    void followRedirect(const QUrl& address);

    Ui_connect_SoundCloud* m_ui;
    SoundCloudManager* m_manager = nullptr;
    QPointer<SoundCloudProfile> m_profile;
    QLabel* m_loading = nullptr;
};
