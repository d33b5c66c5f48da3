// Reading and writing skin files: every kind of the vocabulary, unknown and
// older tags, the panel records, the skin settings, the signals, the text
// of a saved file and its reading back.
#include "skin_test_files.h"

#include "app/base/settings_manager.h"
#include "support/file_size_limit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using dj::model::skin;

// Holds one of each element tag, a non-ASCII title and author, and the misspelt "pannel", which
// reads as a panel. Of the panel's four children only one button reaches the tree. The comment and
// the unknown tag with its logo do not.
const char kEveryKind[] = R"(<!DOCTYPE SkinML>
<skin title="Nächte — 夜 ✓" texture="tex.png" author="Zoë" version="3" width="800" height="600" resizable="no"
      deck1-default-color="#ff0000" deck2-default-color="blue">
 <preview-rect x="1" y="1" width="2" height="2"/>
 <logo id="logo1"/>
 <button group="G" pannel="P"><size width="1" height="1"/></button>
 <slider/>
 <slider2d/>
 <browser/>
 <rhythm/>
 <songpos/>
 <scratch/>
 <textzone/>
 <visual/>
 <dropzone/>
 <grabzone/>
 <pannel id="P"><button/><Button><logo/></Button><unknown><logo/></unknown><!-- a note --></pannel>
 <group id="G"/>
 <skin><logo/></skin>
</skin>
)";

// Entries with a leading space are the children of the panel and of the nested skin. The other
// entries are direct children of the root.
const QStringList kEveryKindTree = {
    QStringLiteral("logo"),     QStringLiteral("button"),   QStringLiteral("slider"),   QStringLiteral("slider2d"),
    QStringLiteral("browser"),  QStringLiteral("rhythm"),   QStringLiteral("songpos"),  QStringLiteral("scratch"),
    QStringLiteral("textzone"), QStringLiteral("visual"),   QStringLiteral("dropzone"), QStringLiteral("grabzone"),
    QStringLiteral("panel"),    QStringLiteral(" button"),  QStringLiteral("group"),    QStringLiteral("skin"),
    QStringLiteral(" logo"),
};

class SkinDocument : public ::testing::Test {
protected:
    // Each test starts from a 4 by 4 texture, tex.png, and skin.xml holding kEveryKind, both in
    // its own temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QImage texture(4, 4, QImage::Format_ARGB32);
        texture.fill(Qt::green);
        ASSERT_TRUE(texture.save(path(QStringLiteral("tex.png"))));
        ASSERT_TRUE(skin_test::writeFile(path(QStringLiteral("skin.xml")), kEveryKind));
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    static QString setting(const char* key)
    {
        return dj::settings_manager::instance()->get_property(dj::SETTINGS_skin, QLatin1String(key));
    }
    static void setSetting(const char* key, const QString& value)
    {
        dj::settings_manager::instance()->set_property(dj::SETTINGS_skin, QLatin1String(key), value);
    }

    QTemporaryDir m_folder;
};

TEST_F(SkinDocument, AFileOfEveryKindLoadsIntoItsTree)
{
    skin document;
    QSignalSpy changed(&document, &skin::changed);
    QSignalSpy imageChanged(&document, &skin::image_changed);
    // The second argument false lets the load update the skin settings. The three null pointers
    // ask for no error text, line or column. Each load emits changed and image_changed once.
    ASSERT_TRUE(document.load_xml(path(QStringLiteral("skin.xml")), false, nullptr, nullptr, nullptr, false));

    EXPECT_EQ(skin_test::dump(document.root_node()), kEveryKindTree);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(imageChanged.count(), 1);
    EXPECT_FALSE(document.is_loading());
    EXPECT_EQ(document.title(), QStringLiteral("Nächte — 夜 ✓"));
    EXPECT_EQ(document.skin_file_path(), path(QStringLiteral("skin.xml")));
    ASSERT_NE(document.texture_image(), nullptr);
    EXPECT_EQ(document.texture_image()->size(), QSize(4, 4));
    // Index 12 is the panel read from "pannel". Index 14 is the nested skin, which has no element.
    EXPECT_EQ(document.root_node().child(12).kind(), dj::ELEMENT_panel);
    EXPECT_EQ(document.root_node().child(14).kind(), dj::ELEMENT_skin);
    EXPECT_EQ(document.root_node().child(14).element(), nullptr);

    // One record per element that names an id, a group or a panel.
    ASSERT_EQ(document.panel_list().size(), 4u);
    // The logo's id, the button's group and panel, the panel's id and the group's id each give a
    // record. Records follow document order and point at their nodes.
    const auto& records = document.panel_list();
    EXPECT_EQ(records[0]->id, QStringLiteral("logo1"));
    EXPECT_EQ(records[0]->node, &document.root_node().child(0));
    EXPECT_EQ(records[1]->group, QStringLiteral("G"));
    EXPECT_EQ(records[1]->panel, QStringLiteral("P"));
    EXPECT_EQ(records[1]->node, &document.root_node().child(1));
    EXPECT_EQ(records[2]->id, QStringLiteral("P"));
    EXPECT_EQ(records[2]->node, &document.root_node().child(12));
    EXPECT_EQ(records[3]->id, QStringLiteral("G"));
    EXPECT_EQ(records[3]->node, &document.root_node().child(13));

    // A second load starts the records afresh.
    ASSERT_TRUE(document.load_xml(path(QStringLiteral("skin.xml")), false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(document.panel_list().size(), 4u);
    EXPECT_EQ(document.panel_list()[0]->node, &document.root_node().child(0));
    EXPECT_EQ(changed.count(), 2);

    // Outside a load, an insertion is announced, also one without element.
    dj::model::element_node* added = document.add_control(dj::ELEMENT_skin, &document.root_node());
    EXPECT_EQ(&document.root_node().child(0), added);
    EXPECT_EQ(added->element(), nullptr);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SkinDocument, TheSkinSettingsFollowTheFileRead)
{
    const QString first = path(QStringLiteral("skin.xml"));
    const QString other = path(QStringLiteral("other.xml"));
    ASSERT_TRUE(QFile::copy(first, other));
    setSetting("last-skin-xml", QString());
    setSetting("visible-panels", QStringLiteral("P"));

    // A load with false records the file as the last skin. It clears visible-panels only when the
    // file differs from the one already recorded. A load with true changes neither setting: after
    // other.xml is read with true, first is still the last skin and "P" stays.
    skin document;
    ASSERT_TRUE(document.load_xml(first, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(setting("last-skin-xml"), first);
    EXPECT_EQ(setting("visible-panels"), QString());

    setSetting("visible-panels", QStringLiteral("P"));
    ASSERT_TRUE(document.load_xml(first, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(setting("visible-panels"), QStringLiteral("P"));

    ASSERT_TRUE(document.load_xml(other, true, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(setting("last-skin-xml"), first);
    EXPECT_EQ(setting("visible-panels"), QStringLiteral("P"));

    ASSERT_TRUE(document.load_xml(other, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(setting("last-skin-xml"), other);
    EXPECT_EQ(setting("visible-panels"), QString());
}

TEST_F(SkinDocument, ASavedFileIsIndentedUtf8WithoutDeclarationAndReadsBack)
{
    skin document;
    ASSERT_TRUE(document.load_xml(path(QStringLiteral("skin.xml")), false, nullptr, nullptr, nullptr, false));
    const QString saved = path(QStringLiteral("saved.xml"));
    ASSERT_TRUE(document.save_xml(saved));

    const QByteArray bytes = skin_test::readFile(saved);
    // The saved text starts with the doctype, has no XML declaration and indents by one space per
    // level. It writes "panel" in place of "pannel" and keeps the title's UTF-8 bytes.
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE SkinML>\n<skin ")) << bytes.left(80).toStdString();
    EXPECT_FALSE(bytes.contains("<?xml"));
    EXPECT_TRUE(bytes.contains("\n <logo/>\n"));
    // Panels and buttons write attributes of their own, in no fixed order.
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(
        QRegularExpression(QStringLiteral("\n <panel [^>]*>\n  <button [^>]*/>\n </panel>\n"))));
    EXPECT_TRUE(bytes.contains("\n <skin>\n  <logo/>\n </skin>\n"));
    EXPECT_TRUE(bytes.contains("\n <preview-rect "));
    EXPECT_FALSE(bytes.contains("pannel"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Nächte — 夜 ✓").toUtf8()));

    skin again;
    ASSERT_TRUE(again.load_xml(saved, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(skin_test::dump(again.root_node()), kEveryKindTree);
    EXPECT_EQ(again.title(), document.title());
    EXPECT_EQ(again.author(), QStringLiteral("Zoë"));
    EXPECT_EQ(again.version(), 3);
    EXPECT_EQ(again.width(), 800);
    EXPECT_FALSE(again.resizable());
    EXPECT_EQ(again.preview_rect(), QRect(1, 1, 2, 2));
    EXPECT_EQ(again.deck_color(0), QColor(Qt::red));
    EXPECT_EQ(again.deck_color(1), QColor(Qt::blue));
    // The group and panel names of the elements are not written (an id may be:
    // a drop zone always writes its own).
    for (const auto& record : again.panel_list()) {
        EXPECT_TRUE(record->group.isEmpty());
        EXPECT_TRUE(record->panel.isEmpty());
    }
}

TEST_F(SkinDocument, AFileIsReadInTheEncodingItDeclares)
{
    const QString latin1 = path(QStringLiteral("latin1.xml"));
    // "\xe9" is é in ISO-8859-1. The reader must honour the declared encoding to give "Café".
    ASSERT_TRUE(skin_test::writeFile(latin1, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                                        "<!DOCTYPE SkinML><skin title=\"Caf\xe9\"/>")));
    skin document;
    ASSERT_TRUE(document.load_xml(latin1, false, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(document.title(), QStringLiteral("Café"));
}

TEST_F(SkinDocument, AFailedWriteLeavesThePreviousFile)
{
    skin document;
    ASSERT_TRUE(document.load_xml(path(QStringLiteral("skin.xml")), false, nullptr, nullptr, nullptr, false));
    // A missing folder and a target that is itself a folder both fail. The folder must survive the
    // attempt.
    EXPECT_FALSE(document.save_xml(path(QStringLiteral("no folder/saved.xml"))));
    const QString folder = path(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(document.save_xml(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A disk that fills up during the write: the earlier file stays whole.
    const QString earlier = path(QStringLiteral("earlier.xml"));
    ASSERT_TRUE(skin_test::writeFile(earlier, "<!DOCTYPE SkinML><skin/>"));
    {
        // While the limit is active, writes past 200 bytes fail. The earlier file must still read
        // back with its old text. Once the limit's scope ends, the same save succeeds and writes
        // more than 200 bytes, which shows the limit was what stopped it.
        orvane::test::FileSizeLimit limit(200);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(document.save_xml(earlier));
    }
    EXPECT_EQ(skin_test::readFile(earlier), QByteArray("<!DOCTYPE SkinML><skin/>"));
    EXPECT_TRUE(document.save_xml(earlier));
    EXPECT_GT(skin_test::readFile(earlier).size(), 200);
}

TEST_F(SkinDocument, ABrokenFileLeavesTheDocumentAsItWas)
{
    skin document;
    ASSERT_TRUE(document.load_xml(path(QStringLiteral("skin.xml")), false, nullptr, nullptr, nullptr, false));
    const QString broken = path(QStringLiteral("broken.xml"));
    ASSERT_TRUE(skin_test::writeFile(broken, "<!DOCTYPE SkinML>\n<skin title=\"x\">\n <logo>\n</skin>\n"));
    QSignalSpy changed(&document, &skin::changed);
    QString text;
    int line = -1;
    int column = -1;
    EXPECT_FALSE(document.load_xml(broken, false, &text, &line, &column, false));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(line, 4);
    EXPECT_GT(column, 0);
    EXPECT_EQ(document.title(), QStringLiteral("Nächte — 夜 ✓"));
    EXPECT_EQ(document.skin_file_path(), path(QStringLiteral("skin.xml")));
    EXPECT_EQ(skin_test::dump(document.root_node()), kEveryKindTree);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(document.is_loading());
    // Null out-parameters are allowed.
    EXPECT_FALSE(document.load_xml(broken, false, nullptr, nullptr, nullptr, false));
}

}  // namespace
