#pragma once
// One fuzz input for the choice of a skin file, shared by the libFuzzer
// target and the corpus replay test. The first byte says where the rest
// stands: 0 as the last skin used, 1 as a screen-size skin file of the first
// search folder, 2 as a plain skin file of that folder; a 2 x 2 texture
// "t.png" lies beside it. Promises: the current folder stays; the deck colours
// are published exactly when a skin is taken from the folders (the file
// loaded, with its texture read and not null), and then they are that
// skin's; a last skin used publishes nothing.
#include "skinxml/skin_test_files.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>

namespace skin_choice_fuzz {

inline const char* const kDeck1Before = "#010203";
inline const char* const kDeck2Before = "#040506";

inline QByteArray textureBytes()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::cyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString setting(const char* key)
{
    return dj::settings_manager::instance()->get_property(dj::SETTINGS_skin, QLatin1String(key));
}

inline void setSetting(const char* key, const QString& value)
{
    dj::settings_manager::instance()->set_property(dj::SETTINGS_skin, QLatin1String(key), value);
}

inline bool published(const QColor& deck1, const QColor& deck2)
{
    return setting("deck1-color") == deck1.name(QColor::HexRgb) &&
           setting("deck2-color") == deck2.name(QColor::HexRgb) && dj::global_settings.deck1_color == deck1 &&
           dj::global_settings.deck2_color == deck2;
}

// Runs the choice with the input placed as its first byte says, from inside
// a working folder of its own; false on a broken promise.
inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir home;
    static const QByteArray texture = textureBytes();
    if (size == 0)
        return true;
    const int place = data[0] % 3;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Deep enough that "../skin" and "../../skin" stay inside the home.
    const QString work = home.filePath(QStringLiteral("a/b/work"));
    QDir(work).removeRecursively();
    const QString folder = work + (place == 0 ? QStringLiteral("/elsewhere") : QStringLiteral("/skin"));
    QDir().mkpath(folder);
    const QString name = place == 1 ? QStringLiteral("ORVANE_mac_640X480.xml") : QStringLiteral("a.xml");
    const QString path = folder + QLatin1Char('/') + name;
    if (!skin_test::writeFile(path, text) || !skin_test::writeFile(folder + QStringLiteral("/t.png"), texture))
        return false;

    setSetting("last-skin-xml", place == 0 ? path : QString());
    setSetting("deck1-color", QLatin1String(kDeck1Before));
    setSetting("deck2-color", QLatin1String(kDeck2Before));
    dj::global_settings.deck1_color = QColor(QLatin1String(kDeck1Before));
    dj::global_settings.deck2_color = QColor(QLatin1String(kDeck2Before));
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(work))
        return false;
    const QString current = QDir::currentPath();

    dj::model::skin document;
    dj::model::_skin_folder_path = home.filePath(QStringLiteral("own"));
    document.load_skin();
    const bool kept = QDir::currentPath() == current;
    QDir::setCurrent(before);
    if (!kept)
        return false;

    const bool usable = document.skin_file_path() == path && !document.texture_file_path().isEmpty() &&
                        document.texture_image() && !document.texture_image()->isNull();
    if (place != 0 && usable)
        return published(document.deck_color(0), document.deck_color(1));
    return published(QColor(QLatin1String(kDeck1Before)), QColor(QLatin1String(kDeck2Before)));
}

}  // namespace skin_choice_fuzz
