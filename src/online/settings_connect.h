#pragma once
// The connect settings page (category connect): one button that connects a
// SoundCloud account through the login window or disconnects it, and the
// connected user's name beside it. The page owns the account profile the
// rest of the program uses.
//
// The account's user id, name and avatar address live scrambled in the
// settings store ("SC-ID", "SC-userName", "SC-avatar-url"); the access token
// lives in the desktop's secret store. "SC-token" holds the scrambled token
// only until the secret store confirms it has it, then the scrambled empty
// text; without a secret store it keeps the scrambled token, so nothing is
// lost. A scrambled token found there at start is moved into the store.
// The scrambling keeps the token out of plain sight only: the settings file
// itself is readable by its owner alone (settings_manager writes it 0600).
//
// The user name beside the button comes from the service and shows as plain
// text. When the account client's request after a sign-in fails, the page
// stays disconnected and shows why in that place ("SoundCloud did not
// answer in time (within 30 seconds).") until the next sign-in.
#include "app/vocabulary/vocabulary.h"
#include "app/core/settings_panel.h"
#include "online/types/cfg_connect.h"

#include <QtCore/QString>

class SoundCloudProfile;
class SoundCloudWidget;
class Ui_settings_connect;

namespace dj {

namespace online {
class TokenStore;
}

class settings_connect : public settings_panel {
    Q_OBJECT
public:
    static const QString kTokenKey;
    static const QString kUserNameKey;
    static const QString kIdKey;
    static const QString kAvatarKey;

    explicit settings_connect(QWidget* parent = nullptr);
    ~settings_connect() override;

    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;

    // Opens the login window on the connect page (nothing when the service
    // is not set up).
    void Connect();
    // Connect() up to the page load: the profile, the login window and its
    // account client pointed at the profile.
    void prepareLogin();
    void Disconnect();
    void Update();

    bool isConnected() const;
    SoundCloudProfile* getSoundCloudProfile() const { return m_profile; }
    SoundCloudWidget* getSoundCloudWidget() const { return m_widget; }
    // The account record the page holds.
    cfg_connect record() const { return m_record; }

    // The scrambling of the stored values (the page's own key).
    static QString scramble(const QString& plain);
    static QString unscramble(const QString& stored);
    // Both service addresses are configured.
    static bool serviceSetUp();

signals:
    void setUpdateVisible(bool visible);

public slots:
    void buttonConnectPressed();
    void receiveProfileUpdated();
    void receiveRequestFailed(const QString& message);

private:
    // The restore with the token in hand (empty: nothing found).
    void restore(const QString& token);
    // "SC-userName", "SC-ID", "SC-avatar-url" into the record; an empty
    // stored text leaves the field.
    void readAccountFields();
    void readStoredField(const QString& key, QString& field);
    void ensureLoginWindow();
    void publishRecord();
    // Hands the token to the secret store, or removes the entry after a
    // disconnect.
    void storeSecret();
    void secretWritten(const QString& token, bool stored, const QString& failure);
    void showState(bool connected);

    Ui_settings_connect* m_ui;
    SoundCloudProfile* m_profile = nullptr;
    cfg_connect m_record;
    SoundCloudWidget* m_widget = nullptr;
    bool m_store = false;
    online::TokenStore* m_secrets = nullptr;
    // Answers of older reads are dropped (a disconnect or a sign-in came
    // after them).
    int m_readGeneration = 0;
    bool m_removeSecret = false;
    // Why the last account request failed; shown while disconnected.
    QString m_accountFailure;
};

}  // namespace dj
