// The browser's picture button: its size comes from the normal picture, and
// its look is the four pictures' style sheet alone.
#include "ui/browser/icon_button.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace browser_test {
namespace {

// A picture of one colour written into `folder`; its path.
QString solidPicture(const QTemporaryDir& folder, const QString& name, QSize size, QColor colour)
{
    // ASSERT_* cannot be used in a function that returns a value, so the save is checked with
    // EXPECT_TRUE and the path is still returned when saving fails.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST(IconButton, TakesItsSizeFromTheNormalPictureAndDrawsEachStateFromItsOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each picture gets its own size and colour, so the size hint and every sampled pixel can only
    // match the picture they came from. For example, the 50 by 50 disabled picture must not change
    // the 32 by 24 hint.
    const QColor normalColour(0x20, 0x80, 0x30), disabledColour(0x80, 0x20, 0x20);
    const QString normal = solidPicture(folder, QStringLiteral("normal.png"), QSize(32, 24), normalColour);
    const QString disabled = solidPicture(folder, QStringLiteral("disabled.png"), QSize(50, 50), disabledColour);
    const QString hover = solidPicture(folder, QStringLiteral("hover.png"), QSize(7, 9), Qt::blue);
    const QString pressed = solidPicture(folder, QStringLiteral("pressed.png"), QSize(64, 10), Qt::yellow);

    IconButton button(normal, disabled, hover, pressed);
    EXPECT_EQ(button.sizeHint(), QSize(32, 24));
    button.resize(button.sizeHint());
    // Grabs anew on each call so the sample follows the current enabled state; (16, 12) is the
    // centre of the 32 by 24 button.
    auto centre = [&button] { return button.grab().toImage().pixelColor(16, 12); };
    EXPECT_EQ(centre(), normalColour);
    button.setEnabled(false);
    EXPECT_EQ(centre(), disabledColour);

    // No disabled picture: a disabled button shows none of the pictures.
    IconButton bare(normal, QString(), hover, pressed);
    bare.resize(32, 24);
    bare.setEnabled(false);
    const QColor shown = bare.grab().toImage().pixelColor(16, 12);
    // With an empty disabled path the disabled state names no file. The centre then matches
    // neither the disabled colour nor the normal picture, whose border-image the disabled rule
    // replaces.
    EXPECT_NE(shown, disabledColour);
    EXPECT_NE(shown, normalColour);

    // A normal picture that cannot be read: no size.
    const IconButton unreadable(folder.filePath(QStringLiteral("missing.png")), disabled, hover, pressed);
    // The size hint follows only the normal picture. A path with no file behind it gives 0 by 0,
    // even though the other three pictures load.
    EXPECT_EQ(unreadable.sizeHint(), QSize(0, 0));
}

TEST(IconButton, TheStyleSheetNamesTheFourPicturesAndHidesTheMenuArrow)
{
    // The empty disabled path appears as an empty `url()` in the disabled rule of the expected
    // sheet.
    const IconButton button(QStringLiteral(":/sampler/stop_analyze_normal.png"), QString(),
                            QStringLiteral(":/sampler/stop_analyze_over.png"),
                            QStringLiteral(":/sampler/stop_analyze_pressed.png"));
    EXPECT_EQ(button.styleSheet(),
              QStringLiteral("QToolButton {border-image:url(:/sampler/stop_analyze_normal.png);}"
                             "QToolButton:disabled {border-image:url();}"
                             "QToolButton:hover {border-image:url(:/sampler/stop_analyze_over.png);}"
                             "QToolButton:pressed {border-image:url(:/sampler/stop_analyze_pressed.png);}"
                             "QToolButton::menu-indicator{background: transparent;}"));
    // The hint again comes from the normal picture, here the resource `stop_analyze_normal.png`.
    EXPECT_EQ(button.sizeHint(), QSize(32, 32));
    // No text and no icon are set, so the style sheet's border-images alone give the button its
    // look.
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.icon().isNull());
}

}  // namespace
}  // namespace browser_test
