// The parameter ranges document of a deck's effects: bank 0 written to
// "test.xml" in the current folder and read back into the records; the
// compiled-in document (there is none); and documents that are broken,
// hostile or too large, each refused without touching the record.
#include "deck_stream_test_support.h"
#include "deck_test_support.h"

#include "app/vocabulary/ui_value_scale.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/effect_config.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using namespace orvane::test::deck;
using dj::audio::BassEffect;
using dj::audio::BassStream;
using dj::audio::EffectConfig;

// A range no default-built record has: distinct per effect and parameter,
// exact in six decimals.
AudioProperty distinctRange(int effect, int param)
{
    // For example, effect 0, parameter 1 gives a minimum of −1.5, which the test looks for as
    // "-1.500000", and effect 1 gives a maximum of 1001.5. Every value is a multiple of 1/8.
    return AudioProperty(-0.25 * (effect + 1) - param, 1000.5 + effect, 0.125 * param);
}

void expectSameRanges(const BassEffect& got, const BassEffect& expected)
{
    // The loop runs over `got`'s parameters; it compares each range and value and also the
    // descriptor's UI position.
    for (std::size_t j = 0; j < got.params.size(); ++j) {
        EXPECT_EQ(got.params[j].min, expected.params[j].min) << j;
        EXPECT_EQ(got.params[j].max, expected.params[j].max) << j;
        EXPECT_EQ(got.params[j].default_value, expected.params[j].default_value) << j;
        EXPECT_EQ(got.params[j].value, expected.params[j].value) << j;
        EXPECT_EQ(got.descriptor.params[int(j)].uiValue, expected.descriptor.params[int(j)].uiValue) << j;
    }
}

class DeckEffectsXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is kept for `TearDown`. An emptied folder is made current because
        // "test.xml" is written to the current folder.
        previousFolder = QDir::currentPath();
        folder = testDir() / "effects-xml";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.string())));
        deck.updateCustomEffects(&config);
        // At least two effects are needed because the tests read effect 1.
        ASSERT_GE(deck.effectCount(0), 2);
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    BassEffect& record(int effect) { return deck.bankEffects[0][effect]; }

    // `text` as a file of the test folder, with the record's name for NAME.
    QString document(const std::string& file, std::string text)
    {
        const std::string name = record(0).descriptor.name.toStdString();
        // Every "NAME" becomes record 0's name, so the document is aimed at effect 0; "NAME 2"
        // becomes that name followed by " 2", which matches no effect.
        for (std::size_t at; (at = text.find("NAME")) != std::string::npos;)
            text.replace(at, 4, name);
        const auto path = folder / file;
        // The file is written in binary so the text is byte for byte as given; the temporary
        // stream is closed at the end of the statement.
        std::ofstream(path, std::ios::binary) << text;
        return QString::fromStdString(path.string());
    }

    QString previousFolder;
    std::filesystem::path folder;
    EffectConfig config;
    TestDeck deck{1};
};

TEST_F(DeckEffectsXml, WrittenRangesAreReadBackIntoEveryRecord)
{
    // Every bank-0 record gets a distinct range in all six parameters before the document is
    // written.
    for (int e = 0; e < deck.effectCount(0); ++e)
        for (int j = 0; j < 6; ++j)
            record(e).params[std::size_t(j)] = distinctRange(e, j);
    ASSERT_TRUE(deck.createEffectsXml());

    QFile written(QStringLiteral("test.xml"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE effects.xml>\n<content>"))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<effect name=\"%1\">").arg(record(1).descriptor.name)));
    EXPECT_TRUE(text.contains(QStringLiteral("<parameter name=\"Param 2\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<minValue>-1.500000</minValue>")));    // effect 0, parameter 1
    EXPECT_TRUE(text.contains(QStringLiteral("<maxValue>1001.500000</maxValue>")));  // effect 1
    EXPECT_EQ(text.count(QStringLiteral("<effect ")), deck.effectCount(0));
    EXPECT_EQ(text.count(QStringLiteral("<parameter ")), 6 * deck.effectCount(0));

    for (int e = 0; e < deck.effectCount(0); ++e) {
        SCOPED_TRACE(e);
        BassEffect expected = record(e);
        // The expected UI position is recomputed from value, minimum and maximum, since loading is
        // checked to store that position.
        for (int j = 0; j < 6; ++j)
            expected.descriptor.params[j].uiValue =
                AudioValue2UIValue(expected.params[std::size_t(j)].value, expected.params[std::size_t(j)].min,
                                   expected.params[std::size_t(j)].max);
        // Zeroing the ranges first means the matching values afterwards can only have come from
        // the file.
        for (AudioProperty& range : record(e).params)
            range.min = range.max = range.default_value = 0.0;
        ASSERT_TRUE(BassStream::loadEffectsXml(&record(e), QStringLiteral("test.xml")));
        expectSameRanges(record(e), expected);
    }
    // Bank 1 is not written: its records keep their own ranges.
    EXPECT_EQ(deck.bankEffects[1][0].params[0].min, 0.0);
    // Minimum 0 and maximum 1000 are bank 1's own ranges, unaffected by the write and read.
    EXPECT_EQ(deck.bankEffects[1][0].params[0].max, 1000.0);
}

TEST_F(DeckEffectsXml, WithoutTheCompiledInDocumentNothingIsFilled)
{
    const BassEffect before = record(0);
    // With no file named, loading fails. A null record is refused even with a readable file.
    EXPECT_FALSE(BassStream::loadEffectsXml(&record(0)));
    EXPECT_FALSE(BassStream::loadEffectsXml(nullptr, QStringLiteral("test.xml")));
    expectSameRanges(record(0), before);
}

struct RefusedDocument {
    const char* what;
    std::string text;
};

// A sound range, 1 to 9 with default 5, which each case alters one part of.
const std::string kRange = "<minValue>1</minValue><maxValue>9</maxValue><defaultValue>5</defaultValue>";

std::string withParameter(const std::string& parameter)
{
    // Param 1 is always sound and only Param 2 varies, so each refusal comes from the part that
    // was changed.
    return "<content><effect name=\"NAME\"><parameter name=\"Param 1\">" + kRange +
           "</parameter><parameter name=\"Param 2\">" + parameter + "</parameter></effect></content>";
}

std::string laughs()
{
    // Each entity from b to k refers seven times to the one before it, so "k" grows by a factor of
    // 7 at each of ten levels.
    std::string text = "<!DOCTYPE content [<!ENTITY a \"hahahahahahahahahahaha\">";
    for (char c = 'b'; c <= 'k'; ++c)
        text += std::string("<!ENTITY ") + c + " \"&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" +
                char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">";
    return text + "]>" + withParameter("<minValue>&k;</minValue><maxValue>9</maxValue><defaultValue>5</defaultValue>");
}

std::string deep()
{
    // The document nests 5000 `parameter` elements inside one effect.
    std::string text = "<content><effect name=\"NAME\">";
    for (int i = 0; i < 5000; ++i)
        text += "<parameter>";
    for (int i = 0; i < 5000; ++i)
        text += "</parameter>";
    return text + "</effect></content>";
}

TEST_F(DeckEffectsXml, BrokenAndHostileDocumentsLeaveTheRecordAlone)
{
    const RefusedDocument cases[] = {
        {"not XML", "This is a shopping list, not an effect."},
        {"cut short", withParameter(kRange).substr(0, 120)},
        {"another root", "<effects><effect name=\"NAME\"><parameter>" + kRange + "</parameter></effect></effects>"},
        {"no effect of the name",
         "<content><effect name=\"NAME 2\"><parameter>" + kRange + "</parameter></effect></content>"},
        {"minimum above maximum",
         withParameter("<minValue>9</minValue><maxValue>1</maxValue><defaultValue>5</defaultValue>")},
        {"default outside",
         withParameter("<minValue>1</minValue><maxValue>9</maxValue><defaultValue>10</defaultValue>")},
        {"not a number", withParameter("<minValue>one</minValue><maxValue>9</maxValue><defaultValue>5</defaultValue>")},
        {"not finite",
         withParameter("<minValue>-inf</minValue><maxValue>nan</maxValue><defaultValue>5</defaultValue>")},
        {"too large a number",
         withParameter("<minValue>1e999</minValue><maxValue>9</maxValue><defaultValue>5</defaultValue>")},
        {"a number missing", withParameter("<minValue>1</minValue><defaultValue>5</defaultValue>")},
        {"a long text", withParameter("<minValue>1" + std::string(10000, '0') + "</minValue>" +
                                      "<maxValue>9</maxValue><defaultValue>5</defaultValue>")},
        {"entities expanding", laughs()},
        {"an outside entity",
         "<!DOCTYPE content [<!ENTITY x SYSTEM \"/etc/passwd\">]>" +
             withParameter("<minValue>&x;</minValue><maxValue>9</maxValue><defaultValue>5</defaultValue>")},
        {"nested too deep", deep()},
        {"too large a file", withParameter(kRange) + "<!--" + std::string(2 * 1024 * 1024, ' ') + "-->"},
    };
    // All cases are checked against one snapshot, so a partial write left by any earlier case
    // would show.
    const BassEffect before = record(0);
    int n = 0;
    for (const RefusedDocument& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(
            BassStream::loadEffectsXml(&record(0), document("refused-" + std::to_string(n++) + ".xml", c.text)));
        expectSameRanges(record(0), before);
    }
    // A named pipe in the file's place is never opened (the read would wait for a writer).
    const auto pipe = folder / "pipe.xml";
    // Creating the pipe must succeed (0); loading it must fail and change nothing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(BassStream::loadEffectsXml(&record(0), QString::fromStdString(pipe.string())));
    expectSameRanges(record(0), before);

    // The same document with a sound second parameter is taken.
    ASSERT_TRUE(BassStream::loadEffectsXml(&record(0), document("sound.xml", withParameter(kRange))));
    EXPECT_EQ(record(0).params[1].min, 1.0);
    EXPECT_EQ(record(0).params[1].max, 9.0);
    EXPECT_EQ(record(0).params[1].default_value, 5.0);
    EXPECT_EQ(record(0).params[2].max, before.params[2].max) << "parameters the document lacks keep their range";
}

}  // namespace
