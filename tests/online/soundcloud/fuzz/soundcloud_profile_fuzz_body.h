#pragma once
// One fuzz input for the SoundCloud account client's answer reading, shared
// by the libFuzzer target and the corpus replay test. The first byte chooses
// what the rest (at most 64 KiB) is: bit 0 clear, an API answer (account or
// connections list) read into a profile through UpdateProfile; bit 0 set, the
// bytes of an avatar picture. Whatever the bytes, the client keeps its
// promises:
// - an answer ends in exactly one ProfileUpdated(), leaves the token alone,
//   replaces the connections only by the answer's complete connection items
//   and changes the account fields only for an account item;
// - a picture either replaces the old one within the allocation limit or
//   leaves it as it was.
// No event loop runs, so an avatar request an answer asks for never starts:
// the client, and with it the request, is gone before the input ends.
#include "online/soundcloud/service_answer.h"
#include "online/soundcloud/soundcloud_manager.h"
#include "online/soundcloud/soundcloud_profile.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace soundcloud_profile_fuzz {

inline constexpr std::size_t kMaxAnswer = 64 * 1024;

inline QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// A profile as a signed-in account looks before an answer comes.
inline void fillProfile(SoundCloudProfile& profile)
{
    profile.setId(7);
    profile.setUsername(text("before"));
    profile.setIsConnected(true);
    profile.setSharedConnections({{1, text("old"), text("soundcloud")}});
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    profile.formAvatarPixmap(encoded);
}

inline bool checkPicture(SoundCloudProfile& profile, const QByteArray& bytes)
{
    const QSize before = profile.getAvatarPixmap().size();
    if (!profile.formAvatarPixmap(bytes))
        return profile.getAvatarPixmap().size() == before;
    const QSize after = profile.getAvatarPixmap().size();
    // At one bit per pixel, the most the limit allows.
    const qint64 mostPixels = qint64(SoundCloudProfile::kAvatarAllocationLimitMiB) * 1024 * 1024 * 8;
    return !after.isEmpty() && qint64(after.width()) * after.height() <= mostPixels;
}

inline bool checkAnswer(SoundCloudProfile& profile, const QByteArray& bytes)
{
    const QString kind = text("kind");
    const QList<QVariant> items = dj::online::readAccountAnswer(bytes);
    qsizetype connections = 0;
    bool account = false;
    for (const QVariant& entry : items) {
        const QVariantMap item = entry.toMap();
        if (!item.contains(kind))
            continue;
        if (item.value(kind).toString() != text("connection"))
            account = true;
        else if (item.contains(text("id")) && item.contains(text("display_name")) && item.contains(text("type")))
            ++connections;
    }
    const QList<SCloudShareCon> connectionsBefore = profile.getShareConnections();
    int updates = 0;
    {
        SoundCloudManager manager(nullptr, &profile);
        QObject::connect(&manager, &SoundCloudManager::ProfileUpdated, [&updates] { ++updates; });
        manager.setJsonResult(items);
        manager.UpdateProfile();
    }
    if (updates != 1 || profile.getToken() != text("fuzz-token"))
        return false;
    if (connections == 0 ? profile.getShareConnections() != connectionsBefore
                         : profile.getShareConnections().size() != connections)
        return false;
    if (!account) {
        return profile.getId() == 7 && profile.getUsername() == text("before") && profile.IsConnected()
               && profile.getAvatar().isNull();
    }
    return true;
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(std::min(size - 1, kMaxAnswer)));
    SoundCloudProfile profile(text("fuzz-token"));
    fillProfile(profile);
    return (data[0] & 1) ? checkPicture(profile, rest) : checkAnswer(profile, rest);
}

} // namespace soundcloud_profile_fuzz
