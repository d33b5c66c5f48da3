// Hostile skin files through the real reader: huge counts, sizes of 0, larger
// than the texture and of 100,000 x 100,000, far positions, a missing
// texture and huge font sizes. Every view builds, paints, scales, keeps its
// pictures within the bounds of texture_cut.h, and the process's peak
// resident size stays bounded.
#include "model_views_fixture.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "ui/elements/button_view.h"
#include "ui/elements/logo_view.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/rhythm_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/songpos_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/visual_view.h"

#include <QtCore/QMetaObject>

#include <algorithm>

#include <sys/resource.h>

namespace {

using namespace dj::view;
using orvane::test::views::ModelViewsFixture;

// Adds nothing to the fixture; it only gives the hostile test its own suite name.
class ModelViewsHostile : public ModelViewsFixture {};

// A null picture counts as within bounds, so views that never made a picture pass. Any other
// picture must have a size that pictureSizeAllowed accepts; in model_views_test.cpp that refuses,
// for example, 16384 x 1025 and 4097 x 4097.
bool within(const QImage& picture) { return picture.isNull() || pictureSizeAllowed(picture.size()); }
bool within(const QPixmap& picture) { return picture.isNull() || pictureSizeAllowed(picture.size()); }
// A frame list passes only if it holds no more than kMaxTextureFrames frames and each frame passes
// alone, so a request for 10^7 frames must have been cut down.
bool within(const QList<QImage>& pictures)
{
    return pictures.size() <= kMaxTextureFrames &&
           std::all_of(pictures.begin(), pictures.end(), [](const QImage& p) { return within(p); });
}

// Bitmap masks follow the same rule as images and pixmaps.
bool within(const QBitmap& picture) { return picture.isNull() || pictureSizeAllowed(picture.size()); }

// Checks the four song pictures in both their image and pixmap forms, every other picture the view
// keeps, and that the level list has no more than kMaxPictureSide entries.
bool keepsSongposBounds(const songpos_view& view)
{
    // Walks SongPicture values 0 to 3 by casting the index.
    for (int i = 0; i < 4; ++i) {
        const auto which = songpos_view::SongPicture(i);
        if (!within(view.songPicture(which)) || !within(view.songPixmap(which)))
            return false;
    }
    return within(view.minimumSource()) && within(view.maximumSource()) && within(view.minimumMask()) &&
           within(view.maximumMask()) && within(view.modelBackground()) && within(view.scaledModelBackground()) &&
           within(view.brightImage()) && within(view.darkImage()) && within(view.cueLayer()) &&
           within(view.tintedBackground()) && view.minimumLevels().size() <= std::size_t(kMaxPictureSide);
}

// A null strip passes, so a rhythm view without that strip is fine; otherwise each of the strip's
// seven pictures and copies must pass.
bool keepsStripBounds(const rhythm::cbg* strip)
{
    return !strip || (within(strip->backgroundPicture()) && within(strip->backgroundCopy()) &&
                      within(strip->overlayA()) && within(strip->overlayACopy()) && within(strip->overlayBCopy()) &&
                      within(strip->tintedBackground()) && within(strip->markerPicture()));
}

// Checks the active set's prepared and source pictures, the coloured mask and the beat strip for
// decks 0 and 1, then the pictures that are not kept per deck.
bool keepsRhythmBounds(const rhythm_view& view)
{
    for (int deck = 0; deck < 2; ++deck) {
        if (!within(view.preparedPicture(rhythm_view::ActiveSet, deck)) ||
            !within(view.sourcePicture(rhythm_view::ActiveSet, deck)) || !within(view.colouredMask(deck)) ||
            !keepsStripBounds(view.ownBeatStrip(deck)))
            return false;
    }
    return within(view.workImage()) && within(view.scaledBackground()) && within(view.scaledGlossMask()) &&
           within(view.indicator());
}

// Every picture, mask and overlay the view keeps.
bool keepsBounds(QWidget* view)
{
    // Dispatches on the view's class through qobject_cast, and the first cast that matches
    // decides. A view of any other class, such as a drop zone, passes unchecked.
    if (auto* button = qobject_cast<button_view*>(view)) {
        // Every picture slot from 0 up to PictureCount is checked, including the ones the skin
        // left null.
        for (int state = 0; state < button_view::PictureCount; ++state) {
            if (!within(button->picture(button_view::Picture(state))))
                return false;
        }
        // A button's caption is a text zone, so its rendered image is checked by recursing into
        // keepsBounds.
        return within(button->shapeMask()) && within(button->deckMask()) && within(button->deckColourLayer()) &&
               (!button->captionZone() || keepsBounds(button->captionZone()));
    }
    // Covers the three frame lists, which are limited in count as well as size, along with every
    // background, thumb, mask and overlay.
    if (auto* slider = qobject_cast<slider_view*>(view)) {
        return within(slider->frames()) && within(slider->dimmedFrames()) && within(slider->hoverFrames()) &&
               within(slider->background()) && within(slider->selectedBackground()) &&
               within(slider->thumbNormalPicture()) && within(slider->thumbHoverPicture()) &&
               within(slider->thumbPressedPicture()) && within(slider->shadowThumb()) && within(slider->clipMask()) &&
               within(slider->deckMask()) && within(slider->deckOverlay());
    }
    if (auto* panel = qobject_cast<panel_view*>(view))
        return within(panel->picture()) && within(panel->hiddenPicture()) && within(panel->maskBitmap()) &&
               within(panel->tintedMask());
    if (auto* logo = qobject_cast<logo_view*>(view))
        return within(logo->picture()) && within(logo->shownPicture());
    if (auto* zone = qobject_cast<textzone_view*>(view))
        return within(zone->renderedImage());
    // Visuals keep two circle lists besides their frames; all three are frame lists, so each is
    // limited in count as well as size.
    if (auto* visual = qobject_cast<visual_view*>(view))
        return within(visual->frames()) && within(visual->lengthCircles()) && within(visual->loopCircles()) &&
               within(visual->background()) && within(visual->backgroundCopy()) && within(visual->normalCopy()) &&
                within(visual->selectedCopy()) && within(visual->clipMask()) && within(visual->deckMaskImage()) &&
                within(visual->lengthComposite()) && within(visual->lengthCopy()) &&
                within(visual->loopComposite()) && within(visual->loopCopy());
    if (auto* songpos = qobject_cast<songpos_view*>(view))
        return keepsSongposBounds(*songpos);
    if (auto* rhythm = qobject_cast<rhythm_view*>(view))
        return keepsRhythmBounds(*rhythm);
    return true;
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. A peak never drops, so
// subtracting two readings gives how far the peak rose between them.
long peakResidentKiB()
{
    // Zeroed first, so a getrusage call that fails reads as 0; its return value is not checked.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A size element of 100,000 x 100,000 that is spliced into rows. At four bytes a pixel, one full
// picture of it would need about 40 GB, far above the peak limit checked at the end.
const char* const kHuge = R"(<size width="100000" height="100000"/>)";

// One hostile case: name labels failures through SCOPED_TRACE, body is the skin content, and
// texture is passed to build as withTexture.
struct Row {
    const char* name;
    QByteArray body;
    bool texture;
};

// Wraps body in the top skin element, which names texture.png as the texture.
QByteArray file(const QByteArray& body)
{
    return QByteArray("<!DOCTYPE SkinML>\n<skin title=\"h\" texture=\"texture.png\">\n") + body + "\n</skin>\n";
}

// Nine cases. Values such as 2147483647 and -2147483648 are the int limits, so adding a size or an
// offset to them overflows int.
std::vector<Row> rows()
{
    const QByteArray huge(kHuge);
    // In the last row, replacing "size" in kHuge yields <cbg-size width="100000"
    // height="100000"/>, which gives a beat strip the huge size.
    return {
        {"counts of 10^7",
         R"(<slider orientation="round" nb-normal="10000000" nbx-normal="100" nb-hover="10000000" nbx-hover="0">
              <size width="1" height="1"/><normal x="0" y="0"/><selected x="0" y="0"/></slider>
            <slider orientation="round" nb-normal="2147483647" nbx-normal="1"><size width="30" height="40"/>
              <normal x="-20" y="-30"/></slider>)",
         true},
        {"sizes of 0",
         R"(<button action="play"><size width="0" height="0"/><normal x="0" y="0"/><deck-mask x="0" y="0"/>
              <mask-rect x="0" y="0" width="5" height="5"/></button>
            <slider orientation="round" nb-normal="29"><size width="0" height="40"/><normal x="0" y="0"/></slider>
            <slider orientation="vertical"><size width="0" height="0"/><thumb-size width="0" height="0"/>
              <thumb-normal x="0" y="0"/><mask-rect x="0" y="0" width="1" height="1"/></slider>
            <logo><size width="0" height="0"/><graph-pos x="0" y="0"/></logo>
            <panel id="z"><size width="0" height="0"/><normal x="0" y="0"/><mask x="0" y="0"/></panel>)",
         true},
        {"larger than the texture",
         R"(<button action="play"><size width="700" height="600"/><normal x="100" y="100"/><mask x="0" y="0"/>
              <deck-mask x="0" y="0"/></button>
            <slider orientation="round" nb-normal="4" nbx-normal="2"><size width="600" height="600"/>
              <normal x="0" y="0"/></slider>
            <logo><size width="800" height="520"/><graph-pos x="0" y="0"/></logo>)",
         true},
        {"100000 x 100000",
         "<button action=\"play\" chann=\"1\">" + huge +
             R"(<normal x="0" y="0"/><mask x="0" y="0"/><deck-mask x="0" y="0"/>
              <mask-rect x="0" y="0" width="100000" height="100000" elliptic="yes"/>
              <text dx="0" dy="0" width="100000" format="%title"/></button>
            <slider orientation="vertical" chann="1">)" +
             huge + R"(<normal x="0" y="0"/><deck-mask x="0" y="0"/><mask x="0" y="0"/>
              <mask-rect x="0" y="0" width="100000" height="100000"/><thumb-size width="100000" height="100000"/>
              <thumb-normal x="0" y="0"/></slider>
            <slider orientation="circle">)" +
             huge + R"(</slider>
            <panel id="h" chann="2">)" +
             huge + R"(<normal x="0" y="0"/><hidden-graphic x="0" y="0"/><mask x="0" y="0"/></panel>
            <logo>)" +
             huge + R"(<graph-pos x="0" y="0"/></logo>
            <textzone editable="yes">)" +
             huge + R"(<text1 format="%bpm"/></textzone>
            <dropzone chann="1">)" +
             huge + "</dropzone>",
         true},
        {"positions far outside",
         R"(<button action="play"><size width="60" height="24"/><pos x="2147483647" y="-2147483648"/>
              <normal x="2147483600" y="2147483600"/><selected x="2147483647" y="0"/></button>
            <slider orientation="round" nb-normal="29" nbx-normal="10"><size width="30" height="40"/>
              <pos x="-2147483648" y="2147483647"/><normal x="2147483000" y="2147483000"/></slider>
            <logo><size width="50" height="20"/><pos x="2147483647" y="2147483647"/>
              <graph-pos x="2147483647" y="2147483647"/></logo>)",
         true},
        {"missing texture",
         R"(<button action="play"><size width="60" height="24"/><normal x="0" y="0"/></button>
            <slider orientation="round" nb-normal="29"><size width="30" height="40"/><normal x="0" y="0"/></slider>
            <panel id="m"><size width="50" height="50"/><normal x="0" y="0"/><mask x="0" y="0"/></panel>
            <logo><size width="50" height="20"/><graph-pos x="0" y="0"/></logo>)",
         false},
        {"visuals",
         R"(<visual source="position" type="length_in_circles" chann="1"><size width="40" height="40"/>
              <length-graph-pos width-length="1" height-length="1" nb-length="10000000" nbx-length="0">
              <length-graph-pos x="0" y="0"/></length-graph-pos>
              <loop-graph-pos nb-loop="10000000"><loop-graph-pos x="0" y="0"/></loop-graph-pos></visual>
            <visual source="position" type="length_in_circles"><size width="40" height="40"/>
              <length-graph-pos width-length="2147483647" height-length="20" nb-length="6">
              <length-graph-pos x="0" y="0"/></length-graph-pos></visual>
            <visual source="beat" type="custom"><size width="2" height="2"/>
              <custom-graph-pos x="0" y="0" nb="10000000" nbx="50"/></visual>
            <visual source="position" type="length_in_circles" chann="1">)" +
             huge + R"(<clipmask x="0" y="0"/><deck-mask x="0" y="0"/><up-graph-pos x="0" y="0"/>
              <length-graph-pos width-length="100" height-length="100" nb-length="6">
              <length-graph-pos x="0" y="0"/></length-graph-pos>
              <loop-graph-pos nb-loop="6"><loop-graph-pos x="0" y="0"/></loop-graph-pos></visual>
            <visual source="position" type="length_in_segments" chann="1">)" +
             huge + R"(<up-graph-pos x="0" y="0"/></visual>
            <visual source="level" type="linear" chann="1">)" +
             huge + R"(<up-graph-pos x="0" y="0"/><clipmask x="0" y="0"/></visual>)",
         true},
        {"song positions and rhythm views",
         R"(<songpos chann="1" type="waveform"><size width="60" height="20"/><song-played-max x="0" y="0"/>
              <cue-size width="2147483647" height="2147483647"/><cue-normal x="0" y="0"/><cue-hover x="0" y="0"/>
              <pos-indicator-size width="2147483647" height="2147483647"/><pos-indicator x="0" y="0"/></songpos>
            <songpos chann="1001" type="circular"><size width="40" height="40"/>
              <cue-size width="2147483647" height="2147483647"/><cue-normal x="0" y="0"/>
              <song-not-played-max x="0" y="0"/><song-played-max x="0" y="0"/></songpos>
            <rhythm chann="1"><size width="0" height="0"/><normal x="0" y="0"/>
              <cbg1><cbg-pos x="0" y="0"/><cbg-size width="1" height="1"/></cbg1></rhythm>
            <rhythm chann="0" type="color"><size width="80" height="40"/><graph-pos1 x="0" y="0"/>
              <pos-indicator-size width="2147483647" height="2147483647"/><pos-indicator x="0" y="0"/>
              <cbg1><cbg-pos x="2147483647" y="2147483647"/><cbg-size width="2147483647" height="8"/>
              <cbg-background-pos x="2147483000" y="2147483000"/><cbg-deck-mask-graph-pos x="0" y="0"/>
              <cbg-deck-mask-size width="2147483647" height="2147483647"/><cbg-deck-mask x="0" y="0"/>
              <cbg-beat x="2147483000" y="0"/></cbg1>
              <cbg2><cbg-pos x="-2147483648" y="5"/><cbg-size width="100000" height="100000"/>
              <cbg-active-graph-pos x="0" y="0"/><cbg-inactive-graph-pos x="0" y="0"/></cbg2></rhythm>)"
         "<songpos chann=\"1\" type=\"waveform\">" +
             huge + R"(<song-not-played-min x="0" y="0"/><song-not-played-max x="0" y="0"/>
              <song-played-min x="0" y="0"/><song-played-max x="0" y="0"/><deck-mask x="0" y="0"/></songpos>
            <songpos chann="2" type="waveform_color">)" +
             huge + R"(<pos-indicator-size width="4" height="40"/><pos-indicator x="0" y="0"/></songpos>
            <rhythm chann="1" type="no_color">)" +
             huge + R"(<normal x="0" y="0"/><graph-pos1 x="0" y="0"/><deck-mask1 x="0" y="0"/>
              <cbg1><cbg-pos x="0" y="0"/>)" +
             QByteArray(kHuge).replace("size", "cbg-size") + R"(<cbg-deck-mask-graph-pos x="0" y="0"/></cbg1></rhythm>)",
         true},
        {"font sizes of 2^31 - 1",
         R"(<button action="play"><size width="60" height="24"/><normal x="300" y="0"/>
              <text dx="0" dy="0" width="60" size="2147483647" format="HUGE"/></button>
            <textzone><size width="100" height="20"/><text1 size="2147483647" format="HUGE"/>
              <text2 size="2147483647" format="%bpm\n2"/></textzone>)",
         true},
    };
}

TEST_F(ModelViewsHostile, EveryViewBuildsPaintsAndScalesWithinTheBounds)
{
    // Read before any row is built, so the final check measures only the growth caused by these
    // rows.
    const long before = peakResidentKiB();
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::vector<QWidget*> views = build(file(row.body), row.texture);
        // Each row must build at least one view; an empty list would leave nothing to check.
        ASSERT_FALSE(views.empty());
        // Setting a deck colour and announcing a skin change makes the views build their tinted
        // deck layers, which otherwise stay null (see
        // SkinSettingsTintTheDeckOverlayByChannelOnlyOnModelSliders), so those layers are checked
        // too.
        dj::global_settings.deck1_color = QColor(Qt::red);
        emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
        for (QWidget* view : views)
            connectModelView(view, &window);
        // A track with a loop, so that the loop graphics compose.
        dj::AUDIOLength track;
        track.length = 400.0;
        // Channels 0 and 1 both get the reports, which covers views bound to either one.
        for (int channel : {0, 1}) {
            engine.report(dj::AUDIO_length, channel, QVariant::fromValue(track));
            engine.report(dj::AUDIO_loop, channel, QVariant::fromValue(dj::AUDIOLoop{10.0, 200.0, 64.0}));
        }
        for (QWidget* view : views) {
            SCOPED_TRACE(view->metaObject()->className());
            // The grab is clipped to at most 256 x 256, so a 100,000 x 100,000 view paints without
            // an off-screen buffer of its full size. A view with a width or height of 0 gives an
            // empty rect and is skipped.
            const QRect shown = QRect(QPoint(0, 0), view->size()).intersected(QRect(0, 0, 256, 256));
            if (!shown.isEmpty()) {
                EXPECT_FALSE(view->grab(shown).isNull());
            }
            // resize_received is called by name through the meta-object, so one call covers every
            // view class. invokeMethod returns false if a class lacks an invokable
            // resize_received(float, float).
            EXPECT_TRUE(QMetaObject::invokeMethod(view, "resize_received", Q_ARG(float, 2.0f), Q_ARG(float, 2.0f)));
            // Painting again after the 2x scale exercises the scaled pictures. The result is not
            // checked; the call only has to finish and leave keepsBounds true.
            view->grab(QRect(0, 0, 64, 64));
            EXPECT_TRUE(keepsBounds(view));
        }
        // Views placed directly on the stage are deleted so that the next row builds on an empty
        // stage; Qt deletes nested views along with their parent.
        for (QWidget* view : views) {
            if (view->parentWidget() == stage)
                delete view;
        }
    }
    // 256 * 1024 KiB is 256 MiB, and the whole run over every row may raise the peak by less than
    // that.
    EXPECT_LT(peakResidentKiB() - before, 256L * 1024);
}

}  // namespace
