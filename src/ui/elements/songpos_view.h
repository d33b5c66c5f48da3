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

namespace dj::view {

// The text of a loop region dragged out of a view: the channel in decimal.
QString loopDragText(int channel);

class songpos_view : public QWidget {
    Q_OBJECT
public:
    // The rows of dj::UISongposTypes; kNoType for a type word that is none.
    enum Type : int { kWaveform = 0, kCircular = 1, kWaveformColor = 2, kNoType = -1 };

    songpos_view(QWidget* parent, const QString& descriptor);
    ~songpos_view() override;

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
    void song_end_alert_step();
    bool alertRunning() const { return m_alertTimer.isActive(); }
    bool blinkRunning() const { return m_blinkTimer.isActive(); }
    bool blinkOn() const { return m_blinkOn; }
    QRect alertRect() const { return m_alertRect; }
    // The cue under the pointer, -1 for none.
    int hoveredCue() const { return m_hoveredCue; }
    // The ring's cached cue layer (null until a ring with a hot-cue picture
    // paints its cues; dropped by cue reports and loads).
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
    void update_pixmap_cache();
    void update_mask_cache();
    void allocateWaveform(int width, int height);
    void resetWaveform();
    void takeLength(const dj::AUDIOLength& length);
    void takePeaks(const dj::AudioPeak& peaks);
    void takeLiveInputPeaks(int index, int total);
    void redrawOverview();
    void drawDensityColumn(int column, unsigned int colour, int half);
    void paintRing(QPainter& painter);
    void paintRingCues(QPainter& painter);
    void buildCueLayer();
    void paintColourWaveform(QPainter& painter);
    void paintFallback(QPainter& painter);
    double indicatorX() const;
    int ringSteps() const;
    int waveWidth() const;
    void handlePressEvent(QPoint p);
    void handleMoveEvent(QPoint p);
    void handleReleaseEvent(QPoint p);
    double seekValue(QPoint release) const;
    void dropCueLayers();

    bool m_fromModel = false;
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
