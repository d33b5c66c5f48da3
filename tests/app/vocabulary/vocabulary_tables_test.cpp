/*
 * Checks the static vocabulary tables in dj. These cover UI actions and their categories, lookup
 * of action and channel names, value keywords, settings categories, musical key names and matching
 * keys, loop lengths, small numeric tables, skin keywords and the library's column and search name
 * lists. Many tables must have each row's id equal to its index, so code can index a row by its
 * enumerator. The key tests rebuild the expected names from pitch arithmetic instead of listing
 * them.
 */
#include "app/vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Works for any indexable table whose rows have an id field.
template <typename Table>
void expectIdsAreRowIndexes(const Table& table, const char* what)
{
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].id, static_cast<int>(i)) << what << " row " << i;
}

// ---------------------------------------------------------------- actions

TEST(ActionTable, RowValueIsIndexAndCategoriesHaveTheirCounts)
{
    // The expected counts sum to 212, so every row falls in one of the 14 categories.
    ASSERT_EQ(dj::UIActions.size(), 212u);
    const std::vector<int> expectedCounts = {42, 5, 28, 13, 12, 8, 28, 6, 15, 23, 11, 9, 11, 1};
    std::vector<int> counts(dj::UIActionCategoryCount, 0);
    for (size_t i = 0; i < dj::UIActions.size(); ++i) {
        const dj::UIActionRow& row = dj::UIActions[i];
        EXPECT_EQ(row.value, static_cast<int>(i));
        ASSERT_GE(row.category, 0) << row.name;
        ASSERT_LT(row.category, dj::UIActionCategoryCount) << row.name;
        // counts is indexed by category, so the two range asserts must pass before this increment.
        ++counts[row.category];
    }
    EXPECT_EQ(counts, expectedCounts);
}

TEST(ActionTable, NamesAreUniqueAlsoWithoutBlanksAndCase)
{
    QSet<QString> exact;
    QSet<QString> folded;
    for (const dj::UIActionRow& row : dj::UIActions) {
        const QString name = QString::fromLatin1(row.name);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(exact.contains(name)) << row.name;
        exact.insert(name);
        // Lookup drops blanks and case, so two names equal after folding would leave one row
        // unreachable. QString(name) makes a copy, so remove() does not alter the name kept in
        // exact.
        const QString key = QString(name).remove(QLatin1Char(' ')).toLower();
        EXPECT_FALSE(folded.contains(key)) << row.name;
        folded.insert(key);
    }
}

TEST(ActionTable, EveryDescriptionIsOneNonEmptyLineAndFixedTextsStand)
{
    for (const dj::UIActionRow& row : dj::UIActions) {
        const QString text = QString::fromLatin1(row.description);
        EXPECT_FALSE(text.trimmed().isEmpty()) << row.name;
        EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << row.name;
    }
    EXPECT_STREQ(dj::UIActions[0].description,
                 "<b>NOTHING</b><br>Useful to make a zone react to the mouse with no action");
    EXPECT_STREQ(dj::UIActions[14].description,
                 "<b>PLAY/PAUSE</b><br>Play the song if it's paused, or pause it if it's playing");
    EXPECT_STREQ(dj::UIActions[49].description, "Enter or exit a loop of \"value\" beats length");
    EXPECT_STREQ(dj::UIActions[115].description,
                 "Sets a cue point if not set / Goes to cue point if set");
    EXPECT_STREQ(dj::UIActions[153].description, "beat signal received from tracks");
    // Rows for internal use carry this marker in place of help text.
    for (int internal : {202, 204, 205, 206, 207})
        EXPECT_STREQ(dj::UIActions[internal].description, "not for mapping") << internal;
    for (int obsolete = 70; obsolete <= 73; ++obsolete) {
        EXPECT_TRUE(QString::fromLatin1(dj::UIActions[obsolete].description)
                        .endsWith(QLatin1String("(obsolete, use edit_bpm instead)")))
            << obsolete;
    }
}

TEST(ActionTable, EnumeratorsAndCategoriesMatchTheRows)
{
    const struct {
        dj::UIActionEnum action;
        const char* name;
        int category;
    } cases[] = {
        {dj::ACTION_nothing, "nothing", dj::ACTION_CATEGORY_none},
        {dj::ACTION_close, "close", dj::ACTION_CATEGORY_application},
        {dj::ACTION_play, "play", dj::ACTION_CATEGORY_turntable},
        {dj::ACTION_settings, "settings", dj::ACTION_CATEGORY_application},
        {dj::ACTION_browser_folder_files, "browser_folder/files", dj::ACTION_CATEGORY_browser},
        {dj::ACTION_track_beat, "track_beat", dj::ACTION_CATEGORY_output_led},
        {dj::ACTION_update_all_tracks_tables, "update all tracks tables",
         dj::ACTION_CATEGORY_none},
        {dj::ACTION_set_wetness_lmits, "set_wetness_lmits", dj::ACTION_CATEGORY_none},
        {dj::ACTION_load_best_song, "load_best_song", dj::ACTION_CATEGORY_browser},
    };
    // Each enumerator indexes UIActions directly, and names are compared exactly as stored, blanks
    // and slash included.
    for (const auto& c : cases) {
        EXPECT_STREQ(dj::UIActions[c.action].name, c.name);
        EXPECT_EQ(dj::UIActions[c.action].category, c.category) << c.name;
    }
    // Category names in enumerator order, 14 in all.
    const char* categoryNames[] = {"None",   "Application", "Browser", "Turntable", "Bpm",
                                   "Cue",    "Mixer",       "Pitch",   "Loop",      "Effects",
                                   "Sample", "Sequencer",   "Features", "Output LED"};
    expectIdsAreRowIndexes(dj::UIActionCategories, "UIActionCategories");
    for (int i = 0; i < dj::UIActionCategoryCount; ++i)
        EXPECT_STREQ(dj::UIActionCategories[i].name, categoryNames[i]);
}

// Quotes, all blanks (even inside the word) and case are dropped before comparing. An unknown or
// empty name gives ACTION_nothing, and "play2" does too, so there is no prefix matching.
TEST(ActionLookup, IgnoresBlanksQuotesAndCase)
{
    const struct {
        const char* text;
        dj::UIActionEnum expected;
    } cases[] = {
        {"play", dj::ACTION_play},
        {"Play", dj::ACTION_play},
        {" play ", dj::ACTION_play},
        {"\"play\"", dj::ACTION_play},
        {"p l a y", dj::ACTION_play},
        {"PLAY_PAUSE", dj::ACTION_play_pause},
        {"browser_folder/files", dj::ACTION_browser_folder_files},
        {"BPM_TAP", dj::ACTION_BPM_tap},
        {"", dj::ACTION_nothing},
        {"   ", dj::ACTION_nothing},
        {"no_such_action", dj::ACTION_nothing},
        {"play2", dj::ACTION_nothing},
        // Blanks go before comparing, so this row is reachable only by value.
        {"update all tracks tables", dj::ACTION_nothing},
        {"updatealltrackstables", dj::ACTION_nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dj::get_action_id_by_name(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ActionLookup, EveryRowIsFoundByItsNameExceptTheOneWithBlanks)
{
    for (const dj::UIActionRow& row : dj::UIActions) {
        // ACTION_nothing is 0, the miss result, for the one name that contains blanks. Uppercasing
        // every name checks case folding on the whole table.
        const int expected = row.value == dj::ACTION_update_all_tracks_tables ? 0 : row.value;
        EXPECT_EQ(dj::get_action_id_by_name(QString::fromLatin1(row.name)), expected) << row.name;
        EXPECT_EQ(dj::get_action_id_by_name(QString::fromLatin1(row.name).toUpper()), expected)
            << row.name;
    }
}

// ---------------------------------------------------------------- channels

TEST(ChannelNames, ResolveBothWays)
{
    // "active" gives -1 and "default" gives 0, with case and inner blanks ignored. Other text is
    // read as an integer after quotes and outer blanks go. Anything that is not one, such as
    // "deck1", "1.5" or "", gives 0, the same as default.
    const struct {
        const char* text;
        int expected;
    } byName[] = {
        {"Active", -1},   {"active", -1},       {"DEFAULT", 0},    {"default", 0},
        {"2", 2},         {"\"1001\"", 1001},   {" 20003 ", 20003}, {"deck1", 0},
        {"", 0},          {"-1", -1},           {"\"act ive\"", -1}, {"1.5", 0},
        {"200000", 200000},
    };
    for (const auto& c : byName)
        EXPECT_EQ(dj::get_channel_id_by_name(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Names go the other way: -1 and 0 get their words, and every other number, negative ones too,
    // gets its decimal text.
    EXPECT_EQ(dj::get_channel_name(-1), QStringLiteral("active"));
    EXPECT_EQ(dj::get_channel_name(0), QStringLiteral("default"));
    EXPECT_EQ(dj::get_channel_name(20003), QStringLiteral("20003"));
    EXPECT_EQ(dj::get_channel_name(-7), QStringLiteral("-7"));

    for (int channel : {-1, 0, 1, 2, 100, 200, 1001, 1004, 2001, 2004, 10000, 10004, 20000,
                        20004, 100000, 200000}) {
        EXPECT_EQ(dj::get_channel_id_by_name(dj::get_channel_name(channel)), channel);
    }
}

// ---------------------------------------------------------------- value kinds, settings

TEST(ValueKeywords, RowsAndTokens)
{
    expectIdsAreRowIndexes(dj::UIValues, "UIValues");
    // set and string have empty tokens. Increment and decrement are the bare signs, and range
    // carries its colon.
    const char* tokens[] = {"reset", "auto", "cut", "boost", "+", "-", "", "temporary", "", "range:"};
    const char* names[] = {"reset",     "auto",      "cut", "boost",     "increment",
                           "decrement", "set",       "temporary", "string", "range"};
    for (int i = 0; i < dj::UIValueCount; ++i) {
        EXPECT_STREQ(dj::UIValues[i].token, tokens[i]);
        EXPECT_STREQ(dj::UIValues[i].name, names[i]);
    }
    // The help texts speak of a 0..4096 scale; they are texts only.
    EXPECT_STREQ(dj::UIValues[dj::VALUE_boost].description, "Like value=\"4096\"");
    EXPECT_TRUE(QString::fromLatin1(dj::UIValues[dj::VALUE_set].description)
                    .endsWith(QLatin1String("from 0 (min) to 4096 (max)")));
}

TEST(SettingsCategoryTable, NamesAndNoticeNumbers)
{
    expectIdsAreRowIndexes(dj::SettingsCategories, "SettingsCategories");
    const char* names[] = {"audio", "connect", "effects", "skin",   "midi",  "mapping", "keyboard",
                           "db",    "record",  "editor",  "general", "mixer", "browser", "about"};
    for (int i = 0; i < dj::SettingsCategoryCount; ++i)
        EXPECT_STREQ(dj::SettingsCategories[i].name, names[i]);
    // static_assert checks these enumerator values at compile time. The slot count of 20 is
    // separate from the 14 named categories checked above.
    static_assert(dj::SETTINGS_high_performance == 18);
    static_assert(dj::SETTINGS_notice_19 == 19);
    static_assert(dj::SettingsCategorySlotCount == 20);
}

// ---------------------------------------------------------------- musical keys

// Pitch class (C = 0) of key index i, and whether it is minor.
int pitchClassOf(int key)
{
    // Key indexes start at A, so adding 9 makes A pitch class 9 and C (index 3) pitch class 0.
    return (key % 12 + 9) % 12; // index 0 is A
}

int keyIndex(int pitchClass, bool minor)
{
    // The inverse of pitchClassOf: C major (0) gives 3, and a minor (pitch class 9) gives 12.
    return (minor ? 12 : 0) + (pitchClass + 3) % 12;
}

int relativeKey(int key)
{
    const bool minor = key >= 12;
    const int pc = pitchClassOf(key);
    // A minor key's relative major is three semitones up, and a major key's relative minor is
    // three down (nine up). A major, index 0, gives f# minor, index 21.
    return minor ? keyIndex((pc + 3) % 12, false) : keyIndex((pc + 9) % 12, true);
}

// Fifths keep the mode: seven semitones up for a fifth above, five up for a fifth below.
int fifthAbove(int key) { return keyIndex((pitchClassOf(key) + 7) % 12, key >= 12); }
int fifthBelow(int key) { return keyIndex((pitchClassOf(key) + 5) % 12, key >= 12); }

TEST(KeyTables, NamesFollowTheChromaticOrder)
{
    const char* notes[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    for (int key = 0; key < dj::KeyCount; ++key) {
        // Padding to two characters turns "A" into "A ", so the name "A  Maj" has two blanks.
        QString note = QString::fromLatin1(notes[key % 12]).leftJustified(2, QLatin1Char(' '));
        const QString expected = key < 12 ? note + QLatin1String(" Maj")
                                          : note.toLower() + QLatin1String(" min");
        EXPECT_EQ(QString::fromLatin1(dj::key_name[key]), expected) << key;
    }
    EXPECT_STREQ(dj::key_name[0], "A  Maj");
    EXPECT_STREQ(dj::key_name[21], "f# min");
    EXPECT_STREQ(dj::open_key_name[21], "4m");
}

TEST(KeyTables, OpenKeyNumbersFollowTheCircleOfFifths)
{
    for (int key = 0; key < dj::KeyCount; ++key) {
        const bool minor = key >= 12;
        // A minor key carries the number of its relative major.
        const int major = minor ? relativeKey(key) : key;
        // Multiplying by 7 walks the circle of fifths. C gives 1, and G (pitch class 7) gives 49 %
        // 12 + 1 = 2. f# minor takes A major's 63 % 12 + 1 = 4, hence "4m".
        const int number = (7 * pitchClassOf(major)) % 12 + 1;
        const QString expected = QString::number(number) + QLatin1String(minor ? "m" : "d");
        EXPECT_EQ(QString::fromLatin1(dj::open_key_name[key]), expected) << dj::key_name[key];
    }
}

// The wheel starts at B major (1B) and its relative g# minor (1A); a fifth up
// is one hour on, and a key shares its hour with its relative key.
TEST(KeyTables, CamelotCodesFollowTheCircleOfFifths)
{
    for (int key = 0; key < dj::KeyCount; ++key) {
        const bool minor = key >= 12;
        const int major = minor ? relativeKey(key) : key;
        // The same walk shifted by seven. C gives 8, B (pitch class 11) gives 84 % 12 + 1 = 1, and
        // A gives 70 % 12 + 1 = 11, matching the anchors below.
        const int number = (7 * pitchClassOf(major) + 7) % 12 + 1;
        const QString expected = QString::number(number) + QLatin1String(minor ? "A" : "B");
        EXPECT_EQ(QString::fromLatin1(dj::camelot_key_name[key]), expected) << dj::key_name[key];
    }
    const std::pair<int, const char*> anchors[] = {
        {3, "8B"}, {12, "8A"}, {2, "1B"}, {23, "1A"}, {0, "11B"}, {21, "11A"}, {11, "4B"}, {17, "7A"},
    };
    for (const auto& [key, code] : anchors)
        EXPECT_STREQ(dj::camelot_key_name[key], code) << dj::key_name[key];
    QSet<QString> codes;
    for (const char* code : dj::camelot_key_name)
        codes.insert(QString::fromLatin1(code));
    EXPECT_EQ(codes.size(), dj::KeyCount) << "every key has a code of its own";
}

TEST(KeyTables, MatchingKeysAreTheKeyItsFifthsAndTheirRelatives)
{
    for (int key = 0; key < dj::KeyCount; ++key) {
        std::set<int> keys = {key, fifthAbove(key), fifthBelow(key)};
        // Iterating over a copy keeps the loop to the three starting keys while their relatives
        // are inserted.
        for (int k : std::set<int>(keys))
            keys.insert(relativeKey(k));
        // For C major, index 3: G is 10 and F is 8. Their relatives a, e and d minor are 12, 19
        // and 17, so the string is "3 8 10 12 17 19", in the set's ascending order.
        ASSERT_EQ(keys.size(), 6u);
        QStringList parts;
        for (int k : keys)
            parts << QString::number(k);
        EXPECT_EQ(QString::fromLatin1(dj::matching_keys[key]), parts.join(QLatin1Char(' ')))
            << dj::key_name[key];
        // A key and its relative build the same set, so their strings must be identical.
        EXPECT_STREQ(dj::matching_keys[key], dj::matching_keys[relativeKey(key)]);
    }
}

// ---------------------------------------------------------------- loops, pre-listen, pitch

TEST(LoopTables, LengthsArePowersOfTwoAndLabelsAreTen)
{
    ASSERT_EQ(dj::loop_value_vector.size(), 12u);
    // ldexp(1, i - 5) is 2^(i-5): 1/32 beat at index 0, up to 64 at index 11.
    for (size_t i = 0; i < dj::loop_value_vector.size(); ++i)
        EXPECT_EQ(dj::loop_value_vector[i], std::ldexp(1.0, static_cast<int>(i) - 5));

    expectIdsAreRowIndexes(dj::UILoopLengths, "UILoopLengths");
    const char* labels[] = {"1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "64"};
    for (size_t i = 0; i < dj::UILoopLengths.size(); ++i)
        EXPECT_STREQ(dj::UILoopLengths[i].name, labels[i]);
}

TEST(SmallTables, PrelistenTimesAndPitchRanges)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro arguments.
    EXPECT_EQ(dj::prelisten_time, (std::array<int, 4>{2, 5, 10, 15}));
    EXPECT_EQ(dj::pitch_range, (std::array<int, 10>{6, 8, 10, 12, 16, 20, 25, 33, 50, 100}));
}

// ---------------------------------------------------------------- skin keywords

TEST(SkinKeywordTables, IdsAreRowIndexesAndKeywordsAreUnique)
{
    expectIdsAreRowIndexes(dj::UIElements, "UIElements");
    expectIdsAreRowIndexes(dj::UIOrientations, "UIOrientations");
    expectIdsAreRowIndexes(dj::UIDirections, "UIDirections");
    expectIdsAreRowIndexes(dj::UITextAligns, "UITextAligns");
    expectIdsAreRowIndexes(dj::UIRhythmTypes, "UIRhythmTypes");
    expectIdsAreRowIndexes(dj::UISongposTypes, "UISongposTypes");
    expectIdsAreRowIndexes(dj::UIVisualSources, "UIVisualSources");
    expectIdsAreRowIndexes(dj::UIVisualTypes, "UIVisualTypes");

    // Rows from index 12 on are containers; the first twelve, ending with grabzone, are not.
    for (size_t i = 0; i < dj::UIElements.size(); ++i)
        EXPECT_EQ(dj::UIElements[i].container, i >= 12) << dj::UIElements[i].keyword;
    EXPECT_STREQ(dj::UIElements[11].keyword, "grabzone");
    EXPECT_STREQ(dj::UIOrientations[5].keyword, "horizontal_double");
    EXPECT_STREQ(dj::UIDirections[5].keyword, "ccw");
    EXPECT_STREQ(dj::UIDirections[3].description, "");
    EXPECT_STREQ(dj::UITextAligns[2].name, "center");
    EXPECT_STREQ(dj::UISongposTypes[1].description,
                 "Displays only the song position in a cicular way");
    EXPECT_STREQ(dj::UIVisualTypes[3].description, "Rotate a graphic acording to the source");

    for (size_t i = 0; i < dj::UIVisualSources.size(); ++i) {
        const bool described = dj::UIVisualSources[i].description[0] != '\0';
        // Only visual sources 0..13 have descriptions; later rows hold empty strings.
        EXPECT_EQ(described, i <= 13) << dj::UIVisualSources[i].keyword;
    }
    EXPECT_STREQ(dj::UIVisualSources[21].keyword, "recording_buffer");

    QSet<QString> sources;
    for (const auto& row : dj::UIVisualSources)
        sources.insert(QString::fromLatin1(row.keyword));
    // The distinct keyword count equals the row count, so no keyword repeats.
    EXPECT_EQ(sources.size(), static_cast<qsizetype>(dj::UIVisualSources.size()));
}

// ---------------------------------------------------------------- library name lists

TEST(LibraryNameLists, ColumnsVisibilityHistoryAndSearchKeys)
{
    using namespace dj::dbase;
    // Both lists are sized by ColumnCount, so the per-column loop below can index either one.
    ASSERT_EQ(columnNames.size(), ColumnCount);
    ASSERT_EQ(defaultcolumnsview.size(), ColumnCount);
    EXPECT_EQ(columnNames.at(COLUMN_id), QStringLiteral("Id"));
    EXPECT_EQ(columnNames.at(COLUMN_album_artist), QStringLiteral("Album Artist"));
    EXPECT_EQ(columnNames.at(COLUMN_absolute_path), QStringLiteral("Absolute Path"));
    EXPECT_EQ(columnNames.at(COLUMN_file_date), QStringLiteral("File date"));
    EXPECT_EQ(columnNames.at(COLUMN_first_seen), QStringLiteral("First Seen"));
    for (int column = 0; column < ColumnCount; ++column) {
        // The default view shows only columns 1 to 6 and 8.
        const bool visible = (column >= 1 && column <= 6) || column == 8;
        EXPECT_EQ(defaultcolumnsview.at(column), visible) << column;
    }
    EXPECT_EQ(historyNodesNames,
              (QStringList{QStringLiteral("Today"), QStringLiteral("Last 7 days"),
                           QStringLiteral("This month"), QStringLiteral("Older")}));
    ASSERT_EQ(searchOptionsKeyNames.size(), 11);
    EXPECT_EQ(searchOptionsKeyNames.first(), QStringLiteral("SEARCHBY&TITLE"));
    EXPECT_EQ(searchOptionsKeyNames.at(8), QStringLiteral("SEARCHBY&ALBUM ARTIST"));
    EXPECT_EQ(searchOptionsKeyNames.last(), QStringLiteral("SEARCHBY&KEY"));
}

} // namespace
