// The choice among screen-size skin files on offscreen screens of 1440 x 900
// and 1024 x 768: the nearest file that fits, else the smallest; ties decided
// by the order of the paths; the current folder kept.
#include "skinxml/skin_choice_fixture.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <gtest/gtest.h>

namespace {

using dj::model::screen_resolution;
using skin_choice_test::SkinChoiceFixture;
using skin_choice_test::Texture;

// Returns an empty QSize when there is no primary screen, so the size assertions in SetUp fail
// instead of dereferencing a null screen.
QSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// Runs only when the test's main set up an offscreen screen of 1440 by 900; on any other screen
// the fatal assertion ends SetUp before the fixture's own setup, and the test body is skipped.
class SkinChoiceOn1440x900 : public SkinChoiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(screenSize(), QSize(1440, 900));
        SkinChoiceFixture::SetUp();
    }
};

// Same guard as the 1440 by 900 fixture, for a screen of 1024 by 768.
class SkinChoiceOn1024x768 : public SkinChoiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(screenSize(), QSize(1024, 768));
        SkinChoiceFixture::SetUp();
    }
};

// On 1440 by 900, 1440X900 is 0 away and 1280X800 about 188.7 away (160 and 100), so the exact
// file wins even from a/b/skin. any.xml does not have a screen-size name and is never a candidate.
TEST_F(SkinChoiceOn1440x900, TheFileOfTheScreenSizeWins)
{
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1280X800.xml"), Texture::Present);
    const QString exact = writeSkin(QStringLiteral("a/b/skin"), QStringLiteral("ORVANE_mac_1440X900.xml"),
                                    Texture::Present, "#333333", "#444444");
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("any.xml"), Texture::Present);
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), exact);
    expectPublished("#333333", "#444444");
    expectCurrentFolderKept();
}

TEST_F(SkinChoiceOn1440x900, ADoubledSeparatorReadsAsOne)
{
    // 1439 by 900 is one pixel away; only a reading of exactly 1440 by 900
    // beats it.
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1439X900.xml"), Texture::Present);
    const QString doubled =
        writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1440XX900.xml"), Texture::Present);
    auto document = makeDocument();
    // The doubled name reads as 1440 by 900, 0 away, and so beats 1439X900 at 1 away. A true
    // result means a screen-size file was chosen.
    EXPECT_TRUE(document->load_skin_preferred());
    EXPECT_EQ(document->skin_file_path(), doubled);
    expectCurrentFolderKept();
}

// get_preferred_resolution maps each path to its size and returns the chosen path, or an empty
// string when there is none. Equal distances of 100 (1340 by 900 and 1440 by 800) go to "/a"
// whichever size it holds. Otherwise the nearest wins: "/b" is 40 away against about 483.
TEST_F(SkinChoiceOn1440x900, TiesGoToTheFirstPathAndFarCandidatesNeverWin)
{
    struct TableCase {
        const char* name;
        QHash<QString, screen_resolution> candidates;
        const char* chosen;
    };
    // The fallback rows fit neither dimension of the screen. With 3000 by 1000 against 2000 by
    // 2000, neither lies within the other, so the first path is chosen. 2000 by 950 lies within
    // 3000 by 1000 and wins. "/b" at -9500 by 0 fits but is about 10977 away (10940 and 900), so
    // "/a", 2000 high, is returned. Sizes over 10000 in either dimension yield nothing.
    const TableCase cases[] = {
        {"no candidate", {}, ""},
        {"equal distances: the first path",
         {{QStringLiteral("/b"), {1340, 900}}, {QStringLiteral("/a"), {1440, 800}}},
         "/a"},
        {"equal distances, the sizes swapped",
         {{QStringLiteral("/b"), {1440, 800}}, {QStringLiteral("/a"), {1340, 900}}},
         "/a"},
        {"nearer wins over the first path",
         {{QStringLiteral("/a"), {1000, 700}}, {QStringLiteral("/b"), {1400, 900}}},
         "/b"},
        {"fallbacks neither within the other: the first path",
         {{QStringLiteral("/x"), {3000, 1000}}, {QStringLiteral("/y"), {2000, 2000}}},
         "/x"},
        {"the smallest fallback",
         {{QStringLiteral("/x"), {3000, 1000}}, {QStringLiteral("/y"), {2000, 950}}},
         "/y"},
        {"a fitting candidate 10000 or more away is no best",
         {{QStringLiteral("/a"), {-9600, 2000}}, {QStringLiteral("/b"), {-9500, 0}}},
         "/a"},
        {"beyond 10000 by 10000 nothing is chosen",
         {{QStringLiteral("/a"), {10001, 10}}, {QStringLiteral("/b"), {10, 10001}}},
         ""},
    };
    auto document = makeDocument();
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, screen_resolution> table = c.candidates;
        EXPECT_EQ(document->get_preferred_resolution(table), QLatin1String(c.chosen));
        // Each case works on its own copy of the table, and the call must leave the number of
        // entries unchanged.
        EXPECT_EQ(table.keys().size(), c.candidates.size());
    }
}

// Neither file fits 1024 by 768. 1280 by 800 lies within 1440 by 900 in both dimensions, so it
// becomes the fallback.
TEST_F(SkinChoiceOn1024x768, TheSmallestFileIsTheFallback)
{
    const QString smallest = writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1280X800.xml"),
                                       Texture::Present, "#555555", "#666666");
    writeSkin(QStringLiteral("a/b/skin"), QStringLiteral("ORVANE_mac_1440X900.xml"), Texture::Present);
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), smallest);
    expectPublished("#555555", "#666666");
    expectCurrentFolderKept();
}

TEST_F(SkinChoiceOn1024x768, ADoubledSeparatorReadsAsOne)
{
    // Visited after 1280 by 801, the doubled name becomes the fallback only
    // when it reads as no wider than 1280 and no higher than 801.
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1280X801.xml"), Texture::Present);
    // Read as 1280 by 800, the doubled name lies within 1280 by 801 and replaces it. A name that
    // was not a candidate would leave 1280X801 chosen.
    const QString doubled =
        writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("ORVANE_mac_1280XX800.xml"), Texture::Present);
    auto document = makeDocument();
    EXPECT_TRUE(document->load_skin_preferred());
    EXPECT_EQ(document->skin_file_path(), doubled);
    expectCurrentFolderKept();
}

}  // namespace
