/*
 * Puts the connect page into the form's LoginWebView and reacts to two of its signals: each
 * finished load and each caught redirect run the address through redirectSteps(). The
 * SoundCloudManager child does the account requests, and its ProfileUpdated and RequestFailed
 * leave as the window's own signals. The profile is held through a QPointer, so it reads as none
 * once that object is gone.
 */
#include "online/login/soundcloud_widget.h"

#include "online/login/login_web_view.h"
#include "online/login/redirect_steps.h"
#include "online/net/service_addresses.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "ui_connect_SoundCloud.h"

#include <QtWidgets/QLabel>

SoundCloudWidget::SoundCloudWidget(SoundCloudProfile* profile, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_connect_SoundCloud)
{
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setUpLabel();
    m_profile = profile;
    m_manager = new SoundCloudManager(this, profile);
    connect(m_ui->webView, &dj::online::LoginWebView::loadFinished, this, &SoundCloudWidget::loadFinished);
    connect(m_ui->webView, &dj::online::LoginWebView::redirectCaught, this, &SoundCloudWidget::followRedirect);
    connect(m_manager, &SoundCloudManager::ProfileUpdated, this, &SoundCloudWidget::ProfileUpdated);
    connect(m_manager, &SoundCloudManager::RequestFailed, this, &SoundCloudWidget::RequestFailed);
}

SoundCloudWidget::~SoundCloudWidget()
{
    delete m_ui;
}

void SoundCloudWidget::setUpLabel()
{
    m_loading = new QLabel(this);
    m_loading->setGeometry(70, 80, 82, 26);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->hide();
    m_loading->setText(tr("Loading..."));
    // The dialogs' shared button picture, once, in the middle.
    m_loading->setStyleSheet(QStringLiteral(
        "QLabel{color:white;font-size:11px; font-weight:bold;"
        "background-image: url(:/closeDialog/res/btn_normal.png);"
        "background-repeat: no-repeat; background-position: center;}"));
}

void SoundCloudWidget::AuthenticateToSoundCloud()
{
    // m_profile is a QPointer, so a profile deleted elsewhere also stops the sign-in here.
    if (!m_profile || !m_manager)
        return;
    // The view stays hidden behind "Loading..." until loadFinished shows it again.
    m_loading->show();
    m_ui->webView->hide();
    m_ui->webView->load(m_manager->GetAuthentificationUrl());
}

void SoundCloudWidget::SetCurrentProfile(SoundCloudProfile* profile)
{
    m_profile = profile;
    m_manager->SetCurrentProfile(profile);
}

SoundCloudProfile* SoundCloudWidget::getCurrentProfile() const
{
    return m_profile;
}

void SoundCloudWidget::SendRequestForAvatar(const QUrl& address)
{
    m_manager->SendRequestForAvatar(address);
}

void SoundCloudWidget::loadFinished(bool ok)
{
    Q_UNUSED(ok);
    m_loading->hide();
    m_ui->webView->show();
    // An ordinary page yields no steps, so only the desktop address ends the sign-in from here.
    followRedirect(m_ui->webView->url());
}

void SoundCloudWidget::followRedirect(const QUrl& address)
{
    const auto steps = dj::online::redirectSteps(address, dj::online::soundcloudConnectUrl());
    for (const dj::online::RedirectStep step : steps) {
        // An error only clears the window's profile; the manager keeps the one SetCurrentProfile
        // last gave it.
        if (step == dj::online::RedirectStep::Error)
            m_profile = nullptr;
        else
            m_manager->SendRequestForProfile(QUrl(address));
        // close() runs once for each step found.
        close();
    }
}

#include "moc_soundcloud_widget.cpp"
