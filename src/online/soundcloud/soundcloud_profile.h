#pragma once
// The signed-in SoundCloud account: user id, user name, access token, avatar
// address and picture, sharing connections and whether it is connected.
// The connect settings page owns the one profile; the account client fills
// it, the upload dialog reads it.
#include "online/soundcloud/scloud_share_con.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QPixmap>

class SoundCloudProfile : public QObject {
    Q_OBJECT
public:
    // Pictures that would take more memory than this to decode are refused.
    static constexpr int kAvatarAllocationLimitMiB = 16;

    SoundCloudProfile();
    // A profile holding `token`; its avatar address is a null text.
    explicit SoundCloudProfile(const QString& token);

    unsigned long long getId() const { return m_id; }
    QString getUsername() const { return m_username; }
    QString getToken() const { return m_token; }
    QString getAvatar() const { return m_avatar; }
    QPixmap getAvatarPixmap() const { return m_avatarPixmap; }
    QList<SCloudShareCon> getShareConnections() const { return m_shareConnections; }
    bool IsConnected() const { return m_connected; }

    void setId(unsigned long long id) { m_id = id; }
    void setUsername(const QString& username) { m_username = username; }
    void setToken(const QString& token) { m_token = token; }
    void setAvatar(const QString& avatar) { m_avatar = avatar; }
    void setIsConnected(bool connected) { m_connected = connected; }
    void setSharedConnections(const QList<SCloudShareCon>& connections) { m_shareConnections = connections; }

    // Decodes the picture from encoded image bytes, the format taken from
    // the data. Bytes that are no picture, or a picture larger than the
    // allocation limit, leave the previous picture; false then.
    bool formAvatarPixmap(const QByteArray& data);

private:
    unsigned long long m_id = 0;
    QString m_username;
    QString m_token;
    QString m_avatar;
    QPixmap m_avatarPixmap;
    QList<SCloudShareCon> m_shareConnections;
    bool m_connected = false;
};
