// The compiled-in pictures exist at the names and sizes the program uses.
#include "app/pictures/pictures.h"

#include <QtCore/QSet>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// Loads every resource path the program uses and requires it to decode at its exact pixel size.
// ASSERT_FALSE ends the test at the first path that fails to load, so no size check runs on a null
// image.
TEST(Pictures, EveryPictureTheProgramNamesIsCompiledInAtItsSize)
{
    // An unnamed struct local to the test, holding one path and the width and height expected for
    // it.
    const struct {
        const char* path;
        int width;
        int height;
    } required[] = {
        {":/main/res/splashscreen.png", 400, 300},
        {":/closeDialog/res/btn_normal.png", 75, 23},
        {":/closeDialog/res/btn_disabled.png", 75, 23},
        {":/closeDialog/res/btn_hover.png", 75, 23},
        {":/closeDialog/res/btn_pressed.png", 75, 23},
        {":/closeDialog/res/warning_sign.png", 48, 48},
        {":/encodeOptions/res/info_icon.png", 33, 33},
        {":/sampler/checkbox_normal_settings.png", 15, 15},
        {":/sampler/checkbox_selected_settings.png", 15, 15},
        {":/sampler/btn_ok_nornal_settings.png", 75, 75},
        {":/sampler/btn_ok_over_settings.png", 75, 75},
        {":/sampler/btn_ok_pressed_settings.png", 75, 75},
        {":/about/res/logo.png", 200, 100},
        {":/about/res/bg-logo.png", 480, 160},
        {":/sampler/btn_cancel_nornal_settings.png", 65, 65},
        {":/sampler/btn_cancel_over_settings.png", 65, 65},
        {":/sampler/rating_star.png", 8, 8},
        {":/sampler/advisor0.png", 20, 20},
        {":/sampler/advisor20.png", 20, 20},
        {":/sampler/advisor40.png", 20, 20},
        {":/sampler/advisor60.png", 20, 20},
        {":/sampler/advisor80.png", 20, 20},
        {":/sampler/advisor100.png", 20, 20},
        {":/sampler/btn_browse_normal_settings.png", 22, 22},
        {":/sampler/btn_browse_over_settings.png", 22, 22},
        {":/sampler/btn_browse_pressed_settings.png", 22, 22},
        {":/sampler/add_normal_settings.png", 26, 26},
        {":/sampler/add_over_settings.png", 26, 26},
        {":/sampler/add_pressed_settings.png", 26, 26},
        {":/sampler/remove_normal_settings.png", 26, 26},
        {":/sampler/remove_over_settings.png", 26, 26},
        {":/sampler/remove_pressed_settings.png", 26, 26},
        {":/sampler/scroll_bgnd.png", 14, 40},
        {":/sampler/scroll_thumb.png", 14, 40},
        {":/sampler/h_scroll_bgnd.png", 40, 14},
        {":/sampler/arrow_combo_settings.png", 12, 8},
        {":/sampler/btn_disabled_settings.png", 65, 65},
        // The library browser's buttons, search row, tree arrows and headers.
        {":/sampler/extend_library_normal.png", 32, 32},
        {":/sampler/extend_library_hover.png", 32, 32},
        {":/sampler/extend_library_pressed.png", 32, 32},
        {":/sampler/favorite_normal.png", 32, 32},
        {":/sampler/favorite_disabled.png", 32, 32},
        {":/sampler/favorite_hover.png", 32, 32},
        {":/sampler/favorite_pressed.png", 32, 32},
        {":/sampler/create_plst_normal.png", 32, 32},
        {":/sampler/create_plst_hover.png", 32, 32},
        {":/sampler/create_plst_pressed.png", 32, 32},
        {":/sampler/clear_played_normal.png", 32, 32},
        {":/sampler/clear_played_disabled.png", 32, 32},
        {":/sampler/clear_played_hover.png", 32, 32},
        {":/sampler/clear_played_pressed.png", 32, 32},
        {":/sampler/playlist_mgmt_normal.png", 32, 32},
        {":/sampler/playlist_mgmt_hover.png", 32, 32},
        {":/sampler/playlist_mgmt_pressed.png", 32, 32},
        {":/sampler/playlist_party_nomal.png", 32, 32},
        {":/sampler/playlist_party_over.png", 32, 32},
        {":/sampler/playlist_party_pressed.png", 32, 32},
        {":/sampler/library_mgr_nomal.png", 32, 32},
        {":/sampler/library_mgr_hover.png", 32, 32},
        {":/sampler/library_mgr_pressed.png", 32, 32},
        {":/sampler/stop_analyze_normal.png", 32, 32},
        {":/sampler/stop_analyze_disabled.png", 32, 32},
        {":/sampler/stop_analyze_over.png", 32, 32},
        {":/sampler/stop_analyze_pressed.png", 32, 32},
        {":/sampler/clear_search_txt_normal.png", 9, 9},
        {":/sampler/clear_search_txt_over.png", 9, 9},
        {":/sampler/clear_search_txt_pressed.png", 9, 9},
        {":/sampler/search2.png", 9, 9},
        {":/sampler/searchOver.png", 9, 9},
        {":/sampler/searchPressed.png", 9, 9},
        {":/sampler/arrow_closed.png", 9, 9},
        {":/sampler/arrow_open.png", 9, 9},
        {":/sampler/search_box_bgnd.png", 105, 18},
        {":/sampler/h_scroll_thumb.png", 6, 12},
        {":/sampler/header_bgnd.png", 32, 16},
        // The step arrows of the effects editor's value pop-up.
        {":/sampler/vscroll_up_arrow.png", 7, 7},
        {":/sampler/vscroll_down_arrow.png", 7, 7},
        // The recording upload dialog's window icon, read by its content.
        {":/sampler/res/sc-upload.ico", 32, 32},
    };
    // Each entry is checked on its own. The path is streamed into the failure message so a failure
    // names the picture.
    for (const auto& picture : required) {
        // A path starting with ":/" is read from Qt's compiled-in resources. A missing or
        // undecodable file gives a null image.
        const QImage image(QString::fromLatin1(picture.path));
        ASSERT_FALSE(image.isNull()) << picture.path;
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.path;
    }
}

// Goes over every entry of the picture index. No path may appear twice, each must load at the
// width and height the index gives, and each must have more than two distinct pixel values. One
// listed picture is exempt from the last check.
TEST(Pictures, TheIndexMatchesTheResourcesAndNoPictureIsBlank)
{
    // Paths seen so far, used to catch a second index entry that repeats a path.
    QSet<QString> paths;
    for (const dj::pictures::Picture& picture : dj::pictures::all()) {
        const QString path = QString::fromLatin1(picture.path);
        EXPECT_FALSE(paths.contains(path)) << picture.path;
        paths.insert(path);
        // Converting to ARGB32 makes every pixel a full QRgb that includes alpha, so transparent
        // and opaque pixels of the same colour count as different values.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << picture.path;
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.path;
        // Collects every distinct pixel value. A 32 by 32 picture reads 1024 pixels.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        // The pitch range button's picture is clear on purpose: the range text shows through it.
        if (path != QStringLiteral(":/ResSkin/res/res_skin/buttons/2d_pitch_range_normal.png")) {
            // With at most two values, such as one flat colour or one colour on a clear
            // background, the picture counts as blank.
            EXPECT_GT(colours.size(), 2) << picture.path;
        }
    }
    // The splash is opaque everywhere: the screen never shows through it.
    const QImage splash = QImage(QStringLiteral(":/main/res/splashscreen.png")).convertToFormat(QImage::Format_ARGB32);
    // Starts true and turns false at the first pixel whose alpha is below 255. Once false, it
    // stays false for the rest of the scan.
    bool opaque = true;
    for (int y = 0; y < splash.height(); ++y) {
        for (int x = 0; x < splash.width(); ++x)
            opaque = opaque && qAlpha(splash.pixel(x, y)) == 255;
    }
    EXPECT_TRUE(opaque);
}

} // namespace
