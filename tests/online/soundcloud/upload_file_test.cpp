// A recording that is not a regular, non-empty file is refused before
// anything is sent, with a message naming the file: a missing path, a FIFO,
// a device, a folder, an empty file; a cover of that kind too.
#include "upload_fixture.h"

#include "support/debug_lines.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <sys/stat.h>

namespace orvane::test {
namespace {

class UploadFileTest : public UploadFixture {
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        answerJson(R"({"permalink_url":"https://127.0.0.1/jane/friday-mix"})");
    }

    QString fifo()
    {
        const QString path = folder.filePath(QStringLiteral("pipe.ogg"));
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
};

TEST_F(UploadFileTest, ARecordingThatIsNoRegularNonEmptyFileIsRefusedBeforeAnythingIsSent)
{
    const QString missing = folder.filePath(QStringLiteral("missing.ogg"));
    const QString empty = makeFile(QStringLiteral("empty.ogg"), 0);
    const QString pipe = fifo();
    const QString dangling = folder.filePath(QStringLiteral("dangling.ogg"));
    ASSERT_TRUE(QFile::link(missing, dangling));
    const struct {
        const char* what;
        QString path;
        QString reason;
    } cases[] = {
        {"a missing file", missing, QStringLiteral("does not exist")},
        {"a link to nothing", dangling, QStringLiteral("does not exist")},
        {"no path at all", QString(), QStringLiteral("does not exist")},
        {"a FIFO", pipe, QStringLiteral("is not a regular file")},
        {"a device", QStringLiteral("/dev/zero"), QStringLiteral("is not a regular file")},
        {"a folder", folder.path(), QStringLiteral("is not a regular file")},
        {"an empty file", empty, QStringLiteral("is empty")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bag = bagFor(c.path);
        DebugLines lines;
        const Result result = upload(bag.get());
        EXPECT_FALSE(result.first);
        EXPECT_EQ(result.second, QStringLiteral("the recording \"%1\" %2.").arg(QDir::toNativeSeparators(c.path), c.reason));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server->connectionCount(), 0);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(UploadFileTest, ACoverThatIsNoRegularNonEmptyFileIsRefusedToo)
{
    const QString audio = makeFile(QStringLiteral("rec.ogg"), 4096);
    for (const QString& cover : {folder.filePath(QStringLiteral("gone.png")), makeFile(QStringLiteral("empty.png"), 0),
                                 fifo()}) {
        SCOPED_TRACE(cover.toStdString());
        auto bag = bagFor(audio);
        bag->setProperty(ARTWORK_DATA, cover);
        const Result result = upload(bag.get());
        EXPECT_FALSE(result.first);
        EXPECT_TRUE(result.second.startsWith(QStringLiteral("the cover picture \"%1\" ").arg(cover)))
            << result.second.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server->connectionCount(), 0);
}

// A file that exists but cannot be opened (no read permission) is refused
// the same way, unless this user reads such files anyway (root).
TEST_F(UploadFileTest, AnUnreadableRecordingIsRefused)
{
    const QString audio = makeFile(QStringLiteral("locked.ogg"), 4096);
    ASSERT_TRUE(QFile::setPermissions(audio, QFileDevice::WriteOwner));
    QFile probe(audio);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files without read permission";
    auto bag = bagFor(audio);
    const Result result = upload(bag.get());
    EXPECT_FALSE(result.first);
    EXPECT_TRUE(result.second.contains(QStringLiteral("cannot be read"))) << result.second.toStdString();
    EXPECT_EQ(server->connectionCount(), 0);
}

// A regular file beside them goes out whole, within a limit that grows with
// its size.
TEST_F(UploadFileTest, ARegularFileIsSent)
{
    auto bag = bagFor(makeFile(QStringLiteral("rec.ogg"), 4096));
    EXPECT_EQ(upload(bag.get()), std::make_pair(true, QStringLiteral("https://127.0.0.1/jane/friday-mix")));
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_GT(server->requests().front().bodySize, 4096);
}

}  // namespace
}  // namespace orvane::test
