#pragma once
// The song position view: where the play position of one channel (a deck, a
// sample slot or a live-input deck) stands in its track. Built from a
// descriptor of ";"-separated fields: picture base name; type ("waveform",
// "circular" or "waveform_color"); channel; and for waveform_color the width,
// the height and a resolution that is read and not used. Missing fields read
// as empty.
//
// - circular: a ring that lights clockwise from twelve o'clock, 96 steps for
//   the whole track, from the pictures base + "_normal.png" (unlit) and
//   base + "_selected.png" (lit); the view takes the pictures' size.
// - waveform_color: the track overview coloured by the peak scanner (a bright
//   image of the whole track and a darkened twin shown left of the position,
//   the loop region, the cue lines and the indicator base + "_indicator.png");
//   a live-input deck (channel 100000 and above) is drawn as a density plot
//   of its recording ring.
// - waveform, and any other type word: this view has no pictures for it and
//   paints the text "No skin found for this songpos element".
//
// Built from a songpos element of the skin model (songpos_view_model.cpp),
// the view cuts its pictures from the skin's texture and can be rescaled by
// resize_received; only this form gives the plain waveform its four pictures,
// its two 1-bit mask sources and its level buffers (songpos_view_plain.cpp):
// the played pictures left of the position, the not-played ones right of it,
// each cut to the per-column minimum (inner) or maximum (outer) level shape.
//
// The view reads the shared arrays of the track's dj::AUDIOLength only below
// the draw count it was told, so the scanner may still be filling the rest.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_song_pos.h"

#include <QtCore/QLineF>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <vector>

namespace dj {
struct AudioPeak;
}
namespace dj::model {
class songpos;
}

namespace dj::view {

class GUIView;

// The text of a loop region dragged out of a view: the channel in decimal.
QString loopDragText(int channel);

class songpos_view : public QWidget {
    Q_OBJECT
public:
    // The rows of dj::UISongposTypes; kNoType for a type word that is none.
    enum Type : int { kWaveform = 0, kCircular = 1, kWaveformColor = 2, kNoType = -1 };

    songpos_view(QWidget* parent, const QString& descriptor);
    // From a songpos element of the skin model, cutting its pictures from
    // `texture`; whoever builds the window wires it (connectWindow).
    songpos_view(QWidget* parent, const dj::model::songpos* element, QImage* texture);
    ~songpos_view() override;

    // The connections to the main window that the descriptor form makes
    // itself: actions out, engine reports in.
    void connectWindow(GUIView* window);

    // The plain waveform's pictures, painted pixmaps, mask sources (1-bit,
    // the view's size at construction: value 1 hidden, lines drawn in the
    // default pen shown), masks and level buffers.
    enum SongPicture { NotPlayedInner = 0, NotPlayedOuter = 1, PlayedInner = 2, PlayedOuter = 3 };
    const QImage& songPicture(SongPicture which) const { return m_songPictures[which]; }
    const QPixmap& songPixmap(SongPicture which) const { return m_songPixmaps[which]; }
    const QImage& minimumSource() const { return m_minimumSource; }
    const QImage& maximumSource() const { return m_maximumSource; }
    const QBitmap& minimumMask() const { return m_minimumMask; }
    const QBitmap& maximumMask() const { return m_maximumMask; }
    const std::vector<float>& minimumLevels() const { return m_minLevels; }
    const std::vector<float>& maximumLevels() const { return m_maxLevels; }
    const QPixmap& modelBackground() const { return m_background; }
    const QPixmap& scaledModelBackground() const { return m_scaledBackground; }
    const QImage& indicatorPicture() const { return m_indicator; }
    const QImage& cuePicture() const { return m_hotcue; }
    // The marker picture of cue `index`: the pushed one while pressed and
    // hovered, the hover one while hovered (each where the skin has it),
    // otherwise the normal one.
    const QImage& cueMarkerPicture(qsizetype index) const;
    const QImage& tintedBackground() const { return m_tintedBackground; }
    bool builtFromModel() const { return m_fromModel; }
    QColor loopColour() const { return m_loopColour; }
    // Redraws both mask sources from the level buffers over the level count
    // and rebuilds the masks.
    void update_graphic();

    int type() const { return m_type; }
    int channel() const { return m_channel; }
    bool seekable() const { return m_seekable; }
    bool picturesValid() const { return m_picturesValid; }
    double length() const { return m_length; }
    int litSteps() const { return m_litSteps; }
    bool stopped() const { return m_stopped; }
    int alertSeconds() const { return m_alertSeconds; }
    const dj::AUDIOLoop& loop() const { return m_loop; }
    const QVector<dj::AudioCue>& cues() const { return m_cues; }
    const std::array<double, 12>& positions() const { return m_positions; }
    // Where the loop region was last painted (null before).
    QRect loopRect() const { return m_loopRect; }

    // The colour waveform's state.
    int waveformWidth() const { return m_width; }
    const QImage& brightImage() const { return m_bright; }
    const QImage& darkImage() const { return m_dark; }
    int histogramRows() const { return int(m_histogram.size()); }
    int levelCount() const { return m_levelCount; }
    int drawCount() const { return m_drawCount; }
    bool ready() const { return m_ready; }
    int capacity() const { return m_capacity; }
    int receivedTotal() const { return m_received; }
    int currentColumn() const { return m_current; }

    // The state that the engine's reports write; the property handler calls
    // these. The length is taken as it is; the loop and the cues are the
    // engine's; the positions are the twelve of dj::AudioSongPos.
    void setLength(double seconds) { m_length = seconds; }
    void setLoop(const dj::AUDIOLoop& loop);
    void setCue(const dj::AudioCue& cue);
    void removeCue(int number);
    void setPositions(const dj::AudioSongPos& positions);
    void setLitSteps(int steps) { m_litSteps = steps; }
    void setStopped(bool stopped) { m_stopped = stopped; }
    // No track: lit steps 0, length 0, no cues, no loop, stopped; update.
    void resetTrack();
    // The position of this view's channel in the last positions, -1.0 when
    // there is none.
    double channelPosition() const;

    // The song-end alert step that the plain waveform's paint runs: starts or
    // stops the alert timers and sets the alert rectangle (decks 1 and 2,
    // playing, with a length only).
    // True when it set the alert rectangle (the played part is lit).
    bool song_end_alert_step();
    bool alertRunning() const { return m_alertTimer.isActive(); }
    bool blinkRunning() const { return m_blinkTimer.isActive(); }
    bool blinkOn() const { return m_blinkOn; }
    QRect alertRect() const { return m_alertRect; }
    // The cue under the pointer, -1 for none.
    int hoveredCue() const { return m_hoveredCue; }
    // The ring's cached cue layer (null until a ring with a hot-cue picture
    // paints its cues; dropped by cue reports and loads, and rebuilt when
    // the marker drawn with its hover or pushed picture changes).
    const QImage& cueLayer() const { return m_cueLayerScaled; }
    // The seek hover test (also run by moves and the cue menu).
    void update_over_cue(QPoint p);

    // Redraws the track overview; returns the colour of the last column (0
    // when nothing could be drawn), which update_last_peak draws.
    unsigned int update_imag();
    // Draws the current column on the bright image in `colour` (ARGB) and
    // repaints.
    void update_last_peak(unsigned int colour);
    // Redraws the live-input density plot; returns the last colour (0 when
    // nothing could be drawn).
    unsigned int update_HD_imag();

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);

public slots:
    // Engine reports for this view's channel (the main window's fan-out).
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    // The engine's 33 ms position signal.
    void received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void app_settings_changed(dj::SettingsCategory_enum cat);
    void song_end_alert_time_timedout();
    void song_end_duration_timedout();
    // The skin's zoom, for views built from the skin model.
    void resize_received(float zoom_x, float zoom_y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Timers, alert seconds, ring step and the settings and position
    // signals: what both constructors set up.
    void startTimersAndSignals();
    void update_pixmap_cache();
    void update_mask_cache();
    // The plain waveform (songpos_view_plain.cpp).
    void cutModelPictures(const dj::model::songpos& element, QImage* texture);
    void allocatePlainWaveform();
    void resetPlainWaveform();
    void updatePlainPixmaps();
    void takePlainPeaks(const dj::AudioPeak& peaks);
    void replayLevelPairs();
    void foldLevels(int column, float u, float v);
    void drawLevelColumn(int column, int from, int to);
    void drawLevelLine(QPainter& minimum, QPainter& maximum, double x, float low, float high);
    int levelSourceWidth() const;
    double plainPositionX() const;
    void paintPlainWaveform(QPainter& painter);
    void paintPlainCues(QPainter& painter);
    void paintPlainLoop(QPainter& painter);
    void allocateWaveform(int width, int height);
    // The colour waveform at a new size, redrawn when it has levels.
    void resizeColourWaveform(QSize size);
    void resetWaveform();
    void takeLength(const dj::AUDIOLength& length);
    void takePeaks(const dj::AudioPeak& peaks);
    void takeLiveInputPeaks(int index, int total);
    void redrawOverview();
    void drawDensityColumn(int column, unsigned int colour, int half);
    void paintRing(QPainter& painter);
    void paintRingCues(QPainter& painter);
    void buildCueLayer();
    // The marker drawn with another picture than the normal one, and
    // whether that is the pushed one; {-1, false} for none.
    struct CueHighlight {
        qsizetype cue = -1;
        bool pushed = false;
        bool operator==(const CueHighlight&) const = default;
    };
    CueHighlight cueHighlight() const;
    void paintColourWaveform(QPainter& painter);
    void paintFallback(QPainter& painter);
    double indicatorX() const;
    // A live-input deck's position column on a view `w` wide.
    double liveInputX(double w) const;
    int ringSteps() const;
    int waveWidth() const;
    void handlePressEvent(QPoint p);
    void handleMoveEvent(QPoint p);
    void handleReleaseEvent(QPoint p);
    double seekValue(QPoint release) const;
    void dropCueLayers();

    bool m_fromModel = false;
    QPoint m_modelOffset;
    QSize m_modelSize;
    int m_type = kNoType;
    int m_width = -1;  // the waveform width; follows resizes of a waveform_color view
    int m_height = -1;
    int m_channel = 1;
    bool m_seekable = true;
    bool m_picturesValid = true;
    bool m_touchActive = false;
    bool m_mouseDown = false;

    // Ring pictures: unlit and lit, their widget-sized pixmaps and copies.
    QImage m_unlitPicture;
    QImage m_litPicture;
    QPixmap m_unlit;
    QPixmap m_lit;
    QPixmap m_unlitSource;
    QPixmap m_litSource;
    QBitmap m_mask;
    QImage m_tintedBackground;
    QImage m_hotcue;
    QImage m_hotcueHover;
    QImage m_hotcuePushed;
    QImage m_cueMask;  // cut, not used
    QPixmap m_background;
    QPixmap m_scaledBackground;
    // Plain waveform.
    std::array<QImage, 4> m_songPictures;
    std::array<QPixmap, 4> m_songPixmaps;
    std::array<QPixmap, 4> m_songUnmasked;
    QImage m_minimumSource;
    QImage m_maximumSource;
    QBitmap m_minimumMask;
    QBitmap m_maximumMask;
    const float* m_levelPairs = nullptr;
    double m_markerScaleX = 0.0;
    double m_markerScaleY = 0.0;

    dj::AUDIOLoop m_loop;
    QRect m_loopRect;
    QColor m_loopColour{180, 40, 40, 55};
    QVector<dj::AudioCue> m_cues;
    std::array<double, 12> m_positions;
    double m_length = 0.0;
    int m_litSteps = 0;
    double m_ringStep = 0.0;
    int m_lastColumn = 0;
    bool m_seekDragging = false;
    bool m_pressed = false;
    QPoint m_pointer;
    QPoint m_pressPoint;
    bool m_dragArmed = false;
    int m_hoveredCue = -1;
    QImage m_cueLayer;
    QImage m_cueLayerScaled;
    CueHighlight m_cueLayerHighlight;  // what the layer was built with

    // Song-end alert (its evaluation belongs to the plain waveform).
    QTimer m_alertTimer;
    QTimer m_blinkTimer;
    bool m_blinkOn = false;
    int m_alertSeconds = 30;
    bool m_stopped = false;
    double m_remaining = 0.0;
    QRect m_alertRect;

    // Colour waveform.
    dj::AUDIOLength m_track;  // keeps the shared arrays alive
    const float* m_levels = nullptr;
    const unsigned int* m_colours = nullptr;
    int m_levelCount = 0;
    int m_drawCount = 0;
    bool m_ready = false;
    int m_capacity = 0;
    int m_received = 0;
    int m_current = 0;
    std::vector<float> m_minLevels;
    std::vector<float> m_maxLevels;  // the running column levels
    std::vector<float> m_histogram;
    QImage m_bright;
    QImage m_dark;
    QImage m_indicator;
    QImage m_indicatorSource;
    QLineF m_workLine;
};

}  // namespace dj::view
