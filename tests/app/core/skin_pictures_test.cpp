// The skin's compiled-in pictures: every set has exactly the states its
// buttons, sliders and views rely on (which button pictures exist decides
// whether a button is checkable), the knob frames turn as the dial should,
// and the transparent pictures let what lies beneath show.
#include "app/pictures/pictures.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ":/" prefix makes Qt read from the resource system, so every check below looks at pictures
// compiled into the test binary, not at files on disk.
const QString kRoot = QStringLiteral(":/ResSkin/res/res_skin/");

bool exists(const QString& name) { return QFile::exists(kRoot + name); }

// Converting every picture to ARGB32 gives all of them one pixel format, so alpha reads and QImage
// equality compare colours rather than storage formats. A missing file gives a null image of size
// 0 x 0, which then fails whichever size check follows.
QImage picture(const QString& name) { return QImage(kRoot + name).convertToFormat(QImage::Format_ARGB32); }

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    // Starts at 0, so two identical images give 0. The loops walk a's size and read b at the same
    // coordinates, so callers pass images of equal size; each caller compares a frame with a
    // mirrored copy of a frame already asserted to that size.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Each pixel contributes its worst channel, alpha included, so a difference only in
            // transparency counts as much as a colour difference.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(SkinPictures, EveryButtonSetHasExactlyItsStates)
{
    // These are the file-name suffixes. Each set is tried against all seven of them, so an extra
    // picture fails the test just as a missing one does.
    const QString N = QStringLiteral("normal"), H = QStringLiteral("hover"), P = QStringLiteral("pressed"),
                  S = QStringLiteral("selected"), SH = QStringLiteral("selected_hover"),
                  SP = QStringLiteral("selected_pressed"), C = QStringLiteral("custom");
    // One button's picture set: the base name, the states whose files must exist, and the size its
    // normal picture must have.
    struct Set {
        QString base;
        QStringList states;
        QSize size;
    };
    QList<Set> sets = {
        // window and mixer buttons
        {"2d_title_close", {N, H, S}, {18, 17}},
        {"2d_title_window", {N, H, S}, {18, 17}},
        {"2d_title_minimize", {N, H, S}, {18, 17}},
        {"close_mac", {N, H, P}, {12, 12}},
        {"maximize_mac", {N, H, P}, {12, 12}},
        {"minimize_mac", {N, H, P}, {12, 12}},
        {"2d_title_about", {N, H, S}, {18, 17}},
        {"2d_title_settings", {N, H, S}, {18, 17}},
        {"2d_filter_fader_button", {N, H, S}, {28, 28}},
        {"2d_equalizer_headphones", {N, H, S}, {30, 30}},
        {"2d_master_rec", {N, H, S, SH}, {32, 32}},
        // deck buttons
        {"2d_track_play", {N, H, S}, {76, 75}},
        {"2d_track_cue", {N, H, S}, {48, 48}},
        {"2d_track_cup", {N, H, S}, {48, 48}},
        {"2d_track_fx_1", {N, H, S, SH, SP}, {37, 37}},
        {"2d_track_fx_2", {N, H, S, SH, SP}, {37, 37}},
        {"2d_pitch_range", {N}, {30, 16}},
        {"2d_track_keylock_check_box", {N, H, S}, {15, 15}},
        {"2d_track_pitch_value_reset", {N, H, S}, {17, 16}},
        {"2d_track_pitch_value_remove", {N, H, S}, {17, 16}},
        {"2d_track_pitch_value_add", {N, H, S}, {17, 16}},
        {"2d_track_pitch_sync_both_decks", {N, H, S}, {35, 35}},
        {"2d_track_M", {N, H, S}, {24, 24}},
        {"loop_mode", {N, H, S}, {49, 29}},
        {"2d_track_loop_in", {N, H, S}, {25, 25}},
        {"2d_track_loop_out", {N, H, S}, {25, 25}},
        {"2d_track_loop_split", {N, H, S}, {25, 25}},
        {"2d_track_loop_easy", {N, H, S}, {25, 25}},
        {"2d_track_loop_back", {N, H, S}, {17, 16}},
        {"2d_track_loop_next", {N, H, S}, {17, 16}},
        {"2d_track_hotcue_add", {N, H, S}, {26, 26}},
        {"2d_track_hotcue_delete", {N, H, S}, {26, 26}},
        {"2d_track_hotcue_next", {N, H, S}, {24, 24}},
        {"2d_track_hotcue_back", {N, H, S}, {24, 24}},
        // sampler and sequencer
        {"2d_sampler_play", {N, H, S}, {55, 52}},
        {"2d_sampler_loop", {N, H, S}, {19, 19}},
        {"2d_sampler_rec", {N, H, S}, {15, 15}},
        {"2d_arranger_sequence_beat", {N, H, S, C}, {16, 16}},
        {"2d_song_sampler_substract", {N, H, P}, {30, 30}},
        {"2d_song_sampler_add", {N, H, P}, {30, 30}},
        {"2d_arranger_play", {N, H, S}, {62, 61}},
        {"2d_arranger_stop", {N, H, S}, {62, 61}},
        // tempo, beat grid, panel switches
        {"2d_song_bpm_set", {N, H, P}, {30, 30}},
        {"2d_song_bpm_reset", {N, H, P}, {30, 30}},
        {"2d_song_bpm_tap", {N, H, S}, {30, 30}},
        {"2d_song_bpm_multiply", {N, H, P}, {30, 30}},
        {"2d_song_bpm_divide", {N, P}, {30, 30}},  // its hover picture is "_over"
        {"2d_song_bpm_substract", {N, H, P}, {30, 30}},
        {"2d_song_bpm_add", {N, H, P}, {30, 30}},
        {"2d_song_bpm_left", {N, H, P}, {30, 30}},
        {"2d_song_bpm_right", {N, H, P}, {30, 30}},
        {"2d_song_bmp", {N, S}, {29, 34}},
        {"2d_song_A_deck_o", {N}, {42, 48}},
        {"2d_song_B_deck_o", {N}, {42, 48}},
        // effects, mixer, zoom, MIDI
        {"2d_effects_toggle_btn", {N, S}, {37, 10}},
        {"2d_effects_toggle_btn2", {N}, {37, 10}},
        {"2d_effects_arrow", {N}, {7, 7}},
        {"2d_song_zoom_in_rythm", {N}, {13, 13}},
        {"2d_song_zoom_out_rythm", {N}, {13, 13}},
        {"2d_titlebar_font_midi", {N, H, S}, {22, 20}},
    };
    // Each fixed loop length becomes its own set. For example, "1_32" gives
    // "2d_track_loop_fixed_1_32", with normal, hover and selected pictures at 28 x 25.
    for (const char* length : {"1_32", "1_16", "1_8", "1_4", "1_2", "1", "2", "4", "8", "16", "32", "64"})
        sets.append({QStringLiteral("2d_track_loop_fixed_") + QLatin1String(length), {N, H, S}, {28, 25}});
    // Hotcue numbers are not zero-padded: n = 7 gives "2d_track_hotcue_7". The range 1 to 32 is
    // pinned at both ends by the two checks after the loop.
    for (int n = 1; n <= 32; ++n)
        sets.append({QStringLiteral("2d_track_hotcue_%1").arg(n), {N, H, S}, {25, 24}});

    const QStringList all{N, H, P, S, SH, SP, C};
    for (const Set& set : sets) {
        for (const QString& state : all) {
            // For example, base "2d_master_rec" with state "selected_hover" gives
            // "buttons/2d_master_rec_selected_hover.png", which must exist, while
            // "buttons/2d_master_rec_pressed.png" must not.
            const QString name = QStringLiteral("buttons/%1_%2.png").arg(set.base, state);
            EXPECT_EQ(exists(name), set.states.contains(state)) << name.toStdString();
        }
        // Only the normal picture's size is checked. Every set lists normal, so this file must
        // exist for every base.
        EXPECT_EQ(picture(QStringLiteral("buttons/%1_normal.png").arg(set.base)).size(), set.size)
            << set.base.toStdString();
    }
    // Pictures that exist under names no button loads.
    for (const char* name : {"buttons/2d_song_bpm_divide_over.png", "buttons/2d_song_bmp_normal_o.png",
                             "buttons/2d_song_bmp_selected_o.png"})
        EXPECT_TRUE(exists(QString::fromLatin1(name))) << name;
    // No hotcue picture beyond 32 and none numbered 0, so the 32 sets built above are the whole
    // numbering.
    EXPECT_FALSE(exists(QStringLiteral("buttons/2d_track_hotcue_33_normal.png")));
    EXPECT_FALSE(exists(QStringLiteral("buttons/2d_track_hotcue_0_normal.png")));
}

TEST(SkinPictures, SlidersViewsAndPicturesHaveTheirFilesAndNoOthers)
{
    // Entries with present false carry an empty size that is never compared.
    const struct {
        const char* name;
        bool present;
        QSize size;
    } files[] = {
        // faders and range sliders: normal pictures only
        {"sliders/2d_level_slider_normal.png", true, {24, 84}},
        {"sliders/2d_level_slider_thumb_normal.png", true, {24, 12}},
        {"sliders/2d_track_pitch_slider_normal.png", true, {24, 108}},
        {"sliders/2d_track_pitch_slider_thumb_normal.png", true, {24, 12}},
        {"sliders/2d_equalizer_crossfader_slider_normal.png", true, {133, 26}},
        {"sliders/2d_equalizer_crossfader_slider_thumb_normal.png", true, {12, 24}},
        {"sliders/2d_effects_potentiometer_line_normal.png", true, {36, 8}},
        {"sliders/2d_effects_potentiometer_circle_normal.png", true, {7, 8}},
        {"sliders/2d_level_slider_selected.png", false, {}},
        {"sliders/2d_level_slider_thumb_hover.png", false, {}},
        {"sliders/2d_level_slider_thumb_pressed.png", false, {}},
        {"sliders/2d_track_pitch_slider_selected.png", false, {}},
        {"sliders/2d_equalizer_crossfader_slider_thumb_pressed.png", false, {}},
        {"sliders/2d_effects_potentiometer_circle_hover.png", false, {}},
        // song position
        {"wheel2/2d_track_wheel_position_normal.png", true, {174, 174}},
        {"wheel2/2d_track_wheel_position_selected.png", true, {174, 174}},
        {"wheel2/2d_track_wheel_position_mask.png", true, {174, 174}},
        {"wheel2/2d_track_wheel_position_hotcue.png", true, {15, 16}},
        {"misc/d2_track_songpos_indicator.png", true, {7, 14}},
        {"misc/d2_track_sample_indicator.png", true, {7, 42}},
        // visuals
        {"visuals/2d_equalizer_slider_normal.png", true, {8, 82}},
        {"visuals/2d_equalizer_slider_selected.png", true, {8, 82}},
        {"visuals/2d_title_cpu_slider_normal.png", true, {50, 8}},
        {"visuals/2d_title_cpu_slider_selected.png", true, {50, 8}},
        {"visuals/2d_title_battery_normal.png", true, {21, 13}},
        {"visuals/2d_title_battery_selected.png", true, {21, 13}},
        {"wheel2/2d_track_wheel_no_cover.png", true, {140, 140}},
        {"wheel2/2d_track_wheel_cover.png", false, {}},
        {"misc/arr_test.png", true, {20, 82}},
        // rhythm view and beat marks, without masks
        {"misc/d2_track_rhythm_cue.png", true, {7, 38}},
        {"misc/d2_track_rhythm_indicator.png", true, {7, 37}},
        {"misc/d2_track_rhythm_mask.png", false, {}},
        {"misc/2d_song_beat_arrow_blue.png", true, {7, 3}},
        {"misc/2d_song_beat_arrow_blue_mask.png", false, {}},
        // pictures, placed or not
        {"misc/2d_equalizer_A_deck_cross_fader.png", true, {23, 22}},
        {"misc/2d_equalizer_B_deck_cross_fader.png", true, {23, 22}},
        {"misc/2d_effects_fx_1.png", true, {42, 67}},
        {"misc/2d_effects_fx_2.png", true, {42, 67}},
        {"misc/2d_master_headphones_icon.png", true, {16, 17}},
        {"misc/2d_equalizer_sound_on_icon.png", true, {16, 17}},
        {"misc/2d_equalizer_sound_off_icon.png", true, {16, 17}},
        {"misc/2d_master_microphone_icon.png", true, {16, 17}},
        {"misc/2d_track_loop_lenght_icon.png", true, {26, 16}},
        {"misc/2d_track_loop_shift_icon.png", true, {42, 16}},
        {"misc/2d_song_A_deck.png", true, {42, 37}},
        {"misc/2d_song_B_deck.png", true, {42, 37}},
        {"misc/2d_song_bmp_bg.png", true, {105, 48}},
        {"misc/2d_effects_potentiometer_left_00.png", true, {50, 46}},
        {"misc/orvane_skin_logo.png", true, {104, 25}},
        {"misc/central_bg.png", true, {228, 324}},
    };
    // Absent files are checked only for absence. Present ones must also decode to exactly the
    // listed size, so a wrong or unreadable picture fails too.
    for (const auto& file : files) {
        const QString name = QString::fromLatin1(file.name);
        EXPECT_EQ(exists(name), file.present) << file.name;
        if (file.present) {
            EXPECT_EQ(picture(name).size(), file.size) << file.name;
        }
    }
}

TEST(SkinPictures, KnobFramesTurnInEqualStepsFromLowerLeftToLowerRight)
{
    const struct {
        const char* base;
        QSize size;
    } knobs[] = {
        {"master_pot/2d_master_potentiometer", {74, 67}},
        {"eq_pot/2d_equalizer_potentiometer_center", {40, 36}},
        {"left_pot/2d_equalizer_potentiometer_left", {40, 36}},
        {"effect_pot/2d_effects_potentiometer_left", {50, 46}},
    };
    // Antialiased edges may differ a little between mirrored halves; a
    // pointer in the wrong place differs by far more.
    constexpr int kTolerance = 48;
    // Each knob is a run of frames numbered 01 to 29. The checks that 00 and 30 do not exist bound
    // the run at both ends.
    for (const auto& knob : knobs) {
        const QString base = QString::fromLatin1(knob.base);
        EXPECT_FALSE(exists(base + QStringLiteral("_00.png"))) << knob.base;
        EXPECT_FALSE(exists(base + QStringLiteral("_30.png"))) << knob.base;
        QList<QImage> frames;
        for (int k = 1; k <= 29; ++k) {
            // The number is padded to two digits, so k = 5 gives "_05.png" and k = 29 gives
            // "_29.png".
            const QString name = base + QStringLiteral("_%1.png").arg(k, 2, 10, QLatin1Char('0'));
            frames.append(picture(name));
            // ASSERT ends the whole test on the first wrong size, so the pixel comparisons below
            // never see images of different sizes.
            ASSERT_EQ(frames.last().size(), knob.size) << name.toStdString();
        }
        // All 406 pairs of the 29 frames are compared (29 x 28 / 2). Two equal frames would mean a
        // step in which the pointer does not move.
        for (int a = 0; a < 29; ++a) {
            for (int b = a + 1; b < 29; ++b)
                EXPECT_NE(frames[a], frames[b]) << knob.base << " frames " << a + 1 << " and " << b + 1;
        }
        // Frame 15 (index 14) sits in the middle, with 14 frames on each side. With the pointer
        // straight up, it must match its own left-right mirror image.
        const QImage& up = frames[14];
        EXPECT_LE(largestDifference(up, up.mirrored(true, false)), kTolerance) << knob.base << " frame 15";
        // The first frame must be the mirror image of the last, so the turn starts at lower left
        // and ends at lower right, symmetric about the vertical axis.
        EXPECT_LE(largestDifference(frames[0], frames[28].mirrored(true, false)), kTolerance) << knob.base;
        // and the first frame is not symmetric itself: the pointer is off the axis
        EXPECT_GT(largestDifference(frames[0], frames[0].mirrored(true, false)), 128) << knob.base;
    }
}

TEST(SkinPictures, WhatLiesBeneathShowsThroughTheTransparentParts)
{
    // The pitch range picture must be fully transparent: each of its 480 pixels (30 x 16) has
    // alpha 0. The ASSERT stops at the first pixel that is not, instead of reporting every one.
    const QImage range = picture(QStringLiteral("buttons/2d_pitch_range_normal.png"));
    ASSERT_EQ(range.size(), QSize(30, 16));
    for (int y = 0; y < range.height(); ++y) {
        for (int x = 0; x < range.width(); ++x)
            ASSERT_EQ(qAlpha(range.pixel(x, y)), 0) << x << "," << y;
    }
    // The ring lies over the 140 x 140 album art: clear within 70 px of its
    // centre, drawn outside.
    for (const char* name :
         {"wheel2/2d_track_wheel_position_normal.png", "wheel2/2d_track_wheel_position_selected.png"}) {
        const QImage ring = picture(QString::fromLatin1(name));
        ASSERT_EQ(ring.size(), QSize(174, 174));
        int drawn = 0;
        for (int y = 0; y < ring.height(); ++y) {
            for (int x = 0; x < ring.width(); ++x) {
                // pixel centres against the picture's centre (87, 87)
                const double r = std::hypot(x + 0.5 - 87.0, y + 0.5 - 87.0);
                if (r <= 70.0) {
                    ASSERT_EQ(qAlpha(ring.pixel(x, y)), 0) << name << " at " << x << "," << y;
                }
                else if (qAlpha(ring.pixel(x, y)) > 0)
                    ++drawn;
            }
        }
        // About 14,900 of the 30,276 pixels lie outside radius 70. At least 5000 of them must be
        // drawn, so a ring that is nearly empty fails even though its centre is clear.
        EXPECT_GT(drawn, 5000) << name;
    }
    // The selected ring must differ from the normal one in at least one pixel, or selecting would
    // show no change.
    EXPECT_NE(picture(QStringLiteral("wheel2/2d_track_wheel_position_normal.png")),
              picture(QStringLiteral("wheel2/2d_track_wheel_position_selected.png")));
}

}  // namespace
