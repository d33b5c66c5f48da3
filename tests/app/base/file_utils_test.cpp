// Deleting into the Trash, moving and copying files, listing audio files.
#include "app/base/file_utils.h"
#include "app/base/folders.h"

#include "support/test_environment.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replaces the delete question with a runner that records "title|text" and returns answer;
// TearDown clears it, since the runner captures this fixture, which is destroyed after each test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FileUtils::setQuestionRunner([this](const QString& title, const QString& text) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    void TearDown() override { FileUtils::setQuestionRunner({}); }

    // Creates missing parent folders, writes the content and returns the absolute path inside the
    // temporary folder.
    QString make(const QString& relative, const QByteArray& content = "data")
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray content(const QString& path)
    {
        QFile file(path);
        // "<missing>" makes an absent file compare unequal to any expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList filesIn(const QString& relative) const
    {
        // Hidden files are listed too, so a leftover temporary or backup file would fail the
        // comparisons; names come sorted.
        return QDir(dir.filePath(relative)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    QStringList questions;
    bool answer = true;
};

TEST_F(FileUtilsTest, MovingOrCopyingAFileOntoItselfLeavesItAlone)
{
    const QString path = make(QStringLiteral("a/track.mp3"), "original");
    // Three spellings of one file: the plain path, one with ".." and ".", and one through a
    // symbolic link to its folder.
    const QString samePath = dir.filePath(QStringLiteral("a/../a/./track.mp3"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("alias"))));
    const QString viaLink = dir.filePath(QStringLiteral("alias/track.mp3"));

    for (const QString& other : {path, samePath, viaLink}) {
        // Moving or copying a file onto itself counts as success and must neither delete nor
        // truncate it.
        EXPECT_TRUE(FileUtils::moveFile(path, other)) << other.toStdString();
        EXPECT_TRUE(FileUtils::copyFile(path, other)) << other.toStdString();
        EXPECT_EQ(content(path), "original");
    }
    // A destination ending in "/" is a folder; the file name is appended, which again names the
    // same file through the link.
    EXPECT_TRUE(FileUtils::moveFiles({path}, dir.filePath(QStringLiteral("alias/"))));
    EXPECT_TRUE(FileUtils::copyFiles({path}, dir.filePath(QStringLiteral("a/"))));
    EXPECT_EQ(content(path), "original");
    // No second file appeared beside the original.
    EXPECT_EQ(filesIn(QStringLiteral("a")), QStringList{QStringLiteral("track.mp3")});
}

TEST_F(FileUtilsTest, MoveAndCopyReplaceAnExistingDestination)
{
    const QString destination = make(QStringLiteral("out/track.mp3"), "old");
    EXPECT_TRUE(FileUtils::copyFile(make(QStringLiteral("in/one.mp3"), "copied"), destination));
    EXPECT_EQ(content(destination), "copied");
    // A copy leaves its source in place, while a move below removes it.
    EXPECT_EQ(content(dir.filePath(QStringLiteral("in/one.mp3"))), "copied");

    EXPECT_TRUE(FileUtils::moveFile(make(QStringLiteral("in/two.mp3"), "moved"), destination));
    EXPECT_EQ(content(destination), "moved");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("in/two.mp3"))));

    EXPECT_TRUE(FileUtils::copyFile(make(QStringLiteral("in/three.mp3"), "new file"),
                                    dir.filePath(QStringLiteral("out/fresh.mp3"))));
    EXPECT_EQ(content(dir.filePath(QStringLiteral("out/fresh.mp3"))), "new file");
    EXPECT_EQ(filesIn(QStringLiteral("out")), (QStringList{QStringLiteral("fresh.mp3"), QStringLiteral("track.mp3")}));
}

TEST_F(FileUtilsTest, AFailedCopyOrMoveKeepsTheOldDestination)
{
    const QString destination = make(QStringLiteral("out/track.mp3"), "keep me");
    // A folder named like an audio file serves as a source that is not a regular file.
    QDir().mkpath(dir.filePath(QStringLiteral("in/folder.mp3")));
    const QString sources[] = {dir.filePath(QStringLiteral("in/missing.mp3")),
                               dir.filePath(QStringLiteral("in/folder.mp3"))};
    for (const QString& source : sources) {
        EXPECT_FALSE(FileUtils::copyFile(source, destination)) << source.toStdString();
        EXPECT_FALSE(FileUtils::moveFile(source, destination)) << source.toStdString();
        EXPECT_EQ(content(destination), "keep me");
    }
    // A failed list copy creates nothing in the destination folder.
    EXPECT_FALSE(FileUtils::copyFiles({sources[0]}, dir.filePath(QStringLiteral("out/"))));
    EXPECT_EQ(filesIn(QStringLiteral("out")), QStringList{QStringLiteral("track.mp3")});
}

TEST_F(FileUtilsTest, ListOperationsTryEveryPath)
{
    const QString good = make(QStringLiteral("in/good.wav"), "good");
    const QString missing = dir.filePath(QStringLiteral("in/missing.wav"));
    make(QStringLiteral("out/good.wav"), "old");
    QDir().mkpath(dir.filePath(QStringLiteral("out")));

    // The missing first path makes the result false, but the good file after it is still copied
    // over "old".
    EXPECT_FALSE(FileUtils::copyFiles({missing, good}, dir.filePath(QStringLiteral("out/"))));
    EXPECT_EQ(content(dir.filePath(QStringLiteral("out/good.wav"))), "good");
    EXPECT_FALSE(FileUtils::moveFiles({missing, good}, dir.filePath(QStringLiteral("moved/"))));
    // An empty list succeeds even though the destination folder does not exist.
    EXPECT_TRUE(FileUtils::moveFiles({}, dir.filePath(QStringLiteral("moved/"))));

    QDir().mkpath(dir.filePath(QStringLiteral("moved")));
    // With the folder present, the move still reports false for the missing path yet moves the
    // good file.
    EXPECT_FALSE(FileUtils::moveFiles({missing, good}, dir.filePath(QStringLiteral("moved/"))));
    EXPECT_EQ(content(dir.filePath(QStringLiteral("moved/good.wav"))), "good");
    EXPECT_FALSE(QFileInfo::exists(good));
}

TEST_F(FileUtilsTest, DeleteWithAskingMovesANonAsciiFileToTheTrash)
{
    // Letters outside ASCII in the name check that the path survives the trip to the Trash.
    const QString name = QStringLiteral("Für Élise – 東京.mp3");
    const QString path = make(name, "trash me");
    answer = true;
    EXPECT_TRUE(FileUtils::deleteFile(path, true));
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(questions.size(), 1);
    // The question's title is "Are you sure?" and its text names the single file after "\nDeleting
    // file:\n".
    EXPECT_EQ(questions[0], QStringLiteral("Are you sure?|\nDeleting file:\n") + path);

    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    // The Trash must sit below the isolated root, so the test never touches a real user's Trash.
    EXPECT_TRUE(trash.startsWith(orvane::test::isolatedRoot()));
    bool found = false;
    for (QDirIterator it(trash, QDir::Files); it.hasNext();) {
        it.next();
        // The Trash may rename a file on a name clash, so it is matched by name prefix and
        // content.
        found = found || (it.fileName().startsWith(QStringLiteral("Für Élise")) && content(it.filePath()) == "trash me");
    }
    EXPECT_TRUE(found);
}

TEST_F(FileUtilsTest, DeclinedOrPlainDeletes)
{
    const QString path = make(QStringLiteral("keep.mp3"));
    answer = false;
    EXPECT_FALSE(FileUtils::deleteFile(path, true));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(questions.size(), 1);

    // Without asking: a plain remove, no question.
    EXPECT_FALSE(FileUtils::deleteFile(dir.filePath(QStringLiteral("missing.mp3")), false));
    EXPECT_TRUE(FileUtils::deleteFile(path, false));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(FileUtilsTest, DeleteFilesAsksOnceAndNoDeletesNothing)
{
    const QStringList paths{make(QStringLiteral("1.mp3")), make(QStringLiteral("2.mp3")), make(QStringLiteral("3.mp3"))};
    answer = false;
    EXPECT_FALSE(FileUtils::deleteFiles(paths, true));
    ASSERT_EQ(questions.size(), 1);
    // For a list, one question gives only the count of files, not their paths.
    EXPECT_EQ(questions[0], QStringLiteral("Are you sure?|\nDeleting 3 files:\n"));
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path));

    answer = true;
    // The missing middle path makes the result false, but the removal goes on: both listed files
    // are gone, and paths[1], not listed, stays.
    EXPECT_FALSE(FileUtils::deleteFiles({paths[0], dir.filePath(QStringLiteral("missing.mp3")), paths[2]}, false));
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    EXPECT_TRUE(QFileInfo::exists(paths[1]));
    EXPECT_FALSE(QFileInfo::exists(paths[2]));
}

TEST_F(FileUtilsTest, GetFilesInDirKeepsAudioFilesWithFoldersLast)
{
    const QString root = dir.filePath(QStringLiteral("music"));
    make(QStringLiteral("music/b.MP3"));
    make(QStringLiteral("music/a.wav"));
    make(QStringLiteral("music/notes.txt"));
    make(QStringLiteral("music/song.flac"));
    make(QStringLiteral("music/noext"));
    make(QStringLiteral("music/sub1/x.ogg"));
    make(QStringLiteral("music/sub1/deep/y.m4a"));
    make(QStringLiteral("music/sub0/w.aiff"));
    QDir().mkpath(dir.filePath(QStringLiteral("music/album.mp3")));
    // A link from a sub-folder back to the root would make recursion endless if it were followed.
    ASSERT_TRUE(QFile::link(root, dir.filePath(QStringLiteral("music/sub1/loop"))));

    auto names = [&](const QList<QFileInfo>& files) {
        QStringList result;
        for (const QFileInfo& f : files)
            result << f.filePath().mid(root.size() + 1);
        return result;
    };
    // Only .wav and .mp3 match, case-insensitively ("b.MP3"); .txt, .flac, a name without
    // extension and the folder "album.mp3" are left out. Recursive listing puts the root's files
    // first, then sub-folders by name, with "sub1/deep" after "sub1/x.ogg", and nothing through
    // the loop link.
    EXPECT_EQ(names(FileUtils::getFilesInDir(root, false)), (QStringList{"a.wav", "b.MP3"}));
    EXPECT_EQ(names(FileUtils::getFilesInDir(root, true)),
              (QStringList{"a.wav", "b.MP3", "sub0/w.aiff", "sub1/x.ogg", "sub1/deep/y.m4a"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(FileUtils::getFilesInDir(dir.filePath(QStringLiteral("nowhere")), true).isEmpty());
}

TEST(FileUtilsFolders, PluginFoldersAreNamedBelowTheApplicationFolderWithoutBeingCreated)
{
    const QString app = dj::get_application_directory();
    struct Case {
        QString (*folder)();
        const char* name;
    };
    const Case cases[] = {
        {&FileUtils::getVSTDir, "/VST Plugins"},
        {&FileUtils::getBassPluginsDir, "/plugins"},
    };
    for (const Case& c : cases) {
        const QString expected = app + QLatin1String(c.name);
        // Existence is recorded before the call, so the check shows the call created nothing.
        const bool existed = QFileInfo::exists(expected);
        EXPECT_EQ(c.folder(), expected) << c.name;
        EXPECT_EQ(QFileInfo::exists(expected), existed) << c.name;
    }
}

} // namespace
