// The views' picture cache over the bench's sample drawings.
#include "ui/support/views_bench.h"

#include "ui/elements/picture_cache.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::views::sampleButtonColour;
using orvane::test::views::sampleButtonPath;

// Each state's sample picture is loaded twice, and both loads must hand back the same decoded
// pixel buffer.
TEST(PictureCache, DecodesEachPictureOnceAsSharedPremultipliedCopies)
{
    for (const char* state :
         {"normal", "hover", "pressed", "selected", "selected_hover", "selected_pressed", "custom"}) {
        SCOPED_TRACE(state);
        const QString path = sampleButtonPath(QString::fromUtf8(state));
        // The bench's sample path must be the same string that skinPicturePath builds from the
        // prefix and the state's file name.
        EXPECT_EQ(path, dj::view::skinPicturePath(QStringLiteral("test/button_"), QString::fromUtf8(state) + ".png"));
        const QImage first = dj::view::loadPicture(path);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), QSize(40, 20));
        EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(first.pixelColor(20, 10), sampleButtonColour(QString::fromUtf8(state)));
        const QImage second = dj::view::loadPicture(path);
        // constBits on a const QImage does not detach, so equal pointers mean both loads share one
        // cached image and no second decode happened.
        EXPECT_EQ(first.constBits(), second.constBits()) << "one decoded copy, shared";
    }
}

TEST(PictureCache, MissingPictureIsNull)
{
    EXPECT_TRUE(dj::view::loadPicture(dj::view::skinPicturePath(QStringLiteral("no_such"), "_normal.png")).isNull());
    // An empty path gives a null image rather than a failure.
    EXPECT_TRUE(dj::view::loadPicture(QString()).isNull());
    // A Qt resource path (":/") goes through the same loader and keeps the image's own size.
    EXPECT_TRUE(dj::view::loadPicture(QStringLiteral(":/main/res/splashscreen.png")).size() == QSize(400, 300));
}

}  // namespace
