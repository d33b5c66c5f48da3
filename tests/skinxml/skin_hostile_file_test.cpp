// Skin files from outside: what cannot be read safely is refused with a
// reason before any tree is built, and the document stays as it was; a
// texture that names no regular file is never opened.
#include "skin_test_files.h"

#include "skinxml/skin_file_reader.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using dj::model::skin;

// The reference skin that each case loads first; its title "good", its file path and its dumped
// tree are what every refused load must leave unchanged.
const QByteArray kGood = R"(<!DOCTYPE SkinML><skin title="good"><logo/><panel><button/></panel></skin>)";

QByteArray deepNesting(int levels)
{
    // Holds only nested panels with no skin element. The shown tests expect a refusal for 65
    // levels and accept a skin holding 63 panels, which is 64 levels counting the skin.
    return "<!DOCTYPE SkinML>" + QByteArray("<panel>").repeated(levels) + QByteArray("</panel>").repeated(levels);
}

QByteArray entityBomb()
{
    // One ten-character entity used a million times would expand to 10,000,000 characters of skin
    // content, although the file itself is only about 3 MB.
    return "<!DOCTYPE SkinML [<!ENTITY a \"aaaaaaaaaa\">]><skin title=\"x\">" + QByteArray("&a;").repeated(1000000) +
           "</skin>";
}

QByteArray twentyMebibytes()
{
    // The comment alone is 20 * 1024 * 1024 = 20,971,520 bytes, so with its markup the file is
    // just over 20 MiB while still being well-formed.
    return "<!DOCTYPE SkinML><skin><!--" + QByteArray(20 * 1024 * 1024, 'x') + "--></skin>";
}

QByteArray longAttribute()
{
    // A single title value of 1,048,576 bytes. The limits test below shows that a value of exactly
    // kMaximumSkinValueBytes is still read.
    return "<!DOCTYPE SkinML><skin title=\"" + QByteArray(1024 * 1024, 'x') + "\"/>";
}

// A skin element holding `buttons` buttons, one per line.
QByteArray manyButtons(int buttons)
{
    return "<!DOCTYPE SkinML>\n<skin title=\"many\">\n" + QByteArray("<button/>\n").repeated(buttons) + "</skin>\n";
}

// One way of putting a file that must be refused at a path. If make returns false, the case fails
// before anything is loaded.
struct HostileCase {
    const char* name;
    std::function<bool(const QString& path)> make;  // puts the hostile thing at `path`
};

TEST(SkinHostileFiles, EveryRefusalGivesAReasonAndLeavesTheDocument)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Turns fixed content into a maker for the table below. Each maker keeps its own copy of the
    // bytes, because the lambda captures `data` by value.
    const auto bytes = [](QByteArray data) {
        return [data](const QString& path) { return skin_test::writeFile(path, data); };
    };
    // "missing file" creates nothing, so the path names nothing. "device" is a symbolic link to
    // /dev/zero, so the reader has to judge the file the link leads to.
    const HostileCase cases[] = {
        {"missing file", [](const QString&) { return true; }},
        {"named pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"device", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"20 MiB", bytes(twentyMebibytes())},
        {"10000 levels", bytes(deepNesting(10000))},
        {"65 levels", bytes(deepNesting(65))},
        {"entity used a million times", bytes(entityBomb())},
        {"external entity",
         bytes("<!DOCTYPE SkinML [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><skin title=\"&e;\"/>")},
        {"1 MiB attribute", bytes(longAttribute())},
        {"one element more than the limit", bytes(manyButtons(dj::model::kMaximumSkinElements))},
        {"not well-formed", bytes("<!DOCTYPE SkinML><skin><logo></skin>")},
        {"empty", bytes(QByteArray())},
        {"not xml", bytes(QByteArray("\x00\x01\x02 skin", 8))},
    };
    // Each case gets its own pair of file names, so a pipe or folder left by an earlier case never
    // sits where a later case writes.
    int serial = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString good = folder.filePath(QStringLiteral("good%1.xml").arg(serial));
        const QString hostile = folder.filePath(QStringLiteral("hostile%1.xml").arg(serial++));
        ASSERT_TRUE(skin_test::writeFile(good, kGood));
        ASSERT_TRUE(c.make(hostile));

        skin document;
        // The last argument is the header-only switch, as the inner loop below names it.
        ASSERT_TRUE(document.load_xml(good, true, nullptr, nullptr, nullptr, false));
        // The tree is taken after the good load, so that each refusal can be compared with it.
        const QStringList tree = skin_test::dump(document.root_node());
        // The spy starts after the good load, so only signals sent during the refused loads are
        // counted.
        QSignalSpy changed(&document, &skin::changed);
        // Both a full load and a header-only load of the same file must be refused.
        for (const bool headerOnly : {false, true}) {
            QString text;
            // Line and column start at -1, so the checks below prove that the reader wrote a
            // place, even for a missing file.
            int line = -1;
            int column = -1;
            EXPECT_FALSE(document.load_xml(hostile, false, &text, &line, &column, headerOnly));
            EXPECT_FALSE(text.isEmpty());
            EXPECT_GE(line, 0);
            EXPECT_GE(column, 0);
        }
        // After both refusals, everything the good load set is still in place: title, path, tree,
        // no change signal, and loading has ended.
        EXPECT_EQ(document.title(), QStringLiteral("good"));
        EXPECT_EQ(document.skin_file_path(), good);
        EXPECT_EQ(skin_test::dump(document.root_node()), tree);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(document.is_loading());
    }
}

TEST(SkinHostileFiles, RefusalsOfTheShapeSayWhere)
{
    QTemporaryDir folder;
    const QString deep = folder.filePath(QStringLiteral("deep.xml"));
    ASSERT_TRUE(skin_test::writeFile(deep, "<!DOCTYPE SkinML>\n" + QByteArray("<panel>\n").repeated(70)));
    QDomDocument document;
    dj::model::SkinFileFault fault;
    EXPECT_FALSE(dj::model::readSkinFile(deep, document, fault));
    EXPECT_EQ(fault.line, 2 + dj::model::kMaximumSkinDepth);
    // A refused read builds no tree at all.
    EXPECT_TRUE(document.isNull());

    // At the limits, a file is read.
    const QString limits = folder.filePath(QStringLiteral("limits.xml"));
    // Both limits are reached at once: a title of exactly kMaximumSkinValueBytes, and 63 panels
    // under the skin. mid(17) strips the 17-character "<!DOCTYPE SkinML>" that deepNesting puts in
    // front.
    ASSERT_TRUE(skin_test::writeFile(limits, "<!DOCTYPE SkinML><skin title=\"" +
                                                 QByteArray(dj::model::kMaximumSkinValueBytes, 'x') + "\">" +
                                                 deepNesting(63).mid(17) + "</skin>"));
    // The fault left over from the first read is printed on failure, to show why this file was
    // refused.
    EXPECT_TRUE(dj::model::readSkinFile(limits, document, fault)) << fault.text.toStdString();
}

// A file of twice the limit of buttons is refused at the first element
// beyond the limit, naming the limit and the line; one at the limit is read.
TEST(SkinHostileFiles, TheElementLimitIsNamedAndHeld)
{
    QTemporaryDir folder;
    const QString many = folder.filePath(QStringLiteral("many.xml"));
    // Twice the limit, so the test can show the refusal happens at the first element over the
    // limit and not at the end of the file.
    ASSERT_TRUE(skin_test::writeFile(many, manyButtons(2 * dj::model::kMaximumSkinElements)));
    QDomDocument document;
    dj::model::SkinFileFault fault;
    EXPECT_FALSE(dj::model::readSkinFile(many, document, fault));
    // The fault text has to name the limit as a number.
    EXPECT_TRUE(fault.text.contains(QString::number(dj::model::kMaximumSkinElements))) << fault.text.toStdString();
    EXPECT_EQ(fault.line, 2 + dj::model::kMaximumSkinElements);  // the skin element is the first
    EXPECT_TRUE(document.isNull());

    const QString full = folder.filePath(QStringLiteral("full.xml"));
    // kMaximumSkinElements - 1 buttons plus the skin element is exactly kMaximumSkinElements
    // elements.
    ASSERT_TRUE(skin_test::writeFile(full, manyButtons(dj::model::kMaximumSkinElements - 1)));
    EXPECT_TRUE(dj::model::readSkinFile(full, document, fault)) << fault.text.toStdString();
}

// A texture is read from the skin's folder or a subfolder of it only: a name
// that climbs out, a name that is absolute, or a link inside the folder that
// leads out names no texture, and the texture read before stays.
TEST(SkinHostileFiles, ATextureOutsideTheSkinFolderIsNotRead)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // Layout: top/outside.png sits outside the skin folder top/skins/mine. In that folder,
    // leads_out.png links out, stays_in.png links to textures/inside.png, and up links to top.
    const QString skins = top.filePath(QStringLiteral("skins/mine"));
    ASSERT_TRUE(QDir().mkpath(skins + QStringLiteral("/textures")));
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString outside = top.filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(image.save(outside));
    ASSERT_TRUE(image.save(skins + QStringLiteral("/textures/inside.png")));
    ASSERT_TRUE(QFile::link(outside, skins + QStringLiteral("/leads_out.png")));
    ASSERT_TRUE(QFile::link(skins + QStringLiteral("/textures/inside.png"), skins + QStringLiteral("/stays_in.png")));
    ASSERT_TRUE(QFile::link(top.path(), skins + QStringLiteral("/up")));

    struct Case {
        QByteArray name;
        bool read;
    };
    // Each name is judged by where it resolves, not by how it is spelled.
    // "textures/../stays_in.png" climbs only to the skin folder and is read, while the "up" link
    // lies inside the folder but leads out.
    const Case cases[] = {
        {"../../outside.png", false},
        {"textures/../../../outside.png", false},
        {QFile::encodeName(outside), false},  // taken under the skin's folder, where it is not
        {"leads_out.png", false},
        {"up/outside.png", false},
        {"textures/inside.png", true},
        {"stays_in.png", true},
        {"textures/../stays_in.png", true},
    };
    const QString file = skins + QStringLiteral("/skin.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The same skin.xml is rewritten for every case.
        ASSERT_TRUE(skin_test::writeFile(file, "<!DOCTYPE SkinML><skin texture=\"" + c.name + "\"/>"));
        skin document;
        // A full load succeeds even when the texture is refused; only the texture is left out.
        ASSERT_TRUE(document.load_xml(file, true, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(!document.texture_file_path().isEmpty(), c.read) << document.texture_file_path().toStdString();
        EXPECT_EQ(document.texture_image() != nullptr, c.read);
        // A header-only load returns false exactly when the texture is not read.
        EXPECT_EQ(document.load_xml(file, true, nullptr, nullptr, nullptr, true), c.read);
    }
}

TEST(SkinHostileFiles, ATextureThatIsNoRegularFileIsNeverOpened)
{
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString real = folder.filePath(QStringLiteral("real.png"));
    ASSERT_TRUE(image.save(real));
    ASSERT_TRUE(QDir().mkdir(folder.filePath(QStringLiteral("folder.png"))));
    // A folder, a link to a device and a named pipe all carry a .png name. Opening a pipe for
    // reading blocks until a writer appears, so opening it here would hang the test.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero.png"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);

    // The last name climbs from the temporary folder up to the root and reaches /dev/zero, because
    // ".." at the root stays at the root.
    for (const char* name : {"folder.png", "zero.png", "pipe.png", "../../../../../../../../dev/zero"}) {
        SCOPED_TRACE(name);
        skin document;
        // A real image is loaded first, so the test can check that the refused texture leaves it
        // in place.
        ASSERT_TRUE(document.load_image(real));
        const QImage* kept = document.texture_image();
        const QString file = folder.filePath(QStringLiteral("skin.xml"));
        ASSERT_TRUE(skin_test::writeFile(file, "<!DOCTYPE SkinML><skin texture=\"" + QByteArray(name) + "\"/>"));
        EXPECT_TRUE(document.load_xml(file, true, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(document.texture_file_path(), QString());
        // The same image object stays, not a copy and not a null.
        EXPECT_EQ(document.texture_image(), kept);
        EXPECT_FALSE(document.load_xml(file, true, nullptr, nullptr, nullptr, true));
        // Loading the path directly is refused too, and not only when it is reached through a skin
        // file.
        EXPECT_FALSE(document.load_image(folder.filePath(QLatin1String(name))));
    }
}

TEST(SkinHostileFiles, NumbersAtTheEndOfTheIntRangeAreHeld)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("big.xml"));
    // Positive values written with a leading "+" are accepted as int. The doubled "++" under logo
    // is never checked here.
    ASSERT_TRUE(skin_test::writeFile(file, R"(<!DOCTYPE SkinML><skin width="2147483647" height="+2147483647"
        version="-2147483648"><preview-rect x="2147483647" y="-2147483648" width="2147483647" height="2147483647"/>
        <logo><pos x="+2147483647" y="++2147483647"/></logo></skin>)"));
    skin document;
    ASSERT_TRUE(document.load_xml(file, true, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(document.width(), 2147483647);
    EXPECT_EQ(document.height(), 2147483647);
    // This is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(document.version(), -2147483647 - 1);
    EXPECT_EQ(document.preview_rect().left(), 2147483647);
    // right() is left + width - 1. Here that is 2147483647 + 2147483647 - 1, which is past the int
    // range, and the expected result is held at 2147483647.
    EXPECT_EQ(document.preview_rect().right(), 2147483647);
    // bottom() is -2147483648 + 2147483647 - 1 = -2, which stays within range.
    EXPECT_EQ(document.preview_rect().bottom(), -2);
    const QString saved = folder.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(document.save_xml(saved));
    skin again;
    ASSERT_TRUE(again.load_xml(saved, true, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(again.preview_rect(), document.preview_rect());
    // The skin names no texture, so there is no preview picture.
    EXPECT_TRUE(again.getPreviewImage().isNull());
}

}  // namespace
