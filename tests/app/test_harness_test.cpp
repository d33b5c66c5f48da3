// The shared test main isolates every test process from the real user folders.
#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Each location is compared by prefix, so any path under the isolated root passes and any path
// outside it fails.
TEST(TestHarness, UserFoldersLiveInThePrivateTemporaryFolder)
{
    const QString root = orvane::test::isolatedRoot();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(QDir::homePath().startsWith(root));
    for (auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::AppDataLocation,
                          QStandardPaths::ConfigLocation, QStandardPaths::RuntimeLocation}) {
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(root))
            << QStandardPaths::writableLocation(location).toStdString();
    }
    EXPECT_TRUE(QDir::tempPath().startsWith(root));
}

TEST(TestHarness, RuntimeFolderIsPrivateAndPlatformIsOffscreen)
{
    // The runtime folder comes from the environment variable, so that variable itself must name a
    // real folder.
    const QFileInfo runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(runtime.isDir());
    // All masked bits must be clear: group and others may not read and others may not write. Group
    // write is not checked.
    EXPECT_EQ(runtime.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // The offscreen platform lets the GUI application start without a display.
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
