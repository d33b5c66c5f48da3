// The settings store against small settings files in the test's own HOME.
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"

#include "support/file_size_limit.h"
#include "support/test_environment.h"

#include <QtCore/QRegularExpression>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dj::settings_manager;
using orvane::test::canonicalXml;
using orvane::test::readAll;
using orvane::test::writeAll;

// The fixture gives a settings path in the test's HOME, the messages shown, the files kept aside,
// and dropStore.
class SettingsStore : public orvane::test::SettingsStoreTest {};

// Writing an existing key again moves its element to the end of its category, so resolution
// follows song-end-alert and appears only once.
TEST_F(SettingsStore, KeyWrittenTwiceEndsAsOneElementAtTheEndOfItsCategory)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("800*600"));
    store->set_property(dj::SETTINGS_general, QStringLiteral("song-end-alert"), QStringLiteral("30"));
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1440*900"));
    settings_manager::release();

    // The expected text uses canonicalXml's form: one element per line, two spaces of indent per
    // level, text in quotes and attributes as name=value.
    EXPECT_EQ(canonicalXml(readAll(path)),
              "config\n"
              "  general\n"
              "    song-end-alert \"30\"\n"
              "    resolution \"1440*900\"\n");
    EXPECT_TRUE(messages.isEmpty());
}

// general comes first because it was used first, and c still joins it although audio was used in
// between.
TEST_F(SettingsStore, CategoriesStandInTheOrderOfFirstUse)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("a"), QStringLiteral("1"));
    store->set_property(dj::SETTINGS_audio, QStringLiteral("b"), QStringLiteral("2"));
    store->set_property(dj::SETTINGS_general, QStringLiteral("c"), QStringLiteral("3"));
    // Unnamed notices are no categories of the file.
    store->set_property(dj::SETTINGS_eq_switch, QStringLiteral("d"), QStringLiteral("4"));
    // A value set in such a category is not kept even for reading.
    EXPECT_EQ(store->get_property(dj::SETTINGS_eq_switch, QStringLiteral("d")), QString());
    settings_manager::release();

    EXPECT_EQ(canonicalXml(readAll(path)),
              "config\n"
              "  general\n"
              "    a \"1\"\n"
              "    c \"3\"\n"
              "  audio\n"
              "    b \"2\"\n");
}

// The element <lang-file-sufix> wins over the attribute of the same name on <general>. resolution
// exists only as an attribute and is read from there. A key looked up in another category finds
// nothing.
TEST_F(SettingsStore, AnElementBeatsAnAttributeAndAnAttributeIsTheFallback)
{
    writeAll(path, "<config>\n"
                   "  <general lang-file-sufix=\"de\" resolution=\"640*480\">\n"
                   "    <lang-file-sufix>en</lang-file-sufix>\n"
                   "  </general>\n"
                   "</config>\n");
    settings_manager* store = settings_manager::instance();
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("lang-file-sufix")), "en");
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("resolution")), "640*480");
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("missing")), QString());
    EXPECT_EQ(store->get_property(dj::SETTINGS_audio, QStringLiteral("lang-file-sufix")), QString());
}

// In list form, a child of genres counts when its name is "style" in any case (Style and STYLE
// match, other does not). Loose text such as "Techno" is ignored, a child without color gives "",
// and the second Rock replaces the first, so Rock maps to green. In attribute form, the element's
// attributes become the map.
TEST_F(SettingsStore, ReadsBothMapForms)
{
    writeAll(path, "<config>\n"
                   "  <browser>\n"
                   "    <genres>Techno<style color=\"red\">Rock</style><Style color=\"blue\">Jazz</Style>"
                   "<other color=\"x\">Pop</other><STYLE>Rap</STYLE><style color=\"green\">Rock</style></genres>\n"
                   "  </browser>\n"
                   "  <mixer><crossfader_deck_a x0=\"0\" x1=\"100\"/></mixer>\n"
                   "</config>\n");
    settings_manager* store = settings_manager::instance();

    const QMap<QString, QString> genres = store->get_advanced_property(
        dj::SETTINGS_browser, QStringLiteral("genres"), true, QStringLiteral("style"), QStringLiteral("color"));
    const QMap<QString, QString> expectedGenres{{"Rock", "green"}, {"Jazz", "blue"}, {"Rap", ""}};
    EXPECT_EQ(genres, expectedGenres);

    const QMap<QString, QString> curve =
        store->get_advanced_property(dj::SETTINGS_mixer, QStringLiteral("crossfader_deck_a"));
    const QMap<QString, QString> expectedCurve{{"x0", "0"}, {"x1", "100"}};
    EXPECT_EQ(curve, expectedCurve);

    // Both an absent property and a category with no element give an empty map.
    EXPECT_TRUE(store->get_advanced_property(dj::SETTINGS_mixer, QStringLiteral("crossfader_deck_b")).isEmpty());
    EXPECT_TRUE(store->get_advanced_property(dj::SETTINGS_about, QStringLiteral("genres")).isEmpty());
}

// List entries come out in key order (Jazz before Techno). One entry set on the attribute form
// sample1-1 joins its other attributes. One entry set on genre-color, which was in list form,
// replaces it with the attribute form holding only Rap. Deleting in the never-used about category
// creates no about element.
TEST_F(SettingsStore, WritesBothMapFormsAndSettingOneEntryGivesTheAttributeForm)
{
    settings_manager* store = settings_manager::instance();
    const QMap<QString, QString> genres{{"Techno", "green"}, {"Jazz", "black"}};
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), genres, true,
                                 QStringLiteral("style"), QStringLiteral("color"));
    store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("sample1-1"),
                                 QMap<QString, QString>{{"file", "/a.wav"}, {"volume", "0.5"}});
    store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("sample1-1"), QStringLiteral("loop"),
                                 QStringLiteral("1"));
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color"), genres, true,
                                 QStringLiteral("style"), QStringLiteral("color"));
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color"), QStringLiteral("Rap"),
                                 QStringLiteral("yellow"));
    store->set_property(dj::SETTINGS_browser, QStringLiteral("gone"), QStringLiteral("x"));
    store->delete_advanced_property(dj::SETTINGS_browser, QStringLiteral("gone"));
    store->delete_advanced_property(dj::SETTINGS_about, QStringLiteral("never-there"));
    settings_manager::release();

    EXPECT_EQ(canonicalXml(readAll(path)),
              "config\n"
              "  browser\n"
              "    genres\n"
              "      style color=black \"Jazz\"\n"
              "      style color=green \"Techno\"\n"
              "    genre-color Rap=yellow\n"
              "  audio\n"
              "    sample1-1 file=/a.wav loop=1 volume=0.5\n");
}

// The values hold markup characters, quotes, non-ASCII text, an empty value, leading and trailing
// blanks, tabs, newlines and CR LF. Each must come back unchanged after the next start, so the
// writer has to escape whatever a parser would otherwise change.
TEST_F(SettingsStore, AFileWrittenByOneRunIsReadBackByTheNextWithEveryValueIntact)
{
    const QList<QPair<QString, QString>> values{
        {"record-directory", QStringLiteral("/home/dj/Mixes & <Sets> \"live\" 'n' stuff")},
        {"record-filename", QStringLiteral("Für Élise – 東京")},
        {"midi-devices", QStringLiteral("Pad One&0&0&&0;Deck@Two&1234&ab&F0?7&1")},
        {"empty", QString()},
        {"padded", QStringLiteral("  a  b  ")},
        {"lines", QStringLiteral("first\nsecond\ttab")},
        {"number", QStringLiteral("0.15")},
        {"blank", QStringLiteral(" ")},
        {"crlf", QStringLiteral("a\r\nb")},
    };
    settings_manager* store = settings_manager::instance();
    for (const auto& [key, value] : values)
        store->set_property(dj::SETTINGS_midi, key, value);
    const QMap<QString, QString> map{{"a-b", "<1> & \"2\""}, {"c", "\"2\"\n'x'"}};
    store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-1"), map);
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), map, true,
                                 QStringLiteral("style"), QStringLiteral("color"));
    settings_manager::release();

    store = settings_manager::instance();
    for (const auto& [key, value] : values)
        EXPECT_EQ(store->get_property(dj::SETTINGS_midi, key), value) << key.toStdString();
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-1")), map);
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), true,
                                           QStringLiteral("style"), QStringLiteral("color")),
              map);
    EXPECT_TRUE(messages.isEmpty());
}

// "bad key" (a blank) and "1st" (a leading digit) cannot be element names, and "Hip Hop" cannot be
// an attribute name. These are dropped silently, and the valid values beside them survive the
// restart.
TEST_F(SettingsStore, NamesTheFileCannotHoldAreRefusedSoTheFileStaysReadable)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("800*600"));
    store->set_property(dj::SETTINGS_general, QStringLiteral("bad key"), QStringLiteral("1"));
    store->set_property(dj::SETTINGS_general, QStringLiteral("1st"), QStringLiteral("1"));
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color"), QStringLiteral("Hip Hop"),
                                 QStringLiteral("red"));
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color"), QStringLiteral("Rock"),
                                 QStringLiteral("blue"));
    settings_manager::release();

    store = settings_manager::instance();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("resolution")), "800*600");
    const QMap<QString, QString> expected{{"Rock", "blue"}};
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_browser, QStringLiteral("genre-color")), expected);
}

TEST_F(SettingsStore, AMissingFileGivesAnEmptyStoreWithoutMessage)
{
    settings_manager* store = settings_manager::instance();
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(keptAsideFiles().isEmpty());
}

// An empty expectedPart matches any message, because every text contains the empty string.
struct DamagedCase {
    const char* name;
    QByteArray content;
    const char* expectedPart;
};

class DamagedSettingsFile : public orvane::test::SettingsStoreTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

// A damaged file gives exactly one message at the first instance() call and is moved aside at
// once. The store then starts empty, and release writes a new file that holds only the new value,
// with no second message.
TEST_P(DamagedSettingsFile, IsReportedOnceKeptAsideAndReplacedAtRelease)
{
    const DamagedCase& c = GetParam();
    writeAll(path, c.content);

    settings_manager* store = settings_manager::instance();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The config xml contains errors. \nError: ")));
    EXPECT_TRUE(messages[0].contains(QLatin1String(c.expectedPart))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\nLine: ")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\nColumn: ")));

    // Kept aside at once, byte for byte, under a dated name that the message gives.
    const QStringList aside = keptAsideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("kept aside as ") + QFileInfo(path).absolutePath()
                                     + QLatin1Char('/') + aside[0]))
        << messages[0].toStdString();
    // The aside name is the file's name, ".bad-", eight digits, a dash and six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^config\\.xml\\.bad-\\d{8}-\\d{6}$")).match(aside[0]).hasMatch())
        << aside[0].toStdString();
    EXPECT_EQ(readAll(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside[0]), c.content);
    // The damaged file was moved, not copied, so nothing is left at the settings path until the
    // next write.
    EXPECT_FALSE(QFileInfo::exists(path));

    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1024*768"));
    settings_manager::release();

    EXPECT_EQ(canonicalXml(readAll(path)),
              "config\n"
              "  general\n"
              "    resolution \"1024*768\"\n");
    EXPECT_EQ(messages.size(), 1);
}

// An empty file, a root element other than config, nesting past 64 levels, and any DOCTYPE or
// entity declaration all count as damage. A file that parses as XML can therefore still be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsFile,
    ::testing::Values(DamagedCase{"NotXml", "this is not xml", ""},
                      DamagedCase{"Truncated", "<config>\n  <general>\n    <resolution>800", ""},
                      DamagedCase{"Empty", "", ""},
                      DamagedCase{"OtherRoot", "<settings><general/></settings>", "config"},
                      // Deeper than the store ever writes: saving it again
                      // would overflow the stack of the XML writer.
                      DamagedCase{"DeepNesting", "<config>" + QByteArray("<a>").repeated(5000)
                                                     + QByteArray("</a>").repeated(5000) + "</config>",
                                  "deeper than 64 levels"},
                      DamagedCase{"OneLevelTooDeep", "<config>" + QByteArray("<a>").repeated(64)
                                                         + QByteArray("</a>").repeated(64) + "</config>",
                                  "deeper than 64 levels"},
                      // An entity used many times would take gigabytes once expanded.
                      DamagedCase{"EntityDeclaration",
                                  "<!DOCTYPE config [<!ENTITY big \"" + QByteArray(4000, 'x') + "\">]>\n<config><general>"
                                      + QByteArray("&big;").repeated(1000) + "</general></config>",
                                  "document type or entities"},
                      DamagedCase{"DocumentType", "<!DOCTYPE config SYSTEM \"other.dtd\">\n<config/>",
                                  "document type or entities"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The same form with 62 levels of <a> under config is still read in full, so the nesting limit
// leaves room for legitimate content below it.
TEST_F(SettingsStore, NestingUpToTheLimitIsRead)
{
    writeAll(path, "<config><general><resolution>800*600</resolution></general>" + QByteArray("<a>").repeated(62)
                       + QByteArray("</a>").repeated(62) + "</config>");
    EXPECT_EQ(settings_manager::instance()->get_property(dj::SETTINGS_general, QStringLiteral("resolution")),
              "800*600");
    EXPECT_TRUE(messages.isEmpty());
}

// Both starts fall in the same second, so the two aside names must still differ, or the second
// file would replace the first.
TEST_F(SettingsStore, TwoDamagedFilesInOneSecondAreBothKeptAside)
{
    writeAll(path, "broken one");
    settings_manager::instance();
    dropStore();
    writeAll(path, "broken two");
    settings_manager::instance();
    const QStringList aside = keptAsideFiles();
    ASSERT_EQ(aside.size(), 2);
    QList<QByteArray> contents;
    for (const QString& name : aside)
        contents << readAll(QFileInfo(path).absolutePath() + QLatin1Char('/') + name);
    EXPECT_TRUE(contents.contains("broken one"));
    EXPECT_TRUE(contents.contains("broken two"));
}

// In read-only mode, even a damaged file is neither moved nor reported, and save claims success
// without writing, so the bytes on disk stay exactly as they were.
TEST_F(SettingsStore, ReadOnlyModeNeverTouchesTheFileAndShowsNoBox)
{
    const QByteArray damaged = "<config><general>";
    writeAll(path, damaged);
    settings_manager::set_read_only(true);
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1*1"));
    EXPECT_TRUE(store->save());
    settings_manager::release();
    settings_manager::set_read_only(false);

    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(keptAsideFiles().isEmpty());
    EXPECT_EQ(readAll(path), damaged);
}

TEST_F(SettingsStore, ReadOnlyModeReadsAValidFile)
{
    writeAll(path, "<config><general><resolution>800*600</resolution></general></config>");
    settings_manager::set_read_only(true);
    EXPECT_EQ(settings_manager::instance()->get_property(dj::SETTINGS_general, QStringLiteral("resolution")),
              "800*600");
    settings_manager::release();
    settings_manager::set_read_only(false);
}

// save writes the file at once without waiting for release, and the listing with hidden files
// shows that no temporary copy is left.
TEST_F(SettingsStore, SaveWritesTheCurrentValuesBeforeRelease)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_about, QStringLiteral("latest_version"), QStringLiteral("2.1"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(canonicalXml(readAll(path)),
              "config\n"
              "  about\n"
              "    latest_version \"2.1\"\n");
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.xml")});
}

// The settings file holds the accounts' values: only its owner reads it,
// whether the store made it at a first start or found an older file of
// another mode. The usual umask of 022 would give 0644.
mode_t fileMode(const QString& file)
{
    struct stat info {};
    // Masking with 07777 keeps only the permission bits and drops the file type. A failed stat
    // gives mode_t(-1), which matches no expected mode.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// Sets the umask to 022 for the test's scope and restores the previous one when destroyed.
class UsualUmask {
public:
    UsualUmask() : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Even under umask 022, which would give 0644, the new file must be 0600. The constant is checked
// as well, because the store's own mode comes from it.
TEST_F(SettingsStore, AFirstStartWritesTheFileForItsOwnerAlone)
{
    UsualUmask umask;
    ASSERT_FALSE(QFileInfo::exists(path));
    settings_manager::instance()->set_property(dj::SETTINGS_connect, QStringLiteral("SC-token"), QStringLiteral("x"));
    settings_manager::release();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(fileMode(path), mode_t(0600));
    EXPECT_EQ(settings_manager::kSettingsFileMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// For each older mode, reading leaves the mode alone, while the next save gives 0600 and keeps the
// old values. dropStore clears the store so that the next mode starts fresh.
TEST_F(SettingsStore, AnOlderFileOfAnotherModeGetsTheOwnersModeAtItsNextSave)
{
    UsualUmask umask;
    for (const mode_t older : {mode_t(0644), mode_t(0666), mode_t(0640), mode_t(0604)}) {
        SCOPED_TRACE(older);
        writeAll(path, "<config><general><resolution>800*600</resolution></general></config>");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), older), 0);
        settings_manager* store = settings_manager::instance();
        // Read without touching the file.
        EXPECT_EQ(fileMode(path), older);
        store->set_property(dj::SETTINGS_about, QStringLiteral("latest_version"), QStringLiteral("2.1"));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(fileMode(path), mode_t(0600));
        EXPECT_EQ(canonicalXml(readAll(path)),
                  "config\n"
                  "  general\n"
                  "    resolution \"800*600\"\n"
                  "  about\n"
                  "    latest_version \"2.1\"\n");
        // Still written whole beside it and renamed: no copy left.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QStringList{QStringLiteral("config.xml*")},
                                                                 QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("config.xml")});
        dropStore();
    }
}

// A folder at the file's place makes every write fail; this gives exactly one message and leaves
// the folder.
TEST_F(SettingsStore, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1*1"));
    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(store->save());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The settings could not be saved.")));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// A full disk refuses the new file part of the way. A settings file is small
// enough to sit in the write buffer, so the refusal shows only when the buffer
// is flushed: the save still fails, says so, and leaves the old file whole.
TEST_F(SettingsStore, AWriteRefusedByAFullDiskIsReportedAndKeepsTheOldFile)
{
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_about, QStringLiteral("latest_version"), QStringLiteral("2.1"));
    ASSERT_TRUE(store->save());
    const QByteArray old = readAll(path);

    // A 2000-character value makes the new file larger than the 512-byte limit set inside the
    // block. The first save above stays under the limit.
    store->set_property(dj::SETTINGS_general, QStringLiteral("note"), QString(2000, QLatin1Char('n')));
    {
        const orvane::test::FileSizeLimit limit(512);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(store->save());
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The settings could not be saved.")));
    // The old file is kept byte for byte, and the partly written copy is removed.
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.xml")});
}

// A message box runs an event loop, in which other code of the GUI thread may
// use the store (the settings window saves when it closes): no lock of the
// store may be held while a message is shown.
TEST_F(SettingsStore, CodeRunWhileAMessageIsShownMayUseTheStore)
{
    writeAll(path, "not xml");
    // The runner stands in for the message box and reenters the store. The first message comes
    // from the damaged file at start. The save below fails because a folder is at the path and
    // gives the second message. The runner then saves again, which fails and gives the third. If
    // the store held a lock while showing a message, this reentry would deadlock.
    settings_manager::set_message_runner([this](const QString& text) {
        messages << text;
        settings_manager* store = settings_manager::instance();
        store->set_property(dj::SETTINGS_general, QStringLiteral("shown"), QString::number(messages.size()));
        if (messages.size() == 2) {
            EXPECT_FALSE(store->save());  // fails again and shows the third message
        }
    });
    settings_manager* store = settings_manager::instance();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("shown")), "1");

    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(store->save());
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The settings could not be saved.")));
    // Each of the three messages set "shown", so the store was usable inside every one.
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("shown")), "3");
}

// What stands at the settings file's place is no file the store can read.
// Nothing hangs or crashes, the user's bytes stay, and the message names
// the cause. A named pipe is damaged (kept aside); a folder or a file the
// user may not read is left where it is, and the store then never writes.
struct SpecialFile {
    // make creates the entry at the path. keptAside tells whether the store moves it aside, and
    // expectedPart must appear in the message.
    const char* name;
    std::function<void(const QString& path)> make;
    bool keptAside;
    QString expectedPart;
};

void PrintTo(const SpecialFile& c, std::ostream* os)
{
    *os << c.name;
}

class SpecialSettingsFile : public orvane::test::SettingsStoreTest,
                            public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialSettingsFile, NeverBlocksNamesTheCauseAndKeepsTheUsersData)
{
    const SpecialFile& c = GetParam();
    c.make(path);
    // A fixed deadline: a start that blocks on the file fails here, and
    // opening the pipe for writing then lets it go.
    auto started = std::async(std::launch::async, [] { return settings_manager::instance(); });
    if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening the pipe for writing gives a blocked reader its partner, so the other thread can
        // finish and be waited for.
        const int unblock = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        started.wait();
        if (unblock >= 0)
            ::close(unblock);
        FAIL() << "the store blocked on " << c.name;
    }
    settings_manager* store = started.get();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(c.expectedPart)) << messages[0].toStdString();
    QDir folder(QFileInfo(path).absolutePath());
    // QDir::System is needed for a named pipe kept aside to appear in the listing.
    const QStringList aside = folder.entryList(QStringList{QStringLiteral("config.xml.bad-*")},
                                               QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_EQ(aside.size(), c.keptAside ? 1 : 0);
    for (const QString& name : aside)
        folder.remove(name);
    EXPECT_EQ(QFileInfo::exists(path), !c.keptAside);
    // When the entry stays in place, the store saves nothing: save fails, and neither it nor
    // release adds a message.
    if (!c.keptAside) {
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The settings file cannot be read.")));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("saves no settings"))) << messages[0].toStdString();
        store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1*1"));
        EXPECT_FALSE(store->save());
        settings_manager::release();
        EXPECT_EQ(messages.size(), 1);
    } else {
        settings_manager::release();
        // After the entry is moved aside, release writes an ordinary file in its place.
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialSettingsFile,
    ::testing::Values(
        SpecialFile{"NamedPipe",
                    [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                    true, QStringLiteral("not a regular file")},
        SpecialFile{"LinkToADevice",
                    [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); }, true,
                    QStringLiteral("not a regular file")},
        SpecialFile{"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); },
                    false, QStringLiteral("Is a directory")}),
    [](const ::testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.name); });

// A file the user may not read: run as another user where this process can
// drop its privileges (as root), else as this user with the file's read
// permission taken away.
TEST_F(SettingsStore, AnUnreadableFileIsReportedAndNeverOverwritten)
{
    const QByteArray content = "<config><general><resolution>800*600</resolution></general></config>";
    writeAll(path, content);
    // Only write permission is left, so the owner cannot read the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const bool root = ::geteuid() == 0;
    // As root: the folders down to the file searchable by everybody, the
    // file owned by root and unreadable to others.
    std::vector<std::pair<QByteArray, QFileDevice::Permissions>> opened;
    if (root) {
        const QString top = QDir(orvane::test::isolatedRoot()).absolutePath();
        // Walks up from the file's folder to the isolated root, adding search permission for
        // others to each folder and recording the old permissions. This lets the other user reach
        // the file, whose only permission is for the owner to write. The size check stops the walk
        // if it ever climbs above the root.
        for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(top) && folder.size() >= top.size();
             folder = QFileInfo(folder).absolutePath()) {
            const QFileDevice::Permissions before = QFile::permissions(folder);
            opened.emplace_back(QFile::encodeName(folder), before);
            QFile::setPermissions(folder, before | QFileDevice::ExeOther);
            if (folder == top)
                break;
        }
        if (::seteuid(65534) != 0)
            GTEST_SKIP() << "running as root and cannot drop privileges to another user";
    } else if (QFile(path).open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "this user reads files without read permission";
    }
    settings_manager* store = settings_manager::instance();
    if (root) {
        // Root is taken back right after the start, so that restoring permissions and the later
        // checks run with full rights.
        ASSERT_EQ(::seteuid(0), 0);
    }
    for (const auto& [folder, permissions] : opened)
        QFile::setPermissions(QFile::decodeName(folder), permissions);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The settings file cannot be read.")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Permission denied"))) << messages[0].toStdString();
    // An unreadable file gives an empty store, the save fails, and nothing is kept aside. After
    // read permission is restored, the file still holds its first content.
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
    store->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("1*1"));
    EXPECT_FALSE(store->save());
    settings_manager::release();
    EXPECT_TRUE(keptAsideFiles().isEmpty());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(path), content);
}

// Copies of interrupted saves (the file's name, a dot and six random
// letters) are removed at start; other names beside the file stay.
TEST_F(SettingsStore, StaleSaveCopiesAreRemovedAtStart)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    writeAll(path, "<config/>");
    // Only the file's name plus exactly six letters counts as a stale copy. backup, AB12CD
    // (digits), ABCDEFG (seven letters) and another file's name stay.
    const QStringList stale{QStringLiteral("config.xml.TBMgZk"), QStringLiteral("config.xml.aBcDeF")};
    const QStringList kept{QStringLiteral("config.xml.backup"), QStringLiteral("config.xml.AB12CD"),
                           QStringLiteral("config.xml.ABCDEFG"), QStringLiteral("other.xml.TBMgZk")};
    for (const QString& name : stale + kept)
        writeAll(folder + name, "<config><gen");
    settings_manager::instance();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

// A user folder that cannot be created (a read-only home): the message names
// the folder and the cause.
TEST_F(SettingsStore, AFolderThatCannotBeCreatedIsNamedWithTheCause)
{
    // With the settings folder removed and a plain file put where its parent was, the save must
    // try to create the folder and fail. The parent is restored before the checks so that the
    // fixture's cleanup still finds it.
    settings_manager* store = settings_manager::instance();
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A file where the folder's parent should be.
    const QString parent = QFileInfo(folder).absolutePath();
    const QString parentBackup = parent + QStringLiteral(".moved");
    ASSERT_TRUE(QDir().rename(parent, parentBackup));
    writeAll(parent, "in the way");
    EXPECT_FALSE(store->save());
    QFile::remove(parent);
    ASSERT_TRUE(QDir().rename(parentBackup, parent));
    QDir().mkpath(folder);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("The folder ") + folder + QStringLiteral(" could not be created: ")))
        << messages[0].toStdString();
    // The cause reported is the file in the way, not "No such file or directory".
    EXPECT_FALSE(messages[0].contains(QStringLiteral("No such file or directory")));
}

// Without the widget side (a program that installs no window factory) the
// store takes no page and has no window; the page stays with its caller.
TEST_F(SettingsStore, WithoutAWindowFactoryNoPageIsTakenAndNoWindowMade)
{
    // An empty factory means no widget side: register takes nothing, show and hide do nothing, and
    // both windows stay null.
    settings_manager::set_window_factory({});
    settings_manager* store = settings_manager::instance();
    store->register_settings_panel(dj::SETTINGS_general, nullptr);
    EXPECT_EQ(store->getSettingsPannel(dj::SETTINGS_general), nullptr);
    store->show_settings_window(true);
    store->hide_settings_window(true);
    EXPECT_EQ(store->settings_window(), nullptr);
    EXPECT_EQ(store->main_window(), nullptr);
}

} // namespace
