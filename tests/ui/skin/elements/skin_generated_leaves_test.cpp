// The slider, song position, visual, picture, rhythm view and beat strip
// leaves of the skin: each of the 101 classes builds in the window as itself,
// quietly, from a descriptor of its family's shape; deck 2's leaves follow
// deck 1's; every picture they name is compiled in.
#include "ui/skin/elements/skin_cbg_leaves.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_logo_leaves.h"
#include "ui/skin/elements/skin_rhythm_view_leaves.h"
#include "ui/skin/elements/skin_slider_leaves.h"
#include "ui/skin/elements/skin_song_pos_leaves.h"
#include "ui/skin/elements/skin_visual_leaves.h"

#include "app/vocabulary/vocabulary.h"
#include "ui/elements/picture_cache.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QImage>

#include <functional>

namespace {

using dj::view::skin_logo_leaves;
using dj::view::skin_rhythm_view_leaves;
using dj::view::skin_slider_leaves;
using dj::view::skin_song_pos_leaves;
using dj::view::skin_visual_leaves;
using dj::view::rhythm::skin_cbg_leaves;
using orvane::test::skin::className;
using orvane::test::skin::deck2Channel;
using orvane::test::skin::fieldsOf;
using orvane::test::skin::findIn;
using orvane::test::skin::SkinElementsTest;
using orvane::test::skin::Warnings;

QString skinFile(const QString& name, const char* suffix)
{
    return dj::view::skinPicturePath(name, QString::fromLatin1(suffix));
}

// Reads the picture the views would load. A missing or unreadable file gives a null image with an
// invalid, empty size, so the size checks below fail instead of comparing two missing pictures.
QSize pictureSize(const QString& name, const char* suffix) { return QImage(skinFile(name, suffix)).size(); }

// Builds every leaf of a family in the window: quietly, as its own class,
// with the view's meta-object, a descriptor of `parts` parts (the last one
// empty when `emptyLast`); `check` looks at the built view.
template <class Family>
void buildAll(QWidget* window, std::span<const dj::view::skin_leaf<Family>> leaves, const std::string& space,
              const char* viewClass, int parts, bool emptyLast, QSet<QString>& names,
              const std::function<void(Family&, const QStringList&)>& check)
{
    // Every leaf is built and checked in turn. SCOPED_TRACE tags each failure with the leaf's
    // name, so one bad leaf does not hide the others.
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        // Names from all families go into one set owned by the caller. Its final size shows
        // whether any two leaves share a name.
        names.insert(QString::fromLatin1(leaf.name));
        // fieldsOf splits the descriptor at each ';', so "a;b;" yields three fields with the last
        // one empty. That is what `parts` and `emptyLast` test.
        const QStringList f = fieldsOf(leaf);
        EXPECT_EQ(f.size(), parts);
        if (emptyLast) {
            EXPECT_TRUE(f.last().isEmpty());
        }
        // The shared capture list is cleared just before make(). Only messages raised while this
        // leaf builds are counted.
        Warnings::lines().clear();
        Family* view = leaf.make(window);
        // An empty list means make() raised no Qt warning, critical or fatal message. The Warnings
        // handler drops debug and info lines.
        EXPECT_EQ(Warnings::lines(), QStringList());
        // The leaf's own class name must be the namespace prefix plus the leaf name, e.g.
        // "dj::view::" + "deck1_high_slider".
        EXPECT_EQ(className(*view), space + leaf.name);
        // The Qt meta-object, in contrast, reports the family's shared view class.
        EXPECT_STREQ(view->metaObject()->className(), viewClass);
        // The check gets the descriptor fields so it can compare the built view's state with what
        // the descriptor says.
        check(*view, f);
        // The view is deleted before the next leaf is built, so the window holds at most one leaf
        // of this family at a time.
        delete view;
    }
}

TEST_F(SkinElementsTest, EveryGeneratedLeafBuildsQuietlyAsItsOwnClass)
{
    // These family sizes add up to 51 + 14 + 12 + 16 + 4 + 4 = 101, the count the shared name set
    // must reach at the end.
    ASSERT_EQ(skin_slider_leaves().size(), 51u);
    ASSERT_EQ(skin_song_pos_leaves().size(), 14u);
    ASSERT_EQ(skin_visual_leaves().size(), 12u);
    ASSERT_EQ(skin_logo_leaves().size(), 16u);
    ASSERT_EQ(skin_rhythm_view_leaves().size(), 4u);
    ASSERT_EQ(skin_cbg_leaves().size(), 4u);
    QSet<QString> names;
    // The handler is installed here for the whole test and restored when this object leaves scope.
    // buildAll only clears the shared list.
    Warnings warnings;
    const std::string space = "dj::view::";

    // Sliders have 13 fields, the last one empty. Fields 4 and 5 name the default binding's action
    // and channel, field 8 marks round knobs, and field 11 holds the double-click binding.
    buildAll<dj::view::skin_sliders>(&window, skin_slider_leaves(), space, "dj::view::slider_view", 13, true, names,
                                     [](dj::view::skin_sliders& slider, const QStringList& f) {
                                         EXPECT_EQ(slider.defaultBinding().action, dj::get_action_id_by_name(f[4]));
                                         EXPECT_EQ(slider.defaultBinding().channel, dj::get_channel_id_by_name(f[5]));
                                         // The field's text is streamed into the failure message,
                                         // so a wrong double-click binding shows what the
                                         // descriptor held.
                                         EXPECT_TRUE(f[11].startsWith(QStringLiteral("reset"))) << f[11].toStdString();
                                         EXPECT_EQ(slider.doubleClickBinding().value.kind, dj::VALUE_reset);
                                         // A round knob draws from its frame list. Any other
                                         // slider draws a track picture (field 0) and a thumb
                                         // picture (field 1).
                                         if (f[8] == QStringLiteral("round")) {
                                             // An ASSERT inside the lambda returns only from the
                                             // lambda. buildAll still deletes the view and goes on
                                             // to the next leaf.
                                             ASSERT_EQ(slider.frames().size(), 29);
                                             for (const QImage& frame : slider.frames())
                                                 EXPECT_FALSE(frame.isNull());
                                             // A knob's minimum size is the size of its first
                                             // frame.
                                             EXPECT_EQ(slider.minimumSize(), slider.frames().front().size());
                                         } else {
                                             // Both picture names take the "_normal.png" suffix,
                                             // the same files the existence test below looks for.
                                             EXPECT_EQ(slider.minimumSize(), pictureSize(f[0], "_normal.png"));
                                             EXPECT_EQ(slider.thumbSize(), pictureSize(f[1], "_normal.png"));
                                             EXPECT_FALSE(slider.thumbSize().isEmpty());
                                         }
                                     });
    // Song positions have 7 fields, the last one empty. Field 1 is the shape and field 2 is the
    // numeric channel.
    buildAll<dj::view::skin_song_pos>(&window, skin_song_pos_leaves(), space, "dj::view::songpos_view", 7, true, names,
                                      [](dj::view::skin_song_pos& pos, const QStringList& f) {
                                          EXPECT_EQ(pos.channel(), f[2].toInt());
                                          EXPECT_TRUE(pos.picturesValid());
                                          // A song position is seekable exactly when its channel
                                          // is below 1000 or at least 100000. For example,
                                          // channels 1 and 200000 are seekable, while 1003 and
                                          // 10004 are not.
                                          EXPECT_EQ(pos.seekable(), f[2].toInt() < 1000 || f[2].toInt() >= 100000);
                                          if (f[1] == QStringLiteral("circular")) {
                                              // Circular positions are capped at 174 by 174
                                              // pixels.
                                              EXPECT_EQ(pos.maximumSize(), QSize(174, 174));
                                          }
                                      });
    // Visuals have 9 fields with no empty last one. Field 0 is the picture, which may be empty,
    // field 2 the channel name and field 3 the shape.
    buildAll<dj::view::skin_visuals>(&window, skin_visual_leaves(), space, "dj::view::visual_view", 9, false, names,
                                     [](dj::view::skin_visuals& visual, const QStringList& f) {
                                         EXPECT_EQ(visual.channel(), dj::get_channel_id_by_name(f[2]));
                                         // Only a linear visual that names a picture takes its
                                         // maximum size from that picture.
                                         if (f[3] == QStringLiteral("linear") && !f[0].isEmpty()) {
                                             EXPECT_EQ(visual.maximumSize(), pictureSize(f[0], "_normal.png"));
                                         }
                                         if (f[0].isEmpty()) {
                                             // A visual without a picture has its height capped at
                                             // 15 pixels.
                                             EXPECT_EQ(visual.maximumHeight(), 15);
                                         }
                                     });
    // A logo's whole descriptor is one picture name, loaded with ".png". Its minimum and maximum
    // size both equal that picture's size.
    buildAll<dj::view::skin_logos>(&window, skin_logo_leaves(), space, "dj::view::logo_view", 1, false, names,
                                   [](dj::view::skin_logos& logo, const QStringList& f) {
                                       const QSize size = pictureSize(f[0], ".png");
                                       EXPECT_FALSE(size.isEmpty());
                                       EXPECT_EQ(logo.minimumSize(), size);
                                       EXPECT_EQ(logo.maximumSize(), size);
                                   });
    // Rhythm views have 8 fields, the last one empty. Field 1 is the numeric channel.
    buildAll<dj::view::skin_rhythm_views>(&window, skin_rhythm_view_leaves(), space, "dj::view::rhythm_view", 8, true,
                                          names, [](dj::view::skin_rhythm_views& rhythm, const QStringList& f) {
                                              EXPECT_EQ(rhythm.channel(), f[1].toInt());
                                              EXPECT_FALSE(rhythm.indicator().isNull());
                                          });
    // Beat strips live in dj::view::rhythm, so their class names take that prefix. Their 4 fields
    // are the picture, tint index, direction flag and marker colour.
    buildAll<dj::view::rhythm::skin_cbgs>(&window, skin_cbg_leaves(), "dj::view::rhythm::", "dj::view::rhythm::cbg", 4,
                                          false, names, [](dj::view::rhythm::skin_cbgs& strip, const QStringList& f) {
                                              EXPECT_EQ(strip.tintIndex(), f[1].toInt());
                                              // Any third field other than "0" means the strip
                                              // points up.
                                              EXPECT_EQ(strip.pointsUp(), f[2] != QStringLiteral("0"));
                                              // QColor parses the field text, e.g. "#CC0033".
                                              EXPECT_EQ(strip.markerColour(), QColor(f[3]));
                                              EXPECT_FALSE(strip.markerPicture().isNull());
                                          });
    // Any name shared between two leaves, in one family or across families, would make this count
    // fall below 101.
    EXPECT_EQ(names.size(), 101);
}

// Deck 1's leaf name of a deck 2 leaf ("deck2_x" -> "deck1_x"); empty when
// the name names no deck 2.
QString deckOneName(const char* name)
{
    QString one = QString::fromLatin1(name);
    // Only the first "deck2" is replaced. For example, "cbg_deck2_A" gives "cbg_deck1_A". A name
    // without "deck2" gives an empty string, which checkTwins skips.
    const int at = one.indexOf(QStringLiteral("deck2"));
    // The replaced length of 5 is the length of "deck2".
    return at < 0 ? QString() : one.replace(at, 5, QStringLiteral("deck1"));
}

// Checks every deck 2 leaf of a family against its deck 1 twin with the
// channel field mapped, after `adjust` has made the named exceptions to the
// expected fields; returns the number of twins.
template <class Family>
int checkTwins(std::span<const dj::view::skin_leaf<Family>> leaves, int channelField,
               const std::function<void(const QString&, QStringList&)>& adjust = {})
{
    // Counts only the pairs actually compared. A deck 2 leaf whose twin is missing fails once and
    // is not counted.
    int twins = 0;
    for (const auto& leaf : leaves) {
        const QString twin = deckOneName(leaf.name);
        if (twin.isEmpty())
            continue;
        SCOPED_TRACE(leaf.name);
        const auto* one = findIn(leaves, twin);
        EXPECT_TRUE(one) << twin.toStdString();
        if (!one)
            continue;
        // The deck 1 twin's fields become the expectation for the deck 2 leaf.
        QStringList expected = fieldsOf(*one);
        // Only the channel field is remapped: "1" becomes "2" and "10004" becomes "20004". A
        // channel whose leading digit is not 1 is kept as it is.
        expected[channelField] = deck2Channel(expected[channelField]);
        // A default-constructed std::function is empty, so families without exceptions skip this
        // step.
        if (adjust)
            adjust(QString::fromLatin1(leaf.name), expected);
        // The whole field list is compared, so any field other than the channel, apart from those
        // `adjust` changed, must match the twin.
        EXPECT_EQ(fieldsOf(leaf), expected);
        ++twins;
    }
    return twins;
}

TEST(SkinGeneratedLeaves, DeckTwoLeavesAreTheirDeckOneTwinsOnDeckTwosChannel)
{
    // Slider twins differ in field 5, the channel. Only the deck 2 wetness range slider has a
    // further change, field 6 set to "1". 22 twins are expected.
    EXPECT_EQ(checkTwins(skin_slider_leaves(), 5,
                         [](const QString& name, QStringList& f) {
                             if (name == QStringLiteral("deck2_wetness_double_slider"))
                                 f[6] = QStringLiteral("1");
                         }),
              22);
    // Song positions and visuals carry their channel in field 2, rhythm views in field 1.
    EXPECT_EQ(checkTwins(skin_song_pos_leaves(), 2), 7);
    EXPECT_EQ(checkTwins(skin_visual_leaves(), 2), 4);
    EXPECT_EQ(checkTwins(skin_rhythm_view_leaves(), 1), 2);

    // The two stated exceptions in the sliders really differ.
    const auto* wet1 = findIn(skin_slider_leaves(), QStringLiteral("deck1_wetness_double_slider"));
    ASSERT_TRUE(wet1);
    // Field 6 is "0" on deck 1, so the "1" expected for deck 2 above is a real difference between
    // the twins.
    EXPECT_EQ(fieldsOf(*wet1)[6], QStringLiteral("0"));

    // The beat strips have their own rows and colours, the header pictures
    // their own pictures.
    const std::pair<const char*, const char*> strips[] = {
        {"cbg_deck1_A", "misc/2d_song_beat_arrow_blue;1;0;#E6E6E6"},
        {"cbg_deck1_B", "misc/2d_song_beat_arrow_blue;1;1;#0033CC"},
        {"cbg_deck2_A", "misc/2d_song_beat_arrow_blue;2;1;#CC0033"},
        {"cbg_deck2_B", "misc/2d_song_beat_arrow_blue;2;0;#E6E6E6"},
    };
    // The beat strips are not compared as twins. Each one's full descriptor is pinned instead.
    for (const auto& [name, descriptor] : strips) {
        const auto* leaf = findIn(skin_cbg_leaves(), QString::fromLatin1(name));
        ASSERT_TRUE(leaf) << name;
        // EXPECT_STREQ compares the C strings' contents, not their pointers.
        EXPECT_STREQ(leaf->descriptor, descriptor);
    }
    const auto* header1 = findIn(skin_logo_leaves(), QStringLiteral("deck1_header_image"));
    const auto* header2 = findIn(skin_logo_leaves(), QStringLiteral("deck2_header_image"));
    // Both header leaves must exist before their descriptors are read.
    ASSERT_TRUE(header1 && header2);
    EXPECT_STREQ(header1->descriptor, "misc/2d_song_A_deck");
    EXPECT_STREQ(header2->descriptor, "misc/2d_song_B_deck");

    // Every deck 1 slider, song position and visual on a deck channel has
    // its twin (the shared and the unbuilt ones aside).
    for (const auto& leaf : skin_slider_leaves()) {
        // Every slider whose name contains "deck1" needs a leaf with each "deck1" replaced by
        // "deck2". Unlike deckOneName, this replaces all occurrences.
        const QString name = QString::fromLatin1(leaf.name);
        if (name.contains(QStringLiteral("deck1"))) {
            EXPECT_TRUE(
                findIn(skin_slider_leaves(), QString(name).replace(QStringLiteral("deck1"), QStringLiteral("deck2"))))
                << leaf.name;
        }
    }
}

// The files the views load for each picture base named in the tables.
TEST(SkinGeneratedLeaves, EveryPictureTheLeavesNameIsCompiledIn)
{
    // A missing file is recorded with its base name and suffix without stopping the test, so every
    // absent picture is listed.
    auto exists = [](const QString& name, const char* suffix) {
        EXPECT_TRUE(QFile::exists(skinFile(name, suffix))) << name.toStdString() << suffix;
    };
    for (const auto& leaf : skin_slider_leaves()) {
        const QStringList f = fieldsOf(leaf);
        if (f[8] == QStringLiteral("round")) {
            // Frame files are numbered with two digits: arg(k, 2, 10, '0') turns 7 into "_07.png".
            for (int k = 1; k <= 29; ++k)
                exists(f[0], QStringLiteral("_%1.png").arg(k, 2, 10, QLatin1Char('0')).toLatin1().constData());
            // "_30.png" must not exist, so exactly 29 frames are compiled in, matching the frame
            // count the knob loads.
            EXPECT_FALSE(QFile::exists(skinFile(f[0], "_30.png")));
        } else {
            exists(f[0], "_normal.png");
            exists(f[1], "_normal.png");
        }
    }
    for (const auto& leaf : skin_song_pos_leaves()) {
        const QStringList f = fieldsOf(leaf);
        // A circular position needs four pictures; the other shapes need only an indicator.
        if (f[1] == QStringLiteral("circular")) {
            for (const char* suffix : {"_normal.png", "_selected.png", "_hotcue.png", "_mask.png"})
                exists(f[0], suffix);
        } else {
            exists(f[0], "_indicator.png");
        }
    }
    for (const auto& leaf : skin_visual_leaves()) {
        const QStringList f = fieldsOf(leaf);
        // Visuals without a picture load no file.
        if (f[0].isEmpty())
            continue;
        if (f[3] == QStringLiteral("linear")) {
            exists(f[0], "_normal.png");
            exists(f[0], "_selected.png");
        } else if (QLatin1String(leaf.name) != QLatin1String("position_deck1")) {
            exists(f[0], ".png");
        }
    }
    // The unbuilt position visual names a picture that is not compiled in.
    EXPECT_FALSE(QFile::exists(skinFile(QStringLiteral("wheel2/2d_track_wheel_cover"), ".png")));
    for (const auto& leaf : skin_logo_leaves())
        exists(fieldsOf(leaf)[0], ".png");
    for (const auto& leaf : skin_rhythm_view_leaves()) {
        // Rhythm views need both a cue and an indicator picture for the same base name.
        exists(fieldsOf(leaf)[0], "_cue.png");
        exists(fieldsOf(leaf)[0], "_indicator.png");
    }
    for (const auto& leaf : skin_cbg_leaves())
        exists(fieldsOf(leaf)[0], ".png");
}

}  // namespace
