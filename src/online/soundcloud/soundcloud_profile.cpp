/*
 * Sets up the profile's starting texts and decodes downloaded avatar bytes into its picture. The
 * picture is replaced only after a read succeeds.
 */
#include "online/soundcloud/soundcloud_profile.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

SoundCloudProfile::SoundCloudProfile()
    : m_username(QStringLiteral(""))
    , m_token(QStringLiteral(""))
    , m_avatar(QStringLiteral(""))
{
}

SoundCloudProfile::SoundCloudProfile(const QString& token)
    : m_username(QStringLiteral(""))
    , m_token(token)
{
}

bool SoundCloudProfile::formAvatarPixmap(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    // The limit counts in MiB, so a picture that needs more than 16 MiB to decode reads as a null
    // image.
    reader.setAllocationLimit(kAvatarAllocationLimitMiB);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    m_avatarPixmap = QPixmap::fromImage(picture);
    return !m_avatarPixmap.isNull();
}

#include "moc_soundcloud_profile.cpp"
