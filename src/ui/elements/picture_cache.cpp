#include "ui/elements/picture_cache.h"

#include <QtCore/QHash>

#include <mutex>

namespace dj::view {

QString skinPicturePath(const QString& name, const QString& suffix)
{
    return QStringLiteral(":/ResSkin/res/res_skin/") + name + suffix;
}

QImage loadPicture(const QString& resource)
{
    static std::mutex mutex;
    static QHash<QString, QImage> pictures;
    std::lock_guard lock(mutex);
    const auto found = pictures.constFind(resource);
    if (found != pictures.constEnd())
        return *found;
    QImage picture(resource);
    if (!picture.isNull())
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    pictures.insert(resource, picture);
    return picture;
}

}  // namespace dj::view
