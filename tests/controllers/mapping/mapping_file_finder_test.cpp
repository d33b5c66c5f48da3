// Finding a controller's mapping file: the identity of a root element, the
// order of the folders and of the files in a folder, the wildcard SysEx
// match, the name of a new file, and what a scan skips.
#include "controllers/mapping/mapping_file_finder.h"

#include "controllers/mapping/mapping_test_files.h"
#include "support/debug_lines.h"

#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using mapping_test::rootOnly;
using mapping_test::writeFile;
using orvane::test::DebugLines;

// Defaults give a nameless identity with zero ids, no SysEx pattern and no HID flag.
dj::console_id identity(QStringList names, quint16 vid = 0, quint16 pid = 0, QString sysex = {}, bool hid = false)
{
    dj::console_id id;
    id.names = std::move(names);
    id.vid = vid;
    id.pid = pid;
    id.sysex = std::move(sysex);
    id.hid = hid;
    return id;
}

// EXPECT and not ASSERT, because this helper returns a value; a parse failure still reports and
// the identity is read from whatever root results.
dj::console_id rootIdentity(const QByteArray& attributes)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(rootOnly(attributes)));
    return dj::load_midi_id_from_xml(document.documentElement());
}

// Resolves links and ".." so that paths compare regardless of how the temporary folder is spelled;
// a missing file gives an empty string.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

TEST(MappingIdentity, RootAttributes)
{
    struct Case {
        const char* attributes;
        QStringList names;
        quint16 vid, pid;
        const char* sysex;
        bool hid;
    };
    // Names split on "|" with empty parts dropped; ids are hexadecimal in either case, while "xyz"
    // and "10000", which is above 16 bits, give 0; the SysEx text is kept with its blank; hid
    // counts only for a number above zero.
    const Case cases[] = {
        {"", {}, 0, 0, "", false},
        {R"(name="Pad One|Pad One MIDI 1||")", {"Pad One", "Pad One MIDI 1"}, 0, 0, "", false},
        {R"(vid="17CC" pid="1a2b")", {}, 0x17CC, 0x1A2B, "", false},
        {R"(vid="xyz" pid="10000")", {}, 0, 0, "", false},
        {R"(sysex=" f0 7e??" hid="1")", {}, 0, 0, " f0 7e??", true},
        {R"(hid="2")", {}, 0, 0, "", true},
        {R"(hid="0")", {}, 0, 0, "", false},
        {R"(hid="yes")", {}, 0, 0, "", false},
        {R"(hid="-1")", {}, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const dj::console_id id = rootIdentity(c.attributes);
        EXPECT_EQ(id.names, c.names);
        EXPECT_EQ(id.vid, c.vid);
        EXPECT_EQ(id.pid, c.pid);
        EXPECT_EQ(id.sysex, QString::fromLatin1(c.sysex));
        EXPECT_EQ(id.hid, c.hid);
    }
}

// Each test gets its own temporary folder holding the user and application folders, and find()
// hands both to the finder.
class MappingFinder : public ::testing::Test {
protected:
    QString user() const { return m_dir.path() + "/user/midi"; }
    QString application() const { return m_dir.path() + "/app/midi"; }
    QString find(const dj::console_id& id, bool create = false) const
    {
        return dj::detail::find_mapping_file(id, user(), application(), create);
    }

    QTemporaryDir m_dir;
};

TEST_F(MappingFinder, UserFileWinsAndLastNameWinsInAFolder)
{
    const dj::console_id pad = identity({"Pad"});
    writeFile(application() + "/z.xml", rootOnly(R"(name="Pad")"));
    // With no user file, the application folder's match is used.
    EXPECT_EQ(find(pad), canonical(application() + "/z.xml"));
    EXPECT_TRUE(QFileInfo(user()).isDir()) << "the scan creates the folder";

    writeFile(user() + "/a.xml", rootOnly(R"(name="Pad")"));
    EXPECT_EQ(find(pad), canonical(user() + "/a.xml"));
    writeFile(user() + "/B.xml", rootOnly(R"(name="Pad")"));
    // "B.xml" beats "a.xml", so names are ordered without regard to case; in plain byte order 'B'
    // would come first and "a.xml" would be last.
    EXPECT_EQ(find(pad), canonical(user() + "/B.xml"));
    writeFile(user() + "/c.txt", rootOnly(R"(name="Pad")"));
    // Only .xml files are scanned, so the matching .txt file changes nothing.
    EXPECT_EQ(find(pad), canonical(user() + "/B.xml"));
    EXPECT_EQ(find(identity({"Other"})), QString());
}

TEST_F(MappingFinder, SysexWildcardsThenIdsThenNames)
{
    writeFile(user() + "/wild.xml", rootOnly(R"(name="Wild" sysex="F07E??0602AB??" vid="1" pid="2")"));
    struct Case {
        dj::console_id wanted;
        bool found;
    };
    // The file's pattern has "?" in two places, which match any character; patterns of equal
    // length compare position by position, and a different length or no pattern leaves the match
    // to vid, pid and the HID flag.
    const Case cases[] = {
        {identity({}, 0, 0, "F07E010602AB33"), true},   // agrees in every fixed position
        {identity({}, 0, 0, "F07E01060?AB33"), true},   // its own "?" elsewhere
        {identity({}, 0, 0, "F07E010602AC33"), false},  // one fixed position differs
        {identity({}, 1, 2, "F07E010602AB3"), true},    // other length: the ids decide
        {identity({}, 1, 3, "F07E010602AB3"), false},
        {identity({}, 1, 2), true},             // no pattern: the ids decide
        {identity({}, 1, 2, {}, true), false},  // the HID flag counts with the ids
        {identity({"Wild"}), false},            // the file's ids are set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted.toString().toStdString());
        EXPECT_EQ(!find(c.wanted).isEmpty(), c.found);
    }

    writeFile(user() + "/names.xml", rootOnly(R"(name="Deck A|Deck B")"));
    // Any one of the wanted names matching any one of the file's names is enough, but the HID flag
    // must still agree.
    EXPECT_FALSE(find(identity({"Deck B", "X"})).isEmpty());
    EXPECT_TRUE(find(identity({"Deck B"}, 0, 0, {}, true)).isEmpty());
}

TEST_F(MappingFinder, NewFileNames)
{
    const dj::console_id hidNameless = identity({}, 0x17cc, 0x1a, {}, true);
    // A nameless HID device gets a name built from its ids in hexadecimal; without create, nothing
    // is found and no name is made.
    EXPECT_EQ(find(hidNameless, true), user() + "/&17cc&1a&&1 HID.xml");
    EXPECT_EQ(find(hidNameless, false), QString());
    EXPECT_EQ(find(identity({"Pad One", "Other"}), true), user() + "/Pad One.xml");
    // A port name chosen by a device's firmware never leaves the folder.
    EXPECT_EQ(find(identity({"../../evil"}), true), user() + "/_._.._evil.xml");
    EXPECT_EQ(find(identity({".hidden\\x\ty"}), true), user() + "/_hidden_x_y.xml");
}

TEST_F(MappingFinder, SkipsBrokenFilesWithTheirLineAndLinksButNotHiddenFiles)
{
    const dj::console_id pad = identity({"Pad"});
    writeFile(user() + "/a.xml", rootOnly(R"(name="Pad")"));
    writeFile(user() + "/z.xml", "not xml at all");
    const DebugLines lines;
    EXPECT_EQ(find(pad), canonical(user() + "/a.xml"));
    ASSERT_EQ(DebugLines::lines().size(), 1);
    EXPECT_EQ(DebugLines::lines().first().toStdString(),
              QStringLiteral(R"(Failed to load MIDI XML get_midi_device_file_path "%1" line 1 column 1 error: "%2")")
                  .arg(user() + "/z.xml", "Start tag expected.")
                  .toStdString());

    // A link to a matching file is left out; a hidden file is tried.
    writeFile(m_dir.path() + "/elsewhere/pad.xml", rootOnly(R"(name="Pad" map-name="link")"));
    // The link points at a matching file and sorts last, yet the result stays a.xml.
    ASSERT_TRUE(QFile::link(m_dir.path() + "/elsewhere/pad.xml", user() + "/zz.xml"));
    EXPECT_EQ(find(pad), canonical(user() + "/a.xml"));
    writeFile(user() + "/.y.xml", rootOnly(R"(name="Pad")"));
    QFile::remove(user() + "/a.xml");
    EXPECT_EQ(find(pad), canonical(user() + "/.y.xml"));
}

TEST_F(MappingFinder, RefusedFilesAreSkippedWithTheReason)
{
    const dj::console_id pad = identity({"Pad"});
    writeFile(user() + "/a.xml", rootOnly(R"(name="Pad")"));
    QByteArray deep = "<midi name=\"Pad\">";
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    writeFile(user() + "/b.xml", deep + "</midi>");
    writeFile(user() + "/c.xml", "<!DOCTYPE midi [<!ENTITY e \"Pad\">]><midi name=\"&e;\"/>");
    // 5 << 20 is 5242880 bytes, above the 4194304-byte limit, so the file is refused before it is
    // parsed.
    writeFile(user() + "/d.xml", rootOnly(R"(name="Pad" description=")" + QByteArray(5 << 20, 'x') + "\""));
    // The named pipe adds no line; only the three refused files report one.
    ASSERT_EQ(mkfifo(QFile::encodeName(user() + "/e.xml").constData(), 0600), 0);

    const DebugLines lines;
    EXPECT_EQ(find(pad), canonical(user() + "/a.xml"));
    // The lines come in reverse name order (d, c, b), the same order in which the last name wins;
    // b nests 41 levels, counting the root, which is deeper than 32.
    ASSERT_EQ(DebugLines::lines().size(), 3) << DebugLines::lines().join('\n').toStdString();
    EXPECT_TRUE(
        DebugLines::lines()[0].contains("d.xml\" line 0 column 0 error: \"the file is larger than 4194304 bytes\""));
    EXPECT_TRUE(DebugLines::lines()[1].contains("c.xml\" line 1"));
    EXPECT_TRUE(DebugLines::lines()[1].contains("entities"));
    EXPECT_TRUE(DebugLines::lines()[2].contains("the elements nest deeper than 32 levels"));
}

TEST(MappingFinderFolders, UserFolderOfTheTestsHome)
{
    dj::console_id id = identity({"Home Test Pad ../x"});
    const QString path = dj::get_midi_device_file_path(id, true);
    // This test works in the real user folder under the home directory; the slash in the name
    // becomes an underscore.
    EXPECT_EQ(path, dj::user_mapping_folder() + "/Home Test Pad .._x.xml");
    EXPECT_TRUE(path.startsWith(QDir::homePath()));
    EXPECT_TRUE(dj::get_midi_device_file_path(id, false).isEmpty());
    writeFile(path, rootOnly(R"(name="Home Test Pad ../x")"));
    EXPECT_EQ(dj::get_midi_device_file_path(id, false), canonical(path));
    // The file is removed so the home folder holds no leftover mapping, but only when the checks
    // above reach this line.
    QFile::remove(path);
}

}  // namespace
