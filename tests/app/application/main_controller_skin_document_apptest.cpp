// The controller's XML skin document: new_document() replaces it by an empty
// one without texture, the start-up's first step turns the skinable look off
// unless the document has a texture, and the "Loading UI..." step and the
// shut-down delete it.
#include "main_controller_test_support.h"

#include "skinxml/skin.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace orvane::test::controller {
namespace {

using ControllerSkinDocument = ControllerTest;

TEST_F(ControllerSkinDocument, ANewDocumentIsEmptyAndReplacesTheFormerOne)
{
    dj::main::MainController& c = make();
    EXPECT_EQ(c.skin_document(), nullptr);

    c.new_document();
    QPointer<dj::model::skin> first = c.skin_document();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->texture_image(), nullptr);
    EXPECT_EQ(first->texture_file_path(), QString());
    EXPECT_EQ(first->root_node().child_count(), 0);

    c.new_document();
    EXPECT_FALSE(first);
    ASSERT_NE(c.skin_document(), nullptr);
    EXPECT_EQ(c.skin_document()->texture_image(), nullptr);
    EXPECT_EQ(c.skin_document()->root_node().child_count(), 0);

    QPointer<dj::model::skin> last = c.skin_document();
    controller.reset();
    EXPECT_FALSE(last);
}

// Starts a controller that holds a new document, with a texture read into
// it when `withTexture`; the setting "use-skinable-ui" after the start-up.
QString startWithDocument(dj::main::MainController& c, bool withTexture)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("texture.png"));
    QImage texture(2, 2, QImage::Format_ARGB32);
    texture.fill(Qt::blue);
    EXPECT_TRUE(texture.save(picture));

    store()->set_property(dj::SETTINGS_skin, QStringLiteral("use-skinable-ui"), QStringLiteral("yes"));
    c.new_document();
    if (withTexture) {
        EXPECT_TRUE(c.skin_document()->load_image(picture));
    }
    QPointer<dj::model::skin> document = c.skin_document();
    EXPECT_TRUE(c.show());
    EXPECT_TRUE(c.main_window());
    // The "Loading UI..." step deleted the document.
    EXPECT_FALSE(document);
    EXPECT_EQ(c.skin_document(), nullptr);
    return setting(dj::SETTINGS_skin, QStringLiteral("use-skinable-ui"));
}

TEST_F(ControllerSkinDocument, TheStartUpTurnsTheSkinableLookOffForADocumentWithoutTexture)
{
    EXPECT_EQ(startWithDocument(make(), false), QStringLiteral("no"));
}

TEST_F(ControllerSkinDocument, TheStartUpKeepsTheSkinableLookForADocumentWithATexture)
{
    EXPECT_EQ(startWithDocument(make(), true), QStringLiteral("yes"));
}

}  // namespace
}  // namespace orvane::test::controller
