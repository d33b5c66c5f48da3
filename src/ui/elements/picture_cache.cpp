/*
 * Loads resource pictures through one process-wide cache and builds deck-coloured mask pictures.
 * loadPicture guards its static map with a mutex, so calls from several threads are serialised.
 * deckTintedMask relies on scaledBitmap from texture_cut.h for both the scaling and the size
 * check.
 */
#include "ui/elements/picture_cache.h"

#include "app/base/app_settings.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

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
    // The lock is held through decoding as well, so two threads asking for the same uncached path
    // decode it only once.
    std::lock_guard lock(mutex);
    const auto found = pictures.constFind(resource);
    if (found != pictures.constEnd())
        return *found;
    QImage picture(resource);
    if (!picture.isNull())
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    // A failed load is cached too, as a null image, so a missing resource is looked up only once.
    pictures.insert(resource, picture);
    return picture;
}

QImage deckTintedMask(const QBitmap& mask, QSize size, int channel)
{
    const QBitmap scaled = scaledBitmap(mask, size);
    if (scaled.isNull())
        return {};
    QPixmap tint(size);
    // Channel 1 takes the deck 1 colour and channel 2 the deck 2 colour. Any other number, 0
    // included, gets white.
    if (channel == 1)
        tint.fill(global_settings.deck1_color);
    else if (channel == 2)
        tint.fill(global_settings.deck2_color);
    else
        tint.fill(Qt::white);
    tint.setMask(scaled);
    return tint.toImage();
}

}  // namespace dj::view
