#pragma once
// The home of the skin choice tests: a temporary folder in which each test
// makes its skin folders, skin files and textures, a working folder inside
// it that is the current folder while the test runs (and is checked to stay
// so), the folder beside the application pointed at "own", and deck colour
// settings that a test can tell from published ones.
#include "skin_test_files.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace skin_choice_test {

// What a skin file's texture is.
enum class Texture { Present, Missing, Broken, Pipe };

class SkinChoiceFixture : public ::testing::Test {
protected:
    static constexpr const char* kDeck1Before = "#010203";
    static constexpr const char* kDeck2Before = "#040506";

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_started_in = QDir::currentPath();
        forgetLastSkin();
        setSetting("deck1-color", QLatin1String(kDeck1Before));
        setSetting("deck2-color", QLatin1String(kDeck2Before));
        dj::global_settings.deck1_color = QColor(QLatin1String(kDeck1Before));
        dj::global_settings.deck2_color = QColor(QLatin1String(kDeck2Before));
        enterWorkFolder(QStringLiteral("a/b/c"));
    }

    void TearDown() override { QDir::setCurrent(m_started_in); }

    // `relative` inside the home (an absolute path stays as it is).
    QString folder(const QString& relative) const
    {
        return QDir::isAbsolutePath(relative) ? relative : m_home.filePath(relative);
    }

    QString makeFolder(const QString& relative)
    {
        QDir().mkpath(folder(relative));
        return folder(relative);
    }

    QString writeRaw(const QString& where, const QString& name, const QByteArray& bytes)
    {
        const QString path = makeFolder(where) + QLatin1Char('/') + name;
        EXPECT_TRUE(skin_test::writeFile(path, bytes)) << path.toStdString();
        return path;
    }

    QString makePipe(const QString& where, const QString& name)
    {
        const QString path = makeFolder(where) + QLatin1Char('/') + name;
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        return path;
    }

    // A skin file `name` in `where` whose texture is `name` + ".png".
    QString writeSkin(const QString& where, const QString& name, Texture texture, const char* deck1 = "#101010",
                      const char* deck2 = "#202020")
    {
        const QString textureName = name + QStringLiteral(".png");
        const QString texturePath = makeFolder(where) + QLatin1Char('/') + textureName;
        if (texture == Texture::Present) {
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::magenta);
            EXPECT_TRUE(image.save(texturePath, "PNG"));
        } else if (texture == Texture::Broken) {
            writeRaw(where, textureName, "not an image");
        } else if (texture == Texture::Pipe) {
            makePipe(where, textureName);
        }
        return writeRaw(where, name,
                        QStringLiteral("<!DOCTYPE SkinML>\n<skin title=\"%1\" texture=\"%2\" "
                                       "deck1-default-color=\"%3\" deck2-default-color=\"%4\">\n <logo/>\n</skin>\n")
                            .arg(name, textureName, QLatin1String(deck1), QLatin1String(deck2))
                            .toUtf8());
    }

    // Makes `relative` the current folder that the choice must leave as it is.
    void enterWorkFolder(const QString& relative)
    {
        ASSERT_TRUE(QDir::setCurrent(makeFolder(relative)));
        m_work = QDir::currentPath();
    }

    void expectCurrentFolderKept() const { EXPECT_EQ(QDir::currentPath(), m_work); }

    // A new document whose folder beside the application is "own".
    std::unique_ptr<dj::model::skin> makeDocument()
    {
        auto document = std::make_unique<dj::model::skin>();
        dj::model::_skin_folder_path = folder(QStringLiteral("own"));
        return document;
    }

    static void forgetLastSkin() { setSetting("last-skin-xml", QString()); }

    static void expectPublished(const char* deck1, const char* deck2)
    {
        EXPECT_EQ(setting("deck1-color"), QLatin1String(deck1));
        EXPECT_EQ(setting("deck2-color"), QLatin1String(deck2));
        EXPECT_EQ(dj::global_settings.deck1_color, QColor(QLatin1String(deck1)));
        EXPECT_EQ(dj::global_settings.deck2_color, QColor(QLatin1String(deck2)));
    }

    static void expectNothingPublished() { expectPublished(kDeck1Before, kDeck2Before); }

    static QString setting(const char* key)
    {
        return dj::settings_manager::instance()->get_property(dj::SETTINGS_skin, QLatin1String(key));
    }
    static void setSetting(const char* key, const QString& value)
    {
        dj::settings_manager::instance()->set_property(dj::SETTINGS_skin, QLatin1String(key), value);
    }

private:
    QTemporaryDir m_home;
    QString m_started_in;
    QString m_work;
};

}  // namespace skin_choice_test
