#pragma once
// The zoomed, scrolling waveform of a deck: the stretch of the loaded track
// around the play position, which stays at the horizontal centre. It draws
// the peaks (coloured by frequency, or plain from deck pictures), the beat
// grid as light columns, the active loop, the hot cues with their names, the
// play-position indicator and the song-end alert.
//
// The view keeps the state of both decks (index 0 deck 1, index 1 deck 2).
// Whoever follows the engine writes it through the setDeck... functions;
// each paint reads it. Built from a descriptor of ";"-separated fields:
// picture name (":/ResSkin/res/res_skin/" + name + "_cue.png", "_mask.png",
// "_indicator.png"); channel; label font (QFont text form); label colour;
// painting type ("color" or "no_color"; any other word paints in colour).
// Missing fields read as empty.
//
// Live state (rhythm_view_live.cpp): the engine's reports arrive through the
// main window; the play positions are read from the engine at each frame of
// the shared animation thread (smooth animation on) or at each of the
// engine's 33 ms position reports; repaints from reports are throttled to one
// per 34 ms; the beat grids are handed to the beat strips the main window
// attaches with set_beat_strips; a left-button drag scratches the deck.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/bpm_results.h"
#include "ui/elements/beat_strip.h"

#include <QtCore/QPointer>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace dj::model {
class rhythm;
}

namespace dj::view {

class GUIView;

// The gloss over the colour waveform: 26 premultiplied black words, top to
// bottom, with rising then falling alpha.
extern const std::array<std::uint32_t, 26> mask_data;

class rhythm_view : public QWidget {
    Q_OBJECT
public:
    // Painting types, ids of dj::UIRhythmTypes.
    enum PaintingType { ColourPainting = 0, PlainPainting = 1 };
    // The three picture sets of the plain painting.
    enum PictureSet { ActiveSet = 0, InactiveSet = 1, OverlapSet = 2 };

    rhythm_view(QWidget* parent, const QString& descriptor);
    // From a rhythm element of the skin model, cutting its pictures from
    // `skin` (rhythm_view_model.cpp); its own beat strips are made beside it
    // (children of `parent`). Whoever builds the window wires it
    // (connectWindow).
    rhythm_view(QWidget* parent, const dj::model::rhythm* model, QImage* skin);
    ~rhythm_view() override;

    // The connections to the main window that the descriptor form makes
    // itself: actions out; private actions and engine reports in.
    void connectWindow(GUIView* window);
    bool modelBuilt() const { return m_modelBuilt; }
    // The model-built view's own beat strip of deck index `deck` (null for none).
    rhythm::cbg* ownBeatStrip(int deck) const { return m_ownBeatStrips[index(deck)]; }
    const QPixmap& scaledBackground() const { return m_scaledBackground; }
    const QImage& scaledGlossMask() const { return m_scaledGlossMask; }
    const QImage& sourcePicture(PictureSet set, int deck) const { return m_sources[set][index(deck)]; }

    // The peak of track column `column` of deck index `deck` (0 or 1) at the
    // current zoom and the deck's stretch ratio: the largest entry the
    // column covers, 0..1; 0 outside the track or without peaks.
    float get_zoomed_peak(int deck, int column) const;
    // The two paintings; called by paintEvent only.
    void paintColor();
    void paintOld();

    // Per-deck state, deck index 0 or 1 (others are ignored).
    // The length record: keeps its shared arrays alive and paints from them.
    void setDeckLength(int deck, const AUDIOLength& length);
    void setDeckBeats(int deck, const AUDIOBPMResults& grid);
    // Replaces the cue of the same number, or appends it.
    void setDeckCue(int deck, const AudioCue& cue);
    // Removes the first cue of that number.
    void removeDeckCue(int deck, int number);
    void setDeckLoop(int deck, const AUDIOLoop& loop);
    // Play position in seconds; a value that is not finite is ignored.
    void setDeckPosition(int deck, double seconds);
    // Stores a ratio above 0 (finite); true when it changed.
    bool setDeckRatio(int deck, double ratio);
    // The deck moves to the end of the drawing order (drawn last, on top)
    // and becomes the active deck.
    void setActiveDeck(int deck);
    void setDeckStopped(int deck, bool stopped);
    // Stretches the gloss mask to the view's width and half its height.
    void scaleGlossMask();

    // The beat strips of the view of `channel` (1 or 2; others are
    // ignored): the first takes deck 1's beats, the second deck 2's. The
    // main window attaches them; a strip that goes away is dropped.
    void set_beat_strips(int channel, rhythm::cbg* deck1_strip, rhythm::cbg* deck2_strip);
    // Hands deck index `deck`'s beat grid, position and zoom to the strip of
    // that row in the pair of the view's channel, when one is attached.
    void draw_all_beats(int deck);
    // The clock of the repaint throttle, in seconds (default Sys::GetSeconds).
    void setThrottleClock(std::function<double()> clock);
    // update() calls made by the view's own handling so far.
    int updateCount() const { return m_updateCount; }
    bool repaintPending() const { return m_repaintTimer.isActive(); }

    int channel() const { return m_channel; }
    int paintingType() const { return m_paintingType; }
    double zoom() const { return m_zoom; }
    int activeDeck() const { return m_activeDeck; }
    const QVector<int>& drawingOrder() const { return m_drawingOrder; }
    QFont labelFont(int deck) const { return m_labelFont[index(deck)]; }
    QColor labelColour(int deck) const { return m_labelColour[index(deck)]; }
    const QVector<AudioCue>& cues(int deck) const { return m_cues[index(deck)]; }
    const QImage& cuePicture(int deck) const { return m_cuePicture[index(deck)]; }
    const QBitmap& maskBitmap(int deck) const { return m_maskBitmap[index(deck)]; }
    const QImage& colouredMask(int deck) const { return m_colouredMask[index(deck)]; }
    const QImage& preparedPicture(PictureSet set, int deck) const { return m_prepared[set][index(deck)]; }
    const QImage& indicator() const { return m_indicator; }
    const QImage& workImage() const { return m_workImage; }
    const QImage& glossMask() const { return m_glossMask; }
    int songEndAlertSeconds() const { return m_songEndAlertSeconds; }
    double remainingSeconds() const { return m_remainingSeconds; }
    bool blinkOn() const { return m_blinkOn; }
    bool songEndAlertRunning() const { return m_songEndAlertTimer.isActive(); }
    double position(int deck) const { return m_position[index(deck)]; }
    int lastColumn(int deck) const { return m_lastColumn[index(deck)]; }
    double ratio(int deck) const { return m_ratio[index(deck)]; }
    const AUDIOBPMResults& beats(int deck) const { return m_beats[index(deck)]; }
    const AUDIOLoop& loop(int deck) const { return m_loop[index(deck)]; }
    double lengthSeconds(int deck) const { return m_lengthSeconds[index(deck)]; }
    int peakCount(int deck) const { return m_peakCount[index(deck)]; }
    bool stopped(int deck) const { return m_stopped[index(deck)]; }
    bool sync() const { return m_sync; }
    bool dragging() const { return m_dragging; }

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);

public slots:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_anim_position_changed();
    // The zoom action (67) for this view's channel or channel 0.
    void received_private_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void repaint_if_needed();
    // General settings (10): the song-end alert seconds. Skin (3): the
    // deck-colour pictures.
    void app_settings_changed(dj::SettingsCategory_enum cat);
    void song_end_alert_time_timedout();
    void song_end_duration_timedout();
    // The skin's zoom, for a view built from the skin model.
    void resize_received(float zoom_x, float zoom_y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static int index(int deck) { return deck == 1 ? 1 : 0; }
    // Gloss mask, timers, clock, settings and the work image: what both
    // constructors set up.
    void setUpCommon();
    // The work image of a view of `view` size, null above the picture bounds.
    static QImage boundedWorkImage(QSize view);
    static bool validDeck(int deck) { return deck == 0 || deck == 1; }
    // The view shows deck index i in the colour painting.
    bool showsDeck(int deck) const;
    double columnsPerEntry(int deck) const { return m_zoom * m_ratio[deck]; }
    void buildDeckColourPictures();
    void fillColourColumns(int deck);
    void writeWorkImage();
    void drawOldDeck(int deck, const QImage& picture, std::vector<int>* overlap, bool last);
    void drawOverlap(int deck);
    void drawCueMarkers(bool labelBox);
    void drawIndicator();
    void songEndAlert();
    // Live state (rhythm_view_live.cpp).
    void updateNow();
    void throttledRepaint();
    void takeProperty(AUDIOEnum property, int deck, const QVariant& value);
    void resetDeck(int deck);
    void passBeatsOn(int deck);
    bool followsColumn(int deck, int column);
    int scratchChannel() const;
    void sendScratch(control_value value);
    static void stopAnimationLoop();
    static int s_liveViews;  // rhythm views alive (GUI thread)

    // Channel 1's pair (deck 1's beats, deck 2's), then channel 2's.
    QPointer<rhythm::cbg> m_beatStrips[4];
    bool m_modelBuilt = false;
    QColor m_background;
    QRect m_skinGeometry{0, 0, -1, -1};
    QPoint m_lastMouse;
    int m_channel = 0;
    bool m_dragging = false;
    int m_paintingType = ColourPainting;
    QPixmap m_sourceBackground;
    QImage m_glossMask;
    QImage m_scaledGlossMask;
    QImage m_sources[3][2];
    QColor m_setColours[3][2];
    QImage m_cuePicture[2];
    QFont m_labelFont[2];
    QColor m_labelColour[2];
    QVector<AudioCue> m_cues[2];
    double m_position[2] = {-1.0, -1.0};
    AUDIOLength m_length[2];
    double m_lengthSeconds[2] = {0.0, 0.0};
    int m_lastColumn[2] = {0, 0};
    QPixmap m_scaledBackground;
    QImage m_prepared[3][2];
    QImage m_colouredMask[2];
    QBitmap m_maskBitmap[2];
    const float* m_peaks[2] = {nullptr, nullptr};
    int m_peakCount[2] = {0, 0};
    const unsigned int* m_colours[2] = {nullptr, nullptr};
    int m_colourCount[2] = {0, 0};
    QImage m_workImage;
    QImage m_indicator;
    QImage m_indicatorSource;
    QVector<int> m_drawingOrder{0, 1};
    int m_activeDeck = 1;
    double m_zoom = 1.0;
    double m_ratio[2] = {1.0, 1.0};
    AUDIOBPMResults m_beats[2];
    AUDIOLoop m_loop[2];
    QPointer<rhythm::cbg> m_ownBeatStrips[2];
    std::function<double()> m_clock;
    double m_lastUpdateTime = 0.0;  // seconds on m_clock
    int m_updateCount = 0;
    QTimer m_repaintTimer;
    double m_remainingSeconds = 0.0;
    QTimer m_songEndAlertTimer;
    QTimer m_songEndBlinkTimer;
    bool m_blinkOn = false;
    QRect m_alertRect;
    QColor m_alertColour;
    int m_songEndAlertSeconds = 0;
    bool m_stopped[2] = {false, false};
    bool m_sync = false;
    QPainter m_painter;

    // Per-frame work of the colour painting, reused between frames: per
    // image column the first row of the lower part and the words above and
    // from it.
    std::vector<int> m_columnTop;
    std::vector<std::uint32_t> m_columnUpper;
    std::vector<std::uint32_t> m_columnLower;
    // The plain painting's working copies and overlap buffer.
    QImage m_oldWork;
    QImage m_overlapWork;
    std::vector<int> m_overlap;
    int m_loopStart = 0;  // loop columns of the last deck drawn by the plain painting
    int m_loopEnd = 0;
};

}  // namespace dj::view
