// The logo view: its fixed size from the picture and where it draws it.
#include "ui/support/views_bench.h"

#include "ui/elements/logo_view.h"

#include <gtest/gtest.h>

namespace {

using dj::view::logo_view;

TEST(LogoView, TakesThePictureSizeAndDrawsItAtTheCorner)
{
    QWidget stage;
    stage.setStyleSheet(QStringLiteral("background: black"));
    // Each descriptor must yield the same view, showing that fields after the first semicolon
    // leave the size and the drawing unchanged.
    for (const char* descriptor : {"test/logo", "test/logo;ignored;9"}) {
        SCOPED_TRACE(descriptor);
        logo_view view(&stage, QString::fromLatin1(descriptor));
        EXPECT_EQ(view.minimumSize(), QSize(104, 25));
        EXPECT_EQ(view.maximumSize(), QSize(104, 25));
        // Minimum and maximum both equal the picture size, so a resize to 200 x 100 is clamped
        // back to 104 x 25.
        view.resize(200, 100);
        EXPECT_EQ(view.size(), QSize(104, 25));
        const QImage shot = view.grab().toImage();
        // Opposite corners (0,0) and (103,24) must both carry the picture colour, so the picture
        // covers the whole widget from its top-left corner.
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x32, 0x64, 0xc8));
        EXPECT_EQ(shot.pixelColor(103, 24), QColor(0x32, 0x64, 0xc8));
    }
}

TEST(LogoView, AMissingPictureGivesAnEmptyWidget)
{
    QWidget stage;
    logo_view view(&stage, QStringLiteral("test/no_such_logo"));
    EXPECT_TRUE(view.picture().isNull());
    EXPECT_EQ(view.minimumSize(), QSize(0, 0));
    EXPECT_EQ(view.maximumSize(), QSize(0, 0));
}

}  // namespace
