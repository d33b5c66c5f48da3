// The login window's Chromium module is loaded only when the window first
// loads a page. This test program links the online subsystem as the program
// does and never opens a page, so Chromium's libraries must not be in it; a
// module that cannot be loaded leaves the window open with the reason shown.
#include "online/login/chromium_module.h"
#include "online/login/login_web_view.h"
#include "online/login/soundcloud_widget.h"
#include "online/soundcloud/soundcloud_profile.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// The mapped files of this process whose path contains `name`.
QStringList mappedFiles(const QString& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && path.contains(name) && !found.contains(path))
            found << path;
    }
    return found;
}

TEST(ChromiumModule, TheOnlineLibrariesBringNoChromium)
{
    ASSERT_FALSE(mappedFiles(QStringLiteral("libQt6Core")).isEmpty());  // the reading works
    EXPECT_EQ(mappedFiles(QStringLiteral("WebEngine")), QStringList());
    EXPECT_EQ(mappedFiles(QStringLiteral("orvane_login_chromium")), QStringList());
}

TEST(ChromiumModule, LooksInTheLibFolderBesideThePrograms)
{
    EXPECT_TRUE(dj::online::ChromiumModule::filePath().endsWith(QStringLiteral("/lib/liborvane_login_chromium.so")))
        << dj::online::ChromiumModule::filePath().toStdString();
}

struct UnloadableModule {
    const char* name;
    QString (*make)(const QTemporaryDir& dir);  // the module's path
    const char* reason;                         // what the window says of it
};

class UnloadableModuleTest : public ::testing::TestWithParam<UnloadableModule> {
protected:
    void TearDown() override { dj::online::ChromiumModule::setFilePath(QString()); }
    QTemporaryDir dir;
};

// The login window with a module that cannot be used: the load ends
// unsuccessfully, the window stays open over the reason, no view is made and
// no Chromium library is loaded.
TEST_P(UnloadableModuleTest, TheWindowSaysWhyAndStaysOpen)
{
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(dir);
    dj::online::ChromiumModule::setFilePath(path);
    SoundCloudProfile profile;
    SoundCloudWidget window(&profile, nullptr);
    auto* web = window.findChild<dj::online::LoginWebView*>();
    ASSERT_NE(web, nullptr);
    QSignalSpy finished(web, &dj::online::LoginWebView::loadFinished);

    window.show();
    window.AuthenticateToSoundCloud();

    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_EQ(web->view(), nullptr);
    EXPECT_EQ(web->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(web->failure().startsWith(QStringLiteral("The sign-in page cannot be shown: ")))
        << web->failure().toStdString();
    EXPECT_TRUE(web->failure().contains(QString::fromLatin1(GetParam().reason))) << web->failure().toStdString();
    auto* shown = web->findChild<QLabel*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), web->failure());
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(mappedFiles(QStringLiteral("WebEngine")), QStringList());
}

QString missingModule(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("liborvane_login_chromium.so"));
}

QString textFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("liborvane_login_chromium.so"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("<b>not a library</b>\n");
    return path;
}

// A real shared library, loaded already, that has no entry of the module.
QString otherLibrary(const QTemporaryDir&)
{
    const QStringList found = mappedFiles(QStringLiteral("libQt6Core.so"));
    return found.isEmpty() ? QString() : found.first();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, UnloadableModuleTest,
    ::testing::Values(UnloadableModule{"Missing", missingModule, "is missing"},
                      UnloadableModule{"NotALibrary", textFile, "could not be loaded"},
                      UnloadableModule{"WithoutTheEntry", otherLibrary, "is not the web view module"}),
    [](const ::testing::TestParamInfo<UnloadableModule>& info) { return std::string(info.param.name); });

}  // namespace
