/*
 * Draws the test texture and writes the skin files that the model-view tests read.
 * drawModelTexture paints the pictures at the positions named in model_texture. It first uses one
 * QPainter for the blocks, knob frames, buttons, masks, panel, logo, lights and song/rhythm
 * pictures, then writes the rings pixel by pixel after the painter ends. The three XML builders
 * return skin text whose texture coordinates match those positions. ModelSkin's constructor writes
 * the skin file and texture into its temporary folder and reads them back, and elements and build
 * then walk the read document's tree.
 */
#include "ui/support/model_skin.h"

#include "ui/support/skin_model_window.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace orvane::test::views {

namespace {

namespace mt = model_texture;

// Every cut-out is addressed by its top-left corner in the texture plus its size, so this pairs
// the model_texture point and size constants.
QRect at(QPoint origin, QSize size) { return {origin, size}; }

// A knob frame: a coloured disc with a pointer turned by the frame's number.
void drawKnobFrame(QPainter& painter, QRect cell, int k, bool hover)
{
    // The fill changes with the frame number so each frame is recognisable: frame 0 is (40, 30,
    // 200) and frame 28 is (236, 30, 60). Hover raises green from 30 to 120, so no hover frame
    // matches a normal one.
    painter.fillRect(cell, QColor(40 + 7 * k, hover ? 120 : 30, 200 - 5 * k));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 20, 20));
    painter.setPen(QPen(QColor(230, 230, 230), 1));
    const QPointF centre = QRectF(cell).center();
    painter.drawEllipse(centre, 12.0, 12.0);
    // Spreads the frames over 270 degrees: frame 0 gets -135, frame 28 (kKnobFrames - 1) gets
    // +135, and frame 14 gets 0.
    const double angle = (-135.0 + 270.0 * k / (mt::kKnobFrames - 1)) * M_PI / 180.0;
    painter.setPen(QPen(hover ? QColor(255, 220, 0) : QColor(255, 255, 255), 2));
    // The pointer is 10 px long, inside the 12 px disc. Because x uses sin and y uses -cos, angle
    // 0 points straight up and larger angles turn clockwise.
    painter.drawLine(centre, centre + QPointF(10.0 * std::sin(angle), -10.0 * std::cos(angle)));
    // The painter is shared by every picture, so antialiasing is switched off again to keep later
    // fillRect blocks hard-edged.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void drawButton(QPainter& painter, QPoint origin, QColor colour)
{
    const QRect cell = at(origin, mt::kButton);
    painter.fillRect(cell, colour);
    painter.setPen(colour.lighter(160));
    painter.setBrush(Qt::NoBrush);
    // The one-pixel outline of drawRect reaches one pixel past the right and bottom of its
    // rectangle; shrinking by one keeps the border inside the 60 x 24 cell.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

// White with black where the mask lets the deck colour through.
void drawMask(QPainter& painter, QRect cell, QRect through)
{
    painter.fillRect(cell, Qt::white);
    // `through` is given relative to the cell, so it is moved to texture coordinates before the
    // black is painted.
    painter.fillRect(through.translated(cell.topLeft()), Qt::black);
}

// Paints, pixel by pixel, the pixels of `cell` whose centres lie at a
// radius in [inner, outer) around the cell's centre and at an angle (degrees
// counter-clockwise from three o'clock) that `at` accepts.
template <class Accept>
void paintRing(QImage& texture, QRect cell, double inner, double outer, QColor colour, Accept at)
{
    // The centre is the cell's geometric middle, for example (530, 50) for the 100 x 100 cell at
    // (480, 0).
    const QPointF centre(cell.x() + cell.width() / 2.0, cell.y() + cell.height() / 2.0);
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const double dx = x + 0.5 - centre.x();
            // Pixels are sampled at their centres. dy is flipped so that angles grow
            // counter-clockwise even though image y grows downward.
            const double dy = centre.y() - (y + 0.5);
            const double r = std::hypot(dx, dy);
            double angle = std::atan2(dy, dx) * 180.0 / M_PI;
            // atan2 returns angles in (-180, 180]; folding the negatives puts every angle in [0,
            // 360) before the predicate sees it.
            if (angle < 0.0)
                angle += 360.0;
            // setPixel writes the colour as it is, with no blending, so every ring pixel holds
            // exactly its ring's colour.
            if (r >= inner && r < outer && at(angle))
                texture.setPixel(x, y, colour.rgba());
        }
    }
}

void drawCircles(QImage& texture, QPoint origin, QColor (*colour)(int))
{
    for (int k = 0; k < mt::kCircles; ++k) {
        // Lays the circles out three to a row: circle 4 gets offset ((4 % 3) * 100, (4 / 3) * 100)
        // = (100, 100).
        const QPoint offset((k % mt::kCirclesPerRow) * mt::kCircle.width(),
                            (k / mt::kCirclesPerRow) * mt::kCircle.height());
        // Circle k covers radii [8 + 7k, 15 + 7k): circle 0 is [8, 15) and circle 1 is [15, 22),
        // so the rings meet without overlap. Circle 5 ends at 50, the half-width of the 100 px
        // cell.
        paintRing(texture, at(origin + offset, mt::kCircle), 8 + 7 * k, 15 + 7 * k, colour(k),
                  [](double) { return true; });
    }
}

void drawLight(QPainter& painter, QPoint origin, QColor colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    painter.setBrush(colour);
    // Insets the disc 3 px on each side, giving a 24 x 24 light with a 2 px dark rim inside the 30
    // x 30 cell.
    painter.drawEllipse(QRectF(at(origin, mt::kLight)).adjusted(3, 3, -3, -3));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// The song position and rhythm pictures: each a block of its own colour.
void drawSongposRhythmBlocks(QPainter& painter)
{
    // kWaveBackground equals the waveform element's window position (20, 280), so the texture
    // under that element is this opaque block.
    painter.fillRect(at(mt::kWaveBackground, mt::kWave), QColor(16, 16, 24));
    painter.fillRect(at(mt::kWaveNotPlayedMin, mt::kWave), QColor(40, 90, 200));
    painter.fillRect(at(mt::kWaveNotPlayedMax, mt::kWave), QColor(20, 40, 100));
    painter.fillRect(at(mt::kWavePlayedMin, mt::kWave), QColor(230, 150, 30));
    painter.fillRect(at(mt::kWavePlayedMax, mt::kWave), QColor(120, 70, 10));
    // Only the top 4 rows of the waveform's deck mask are black, letting the deck colour through
    // there.
    drawMask(painter, at(mt::kWaveDeckMask, mt::kWave), QRect(0, 0, mt::kWave.width(), 4));
    painter.fillRect(at(mt::kWaveCueNormal, mt::kWaveCue), QColor(255, 255, 0));
    painter.fillRect(at(mt::kWaveCueHover, mt::kWaveCue), QColor(0, 255, 255));
    painter.fillRect(at(mt::kWaveCuePushed, mt::kWaveCue), QColor(255, 0, 255));
    painter.fillRect(at(mt::kWaveIndicator0, mt::kWaveIndicator), QColor(255, 255, 255));
    painter.fillRect(at(mt::kRingUnlit, mt::kRing), QColor(60, 60, 60));
    painter.fillRect(at(mt::kRingLit, mt::kRing), QColor(0, 200, 0));

    painter.fillRect(at(mt::kRhythmBackground, mt::kRhythm), QColor(30, 30, 30));
    painter.fillRect(at(mt::kRhythmActive[0], mt::kRhythm), QColor(220, 60, 60));
    painter.fillRect(at(mt::kRhythmActive[1], mt::kRhythm), QColor(60, 60, 220));
    painter.fillRect(at(mt::kRhythmInactive[0], mt::kRhythm), QColor(120, 40, 40));
    painter.fillRect(at(mt::kRhythmInactive[1], mt::kRhythm), QColor(40, 40, 120));
    painter.fillRect(at(mt::kRhythmOverlap[0], mt::kRhythm), QColor(200, 200, 60));
    painter.fillRect(at(mt::kRhythmOverlap[1], mt::kRhythm), QColor(60, 200, 200));
    painter.fillRect(at(mt::kRhythmIndicator, QSize(4, 40)), QColor(255, 255, 255));
    painter.fillRect(at(mt::kRhythmCue, QSize(8, 10)), QColor(250, 250, 250));
    painter.fillRect(at(mt::kStripBackground, mt::kStrip), QColor(90, 90, 90));
    painter.fillRect(at(mt::kStripActive, mt::kStrip), QColor(0, 230, 0));
    painter.fillRect(at(mt::kStripInactive, mt::kStrip), QColor(230, 0, 0));
    // The strip's mask lets the deck colour through its top 2 rows; the marker's mask lets it
    // through columns 1 and 2 over the full height.
    drawMask(painter, at(mt::kStripMask, mt::kStrip), QRect(0, 0, mt::kStrip.width(), 2));
    drawMask(painter, at(mt::kMarkerMask, mt::kMarker), QRect(1, 0, 2, mt::kMarker.height()));
    painter.fillRect(at(mt::kMarkerPicture, mt::kMarker), QColor(255, 255, 255));
}

}  // namespace

namespace model_texture {

// Each k gives a different colour. For k in 0..5 every component stays within 255: lengthColour(5)
// is (120, 210, 200) and loopColour(5) is (255, 220, 80).
QColor lengthColour(int k) { return {40 + 16 * k, 110 + 20 * k, 200}; }
QColor loopColour(int k) { return {255, 120 + 20 * k, 30 + 10 * k}; }

}  // namespace model_texture

QImage drawModelTexture()
{
    // Starts fully transparent, so whatever no picture covers, such as the space around the rings
    // and the panel's top rows, stays clear.
    QImage texture(mt::kSize, QImage::Format_ARGB32_Premultiplied);
    texture.fill(Qt::transparent);
    QPainter painter(&texture);
    // Normal and hover frames share the same offset within their blocks: frame 13 sits at (90, 40)
    // in both, the second row.
    for (int k = 0; k < mt::kKnobFrames; ++k) {
        const QPoint offset((k % mt::kKnobPerRow) * mt::kKnobFrame.width(),
                            (k / mt::kKnobPerRow) * mt::kKnobFrame.height());
        drawKnobFrame(painter, at(mt::kKnob + offset, mt::kKnobFrame), k, false);
        drawKnobFrame(painter, at(mt::kKnobHover + offset, mt::kKnobFrame), k, true);
    }
    drawButton(painter, mt::kButtonNormal, QColor(30, 90, 40));
    drawButton(painter, mt::kButtonHover, QColor(40, 130, 60));
    drawButton(painter, mt::kButtonPressed, QColor(20, 60, 30));
    drawButton(painter, mt::kButtonSelected, QColor(60, 200, 90));
    drawButton(painter, mt::kButtonSelectedHover, QColor(90, 230, 120));
    drawButton(painter, mt::kButtonCustom, QColor(200, 60, 200));
    // The button's deck mask is black only in rows 20 to 23, the bottom 4 of the 24.
    drawMask(painter, at(mt::kButtonDeckMask, mt::kButton), QRect(0, 20, 60, 4));

    painter.fillRect(at(mt::kFaderNormal, mt::kFader), QColor(40, 40, 48));
    // Each fader picture gets a 4 px groove at x 10, rows 4 to 115; the selected one is cyan, so
    // the two backgrounds differ.
    painter.fillRect(at(mt::kFaderNormal + QPoint(10, 4), QSize(4, 112)), QColor(10, 10, 10));
    painter.fillRect(at(mt::kFaderSelected, mt::kFader), QColor(40, 40, 48));
    painter.fillRect(at(mt::kFaderSelected + QPoint(10, 4), QSize(4, 112)), QColor(0, 200, 255));
    drawMask(painter, at(mt::kFaderDeckMask, mt::kFader), QRect(0, 0, 3, 120));
    painter.fillRect(at(mt::kThumbNormal, mt::kThumb), QColor(200, 200, 200));
    painter.fillRect(at(mt::kThumbHover, mt::kThumb), QColor(240, 240, 160));
    painter.fillRect(at(mt::kThumbPressed, mt::kThumb), QColor(255, 140, 0));
    // A black 2-row bar at y 6 to 7 across each thumb, over its own colour.
    for (QPoint thumb : {mt::kThumbNormal, mt::kThumbHover, mt::kThumbPressed})
        painter.fillRect(at(thumb + QPoint(0, 6), QSize(24, 2)), Qt::black);

    // The gradient runs from the panel picture's top edge down one panel height, so its end colour
    // lands at the picture's bottom.
    QLinearGradient plate(QPointF(mt::kPanelPicture), QPointF(mt::kPanelPicture + QPoint(0, mt::kPanel.height())));
    plate.setColorAt(0, QColor(60, 60, 70));
    plate.setColorAt(1, QColor(25, 25, 30));
    // The picture skips the top 14 rows, leaving them transparent, while the mask below is black
    // over exactly those rows.
    painter.fillRect(at(mt::kPanelPicture + QPoint(0, 14), mt::kPanel - QSize(0, 14)), plate);
    drawMask(painter, at(mt::kPanelMask, mt::kPanel), QRect(0, 0, mt::kPanel.width(), 14));

    painter.fillRect(at(mt::kLogoPicture, mt::kLogo), QColor(250, 190, 20));
    painter.setPen(QColor(20, 20, 20));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(at(mt::kLogoPicture, mt::kLogo), Qt::AlignCenter, QStringLiteral("ORVANE"));
    drawLight(painter, mt::kLightOn, QColor(80, 255, 90));
    drawLight(painter, mt::kLightOff, QColor(30, 60, 35));
    drawSongposRhythmBlocks(painter);
    // The painter is finished before the per-pixel ring writes below touch the same image.
    painter.end();

    drawCircles(texture, mt::kLengthCircles, mt::lengthColour);
    drawCircles(texture, mt::kLoopCircles, mt::loopColour);
    // The predicate lights angles where (angle + 7.5) mod 15 lies in [1.5, 13.5). Angle 0 gives
    // 7.5 and is lit; angle 7 gives 14.5 and is clear; angle 9 gives 1.5 and is lit again. That
    // makes 12-degree segments centred on multiples of 15 with 3 degrees clear between them.
    paintRing(texture, at(mt::kSegmentsPicture, mt::kSegments), 64, 78, mt::kSegmentColour,
              [](double angle) { return std::fmod(angle + 7.5, 15.0) >= 1.5 && std::fmod(angle + 7.5, 15.0) < 13.5; });
    return texture;
}

QByteArray sampleModelSkin(const QByteArray& extra)
{
    // The skin names texture.png, the file the constructor writes. `extra` is spliced in just
    // before the closing </skin>, so its elements sit inside the top element.
    return QByteArray(R"(<!DOCTYPE SkinML>
<skin title="model views" texture="texture.png" version="1" width="800" height="450" deck1-default-color="#e8602c" deck2-default-color="#2c8ce8">
 <panel id="deck1" chann="1" color="#181818">
  <size width="360" height="240"/><pos x="20" y="20"/><normal x="0" y="400"/><mask x="400" y="400"/>
  <button action="play_pause" chann="1">
   <size width="60" height="24"/><pos x="40" y="60"/>
   <normal x="300" y="0"/><hover x="300" y="24"/><pressed x="300" y="48"/><selected x="360" y="0"/><seleted-hover x="360" y="24"/><custom x="360" y="48"/><deck-mask x="420" y="0"/>
   <text dx="4" dy="4" width="52" size="12" color="#ffffff" align="center" format="PLAY"/>
  </button>
  <slider action="level" chann="1" orientation="round" nb-normal="29" nbx-normal="10" nb-hover="29" nbx-hover="10">
   <size width="30" height="40"/><pos x="130" y="52"/><normal x="0" y="0"/><selected x="0" y="120"/>
  </slider>
  <slider action="crossfader" chann="2" orientation="vertical" direction="up" value="16383">
   <size width="24" height="120"/><pos x="200" y="40"/><normal x="300" y="80"/><selected x="330" y="80"/><deck-mask x="390" y="80"/>
   <thumb-size width="24" height="14"/><thumb-normal x="360" y="80"/><thumb-hover x="360" y="94"/><thumb-pushed x="360" y="108"/>
  </slider>
  <textzone chann="1">
   <size width="150" height="20"/><pos x="40" y="180"/>
   <text1 size="14" color="#e6e6e6" align="left" format="DECK\t1 100%%"/>
  </textzone>
  <dropzone chann="1" id="20"><size width="340" height="30"/><pos x="30" y="220"/></dropzone>
 </panel>
 <logo><size width="100" height="30"/><pos x="400" y="30"/><graph-pos x="0" y="340"/></logo>
)") + extra +
           QByteArray("</skin>\n");
}

QByteArray sampleModelVisuals()
{
    // The level meter reuses the fader pictures at (300, 80) and (330, 80). The light points at
    // kLightOn and kLightOff, and the segments visual points at kSegmentsPicture.
    return QByteArray(R"(
 <visual source="position" type="length_in_circles" chann="1">
  <size width="100" height="100"/><pos x="400" y="80"/>
  <length-graph-pos width-length="100" height-length="100" nb-length="6" nbx-length="3"><length-graph-pos x="480" y="0"/></length-graph-pos>
  <loop-graph-pos nb-loop="6" nbx-loop="3"><loop-graph-pos x="480" y="200"/></loop-graph-pos>
 </visual>
 <visual source="level" type="linear" chann="1" orientation="vertical" direction="up">
  <size width="24" height="120"/><pos x="520" y="80"/><up-graph-pos x="300" y="80"/><down-graph-pos x="330" y="80"/>
 </visual>
 <visual source="loop_onoff" type="transparent" chann="1">
  <size width="30" height="30"/><pos x="560" y="80"/><up-graph-pos x="800" y="170"/><down-graph-pos x="840" y="170"/>
 </visual>
 <visual source="position" type="length_in_segments" chann="1">
  <size width="160" height="160"/><pos x="400" y="200"/><up-graph-pos x="800" y="0"/>
 </visual>
)");
}

QByteArray songposRhythmElements()
{
    // The circular songpos points at kRingUnlit and kRingLit. The second beat strip has no
    // cbg-background-pos, unlike the first.
    return QByteArray(R"( <songpos chann="1" type="waveform">
  <size width="200" height="40"/><pos x="20" y="280"/>
  <song-not-played-min x="780" y="200"/><song-not-played-max x="780" y="240"/>
  <song-played-min x="780" y="280"/><song-played-max x="780" y="320"/><deck-mask x="780" y="360"/>
  <cue-size width="6" height="40"/><cue-normal x="770" y="400"/><cue-hover x="780" y="400"/><cue-pushed x="790" y="400"/>
  <pos-indicator-size width="4" height="40"/><pos-indicator x="800" y="400"/>
 </songpos>
 <songpos chann="1" type="circular">
  <size width="60" height="60"/><pos x="240" y="270"/>
  <song-not-played-max x="820" y="400"/><song-played-max x="820" y="460"/>
 </songpos>
 <rhythm chann="1" type="no_color">
  <size width="200" height="40"/><pos x="620" y="100"/><normal x="0" y="650"/>
  <pos-indicator-size width="4" height="40"/><pos-indicator x="400" y="690"/>
  <graph-pos1 x="200" y="650"/><graph-pos2 x="400" y="650"/>
  <graph-unselected-pos1 x="600" y="650"/><graph-unselected-pos2 x="800" y="650"/>
  <graph-all-pos1 x="0" y="690"/><graph-all-pos2 x="200" y="690"/>
  <cbg1><cbg-pos x="620" y="145"/><cbg-size width="200" height="8"/><cbg-background-pos x="0" y="730"/>
   <cbg-active-graph-pos x="0" y="740"/><cbg-inactive-graph-pos x="0" y="750"/>
   <cbg-deck-mask-graph-pos x="0" y="760"/><cbg-deck-mask-size width="4" height="8"/>
   <cbg-deck-mask x="210" y="730"/><cbg-beat x="220" y="730"/></cbg1>
  <cbg2><cbg-pos x="620" y="155"/><cbg-size width="200" height="8"/>
   <cbg-active-graph-pos x="0" y="740"/><cbg-inactive-graph-pos x="0" y="750"/></cbg2>
  <cue1><cue-graph-pos x="410" y="690"/><cue-size width="8" height="10"/></cue1>
 </rhythm>
)");
}

ModelSkin::ModelSkin(const QByteArray& skinFile, bool withTexture)
{
    // The file lives in this object's own temporary folder, so separate ModelSkin objects never
    // share files.
    const QString skinPath = m_folder.filePath(QStringLiteral("skin.xml"));
    QFile file(skinPath);
    // A failed open or a short write returns early, leaving m_loaded false and the texture null.
    if (!file.open(QIODevice::WriteOnly) || file.write(skinFile) != skinFile.size())
        return;
    file.close();
    // The texture is written before the skin is read because the skin file refers to texture.png.
    // Without it the reader finds no texture file.
    if (withTexture && !drawModelTexture().save(m_folder.filePath(QStringLiteral("texture.png")), "PNG"))
        return;
    m_loaded = m_document.load_xml(skinPath, false, nullptr, nullptr, nullptr, false);
    // m_texture stays null when the document holds no image, and texture() then returns null.
    if (const QImage* read = m_document.texture_image())
        m_texture = *read;
}

namespace {

// Walks depth first and adds a node's element before those of its descendants. Nodes without an
// element add nothing, but their children are still visited. The node passed in is never added
// itself.
void collect(const dj::model::element_node& node, std::vector<const dj::model::control*>& into)
{
    for (int i = 0; i < node.child_count(); ++i) {
        if (node.child(i).element())
            into.push_back(node.child(i).element());
        collect(node.child(i), into);
    }
}

}  // namespace

// The list is rebuilt on every call, including each call of element<T>.
std::vector<const dj::model::control*> ModelSkin::elements() const
{
    std::vector<const dj::model::control*> all;
    collect(m_document.root_node(), all);
    return all;
}

void ModelSkin::publishDeckColours() const { views::publishDeckColours(m_document); }

std::vector<QWidget*> ModelSkin::build(QWidget* parent, const dj::model::element_node* node)
{
    // A null node means the whole document. The texture may be null, and only the built views of
    // the result are returned.
    return buildModelViews(node ? *node : m_document.root_node(), parent, texture()).views;
}

}  // namespace orvane::test::views
