// The keyboard shortcut file: the built-in shortcuts and their merge, where
// the file is looked for, the keyboard action string, writing and reading a
// real file, damaged and hostile files, and a write that cannot complete.
#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "settings/keyboard_map.h"
#include "settings/settings_keyboard_control.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeySequence>
#include <QtXml/QDomDocument>

#include "support/debug_lines.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using Control = dj::settings_keyboard_control;

using orvane::test::DebugLines;
using orvane::test::FileSizeLimit;

// Each test starts and ends with an empty global shortcut list, which load and save read and
// write, and gets its own temporary folder.
class KeyboardFile : public ::testing::Test {
protected:
    void SetUp() override { setList({}); }
    void TearDown() override { setList({}); }

    static void setList(const QList<dj::KeyboardShorcut>& list) { dj::global_settings.keyboard_shortcuts.set(list); }
    static QList<dj::KeyboardShorcut> list() { return dj::global_settings.keyboard_shortcuts.get(); }

    QString path(const QString& name = QStringLiteral("keyboard.xml")) const { return m_folder.filePath(name); }

    // Truncates, so each write replaces the whole file.
    void write(const QString& filePath, const QByteArray& bytes) const
    {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A missing or unreadable file reads as empty.
    static QByteArray contents(const QString& filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

// The value is built from its text, as written in a value attribute, for example "+5 temporary".
dj::KeyboardShorcut shortcut(const QKeySequence& key, dj::UIActionEnum action, int channel, const char* value)
{
    dj::KeyboardShorcut s;
    s.key = key;
    s.action = action;
    s.channel = channel;
    s.value = dj::get_value_by_string_value(QString::fromLatin1(value));
    return s;
}

// PortableText gives the English key names the file stores, such as "Shift+K", whatever the system
// language.
QStringList keyTexts(const QList<dj::KeyboardShorcut>& shortcuts)
{
    QStringList texts;
    for (const dj::KeyboardShorcut& s : shortcuts)
        texts << s.key.toString(QKeySequence::PortableText);
    return texts;
}

// Wraps map elements in the document type and root element of a shortcut file.
QByteArray shortcutFile(const QByteArray& maps)
{
    return "<!DOCTYPE KeyboardML>\n<keyboard>\n" + maps + "</keyboard>\n";
}

// &quot; stands for the quote marks inside the attribute. Decoded, the action text is chann=1
// action=play value="0", with two spaces after the channel as the writer puts them.
const QByteArray kPlayMap = R"(<map name="P" action="chann=1  action=play value=&quot;0&quot;"/>)";

TEST_F(KeyboardFile, BuiltInShortcutsGoToTheFrontOnce)
{
    // The 14 built-in shortcuts, front to back: S, the digit keys 8 down to 1, the four arrows,
    // then Space.
    Control::addDefaultShortcuts();
    const QList<dj::KeyboardShorcut> defaults = list();
    EXPECT_EQ(keyTexts(defaults),
              QStringList({"S", "8", "7", "6", "5", "4", "3", "2", "1", "Right", "Left", "Down", "Up", "Space"}));
    ASSERT_EQ(defaults.size(), 14);
    // Channel 0 is written as "default". Up steps by -1 and Right by +1. Index 8 is key 1,
    // toggling beat 1 on channel 1; index 4 is key 5, toggling beat 5 on channel 2.
    EXPECT_EQ(dj::keyboard_action_string(defaults[13]), QStringLiteral(R"(chann=default  action=BPM_tap value="1")"));
    EXPECT_EQ(dj::keyboard_action_string(defaults[12]),
              QStringLiteral(R"(chann=default  action=arrow_pressed value="-1")"));
    EXPECT_EQ(dj::keyboard_action_string(defaults[9]),
              QStringLiteral(R"(chann=default  action=arrow_pressed value="+1")"));
    EXPECT_EQ(dj::keyboard_action_string(defaults[8]),
              QStringLiteral(R"(chann=1  action=toggle_crt_arranger_beat value="1")"));
    EXPECT_EQ(dj::keyboard_action_string(defaults[4]),
              QStringLiteral(R"(chann=2  action=toggle_crt_arranger_beat value="5")"));
    EXPECT_EQ(dj::keyboard_action_string(defaults[0]),
              QStringLiteral(R"(chann=default  action=scratch_mode value="0")"));
    for (const dj::KeyboardShorcut& s : defaults)
        EXPECT_FALSE(s.value.temporary);

    // A second merge adds nothing, since every built-in entry is already present.
    Control::addDefaultShortcuts();
    EXPECT_EQ(list(), defaults);
}

TEST_F(KeyboardFile, MergeKeepsAnEntryWithTheSameKeyActionAndChannel)
{
    // This has the same key, action and channel as the built-in Space tap, though a different
    // value. The merge counts it as present, so 13 built-ins go in front and the user's entry
    // stays last: 13 + 1 = 14.
    const dj::KeyboardShorcut ownTap = shortcut(QKeySequence(Qt::Key_Space), dj::ACTION_BPM_tap, 0, "2");
    setList({ownTap});
    Control::addDefaultShortcuts();
    QList<dj::KeyboardShorcut> merged = list();
    ASSERT_EQ(merged.size(), 14);
    EXPECT_EQ(merged.last(), ownTap);
    EXPECT_EQ(keyTexts(merged).count(QStringLiteral("Space")), 1);

    // Same key but a different action, so the built-in tap is added as well: 14 + 1 = 15, with the
    // user's entry after it.
    const dj::KeyboardShorcut ownPlay = shortcut(QKeySequence(Qt::Key_Space), dj::ACTION_play, 0, "1");
    setList({ownPlay});
    Control::addDefaultShortcuts();
    merged = list();
    ASSERT_EQ(merged.size(), 15);
    EXPECT_EQ(merged[13].action, dj::ACTION_BPM_tap);
    EXPECT_EQ(merged[13].key, QKeySequence(Qt::Key_Space));
    EXPECT_EQ(merged[14], ownPlay);
}

// The third argument asks for the writing location. Reading prefers whichever file exists, while
// writing goes to the user's folder.
TEST_F(KeyboardFile, LocationPrefersTheUsersFile)
{
    const QString user = path(QStringLiteral("user"));
    const QString application = path(QStringLiteral("application"));
    const QString userFile = user + QStringLiteral("/keyboard/keyboard.xml");
    const QString shippedFile = application + QStringLiteral("/keyboard/keyboard.xml");
    const QByteArray shipped = shortcutFile(kPlayMap + "\n");

    // Neither file: the user's path, whose folder is made; reading fails.
    EXPECT_EQ(dj::detail::keyboard_map_path_in(user, application, false), userFile);
    EXPECT_TRUE(QDir(user + QStringLiteral("/keyboard")).exists());
    EXPECT_FALSE(Control::load_keyboard_map(dj::detail::keyboard_map_path_in(user, application, false)));
    EXPECT_TRUE(list().isEmpty());

    // Only the application folder's file: read from there, written to the user's.
    ASSERT_TRUE(QDir().mkpath(application + QStringLiteral("/keyboard")));
    write(shippedFile, shipped);
    EXPECT_EQ(dj::detail::keyboard_map_path_in(user, application, false), shippedFile);
    EXPECT_EQ(dj::detail::keyboard_map_path_in(user, application, true), userFile);
    ASSERT_TRUE(Control::load_keyboard_map(dj::detail::keyboard_map_path_in(user, application, false)));
    ASSERT_EQ(list().size(), 1);
    // The save creates the user's file; the shipped file keeps its bytes.
    ASSERT_TRUE(Control::save_keyboard_map(dj::detail::keyboard_map_path_in(user, application, true)));
    EXPECT_TRUE(QFile::exists(userFile));
    EXPECT_EQ(contents(shippedFile), shipped);

    // Both: the user's.
    EXPECT_EQ(dj::detail::keyboard_map_path_in(user, application, false), userFile);

    // The program's own folders.
    EXPECT_EQ(dj::get_keyboard_map_path(true), dj::get_user_directory() + QStringLiteral("/keyboard/keyboard.xml"));
}

TEST_F(KeyboardFile, WritingAndReadingBackKeepsEveryRecord)
{
    // The records cover a modifier, a fractional value, channel 0, no key, channel -1, a large
    // channel, a value with an apostrophe and a temporary value.
    const QList<dj::KeyboardShorcut> records = {
        shortcut(QKeySequence(Qt::SHIFT | Qt::Key_K), dj::ACTION_play, 1, "0"),
        shortcut(QKeySequence(Qt::Key_F5), dj::ACTION_pitch, 2, "0.25"),
        shortcut(QKeySequence(Qt::Key_Space), dj::ACTION_BPM_tap, 0, "1"),
        shortcut(QKeySequence(), dj::ACTION_sync, 2, "auto"),
        shortcut(QKeySequence(Qt::Key_Q), dj::ACTION_pitch_bend, -1, "+5 temporary"),
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), dj::ACTION_sample_play, 1003, "1"),
        shortcut(QKeySequence(Qt::Key_Less), dj::ACTION_show_panel, 1, "A_deck'panel_output_rhythm_A"),
    };
    setList(records);
    ASSERT_TRUE(Control::save_keyboard_map(path()));

    // The file, as parsed XML.
    const QByteArray text = contents(path());
    // Each map sits on its own line after the root, indented by one space.
    EXPECT_TRUE(text.startsWith("<!DOCTYPE KeyboardML>\n<keyboard>\n <map ")) << text.left(60).toStdString();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    EXPECT_EQ(document.doctype().name(), QStringLiteral("KeyboardML"));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("keyboard"));
    ASSERT_EQ(root.childNodes().size(), records.size());
    // Key names are in PortableText, empty for the record without a key. In the action texts,
    // channel 0 is written "default" and -1 "active".
    const QStringList names = {"Shift+K", "F5", "Space", "", "Q", "Ctrl+1", "<"};
    const QStringList actions = {
        R"(chann=1  action=play value="0")",
        R"(chann=2  action=pitch value="0.25")",
        R"(chann=default  action=BPM_tap value="1")",
        R"(chann=2  action=sync value="auto")",
        R"(chann=active  action=pitch_bend value="+5 temporary")",
        R"(chann=1003  action=sample_play value="1")",
        R"(chann=1  action=show_panel value="A_deck'panel_output_rhythm_A")",
    };
    for (int i = 0; i < records.size(); ++i) {
        const QDomElement map = root.childNodes().at(i).toElement();
        EXPECT_EQ(map.tagName(), QStringLiteral("map"));
        EXPECT_EQ(map.attribute(QStringLiteral("name")), names[i]);
        EXPECT_EQ(map.attribute(QStringLiteral("action")), actions[i]);
        // Both row accessors give, for row i of the global list, the same text as the file's
        // attribute.
        EXPECT_EQ(dj::get_keyboard_action_string(i), actions[i]);
        EXPECT_EQ(dj::get_string_from_action(i), actions[i]);
    }

    // The list is cleared before reading, so equality shows that reading alone rebuilds all seven
    // records.
    setList({});
    ASSERT_TRUE(Control::load_keyboard_map(path()));
    EXPECT_EQ(list(), records);
}

// An empty list writes nothing: the file keeps its shortcuts, and where
// there is no file none is made.
TEST_F(KeyboardFile, AnEmptyListLeavesTheFileAsItWas)
{
    const QList<dj::KeyboardShorcut> written = {shortcut(QKeySequence(Qt::Key_A), dj::ACTION_play, 1, "0")};
    setList(written);
    ASSERT_TRUE(Control::save_keyboard_map(path()));
    const QByteArray before = contents(path());
    ASSERT_FALSE(before.isEmpty());
    setList({});
    // Saving an empty list reports success without touching the file, so reading it back gives the
    // one record again.
    EXPECT_TRUE(Control::save_keyboard_map(path()));
    EXPECT_EQ(contents(path()), before);
    ASSERT_TRUE(Control::load_keyboard_map(path()));
    EXPECT_EQ(list(), written);

    setList({});
    // Likewise, no file is made where none existed.
    EXPECT_TRUE(Control::save_keyboard_map(path(QStringLiteral("none.xml"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.xml"))));
}

TEST_F(KeyboardFile, RowsOutsideTheListGiveAnEmptyText)
{
    setList({shortcut(QKeySequence(Qt::Key_A), dj::ACTION_play, 1, "0")});
    // With a one-entry list, -1, one past the last row and a far row all give empty text.
    for (int row : {-1, 1, 1000}) {
        EXPECT_TRUE(dj::get_keyboard_action_string(row).isEmpty()) << row;
        EXPECT_TRUE(dj::get_string_from_action(row).isEmpty()) << row;
    }
}

TEST(KeyboardActionString, ParsesByTheKeyboardRules)
{
    struct Case {
        const char* text;
        bool result;
        dj::UIActionEnum action;
        int channel;
        const char* value;  // null: the value stays as passed
    };
    // The failures the table pins: no channel, no action, channel 0 given as a number (only
    // "default" names it), an unknown action name and a missing value. Extra attributes after the
    // value, as in the last row, are accepted.
    const Case cases[] = {
        {R"(action=play value="1")", false, dj::ACTION_play, 0, "1"},
        {R"(chann=1  value="1")", false, dj::ACTION_nothing, 1, "1"},
        {R"(chann=0  action=play value="1")", false, dj::ACTION_play, 0, "1"},
        {R"(chann=default  action=play value="1")", true, dj::ACTION_play, 0, "1"},
        {R"(chann=default  action=nothing value="+3")", true, dj::ACTION_nothing, 0, "+3"},
        {R"(chann=default  action=nothin value="+3")", false, dj::ACTION_nothing, 0, "+3"},
        {R"(chann=active  action=play)", false, dj::ACTION_play, -1, nullptr},
        {"", false, dj::ACTION_nothing, 0, nullptr},
        {R"(chann=1  action=pitch_bend value="-5 temporary" takeover="1" condition1="1")", true, dj::ACTION_pitch_bend,
         1, "-5 temporary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Outputs start as stop, deck 2 and "passed", so each row shows what the parser writes.
        // Even a failing text sets the action and channel, to ACTION_nothing or 0 when absent or
        // unknown. The value changes only when one is given.
        const dj::control_value passed = dj::get_value_by_string_value(QStringLiteral("passed"));
        dj::UIActionEnum action = dj::ACTION_stop;
        dj::UIChannelIdEnum channel = dj::CHANNEL_deck2;
        dj::control_value value = passed;
        EXPECT_EQ(dj::get_keyboard_action_from_string(QString::fromUtf8(c.text), action, channel, value), c.result);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(channel, c.channel);
        EXPECT_TRUE(value == (c.value ? dj::get_value_by_string_value(QString::fromLatin1(c.value)) : passed));
    }
}

TEST_F(KeyboardFile, RejectedMapsAreSkippedWithADiagnostic)
{
    // Map A is refused for chann=0, and map C for having no action, which reads as empty text; B
    // loads on channel 0. The key name NoSuchKey does not parse, yet its map loads with an empty
    // key.
    write(path(), shortcutFile(R"( <map name="A" action="chann=0  action=play value=&quot;1&quot;"/>
 <map name="B" action="chann=default  action=play value=&quot;1&quot;"/>
 <map name="C"/>
 <map name="NoSuchKey" action="chann=2  action=stop value=&quot;0&quot;"/>
)"));
    const DebugLines lines;
    ASSERT_TRUE(Control::load_keyboard_map(path()));
    const QList<dj::KeyboardShorcut> read = list();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].key, QKeySequence(Qt::Key_B));
    EXPECT_EQ(read[0].channel, 0);
    EXPECT_TRUE(read[1].key.isEmpty());
    EXPECT_EQ(read[1].action, dj::ACTION_stop);
    // One diagnostic per refused action text, in file order, with the entity quotes decoded.
    EXPECT_EQ(DebugLines::lines(), QStringList({R"(could not parse action string "chann=0  action=play value=\"1\"")",
                                                R"(could not parse action string "")"}));
}

// A hostile file and what reading it must give: false with the list as it
// was, or true with only the valid maps appended; a debug line either way.
struct HostileCase {
    const char* name;
    // Built only when its case runs, so the large inputs exist one at a time.
    std::function<QByteArray()> bytes;
    bool loads;
    int appended;
};

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray all;
    // Reserved once for the full size; times 0 gives an empty array.
    all.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

TEST_F(KeyboardFile, HostileFilesLeaveTheListWholeOrAddOnlyValidMaps)
{
    // Two play maps; cutting this text in half leaves unclosed XML.
    const QByteArray valid = shortcutFile(kPlayMap + "\n" + kPlayMap + "\n");
    // The map limit counts the root's children, not only valid maps: 10000 empty <m/> elements
    // plus one play map make 10001 and are refused. Stray comments, text, processing instructions
    // and attribute-less maps are skipped while the valid map loads. A missing document type is
    // accepted, another one is not.
    const HostileCase cases[] = {
        {"not xml", [] { return QByteArray("this is no shortcut file\n\x01\x02"); }, false, 0},
        {"cut in the middle", [valid] { return valid.left(valid.size() / 2); }, false, 0},
        {"comments and text under the root",
         [] { return shortcutFile("<!-- a comment -->\nsome text\n" + kPlayMap + "<?pi data?>\n"); }, true, 1},
        {"maps without attributes", [] { return shortcutFile("<map/><map></map><other/>\n" + kPlayMap); }, true, 1},
        {"20000 maps", [] { return shortcutFile(repeated(kPlayMap, 20000)); }, false, 0},
        {"10001 maps", [] { return shortcutFile(repeated("<m/>", 10000) + kPlayMap); }, false, 0},
        {"5 MB attribute", [] { return shortcutFile(R"(<map name=")" + QByteArray(5 * 1024 * 1024, 'K') + R"("/>)"); },
         false, 0},
        {"invalid UTF-8",
         [] { return shortcutFile("<map name=\"\xff\xfe\" action=\"chann=1  action=play value=&quot;\xc3&quot;\"/>"); },
         false, 0},
        {"deep nesting", [] { return shortcutFile(repeated("<map>", 5000) + repeated("</map>", 5000)); }, false, 0},
        {"entity expansion bomb",
         [] {
             // Each entity a1 to a9 holds ten references to the one before, and a0 is ten
             // characters. a9 would therefore stand for 10 × 10^9 = 10^10 characters, and the
             // expected result is a refusal.
             QByteArray bomb = "<!DOCTYPE KeyboardML [\n<!ENTITY a0 \"0123456789\">\n";
             for (int i = 1; i < 10; ++i) {
                 bomb += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                         repeated("&a" + QByteArray::number(i - 1) + ";", 10) + "\">\n";
             }
             return bomb + "]>\n<keyboard><map name=\"&a9;\" action=\"&a9;\"/></keyboard>\n";
         },
         false, 0},
        {"empty file", [] { return QByteArray(); }, false, 0},
        {"maps under another root", [] { return "<svg>\n" + kPlayMap + "\n</svg>\n"; }, false, 0},
        {"another document type", [] { return "<!DOCTYPE SkinML>\n<keyboard>\n" + kPlayMap + "\n</keyboard>\n"; },
         false, 0},
        {"no document type", [] { return "<keyboard>\n" + kPlayMap + "\n<map/>\n</keyboard>\n"; }, true, 1},
    };
    const dj::KeyboardShorcut kept = shortcut(QKeySequence(Qt::Key_Z), dj::ACTION_stop, 2, "0");
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(path(), c.bytes());
        // A kept entry comes before each read: a refusal must leave it alone, and a load must
        // append after it.
        setList({kept});
        const DebugLines lines;
        EXPECT_EQ(Control::load_keyboard_map(path()), c.loads);
        const QList<dj::KeyboardShorcut> after = list();
        ASSERT_EQ(after.size(), 1 + c.appended);
        EXPECT_EQ(after[0], kept);
        for (int i = 1; i < after.size(); ++i)
            EXPECT_EQ(after[i].action, dj::ACTION_play);
        // Every case logs at least one line, and a refusal's lines name the file's path.
        EXPECT_FALSE(DebugLines::lines().isEmpty());
        if (!c.loads) {
            EXPECT_TRUE(DebugLines::lines().join(u'\n').contains(path()))
                << DebugLines::lines().join(u'\n').toStdString();
        }
    }
}

TEST_F(KeyboardFile, RefusalsNameTheLimitOrThePlace)
{
    // 10001 maps exceed the limit, and the single message names it: 10000.
    write(path(), shortcutFile(repeated(kPlayMap, 10001)));
    {
        const DebugLines lines;
        EXPECT_FALSE(Control::load_keyboard_map(path()));
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_TRUE(DebugLines::lines()[0].contains(QStringLiteral("10000"))) << DebugLines::lines()[0].toStdString();
    }
    // One byte over the size limit; the message names the limit in bytes, 1048576.
    write(path(), QByteArray(Control::kMaximumFileBytes + 1, ' '));
    {
        const DebugLines lines;
        EXPECT_FALSE(Control::load_keyboard_map(path()));
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_TRUE(DebugLines::lines()[0].contains(QStringLiteral("1048576"))) << DebugLines::lines()[0].toStdString();
    }
    write(path(), "<!DOCTYPE KeyboardML>\n<keyboard>\n <map name=\"A\" action=\"x\"\n</keyboard>\n");
    {
        const DebugLines lines;
        EXPECT_FALSE(Control::load_keyboard_map(path()));
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_TRUE(DebugLines::lines()[0].contains(QStringLiteral("line 4 column")))
            << DebugLines::lines()[0].toStdString();
    }
    // A folder or a missing file is unreadable.
    Control::LoadRefusal refusal = Control::LoadRefusal::OtherKind;
    // The refusal starts as OtherKind so the check sees it overwritten; a folder path cannot be
    // read as a file.
    EXPECT_FALSE(Control::load_keyboard_map(m_folder.path(), &refusal));
    EXPECT_EQ(refusal, Control::LoadRefusal::Unreadable);
    EXPECT_FALSE(Control::load_keyboard_map(path(QStringLiteral("missing.xml"))));
    // A well-formed document of another kind is told apart from an unreadable one.
    write(path(), "<mapping map-name=\"Console\"><control name=\"PLAY\"/></mapping>\n");
    {
        const DebugLines lines;
        // Well-formed XML under another root is refused as OtherKind, with its own message.
        EXPECT_FALSE(Control::load_keyboard_map(path(), &refusal));
        EXPECT_EQ(refusal, Control::LoadRefusal::OtherKind);
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_TRUE(DebugLines::lines()[0].contains(QStringLiteral("is not a keyboard shortcut file")))
            << DebugLines::lines()[0].toStdString();
    }
}

TEST_F(KeyboardFile, AWriteThatCannotCompleteKeepsTheOldFile)
{
    // One map makes a small file. Adding the 14 built-in shortcuts makes the next save larger than
    // the 256-byte limit, so that save fails while the limit is active.
    setList({shortcut(QKeySequence(Qt::Key_A), dj::ACTION_play, 1, "0")});
    ASSERT_TRUE(Control::save_keyboard_map(path()));
    const QByteArray old = contents(path());

    Control::addDefaultShortcuts();
    {
        const FileSizeLimit limit(256);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(Control::save_keyboard_map(path()));
    }
    // The failed save leaves the old bytes, and no other file, hidden ones included, remains in
    // the folder.
    EXPECT_EQ(contents(path()), old);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keyboard.xml"});

    // Missing folders are not created for a save, so it fails.
    EXPECT_FALSE(Control::save_keyboard_map(path(QStringLiteral("no/such/folder/keyboard.xml"))));
}

}  // namespace
