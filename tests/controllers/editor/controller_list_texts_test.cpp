// The stored controller lists: the built-in models, "midi-devices" read and
// written, and "midi-device-map-pairs" read and written.
#include "controllers/editor/controller_list_texts.h"
#include "controllers/editor/fuzz/controller_lists_fuzz_body.h"
#include "controllers/fake_controller_devices.h"
#include "support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace dj::controller_lists;

// An identity with one name and every other field at its default.
dj::console_id named(const QString& name)
{
    dj::console_id id;
    id.names = QStringList{name};
    return id;
}

TEST(ControllerListTexts, TheBuiltInModelsAreDistinctIdentityPatterns)
{
    const QList<dj::console_id> models = builtInControllers();
    // Seven models, each an identity with no name, no vid and no hid, and only a sysex pattern.
    ASSERT_EQ(models.size(), 7);
    int familyOpen = 0, versionOpen = 0;
    for (const dj::console_id& id : models) {
        EXPECT_TRUE(id.names.isEmpty());
        EXPECT_EQ(id.vid, 0);
        EXPECT_FALSE(id.hid);
        // Printed on failure so that a wrong pattern can be seen.
        ASSERT_EQ(id.sysex.size(), 34) << id.sysex.toStdString();
        EXPECT_TRUE(id.sysex.startsWith(QStringLiteral("F07E??06027D0000")));
        EXPECT_TRUE(id.sysex.endsWith(QStringLiteral("F7")));
        familyOpen += id.sysex.mid(16, 2) == QStringLiteral("??") ? 1 : 0;
        versionOpen += id.sysex.mid(24, 2) == QStringLiteral("??") ? 1 : 0;
    }
    EXPECT_EQ(familyOpen, 1);
    EXPECT_EQ(versionOpen, 1);
    // No two models compare equal, so a device reply cannot be claimed twice by the seven.
    EXPECT_TRUE(controller_lists_fuzz::noLaterEqualsEarlier(models));

    // The test devices' reply is one model, and only one.
    dj::console_id deck = named(QStringLiteral("Deck A"));
    deck.sysex = orvane::test::deckReplyText;
    EXPECT_EQ(models.count(deck), 1);
    // The open bytes match any value there.
    dj::console_id family = deck;
    // Differs from the deck reply at offset 16; it still matches exactly one model, the one that
    // is open there.
    family.sysex = QStringLiteral("F07E0106027D0000AB01030001000000F7");
    EXPECT_EQ(models.count(family), 1);
    dj::console_id version = deck;
    version.sysex = QStringLiteral("F07E0106027D00004600040012000000F7");
    EXPECT_EQ(models.count(version), 1);

    QList<dj::console_id> seeded;
    // The built-in list's stored text, merged into an empty list, gives the seven back.
    mergeConfigured(builtInControllersText(), seeded);
    EXPECT_EQ(seeded.size(), 7);
}

TEST(ControllerListTexts, StoredConfiguredControllers)
{
    struct Case {
        const char* stored;
        // Names of the entries appended after the pre-filled "Known"; an entry that is not
        // appended is skipped or equals one already in the list.
        QList<QStringList> names;  // of the identities added after "Known"
    };
    // Empty entries are skipped; "zz" as a field and a three-field entry are dropped; "A@B" equals
    // the earlier "A" and "Known" equals the first entry, so neither is added; whole
    // percent-encoded entries decode, including UTF-8 and "%25".
    const Case cases[] = {
        {"", {}},
        {";;A&0&0&&0;;", {{"A"}}},
        {"A&0&0&&0;B&zz&0&&0;C&0&0;D&0&0&&0", {{"A"}, {"D"}}},
        {"A&0&0&&0;A@B&0&0&&0;Known&0&0&&0", {{"A"}}},  // equal by a shared name
        {"Pad%20One%260%260%26%260%3B", {{"Pad One"}}},
        {"Caf%C3%A9%260%260%26%260%3B", {{QStringLiteral("Café")}}},
        {"%41%260%260%26%260;100%25&0&0&&0", {{"A"}, {"100%"}}},
    };
    for (const Case& c : cases) {
        QList<dj::console_id> configured{named(QStringLiteral("Known"))};
        mergeConfigured(decodeStored(QString::fromLatin1(c.stored)), configured);
        QList<QStringList> added;
        // Starts at 1 to leave out "Known".
        for (qsizetype i = 1; i < configured.size(); ++i)
            added.append(configured[i].names);
        EXPECT_EQ(added, c.names) << c.stored;
    }

    dj::console_id hid;
    hid.vid = 0x1234;
    hid.pid = 0xab;
    hid.hid = true;
    const QList<dj::console_id> list{named(QStringLiteral("Pad One")), hid};
    const QString stored = encodeConfigured(list);
    // Each whole entry is percent-encoded, ";" included; the hid identity's vid and pid are
    // written in hex as 1234 and ab, followed by its hid flag.
    EXPECT_EQ(stored, QStringLiteral("Pad%20One%260%260%26%260%3B%261234%26ab%26%261%3B"));
    QList<dj::console_id> back;
    mergeConfigured(decodeStored(stored), back);
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(controller_lists_fuzz::sameFields(back[0], list[0]));
    EXPECT_TRUE(controller_lists_fuzz::sameFields(back[1], list[1]));
    // An empty list is stored as an empty string.
    EXPECT_EQ(encodeConfigured({}), QString());
}

TEST(ControllerListTexts, StoredMappingFilePairs)
{
    dj::SlowMap<dj::console_id, QString> files;
    files[named(QStringLiteral("Kept"))] = QStringLiteral("/kept.xml");
    // Pairs are split by "|": one without ";" and the empty one are dropped; "zz" gives the
    // default identity; the text after a second ";" is dropped; "A@Z" equals "A"; the final "Kept"
    // pair has an empty path.
    mergeMappingFiles(QStringLiteral("A&0&0&&0;/a.xml|no separator||B&zz&0&&0;/bad.xml|"
                                     "C&0&0&&0;/c%2541.xml;extra|A@Z&0&0&&0;/later.xml|Kept&0&0&&0;"),
                      files);
    // Four pairs: Kept, A, the default identity and C.
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.value(named(QStringLiteral("Kept"))), QString()) << "a later pair overwrites";
    EXPECT_EQ(files.value(named(QStringLiteral("A"))), QStringLiteral("/later.xml"));
    // An unreadable identity maps the default one (which, having no name,
    // equals no identity, itself included).
    EXPECT_TRUE(files.elements().at(2).key.names.isEmpty());
    EXPECT_EQ(files.elements().at(2).value, QStringLiteral("/bad.xml"));
    // "%2541" decodes once to "%41", not twice to "A".
    EXPECT_EQ(files.value(named(QStringLiteral("C"))), QStringLiteral("/c%41.xml")) << "read back decoded once";
}

// Written per field, a separator or a percent sign in a path or a device
// name reads back as it was; a text written with plain fields still reads.
TEST(ControllerListTexts, StoredMappingFilePairsKeepSeparatorsAndPercentSigns)
{
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"Plain", QStringLiteral("/home/dj/midi/plain.xml")},
        {"Semi;colon", QStringLiteral("/home/dj/a;b.xml")},
        {"Bar|pipe", QStringLiteral("/home/dj/a|b|c.xml")},
        {"100% Pad", QStringLiteral("/home/dj/%41%3B%7C.xml")},
        {"Caf\u00e9 Deck", QStringLiteral("/home/dj/caf\u00e9 club.xml")},
    };
    dj::SlowMap<dj::console_id, dj::ConsoleMapping> mappings;
    for (const auto& c : cases) {
        dj::ConsoleMapping mapping;
        mapping.id = named(QString::fromUtf8(c.name));
        mapping.filePath = c.path;
        mappings[mapping.id] = mapping;
    }
    dj::SlowMap<dj::console_id, QString> files;
    // A round trip through the per-field encoding.
    mergeMappingFiles(encodeMappingFiles(mappings), files);
    ASSERT_EQ(files.size(), qsizetype(std::size(cases)));
    // The read-back pairs keep the order in which they were written.
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(files.elements().at(i).key.names, QStringList{QString::fromUtf8(cases[i].name)});
        EXPECT_EQ(files.elements().at(i).value, cases[i].path);
    }

    dj::SlowMap<dj::console_id, QString> plain;
    // A text with unencoded fields (spaces, "@", "é") still reads.
    mergeMappingFiles(QStringLiteral("Deck A&0&0&&0;/home/dj/midi/deck a.xml|Pad@Deck B&0&0&&0;/x/caf\u00e9.xml"),
                      plain);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.value(named(QStringLiteral("Deck A"))), QStringLiteral("/home/dj/midi/deck a.xml"));
    EXPECT_EQ(plain.value(named(QStringLiteral("Deck B"))), QStringLiteral("/x/caf\u00e9.xml"));
}

// Drops every Qt message during the corpus replay.
void ignoreMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST(ControllerListTexts, FuzzCorpusKeepsThePromises)
{
    // The previous handler is restored afterwards so later tests log as before.
    const QtMessageHandler previous = qInstallMessageHandler(ignoreMessages);
    // Each corpus input is checked with checkInput, the same body the fuzz target runs.
    orvane::test::replayFuzzCorpus(QStringLiteral(ORVANE_CONTROLLER_LISTS_FUZZ_CORPUS),
                                   controller_lists_fuzz::checkInput);
    qInstallMessageHandler(previous);
}

}  // namespace
