// The user folder, its fixed sub-folders and the application data folder.
#include "app/base/file_utils.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"

#include "support/test_environment.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString documents()
{
    // Resolves under the test's isolated home, as the startsWith check below confirms.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

TEST(Folders, UserFolderIsInsideTheDocumentsOfTheTestHome)
{
    // Called twice to show the result is stable and that a second call creates no further folder.
    const QString first = dj::get_user_directory();
    const QString second = dj::get_user_directory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, documents() + QStringLiteral("/ORVANE 40"));
    EXPECT_TRUE(first.startsWith(orvane::test::isolatedRoot()));
    EXPECT_TRUE(QFileInfo(first).isDir());
    // Exactly one "ORVANE 40" entry exists among the Documents sub-folders.
    EXPECT_EQ(QDir(documents()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).count(QStringLiteral("ORVANE 40")), 1);
}

TEST(Folders, LoopSamplesAndPartyFoldersAreCreatedButNotThePlaylist)
{
    const QString user = dj::get_user_directory();
    // Asking for the samples folder creates both Records and Records/Samples.
    const QString samples = dj::get_loop_samples_directory();
    EXPECT_EQ(samples, user + QStringLiteral("/Records/Samples"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Records")).isDir());
    EXPECT_TRUE(QFileInfo(samples).isDir());

    const QString party = dj::get_party_playlist_path();
    EXPECT_EQ(party, user + QStringLiteral("/Party/Party.m3u"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Party")).isDir());
    // The Party folder is created, but the playlist file inside it is not.
    EXPECT_FALSE(QFileInfo::exists(party));
}

TEST(Folders, RecordingsGoBelowTheUserFolderNotTheApplicationFolder)
{
    const QString records = FileUtils::getRecordDir();
    EXPECT_EQ(records, dj::get_user_directory() + QStringLiteral("/Records"));
    EXPECT_TRUE(QFileInfo(records).isDir());
}

TEST(Folders, ApplicationFolderIsBesideTheExecutableInABuildTree)
{
    // A bin folder with no share/orvane folder beside it is a build tree, so the application
    // folder is bin itself.
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/build/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_FALSE(dj::detail::is_installed_layout(bin));
    EXPECT_EQ(dj::detail::application_directory_for(bin), bin);
}

TEST(Folders, ApplicationFolderIsTheShareFolderWhenInstalled)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/usr/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Adding share/orvane next to bin makes the layout count as installed, and the application
    // folder moves there.
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/usr/share/orvane")));
    EXPECT_TRUE(dj::detail::is_installed_layout(bin));
    EXPECT_EQ(dj::detail::application_directory_for(bin), root.path() + QStringLiteral("/usr/share/orvane"));
}

TEST(Folders, UniversalSeparatorsAndJoin)
{
    EXPECT_EQ(dj::toUniversalSeparators(QStringLiteral("C:\\Music\\a.mp3")), QStringLiteral("C:/Music/a.mp3"));
    EXPECT_EQ(dj::toUniversalSeparators(QStringLiteral("/already/fine")), QStringLiteral("/already/fine"));

    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    // Join rules: no doubled slash after a trailing one, an absolute second part replaces the
    // first, backslashes become slashes, and an empty first part gives "/d.mp3".
    const Case cases[] = {
        {"/music", "a.mp3", "/music/a.mp3"},
        {"/music/", "a.mp3", "/music/a.mp3"},
        {"/music", "/abs/b.mp3", "/abs/b.mp3"},
        {"C:\\Music", "sub\\c.mp3", "C:/Music/sub/c.mp3"},
        {"", "d.mp3", "/d.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUtils::join(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), QString::fromUtf8(c.joined))
            << c.first << " + " << c.second;
}

} // namespace
