#pragma once
// A skin described in XML for the tests of the views built from the skin
// model: a texture drawn here (distinct colour blocks, so that each cut-out
// is recognisable) written beside a skin file, both read with the skin
// model's own reader, and the views built from the document's elements.
//
//   orvane::test::views::ModelSkin skin(orvane::test::views::sampleModelSkin());
//   ASSERT_TRUE(skin.loaded());
//   auto views = skin.build(&parentWidget);         // one view per element
//   dj::view::connectModelView(views.front(), &window);
#include "skinxml/skin.h"

#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <vector>

class QWidget;

namespace orvane::test::views {

// Where the texture keeps its pictures.
namespace model_texture {
inline constexpr QSize kSize{1024, 768};
// A knob's 29 frames of 30 x 40, ten to a row, and its hover frames below.
inline constexpr QPoint kKnob{0, 0};
inline constexpr QPoint kKnobHover{0, 120};
inline constexpr QSize kKnobFrame{30, 40};
inline constexpr int kKnobFrames = 29;
inline constexpr int kKnobPerRow = 10;
// A button's pictures of 60 x 24 and its deck mask.
inline constexpr QSize kButton{60, 24};
inline constexpr QPoint kButtonNormal{300, 0};
inline constexpr QPoint kButtonHover{300, 24};
inline constexpr QPoint kButtonPressed{300, 48};
inline constexpr QPoint kButtonSelected{360, 0};
inline constexpr QPoint kButtonSelectedHover{360, 24};
inline constexpr QPoint kButtonCustom{360, 48};
inline constexpr QPoint kButtonDeckMask{420, 0};
// A fader of 24 x 120: background, selected background, deck mask, and its
// thumbs of 24 x 14.
inline constexpr QSize kFader{24, 120};
inline constexpr QPoint kFaderNormal{300, 80};
inline constexpr QPoint kFaderSelected{330, 80};
inline constexpr QPoint kFaderDeckMask{390, 80};
inline constexpr QSize kThumb{24, 14};
inline constexpr QPoint kThumbNormal{360, 80};
inline constexpr QPoint kThumbHover{360, 94};
inline constexpr QPoint kThumbPressed{360, 108};
// A panel of 360 x 240 whose picture leaves its top 14 rows clear, and its
// deck mask, black over those rows.
inline constexpr QSize kPanel{360, 240};
inline constexpr QPoint kPanelPicture{0, 400};
inline constexpr QPoint kPanelMask{400, 400};
// A logo of 100 x 30.
inline constexpr QSize kLogo{100, 30};
inline constexpr QPoint kLogoPicture{0, 340};
// Six length circles and six loop circles of 100 x 100, three to a row:
// circle k is the ring of radii 8 + 7k to 15 + 7k around the picture's
// centre (the rings meet), in a colour of its own (lengthColour(k),
// loopColour(k)); clear elsewhere.
inline constexpr QSize kCircle{100, 100};
inline constexpr QPoint kLengthCircles{480, 0};
inline constexpr QPoint kLoopCircles{480, 200};
inline constexpr int kCircles = 6;
inline constexpr int kCirclesPerRow = 3;
// The radius in the middle of circle k's ring.
inline constexpr int ringRadius(int k) { return 11 + 7 * k; }
QColor lengthColour(int k);
QColor loopColour(int k);
// A ring of segments, 160 x 160 (radii 64 to 78, a segment every 15 degrees
// from three o'clock, 3 degrees clear between them), for a length_in_segments
// visual.
inline constexpr QSize kSegments{160, 160};
inline constexpr QPoint kSegmentsPicture{800, 0};
inline constexpr QColor kSegmentColour{60, 220, 120};
// An on/off light of 30 x 30: lit and dark.
inline constexpr QSize kLight{30, 30};
inline constexpr QPoint kLightOn{800, 170};
inline constexpr QPoint kLightOff{840, 170};

// A plain waveform of 200 x 40: its four song pictures (each a block of its
// own colour), its deck mask (the top 4 rows through), cue pictures of 6 x 40
// and an indicator of 4 x 40; a ring of 60 x 60, unlit and lit.
inline constexpr QSize kWave{200, 40};
// The texture under the plain waveform element itself: its background, an
// opaque block as in a real skin (the view paints opaquely).
inline constexpr QPoint kWaveBackground{20, 280};
inline constexpr QPoint kWaveNotPlayedMin{780, 200};
inline constexpr QPoint kWaveNotPlayedMax{780, 240};
inline constexpr QPoint kWavePlayedMin{780, 280};
inline constexpr QPoint kWavePlayedMax{780, 320};
inline constexpr QPoint kWaveDeckMask{780, 360};
inline constexpr QSize kWaveCue{6, 40};
inline constexpr QPoint kWaveCueNormal{770, 400};
inline constexpr QPoint kWaveCueHover{780, 400};
inline constexpr QPoint kWaveCuePushed{790, 400};
inline constexpr QSize kWaveIndicator{4, 40};
inline constexpr QPoint kWaveIndicator0{800, 400};
inline constexpr QSize kRing{60, 60};
inline constexpr QPoint kRingUnlit{820, 400};
inline constexpr QPoint kRingLit{820, 460};
// A rhythm view of 200 x 40 (background, per deck its active, inactive and
// overlap pictures), its indicator of 4 x 40 and cue of 8 x 10, and beat
// strips of 200 x 8 with markers of 4 x 8.
inline constexpr QSize kRhythm{200, 40};
inline constexpr QPoint kRhythmBackground{0, 650};
inline constexpr QPoint kRhythmActive[2] = {{200, 650}, {400, 650}};
inline constexpr QPoint kRhythmInactive[2] = {{600, 650}, {800, 650}};
inline constexpr QPoint kRhythmOverlap[2] = {{0, 690}, {200, 690}};
inline constexpr QPoint kRhythmIndicator{400, 690};
inline constexpr QPoint kRhythmCue{410, 690};
inline constexpr QSize kStrip{200, 8};
inline constexpr QPoint kStripBackground{0, 730};
inline constexpr QPoint kStripActive{0, 740};
inline constexpr QPoint kStripInactive{0, 750};
inline constexpr QPoint kStripMask{0, 760};
inline constexpr QSize kMarker{4, 8};
inline constexpr QPoint kMarkerMask{210, 730};
inline constexpr QPoint kMarkerPicture{220, 730};
}  // namespace model_texture

// The texture: each picture a block of its own colour.
QImage drawModelTexture();

// The skin file of the tests and the gallery: at window coordinates, a panel
// "deck1" (channel 1) holding a captioned play button, a knob, a fader, a
// text zone and a drop zone, and a logo beside it. `extra` is added inside
// the top element.
QByteArray sampleModelSkin(const QByteArray& extra = {});
// The visuals of the tests and the gallery, at window coordinates right of
// the panel, all of channel 1: a length_in_circles visual of 100 x 100 at
// (400, 80) with the six length and loop circles, a level meter (24 x 120)
// at (520, 80), a loop on/off light (30 x 30) at (560, 80) and a
// length_in_segments visual of 160 x 160 at (400, 200).
QByteArray sampleModelVisuals();

// The song position and rhythm elements of the tests and the gallery, for
// sampleModelSkin's `extra`: a plain waveform of channel 1 at (20, 280), a
// ring of channel 1 at (240, 270) and a rhythm view of channel 1 at
// (620, 100) with its two beat strips below it (deck 2's without its own
// background region).
QByteArray songposRhythmElements();

// A skin file and its texture in a folder of their own, read by the skin
// model's reader.
class ModelSkin {
public:
    // `skinFile` is the whole file; the texture is written as "texture.png"
    // unless `withTexture` is false.
    explicit ModelSkin(const QByteArray& skinFile, bool withTexture = true);

    bool loaded() const { return m_loaded; }
    dj::model::skin& document() { return m_document; }
    // The texture the document read (null when it read none).
    QImage* texture() { return m_texture.isNull() ? nullptr : &m_texture; }
    // The elements below the top element, depth first.
    std::vector<const dj::model::control*> elements() const;
    // The n-th element of type T, depth first; null when there is none.
    template <class T>
    const T* element(int n = 0) const
    {
        for (const dj::model::control* each : elements()) {
            if (const T* found = dynamic_cast<const T*>(each); found && n-- == 0)
                return found;
        }
        return nullptr;
    }
    // The document's deck colours become the hub's, as the skin's file
    // choice publishes them.
    void publishDeckColours() const;
    // One view per element below `node` (the top element by default), built
    // under `parent` from its model form; a panel's elements are built inside
    // its view, a panel in a group numbered by the group's place in document
    // order. In document order (skin_model_window.h).
    std::vector<QWidget*> build(QWidget* parent, const dj::model::element_node* node = nullptr);

private:
    QTemporaryDir m_folder;
    dj::model::skin m_document;
    QImage m_texture;
    bool m_loaded = false;
};

}  // namespace orvane::test::views
