/*
 * Runs the connect page's account lifecycle. open_settings reads the scrambled record from the
 * settings store and restores the profile. It takes the token from "SC-token" when that
 * unscrambles to text, and otherwise asks the asynchronous secret store. close_settings writes the
 * record back when m_store is set, publishes it and hands the token to the secret store. Connect
 * and Disconnect drive the login window, whose ProfileUpdated and RequestFailed signals refill the
 * record or set the failure text. Update derives the record's connected flag and token from the
 * profile after every change of state.
 */
#include "online/settings_connect.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "online/login/soundcloud_widget.h"
#include "online/net/service_addresses.h"
#include "online/soundcloud/simple_crypt.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "online/token_store.h"
#include "ui_settings_connect.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace dj {
namespace {

// The scrambling key, put together at run time from two halves.
constexpr quint32 kKeyHigh = 0x6b3d91e4u;
constexpr quint32 kKeyLow = 0x2fa85c07u;

unsigned long long scrambleKey()
{
    // The high half shifted up 32 bits, ORed with the low half, gives the 64-bit key SimpleCrypt
    // takes; scramble and unscramble both build it, so what one writes the other reads.
    return (static_cast<unsigned long long>(kKeyHigh) << 32) | kKeyLow;
}

QString buttonSheet(const char* picture)
{
    // The same url fills every %1 of the sheet, so all button states show one picture;
    // "button_SC_connect.png" gives url(:/sampler/button_SC_connect.png).
    const QString url = QStringLiteral("url(:/sampler/%1)").arg(QLatin1String(picture));
    return QStringLiteral("QPushButton {border-image:%1 0 2 0 2; border-top: 0px transparent;border-left: 2px "
                          "transparent; border-bottom: 0px transparent;border-right: 2px "
                          "transparent;border-radius:26px;}QPushButton:normal {border-image:%1;}QPushButton:hover "
                          "{border-image:%1;}QPushButton:pressed {border-image:%1;}QPushButton::menu-indicator{"
                          "background: transparent;}")
        .arg(url);
}

settings_manager* store()
{
    return settings_manager::instance();
}

}  // namespace

const QString settings_connect::kTokenKey = QStringLiteral("SC-token");
const QString settings_connect::kUserNameKey = QStringLiteral("SC-userName");
const QString settings_connect::kIdKey = QStringLiteral("SC-ID");
const QString settings_connect::kAvatarKey = QStringLiteral("SC-avatar-url");

settings_connect::settings_connect(QWidget* parent)
    : settings_panel(SETTINGS_connect, parent), m_ui(new Ui_settings_connect)
{
    // setupUi must run first: the next lines and showState use the widgets it creates.
    m_ui->setupUi(this);
    // The user name comes from the service: never drawn as markup.
    m_ui->_userNameLabel->setTextFormat(Qt::PlainText);
    // The secret store is parented to the page and goes with it; the profile has no parent and is
    // deleted by hand in the destructor or in Disconnect.
    m_secrets = new online::TokenStore(this);
    m_profile = new SoundCloudProfile();
    connect(m_ui->_connectPushButton, &QPushButton::pressed, this, &settings_connect::buttonConnectPressed);
    // Startup round trip: load the record, publish it, then force one write-back. That
    // close_settings calls storeSecret, which moves a token still found scrambled in "SC-token"
    // into the secret store. It also publishes again and leaves m_store false.
    open_settings();
    publishRecord();
    m_store = true;
    close_settings();
    Update();
}

settings_connect::~settings_connect()
{
    // The login window is a child of the page and is destroyed only after this body; it lets go of
    // the profile first so it never points at the freed one.
    if (m_widget)
        m_widget->SetCurrentProfile(nullptr);
    delete m_profile;
    delete m_ui;
}

QString settings_connect::scramble(const QString& plain)
{
    SimpleCrypt crypt(scrambleKey());
    return crypt.encryptToString(plain);
}

QString settings_connect::unscramble(const QString& stored)
{
    SimpleCrypt crypt(scrambleKey());
    return crypt.decryptToString(stored);
}

bool settings_connect::serviceSetUp()
{
    // Connect does nothing and Update disables the button whenever either address is empty.
    return !online::soundcloudConnectUrl().isEmpty() && !online::soundcloudApiUrl().isEmpty();
}

void settings_connect::open_settings()
{
    const QString stored = store()->get_property(SETTINGS_connect, kTokenKey);
    // Nothing stored: only the token is cleared; the account fields keep whatever the record held.
    if (stored.isEmpty()) {
        m_record.token = QStringLiteral("");
        return;
    }
    // A text token here is one the secret store never confirmed. A scrambled empty text, or one
    // that fails to unscramble, gives empty and falls through to the secret store.
    const QString token = unscramble(stored);
    if (!token.isEmpty()) {
        restore(token);
        return;
    }
    // The token is in the secret store: until it answers, the page shows the
    // record as it stands (disconnected at start). A disconnected record
    // takes the stored fields at once, so that nothing written meanwhile
    // loses them; a connected one keeps what it holds.
    if (!m_record.connected)
        readAccountFields();
    Update();
    // Each read carries its generation; prepareLogin, Disconnect and receiveProfileUpdated raise
    // m_readGeneration, so a late answer after them is dropped. So is a found but empty secret.
    const int generation = ++m_readGeneration;
    m_secrets->read([this, generation](bool found, const QString& secret, const QString& failure) {
        if (!failure.isEmpty())
            qDebug() << "settings_connect: the secret store did not answer with the token:" << failure;
        if (generation == m_readGeneration && found && !secret.isEmpty())
            restore(secret);
    });
}

void settings_connect::restore(const QString& token)
{
    // With an empty token the record is left as it is and the profile is rebuilt from it;
    // otherwise the token and the stored fields come in and the record counts as connected.
    if (!token.isEmpty()) {
        m_record.token = token;
        readAccountFields();
        m_record.connected = true;
    }
    if (!m_profile)
        m_profile = new SoundCloudProfile();
    bool isNumber = false;
    // A user_id that is no number ("" or "abc") gives id 0; "12345" gives 12345.
    const unsigned long long id = m_record.user_id.toULongLong(&isNumber);
    m_profile->setId(isNumber ? id : 0);
    m_profile->setUsername(m_record.user_name);
    m_profile->setToken(m_record.token);
    m_profile->setAvatar(m_record.avatar_url);
    // The login window is created here only when there is an avatar to fetch, since it performs
    // the download.
    if (!m_record.avatar_url.isEmpty()) {
        ensureLoginWindow();
        m_widget->SetCurrentProfile(m_profile);
        m_widget->SendRequestForAvatar(QUrl(m_record.avatar_url));
    }
    // The connected state is set last; Update then reads it back from the profile to refill
    // record.connected and record.token.
    m_profile->setIsConnected(m_record.connected);
    Update();
}

void settings_connect::readAccountFields()
{
    readStoredField(kUserNameKey, m_record.user_name);
    readStoredField(kIdKey, m_record.user_id);
    readStoredField(kAvatarKey, m_record.avatar_url);
}

void settings_connect::readStoredField(const QString& key, QString& field)
{
    const QString stored = store()->get_property(SETTINGS_connect, key);
    // A stored value that fails to unscramble yields empty text and does overwrite the field.
    if (!stored.isEmpty())
        field = unscramble(stored);
}

void settings_connect::close_settings()
{
    // The login window closes on every close, even when nothing is written.
    if (m_widget)
        m_widget->close();
    // m_store is set by apply_settings and by the constructor, and cleared by cancel_settings, so
    // a cancelled page writes nothing.
    if (!m_store)
        return;
    settings_manager* settings = store();
    // The token is always written scrambled first; secretWritten replaces it once the secret store
    // confirms. An empty token still writes a non-empty text (version, flags and a random byte),
    // which open_settings treats as "look in the secret store".
    settings->set_property(SETTINGS_connect, kTokenKey, scramble(m_record.token));
    settings->set_property(SETTINGS_connect, kUserNameKey, scramble(m_record.user_name));
    settings->set_property(SETTINGS_connect, kIdKey, scramble(m_record.user_id));
    settings->set_property(SETTINGS_connect, kAvatarKey, scramble(m_record.avatar_url));
    // m_store is reset so a second close without apply writes nothing; storeSecret comes last
    // because it starts asynchronous work.
    publishRecord();
    m_store = false;
    storeSecret();
}

void settings_connect::storeSecret()
{
    // The token is copied into the callback so secretWritten compares against the token this write
    // carried, not one set later.
    if (!m_record.token.isEmpty()) {
        m_removeSecret = false;
        const QString token = m_record.token;
        m_secrets->write(token, [this, token](bool stored, const QString& failure) {
            secretWritten(token, stored, failure);
        });
    } else if (m_removeSecret) {
        m_removeSecret = false;
        m_secrets->remove([](bool removed, const QString& failure) {
            if (!removed)
                qDebug() << "settings_connect: the secret store kept the token:" << failure;
        });
    }
}

// Only a confirmed token leaves the settings, and only while they still hold
// that token.
void settings_connect::secretWritten(const QString& token, bool stored, const QString& failure)
{
    if (!stored) {
        qDebug() << "settings_connect: no secret store, the token stays scrambled in the settings:" << failure;
        return;
    }
    settings_manager* settings = store();
    // A later close may have stored a different token; that one stays until its own write is
    // confirmed.
    if (unscramble(settings->get_property(SETTINGS_connect, kTokenKey)) == token)
        settings->set_property(SETTINGS_connect, kTokenKey, scramble(QString()));
}

bool settings_connect::apply_settings()
{
    // Nothing is written here: close_settings does the writing when it sees m_store.
    m_store = true;
    return true;
}

void settings_connect::cancel_settings()
{
    m_store = false;
}

void settings_connect::publishRecord()
{
    global_settings.connect.set(m_record);
}

void settings_connect::ensureLoginWindow()
{
    // One login window per page, so its signals are connected once.
    if (m_widget)
        return;
    m_widget = new SoundCloudWidget(m_profile, this);
    m_widget->hide();
    connect(m_widget, &SoundCloudWidget::ProfileUpdated, this, &settings_connect::receiveProfileUpdated);
    connect(m_widget, &SoundCloudWidget::RequestFailed, this, &settings_connect::receiveRequestFailed);
}

void settings_connect::buttonConnectPressed()
{
    // No profile, or a profile not connected, means the button connects; otherwise it disconnects.
    if (!m_profile || !m_profile->IsConnected())
        Connect();
    else
        Disconnect();
}

void settings_connect::Connect()
{
    if (!serviceSetUp())
        return;
    prepareLogin();
    // The login request starts before the window is shown at the parent's top-left corner.
    m_widget->AuthenticateToSoundCloud();
    m_widget->move(0, 0);
    m_widget->show();
    m_widget->raise();
}

void settings_connect::prepareLogin()
{
    // Raising the generation stops a pending secret-store read from restoring over this sign-in;
    // clearing the failure empties the label.
    ++m_readGeneration;
    m_accountFailure.clear();
    if (!m_profile)
        m_profile = new SoundCloudProfile();
    ensureLoginWindow();
    m_widget->SetCurrentProfile(m_profile);
}

// The login window and its account client let go of the profile before it
// is deleted, so a late answer finds none.
void settings_connect::Disconnect()
{
    // Deleting the profile makes isConnected false, so Update empties the record's token.
    // m_removeSecret makes the next storeSecret remove the secret-store entry.
    ++m_readGeneration;
    if (m_widget)
        m_widget->SetCurrentProfile(nullptr);
    delete m_profile;
    m_profile = nullptr;
    m_removeSecret = true;
    m_accountFailure.clear();
    Update();
}

void settings_connect::receiveProfileUpdated()
{
    // After Disconnect there is no profile, and a late answer only refreshes the page.
    if (m_profile) {
        ++m_readGeneration;
        // The id becomes decimal text, for example 12345 gives "12345"; an unknown id 0 gives "0".
        m_record.user_id = QString::number(m_profile->getId());
        m_record.connected = m_profile->IsConnected();
        m_record.token = m_profile->getToken();
        m_record.user_name = m_profile->getUsername();
        m_record.avatar_url = m_profile->getAvatar();
        emit setUpdateVisible(true);
    }
    Update();
}

void settings_connect::receiveRequestFailed(const QString& message)
{
    // showState puts this text in the user-name label while disconnected; prepareLogin and
    // Disconnect clear it.
    m_accountFailure = message;
    Update();
}

bool settings_connect::isConnected() const
{
    return m_profile && m_profile->IsConnected();
}

void settings_connect::Update()
{
    const bool connected = isConnected();
    showState(connected);
    m_record.connected = connected;
    // While disconnected the token is emptied, so the next close_settings stores no token.
    m_record.token = connected ? m_profile->getToken() : QStringLiteral("");
    // Runs after showState, so the not-set-up message overrides the name or the failure text.
    if (!serviceSetUp()) {
        m_ui->_connectPushButton->setEnabled(false);
        m_ui->_userNameLabel->setText(tr("SoundCloud is not set up in this build."));
    }
}

void settings_connect::showState(bool connected)
{
    QPushButton* button = m_ui->_connectPushButton;
    button->setStyleSheet(buttonSheet(connected ? "button_SC_disconnect.png" : "button_SC_connect.png"));
    // Each picture has its own width, 140 or 242 pixels, both 29 high.
    button->setFixedSize(connected ? QSize(140, 29) : QSize(242, 29));
    // Connected: the service's user name. Otherwise: the last request failure, or empty text.
    m_ui->_userNameLabel->setText(connected ? m_profile->getUsername() : m_accountFailure);
}

}  // namespace dj

#include "moc_settings_connect.cpp"
