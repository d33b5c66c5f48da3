// The mapping page's header cache: what a header read gives, that a second
// read of an unchanged file parses nothing, that a new modification time
// reads again, and reads from two threads at once.
#include "controllers/editor/settings_mapping.h"

#include "controllers/mapping/mapping_test_files.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using dj::settings_mapping;
using mapping_test::rootOnly;
using mapping_test::writeFile;

// Sets the file's modification time (the cache's key besides the path).
void setModified(const QString& path, const QDateTime& time)
{
    // Opens read-write because setFileTime needs an open file; a failing ASSERT here ends only
    // this helper, not the calling test.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Reads the header cache's static maps directly, under the same mutex. A path counts as cached
// only when both the header and its modification time are stored.
bool cached(const QString& path)
{
    std::lock_guard<std::mutex> lock(settings_mapping::_cache_mutex);
    return settings_mapping::_mapping_cache.contains(path) && settings_mapping::_date_mod_cache.contains(path);
}

// Each test gets a fresh temporary directory, so its paths are new and never hit cache entries
// left by an earlier test.
class HeaderCache : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QTemporaryDir m_dir;
};

TEST_F(HeaderCache, HeaderAttributes)
{
    // One case is the root's attribute text plus the header fields expected from it.
    struct Case {
        const char* attributes;
        QStringList names;
        quint16 vid, pid;
        const char* sysex;
        bool hid;
        const char* mapName;
    };
    // Worked rows: name "A|B|" splits on '|' into two names, dropping the empty tail. vid "17cc"
    // reads as hex 0x17cc. pid "zz" and vid "10000" (65536, too big for quint16) both give 0. The
    // sysex loses its spaces and is upper-cased. hid is true for "1" and "01" but not for "2" or
    // "a". An empty map-name stays empty.
    const Case cases[] = {
        {R"(name="A|B|" vid="17cc" pid="0" map-name="Map" description="D" version="1.0")",
         {"A", "B"},
         0x17cc,
         0,
         "",
         false,
         "Map"},
        {R"(vid="0" pid="zz" sysex=" f0 7e ?? 06 " hid="1")", {}, 0, 0, "F07E??06", true, ""},
        {R"(hid="01")", {}, 0, 0, "", true, ""},
        {R"(hid="2")", {}, 0, 0, "", false, ""},
        {R"(hid="a")", {}, 0, 0, "", false, ""},
        {R"(vid="10000" pid="2" map-name="")", {}, 0, 2, "", false, ""},
    };
    // n numbers the files h0.xml, h1.xml and so on, so each case has its own path and cache entry.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const QString file = path(QStringLiteral("h%1.xml").arg(n++));
        writeFile(file, rootOnly(c.attributes));
        const dj::ConsoleMapping header = settings_mapping::get_mapping_from_path(file);
        EXPECT_EQ(header.filePath, file);
        EXPECT_EQ(header.id.names, c.names);
        EXPECT_EQ(header.id.vid, c.vid);
        EXPECT_EQ(header.id.pid, c.pid);
        EXPECT_EQ(header.id.sysex, QString::fromLatin1(c.sysex));
        EXPECT_EQ(header.id.hid, c.hid);
        EXPECT_EQ(header.mapName, QString::fromLatin1(c.mapName));
    }
    // h0.xml is read a second time, now from the cache, to check the description and version,
    // which the table has no columns for.
    const dj::ConsoleMapping first = settings_mapping::get_mapping_from_path(path("h0.xml"));
    EXPECT_EQ(first.description, "D");
    EXPECT_EQ(first.version, "1.0");
}

TEST_F(HeaderCache, UnchangedFileIsNotParsedAgainAndANewTimeIs)
{
    const QString file = path("cache.xml");
    // One fixed time, set again after each write, keeps the cache key unchanged while the content
    // changes underneath it.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-100);
    writeFile(file, rootOnly(R"(name="Cached" map-name="one")"));
    setModified(file, first);
    EXPECT_EQ(settings_mapping::get_mapping_from_path(file).mapName, "one");
    EXPECT_TRUE(cached(file));

    // New content under the old time: served from the cache, not parsed.
    writeFile(file, rootOnly(R"(name="Cached" map-name="two")"));
    setModified(file, first);
    // Same path and same time: the stored "one" comes back even though the file now says "two".
    EXPECT_EQ(settings_mapping::get_mapping_from_path(file).mapName, "one");

    // A new time: parsed again, on every call, since the entry is not replaced.
    setModified(file, first.addSecs(10));
    // The time no longer matches the stored one, so the file is parsed and its current content is
    // returned.
    EXPECT_EQ(settings_mapping::get_mapping_from_path(file).mapName, "two");
    writeFile(file, rootOnly(R"(name="Cached" map-name="three")"));
    setModified(file, first.addSecs(10));
    EXPECT_EQ(settings_mapping::get_mapping_from_path(file).mapName, "three");
    setModified(file, first);
    // Back at the first time, the untouched entry answers again with "one", although the file says
    // "three".
    EXPECT_EQ(settings_mapping::get_mapping_from_path(file).mapName, "one");
}

TEST_F(HeaderCache, MissingUnreadableAndBrokenFiles)
{
    // A missing file gives a header with an empty filePath and leaves nothing in the cache.
    const dj::ConsoleMapping missing = settings_mapping::get_mapping_from_path(path("missing.xml"));
    EXPECT_TRUE(missing.filePath.isEmpty());
    EXPECT_FALSE(cached(path("missing.xml")));

    writeFile(path("broken.xml"), "<midi name=\"Half\" map-name=\"x\"><midi-device>");
    // 5 << 20 is 5,242,880 bytes of 'x' inside one attribute value.
    writeFile(path("huge.xml"), rootOnly(R"(name="Huge" description=")" + QByteArray(5 << 20, 'x') + "\""));
    writeFile(path("entity.xml"), "<!DOCTYPE midi [<!ENTITY e \"E\">]><midi name=\"&e;\"/>");
    // Each of these files exists, so the header keeps its path, yet neither names nor a map name
    // come out of it.
    for (const char* name : {"broken.xml", "huge.xml", "entity.xml"}) {
        SCOPED_TRACE(name);
        const dj::ConsoleMapping header = settings_mapping::get_mapping_from_path(path(name));
        EXPECT_EQ(header.filePath, path(name));
        EXPECT_TRUE(header.id.names.isEmpty());
        EXPECT_TRUE(header.mapName.isEmpty());
    }
    // A directory named like a mapping file is treated like a missing file: the path comes back
    // empty.
    ASSERT_TRUE(QDir().mkpath(path("folder.xml")));
    EXPECT_TRUE(settings_mapping::get_mapping_from_path(path("folder.xml")).filePath.isEmpty());
}

TEST_F(HeaderCache, TwoThreadsReadAtOnce)
{
    QStringList files;
    // 40 files, each with its own name and map name, so a header mixed up between files would be
    // counted as wrong.
    for (int i = 0; i < 40; ++i) {
        files << path(QStringLiteral("t%1.xml").arg(i));
        writeFile(files.last(), rootOnly(QStringLiteral(R"(name="T%1" map-name="m%1")").arg(i).toUtf8()));
    }
    std::vector<std::thread> threads;
    // Atomic because both threads count into it.
    std::atomic<int> wrong{0};
    // Each thread reads all 40 files in 20 rounds, 800 reads per thread. The first read of a file
    // may come from either thread, so parse and cache store race on the same paths.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&files, &wrong] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < files.size(); ++i) {
                    if (settings_mapping::get_mapping_from_path(files[i]).mapName != QStringLiteral("m%1").arg(i))
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // After both threads finish, every file has a complete cache entry.
    for (const QString& file : files)
        EXPECT_TRUE(cached(file));
}

}  // namespace
