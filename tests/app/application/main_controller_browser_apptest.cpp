// The start-up builds the browser page while loading the settings: it is
// registered under category browser, has published the browser options
// before the engine exists, and has pointed the library at the stored
// database file, from which the tracks then load.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "library/db/playlist_database.h"
#include "settings/settings_browser.h"

#include <QtCore/QFile>

namespace orvane::test::controller {
namespace {

using dj::dbase::HPlaylistDatabase;

class BrowserStartUp : public FreshLibraryTest {
protected:
    void SetUp() override
    {
        FreshLibraryTest::SetUp();
        dj::global_settings.browser.set(dj::cfg_browser{});
    }
};

TEST_F(BrowserStartUp, ThePageIsRegisteredAndTheLibraryIsOnTheStoredPath)
{
    bool seen = false;
    QObject::connect(splash.get(), &QSplashScreen::messageChanged, splash.get(), [&](const QString& message) {
        if (!message.endsWith(QStringLiteral("Creating audio engine...")))
            return;
        seen = true;
        auto* page = qobject_cast<dj::settings_browser*>(store()->getSettingsPannel(dj::SETTINGS_browser));
        ASSERT_TRUE(page);
        EXPECT_EQ(int(page->category()), 12);
        const dj::cfg_browser published = dj::global_settings.browser.get();
        EXPECT_EQ(published.database_path, setting(dj::SETTINGS_browser, QStringLiteral("database-path")));
        EXPECT_EQ(HPlaylistDatabase::getInstance()->loadedDatabasePath(), published.database_path);
    });
    start();
    EXPECT_TRUE(seen);
    const QString stored = setting(dj::SETTINGS_browser, QStringLiteral("database-path"));
    EXPECT_EQ(stored, dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
    EXPECT_EQ(HPlaylistDatabase::getInstance()->GetDatabasePath(), stored);
    EXPECT_TRUE(QFile::exists(stored));
}

}  // namespace
}  // namespace orvane::test::controller
