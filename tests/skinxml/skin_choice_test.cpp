// The choice of a skin file over skin folders made by each test: the last
// skin, the screen-size skins, the search folders and the folder beside the
// application; the deck colours published; hostile files passed over. The
// process's current folder is the same before and after every choice.
#include "skin_choice_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using skin_choice_test::SkinChoiceFixture;
using skin_choice_test::Texture;

// Each test gets a fresh temporary home, deck colours reset to the fixture's values, and a/b/c as
// its current folder.
class SkinFileChoice : public SkinChoiceFixture {};

// The last skin lives outside every search folder, yet it beats the usable a.xml in a/b/c/skin. It
// names #aa0000 and #00aa00, but the deck colours keep their earlier values.
TEST_F(SkinFileChoice, ALastSkinWithItsTextureIsTakenAndPublishesNothing)
{
    const QString last = writeSkin(QStringLiteral("elsewhere"), QStringLiteral("last.xml"), Texture::Present,
                                   "#aa0000", "#00aa00");
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("a.xml"), Texture::Present, "#123456", "#654321");
    setSetting("last-skin-xml", last);

    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), last);
    expectNothingPublished();
    expectCurrentFolderKept();
}

TEST_F(SkinFileChoice, ALastSkinThatCannotServeIsPassedOver)
{
    struct LastCase {
        const char* name;
        std::function<QString()> make;  // the path stored as the last skin
    };
    // Each case stores a different unusable path as the last skin. The choice must then fall
    // through to the scan of the search folders and find a.xml. The relative path, read from
    // a/b/c, names no file.
    const LastCase cases[] = {
        {"texture missing",
         [&] { return writeSkin(QStringLiteral("elsewhere"), QStringLiteral("l1.xml"), Texture::Missing); }},
        {"file missing", [&] { return folder(QStringLiteral("elsewhere")) + QStringLiteral("/gone.xml"); }},
        {"a folder", [&] { return makeFolder(QStringLiteral("elsewhere/folder.xml")); }},
        {"a named pipe", [&] { return makePipe(QStringLiteral("elsewhere"), QStringLiteral("pipe.xml")); }},
        {"malformed", [&] { return writeRaw(QStringLiteral("elsewhere"), QStringLiteral("bad.xml"), "<skin><logo>"); }},
        {"a relative path naming nothing", [] { return QStringLiteral("skin/none.xml"); }},
    };
    const QString chosen = writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("a.xml"), Texture::Present);
    for (const LastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // make runs inside the loop, so each case's file is created under its own trace.
        setSetting("last-skin-xml", c.make());
        auto document = makeDocument();
        document->load_skin();
        EXPECT_EQ(document->skin_file_path(), chosen);
        expectCurrentFolderKept();
    }
}

TEST_F(SkinFileChoice, AFolderYieldsItsFirstUsableFileInTheOrderOfNames)
{
    struct FolderCase {
        const char* name;
        std::function<void(const QString& skins)> fill;
        const char* chosen;
    };
    // In the first case alpha.xml has no texture and is skipped, so Beta.xml wins. In the second,
    // alpha.xml sorts before Beta.xml once letter case is ignored, although a byte order would put
    // "B" first. ".hidden.xml" wins because "." sorts before "a".
    const FolderCase cases[] = {
        {"the first file without texture gives way to the second",
         [&](const QString& f) {
             writeSkin(f, QStringLiteral("alpha.xml"), Texture::Missing);
             writeSkin(f, QStringLiteral("Beta.xml"), Texture::Present);
             writeSkin(f, QStringLiteral("charlie.xml"), Texture::Present);
         },
         "Beta.xml"},
        {"letter case does not count in the order",
         [&](const QString& f) {
             writeSkin(f, QStringLiteral("Beta.xml"), Texture::Present);
             writeSkin(f, QStringLiteral("alpha.xml"), Texture::Present);
         },
         "alpha.xml"},
        {"hidden files are listed",
         [&](const QString& f) {
             writeSkin(f, QStringLiteral("alpha.xml"), Texture::Present);
             writeSkin(f, QStringLiteral(".hidden.xml"), Texture::Present);
         },
         ".hidden.xml"},
        {"symbolic links and other names are not",
         [&](const QString& f) {
             // a.xml is a link to a usable skin and is skipped. b.skin lacks the .xml extension,
             // so c.xml is chosen.
             const QString target = writeSkin(QStringLiteral("elsewhere"), QStringLiteral("t.xml"), Texture::Present);
             QFile::link(target, folder(f) + QStringLiteral("/a.xml"));
             writeSkin(f, QStringLiteral("b.skin"), Texture::Present);
             writeSkin(f, QStringLiteral("c.xml"), Texture::Present);
         },
         "c.xml"},
        {"the extension's letter case does not count",
         [&](const QString& f) {
             writeSkin(f, QStringLiteral("c.xml"), Texture::Present);
             // B.XML sorts before c.xml when case is ignored, and its upper-case extension still
             // counts.
             writeSkin(f, QStringLiteral("B.XML"), Texture::Present);
         },
         "B.XML"},
        {"hostile files are passed over",
         [&](const QString& f) {
             // 0.xml leaves logo open and names a texture no file carries. 1.xml is well formed
             // but holds a comment of 20 MiB. 2.xml has the wrong root. 3.xml is a pipe with no
             // writer, and 4.xml is a folder. The textures of 5.xml and 6.xml are not an image and
             // a pipe. 7.xml is raw bytes. 8.xml declares an internal entity and names 9.png,
             // although 9.xml's texture is 9.xml.png.
             writeRaw(f, QStringLiteral("0.xml"), "<!DOCTYPE SkinML><skin texture=\"0.png\"><logo></skin>");
             writeRaw(f, QStringLiteral("1.xml"),
                      "<!DOCTYPE SkinML><skin><!--" + QByteArray(20 * 1024 * 1024, 'x') + "--></skin>");
             writeRaw(f, QStringLiteral("2.xml"), "<!DOCTYPE SkinML><panel title=\"wrong root\"/>");
             makePipe(f, QStringLiteral("3.xml"));
             makeFolder(f + QStringLiteral("/4.xml"));
             writeSkin(f, QStringLiteral("5.xml"), Texture::Broken);
             writeSkin(f, QStringLiteral("6.xml"), Texture::Pipe);
             writeRaw(f, QStringLiteral("7.xml"), QByteArray("\x00\x01\x02", 3));
             writeRaw(f, QStringLiteral("8.xml"),
                      "<!DOCTYPE SkinML [<!ENTITY a \"aaaa\">]><skin texture=\"9.png\" title=\"&a;\"/>");
             writeSkin(f, QStringLiteral("9.xml"), Texture::Present);
         },
         "9.xml"},
    };
    int serial = 0;
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // serial is advanced here, so serial - 1 below names this same case's tree.
        const QString skins = QStringLiteral("case%1/a/b/c/skin").arg(serial++);
        makeFolder(skins);
        c.fill(skins);
        enterWorkFolder(QStringLiteral("case%1/a/b/c").arg(serial - 1));
        // The last skin is cleared for each case so that only the folder scan decides.
        forgetLastSkin();
        auto document = makeDocument();
        document->load_skin();
        EXPECT_EQ(document->skin_file_path(), folder(skins) + QLatin1Char('/') + QLatin1String(c.chosen));
        expectCurrentFolderKept();
    }
}

TEST_F(SkinFileChoice, TheSearchFoldersAreResolvedFromTheFolderCurrentAtTheStart)
{
    // Only "../../skin" of the starting folder has a skin: were the folders
    // entered one after the other, "../../skin" would name a/b/skin instead.
    makeFolder(QStringLiteral("a/b/c/skin"));
    // From a/b/c the search folders filled in these tests are a/b/c/skin, a/b/skin and a/skin.
    // Only the last holds a file.
    makeFolder(QStringLiteral("a/b/skin"));
    const QString chosen = writeSkin(QStringLiteral("a/skin"), QStringLiteral("s.xml"), Texture::Present);
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), chosen);
    expectCurrentFolderKept();
}

// The first search folder holds a usable skin, so the same-named files in a/b/skin and "own" are
// never read. "red" is published in its normalised form, #ff0000.
TEST_F(SkinFileChoice, TheFirstFolderThatYieldsASkinEndsTheSearchAndPublishesItsColours)
{
    const QString first =
        writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("s.xml"), Texture::Present, "#12ab34", "red");
    writeSkin(QStringLiteral("a/b/skin"), QStringLiteral("s.xml"), Texture::Present, "#ffffff", "#eeeeee");
    writeSkin(QStringLiteral("own"), QStringLiteral("s.xml"), Texture::Present, "#dddddd", "#cccccc");
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), first);
    expectPublished("#12ab34", "#ff0000");
    expectCurrentFolderKept();
}

// The only file in the search folders has no texture, so the search reaches "own". The chosen
// skin's texture must also be loaded.
TEST_F(SkinFileChoice, TheFolderBesideTheApplicationIsSearchedLast)
{
    makeFolder(QStringLiteral("a/b/c/skin"));
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("no-texture.xml"), Texture::Missing);
    const QString own =
        writeSkin(QStringLiteral("own"), QStringLiteral("own.xml"), Texture::Present, "#0a0b0c", "#a0b0c0");
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), own);
    ASSERT_NE(document->texture_image(), nullptr);
    EXPECT_FALSE(document->texture_image()->isNull());
    expectPublished("#0a0b0c", "#a0b0c0");
    expectCurrentFolderKept();
}

// No file has a usable texture, so no colours are published. The path left is d.xml: c.xml is read
// before it in name order, and e.xml fails to parse and does not replace it.
TEST_F(SkinFileChoice, WithNothingUsableNothingIsPublished)
{
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("a.xml"), Texture::Missing);
    writeSkin(QStringLiteral("a/skin"), QStringLiteral("b.xml"), Texture::Broken);
    writeSkin(QStringLiteral("own"), QStringLiteral("c.xml"), Texture::Missing);
    const QString lastParsed = writeSkin(QStringLiteral("own"), QStringLiteral("d.xml"), Texture::Missing);
    writeRaw(QStringLiteral("own"), QStringLiteral("e.xml"), "<skin>");
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), lastParsed);
    expectNothingPublished();
    expectCurrentFolderKept();
}

TEST_F(SkinFileChoice, ScreenSizeFilesAreKnownByTheirNames)
{
    struct NameCase {
        const char* file;
        bool candidate;
    };
    // Per these rows, only an upper-case X separates the sizes, and a doubled X is accepted. A
    // second prefix after the X is accepted too, and so is an upper-case extension. Lower-case x,
    // an extra part, a prefix before the name, a missing or non-numeric width, a width too large
    // for an int and a lower-case prefix are all refused.
    const NameCase cases[] = {
        {"ORVANE_mac_1280X800.xml", true},
        {"ORVANE_mac_1280x800.xml", false},
        {"ORVANE_mac_1280X800.old.xml", false},
        {"ORVANE_mac_1280XX800.xml", true},
        {"my_ORVANE_mac_1280X800.xml", false},
        {"ORVANE_mac_1280XORVANE_mac_800.xml", true},
        {"ORVANE_mac_1280X800X600.xml", false},
        {"ORVANE_mac_X800.xml", false},
        {"ORVANE_mac_wideX800.xml", false},
        {"ORVANE_mac_99999999999X800.xml", false},
        {"orvane_mac_1280X800.xml", false},
        {"ORVANE_mac_1280X800.XML", true},
    };
    int serial = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each name gets its own namesN/skin folder, so earlier rows cannot be chosen.
        const QString work = QStringLiteral("names%1").arg(serial++);
        const QString file = writeSkin(work + QStringLiteral("/skin"), QLatin1String(c.file), Texture::Present);
        enterWorkFolder(work);
        forgetLastSkin();
        auto document = makeDocument();
        EXPECT_EQ(document->load_skin_preferred(), c.candidate);
        // When the name is no candidate, load_skin_preferred leaves the path empty and does not
        // fall back to other files.
        EXPECT_EQ(document->skin_file_path(), c.candidate ? file : QString());
        expectCurrentFolderKept();
    }
}

TEST_F(SkinFileChoice, AChosenScreenSizeFileEndsTheChoiceEvenWhenItCannotServe)
{
    struct ChosenCase {
        const char* name;
        QByteArray text;  // of the only screen-size file; empty: a usable skin
        bool parsed;
    };
    // 10X10 fits any screen at least that large, so it is chosen over the usable a.xml beside it.
    // load_skin then does not fall back. A malformed file leaves the path empty. A parsed file
    // without texture keeps its path but publishes nothing, not even its #ffffff.
    const ChosenCase cases[] = {
        {"malformed", "<!DOCTYPE SkinML><skin>", false},
        {"without texture", "<!DOCTYPE SkinML><skin texture=\"none.png\" deck1-default-color=\"#ffffff\"/>", true},
    };
    int serial = 0;
    for (const ChosenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = QStringLiteral("chosen%1").arg(serial++);
        const QString skins = work + QStringLiteral("/skin");
        writeSkin(skins, QStringLiteral("a.xml"), Texture::Present, "#111111", "#222222");
        const QString sized = writeRaw(skins, QStringLiteral("ORVANE_mac_10X10.xml"), c.text);
        enterWorkFolder(work);
        forgetLastSkin();
        auto document = makeDocument();
        EXPECT_TRUE(document->load_skin_preferred());
        document->load_skin();
        EXPECT_EQ(document->skin_file_path(), c.parsed ? sized : QString());
        expectNothingPublished();
        expectCurrentFolderKept();
    }
}

// The screen-size file in a/skin, the last search folder, beats the ordinary a.xml in the first.
// This shows screen-size files are sought before ordinary ones.
TEST_F(SkinFileChoice, AUsableScreenSizeFilePublishesItsColours)
{
    writeSkin(QStringLiteral("a/b/c/skin"), QStringLiteral("a.xml"), Texture::Present, "#111111", "#222222");
    const QString sized = writeSkin(QStringLiteral("a/skin"), QStringLiteral("ORVANE_mac_10X10.xml"),
                                    Texture::Present, "#abcdef", "#fedcba");
    auto document = makeDocument();
    document->load_skin();
    EXPECT_EQ(document->skin_file_path(), sized);
    expectPublished("#abcdef", "#fedcba");
    expectCurrentFolderKept();
}

// The same document is asked twice. The file in "own" is passed over while a search folder has a
// screen-size file. Once that file is removed, the one in "own" is chosen.
TEST_F(SkinFileChoice, TheScreenSizeFilesBesideTheApplicationCountOnlyWhenTheSearchFoldersHaveNone)
{
    const QString inSearch =
        writeSkin(QStringLiteral("a/b/skin"), QStringLiteral("ORVANE_mac_10X10.xml"), Texture::Present);
    const QString own = writeSkin(QStringLiteral("own"), QStringLiteral("ORVANE_mac_20X20.xml"), Texture::Present);
    auto document = makeDocument();
    ASSERT_TRUE(document->load_skin_preferred());
    EXPECT_EQ(document->skin_file_path(), inSearch);
    ASSERT_TRUE(QFile::remove(inSearch));
    ASSERT_TRUE(document->load_skin_preferred());
    EXPECT_EQ(document->skin_file_path(), own);
    expectCurrentFolderKept();
}

TEST(SkinScreenDistance, IsEuclideanWithoutOverflow)
{
    using dj::model::screen_resolution;
    using dj::model::skin;
    // 1280 by 800 against 1277 by 804 differs by 3 and 4, so the distance is 5. -3 by 0 against 0
    // by -4 gives the same 3 and 4.
    EXPECT_DOUBLE_EQ(skin::get_distance(screen_resolution{1440, 900}, 1440, 900), 0.0);
    EXPECT_DOUBLE_EQ(skin::get_distance(screen_resolution{1280, 800}, 1277, 804), 5.0);
    EXPECT_DOUBLE_EQ(skin::get_distance(screen_resolution{-3, 0}, 0, -4), 5.0);
    // The width difference is 2147483647 - (-2147483648) = 4294967295, too large for an int. The
    // height difference is about half of it, so the distance is near 4294967295 times the square
    // root of 1.25. The tolerance of 16 absorbs the half-unit gap and rounding.
    const double far = skin::get_distance(screen_resolution{2147483647, 2147483647}, -2147483647 - 1, 0);
    EXPECT_NEAR(far, 4294967295.0 * 1.118033988749895, 16.0);
}

}  // namespace
