// The skin's own element: its attributes read, written, listed and set, the
// texture beside the skin file, and the preview picture.
#include "skin_test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using dj::model::skin;

class SkinRoot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // A skin file holding `top` (the <skin> element with its content).
    QString skinFile(const QByteArray& top, const QString& name = QStringLiteral("skin.xml"))
    {
        const QString file = path(name);
        EXPECT_TRUE(skin_test::writeFile(file, "<!DOCTYPE SkinML>\n" + top));
        return file;
    }

    // A 4 x 4 texture whose pixels all differ.
    QString texture(const QString& name = QStringLiteral("tex.png"))
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        // Red is x * 60 and green is y * 60, giving 0, 60, 120 or 180 each, so every pixel differs
        // and a compared pixel pins down the exact offset.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, qRgba(x * 60, y * 60, 7, 255));
        EXPECT_TRUE(image.save(path(name)));
        return path(name);
    }

    QTemporaryDir m_folder;
};

TEST_F(SkinRoot, ANewDocumentListsItsDefaults)
{
    skin document;
    // The indices used below follow `names`: 0 title, 3 version, 4 width, 5 height, 6 resizable, 7
    // preview-rect, 8 the first deck colour.
    const QList<dj::editor::ed_control_atribute> records = document.get_all_atributes();
    const QStringList names = {QStringLiteral("title"),     QStringLiteral("texture"),      QStringLiteral("author"),
                               QStringLiteral("version"),   QStringLiteral("width"),        QStringLiteral("height"),
                               QStringLiteral("resizable"), QStringLiteral("preview-rect"), QStringLiteral("deck1-default-color"),
                               QStringLiteral("deck2-default-color")};
    ASSERT_EQ(records.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(records[i].name, names[i]);
    EXPECT_EQ(records[0].value, QVariant(QString()));
    EXPECT_EQ(records[3].value, QVariant(0));
    EXPECT_EQ(records[4].value, QVariant(500));
    EXPECT_EQ(records[5].value, QVariant(300));
    EXPECT_EQ(records[6].value, QVariant(true));
    EXPECT_EQ(records[7].value.toRect(), QRect());
    EXPECT_EQ(records[8].value_type, int(QMetaType::QColor));
    EXPECT_FALSE(records[8].value.value<QColor>().isValid());
    // The geometry stays empty although the listed width and height are 500 and 300.
    EXPECT_EQ(document.get_geometry(), QRect(0, 0, 0, 0));
    // A skin document cannot be copied; copy() gives null.
    EXPECT_EQ(document.copy(), nullptr);
    document.add_ref();
    document.release();
    // This is one release more than add_ref, on a document that lives on the stack.
    document.release();  // the owner keeps the document
    // The root node's element is the document itself.
    EXPECT_EQ(document.root_node().element(), &document);
    EXPECT_TRUE(document.root_node().is_root());
}

TEST_F(SkinRoot, AttributesReadAsTheirRulesSay)
{
    struct Case {
        const char* top;
        int width;
        int height;
        bool resizable;
    };
    // In these cases width and height are 0 when absent or unreadable, and 2147483648 overflows to
    // 0. Only the exact text "no" clears resizable: "No", "false" and " no" leave it true. A top
    // element of another name is still read.
    const Case cases[] = {
        {R"(<skin/>)", 0, 0, true},
        {R"(<skin width="640" height="x" resizable="no"/>)", 640, 0, false},
        {R"(<skin resizable="No"/>)", 0, 0, true},
        {R"(<skin resizable="false"/>)", 0, 0, true},
        {R"(<skin resizable=" no"/>)", 0, 0, true},
        {R"(<other width="9" height="2147483648"/>)", 9, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        skin document;
        ASSERT_TRUE(document.load_xml(skinFile(c.top), false, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(document.width(), c.width);
        EXPECT_EQ(document.height(), c.height);
        EXPECT_EQ(document.resizable(), c.resizable);
        // The geometry stays empty whatever width the file gives.
        EXPECT_EQ(document.get_geometry(), QRect(0, 0, 0, 0));
    }
}

TEST_F(SkinRoot, WrittenAttributesReadBack)
{
    skin document;
    document.set_atribute(QStringLiteral("resizable"), false);
    document.set_atribute(QStringLiteral("title"), QStringLiteral("T"));
    document.set_atribute(QStringLiteral("preview-rect"), QRect(2, 3, 4, 5));
    document.set_atribute(QStringLiteral("deck1-default-color"), QColor(1, 2, 3));
    const QString saved = path(QStringLiteral("saved.xml"));
    ASSERT_TRUE(document.save_xml(saved));

    QDomDocument written;
    ASSERT_TRUE(written.setContent(skin_test::readFile(saved)));
    const QDomElement top = written.documentElement();
    // A false resizable is written as "no", colours as #rrggbb, and an unset deck colour as
    // "#000000". The default width of 500 is written too.
    EXPECT_EQ(top.attribute(QStringLiteral("resizable")), QStringLiteral("no"));
    EXPECT_EQ(top.attribute(QStringLiteral("deck1-default-color")), QStringLiteral("#010203"));
    EXPECT_EQ(top.attribute(QStringLiteral("deck2-default-color")), QStringLiteral("#000000"));
    EXPECT_EQ(top.attribute(QStringLiteral("width")), QStringLiteral("500"));

    skin again;
    ASSERT_TRUE(again.load_xml(saved, false, nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(again.resizable());
    EXPECT_EQ(again.title(), QStringLiteral("T"));
    EXPECT_EQ(again.preview_rect(), QRect(2, 3, 4, 5));
    // deck_color(0) reads the "deck1-default-color" attribute.
    EXPECT_EQ(again.deck_color(0), QColor(1, 2, 3));
}

TEST_F(SkinRoot, SettingAttributesConvertsTheirValues)
{
    skin document;
    // A text value is parsed as a colour name.
    document.set_atribute(QStringLiteral("deck2-default-color"), QStringLiteral("red"));
    EXPECT_EQ(document.deck_color(1), QColor(Qt::red));
    document.set_atribute(QStringLiteral("deck2-default-color"), 12);
    document.set_atribute(QStringLiteral("deck2-default-color"), QStringLiteral("no colour"));
    // Neither an integer nor a text that names no colour changes the colour; it stays red. The
    // first deck's colour is untouched.
    EXPECT_EQ(document.deck_color(1), QColor(Qt::red));
    EXPECT_FALSE(document.deck_color(0).isValid());

    // Attribute names match exactly, so "Title" sets nothing.
    document.set_atribute(QStringLiteral("Title"), QStringLiteral("x"));
    EXPECT_EQ(document.title(), QString());
    // A version that is not a number becomes 0.
    document.set_atribute(QStringLiteral("version"), QStringLiteral("abc"));
    EXPECT_EQ(document.version(), 0);
    document.set_atribute(QStringLiteral("width"), 321);
    EXPECT_EQ(document.width(), 321);

    // The texture attribute is a text: nothing is looked for or read.
    QSignalSpy imageChanged(&document, &skin::image_changed);
    document.set_atribute(QStringLiteral("texture"), texture());
    EXPECT_EQ(document.texture(), path(QStringLiteral("tex.png")));
    EXPECT_EQ(document.texture_file_path(), QString());
    EXPECT_EQ(document.texture_image(), nullptr);
    EXPECT_EQ(imageChanged.count(), 0);
}

TEST_F(SkinRoot, TheTextureLiesBesideTheSkinFile)
{
    texture();
    skin document;
    QSignalSpy imageChanged(&document, &skin::image_changed);
    ASSERT_TRUE(document.load_xml(skinFile(R"(<skin texture="tex.png"/>)"), false, nullptr, nullptr, nullptr, false));
    // The expected path joins the folder and the name with "//". The comparison is exact, so the
    // double slash is part of the result.
    EXPECT_EQ(document.texture_file_path(), QFileInfo(path(QStringLiteral("skin.xml"))).absolutePath() +
                                                 QStringLiteral("//tex.png"));
    ASSERT_NE(document.texture_image(), nullptr);
    const QImage* kept = document.texture_image();
    // One image_changed for the texture read during the load.
    EXPECT_EQ(imageChanged.count(), 1);

    // A texture that is missing: a header-only load says so, empties the
    // tree and emits nothing; the image stays.
    const QString missing = skinFile(R"(<skin texture="gone.png"><logo/></skin>)", QStringLiteral("missing.xml"));
    // A full load with a missing texture still succeeds and builds the tree.
    ASSERT_TRUE(document.load_xml(missing, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(document.root_node().child_count(), 1);
    QSignalSpy changed(&document, &skin::changed);
    EXPECT_FALSE(document.load_xml(missing, false, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(document.root_node().child_count(), 0);
    EXPECT_EQ(document.texture_file_path(), QString());
    EXPECT_EQ(document.texture_image(), kept);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(imageChanged.count(), 1);

    // Header-only mode stays: a texture is then only recorded.
    EXPECT_TRUE(document.load_image(path(QStringLiteral("tex.png"))));
    EXPECT_EQ(document.texture_image(), kept);
    EXPECT_EQ(imageChanged.count(), 1);
}

TEST_F(SkinRoot, AnEmptyTexturePathKeepsTheImage)
{
    skin document;
    QSignalSpy imageChanged(&document, &skin::image_changed);
    // texture() writes the file and returns its path, which is loaded here.
    ASSERT_TRUE(document.load_image(texture()));
    const QImage* kept = document.texture_image();
    // An empty path fails, sends no signal and keeps the image.
    EXPECT_FALSE(document.load_image(QString()));
    EXPECT_EQ(document.texture_file_path(), QString());
    EXPECT_EQ(document.texture_image(), kept);

    // A file that is no image: the old image is gone, the new one null.
    const QString notImage = path(QStringLiteral("text.png"));
    ASSERT_TRUE(skin_test::writeFile(notImage, "not a picture"));
    EXPECT_FALSE(document.load_image(notImage));
    EXPECT_EQ(document.texture_file_path(), notImage);
    ASSERT_NE(document.texture_image(), nullptr);
    EXPECT_TRUE(document.texture_image()->isNull());
    // The two signals come from the first image and from the file that is no image; the empty path
    // sent none.
    EXPECT_EQ(imageChanged.count(), 2);
}

TEST_F(SkinRoot, ThePreviewIsThePartOfTheTextureInItsRectangle)
{
    skin fresh;
    QSignalSpy freshChanged(&fresh, &skin::image_changed);
    // Asking a fresh document for its preview gives a null image and sends no signal.
    EXPECT_TRUE(fresh.getPreviewImage().isNull());
    EXPECT_EQ(freshChanged.count(), 0);

    const QString image = texture();
    skin document;
    ASSERT_TRUE(document.load_xml(
        skinFile(R"(<skin texture="tex.png"><preview-rect x="1" y="1" width="2" height="2"/></skin>)"), false,
        nullptr, nullptr, nullptr, true));
    // The header-only load did not read the texture, yet getPreviewImage below still gets the
    // pixels from tex.png.
    EXPECT_EQ(document.texture_image(), nullptr);
    const QImage preview = document.getPreviewImage();
    ASSERT_EQ(preview.size(), QSize(2, 2));
    // The rectangle starts at (1, 1), so preview pixel (0, 0) is texture pixel (1, 1), and (1, 1)
    // is (2, 2).
    EXPECT_EQ(preview.pixel(0, 0), QImage(image).pixel(1, 1));
    EXPECT_EQ(preview.pixel(1, 1), QImage(image).pixel(2, 2));
    EXPECT_TRUE(document.header_only());
}

}  // namespace
