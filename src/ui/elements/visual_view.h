#pragma once
// The skin's display-only element: one engine quantity (its source) shown as
// pictures or colour bars. Every input becomes one number, the level, most
// often a fraction of the view's extent; drawing reads only the level and
// the pictures. Built from a descriptor of nine ";"-separated fields:
//
//   picture;direction;channel;type;source;factor;orientation;back;fore
//
// The view never sends an action. Meter values come on the engine's visuals
// signal, play positions on its position signal, everything else through the
// main window's relay; the album art answers the library's cover signal.
// Construction and connections: visual_view.cpp; the engine's reports:
// visual_view_intake.cpp; drawing and the repaint rule: visual_view_paint.cpp;
// the skin-model form and its scaling: visual_view_model.cpp; the loop
// graphics and the drag of a loop: visual_view_loop.cpp.
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_samples.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>
#include <utility>

namespace dj::model {
class visual;
}

namespace dj::view {

class GUIView;

// The cue flags of the cue on/off visuals, shared by all visual views and
// indexed by cue number (GUI thread).
extern std::array<bool, 10> cue_array;

class visual_view : public QWidget {
    Q_OBJECT
public:
    // Rows of the keyword tables (UIVisualTypes, UIVisualSources,
    // UIOrientations, UIDirections).
    enum Type { kOnoff = 0, kTransparent, kLinear, kRotation, kCustom, kLengthInCircles, kLengthInSegments };
    enum Source {
        kNoSource = -1,
        kBeat = 0,
        kRotationSource,
        kArm,
        kLevel,
        kLevelLeft,
        kLevelRight,
        kCpu,
        kPosition,
        kSamplePosition,
        kProgress,
        kArrangerPosition,
        kAlbumArt,
        kBattery,
        kArrangerSelectedPosition,
        kEqualizerOnoff,
        kArrangerOnoff,
        kLoopOnoff,
        kCueOnoff,
        kSamplerOnoff,
        kSequencerOnoff,
        kFxOnoff,
        kRecordingBuffer,
    };
    enum Orientation { kHorizontal = 0, kVertical, kCircle, kRound, kProgressBar, kHorizontalDouble };
    enum Direction { kUp = 0, kDown, kLeft, kRight, kCw, kCcw };
    // A turn of the disc at 33 revolutions per minute, in seconds.
    static constexpr double kTurnSeconds = 1.8181818181818181;

    visual_view(QWidget* parent, QString descriptor);
    // Built from a visual of the skin model and the skin's texture: placed in
    // window coordinates, its background, pictures, frames, circles and masks
    // cut from the texture (frame and circle counts capped as a knob's), and
    // its copies made at zoom 1. Not connected to the window's relay
    // (connectModelView does that).
    visual_view(QWidget* parent, const dj::model::visual* model, QImage* skin);
    ~visual_view() override;

    // The window's relay of engine reports.
    void connectWindow(GUIView* window);

    double level() const { return m_level; }
    int type() const { return m_type; }
    int source() const { return m_source; }
    int orientation() const { return m_orientation; }
    int direction() const { return m_direction; }
    int channel() const { return m_channel; }
    int frameCount() const { return int(m_frames.size()); }
    int selectedStep() const { return m_selectedStep; }
    QColor backColour() const { return m_backColour; }
    QColor foreColour() const { return m_foreColour; }
    // What the model form cut and the copies scaling made.
    const QList<QImage>& frames() const { return m_frames; }
    const QList<QImage>& lengthCircles() const { return m_lengthCircles; }
    const QList<QImage>& loopCircles() const { return m_loopCircles; }
    const QPixmap& background() const { return m_background; }
    const QPixmap& backgroundCopy() const { return m_backgroundCopy; }
    const QImage& normalCopy() const { return m_normalCopy; }
    const QImage& selectedCopy() const { return m_selectedCopy; }
    const QBitmap& clipMask() const { return m_clipMask; }
    const QImage& deckMaskImage() const { return m_deckMaskImage; }
    QRect referenceGeometry() const { return {QPoint(m_referenceX, m_referenceY), m_referenceSize}; }
    // The loop graphics: the composed pictures and the copies drawn.
    const QImage& lengthComposite() const { return m_lengthComposite; }
    const QImage& lengthCopy() const { return m_lengthCopy; }
    const QImage& loopComposite() const { return m_loopComposite; }
    const QImage& loopCopy() const { return m_loopCopy; }
    double loopStart() const { return m_loopStart; }
    double loopLength() const { return m_loopLength; }
    double loopBeats() const { return m_loopBeats; }

    // The pie (start, span, in sixteenths of a degree) that a segments visual
    // shows for a loop of `loopLength` seconds from `loopStart` in a track of
    // `trackLength` seconds; none while the track is shorter than a second.
    static std::optional<std::pair<int, int>> segmentPie(double loopStart, double loopLength, double trackLength);

public slots:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_audio_visual_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void updateCoverForTrack(QString track, QSize resolution, QVariant data);
    void app_settings_changed(dj::SettingsCategory_enum cat);
    // Rescales a model-built view from its reference geometry, with its
    // copies and widget mask.
    void resize_received(float zoom_x, float zoom_y);
    // Repaints at once when the level changes what is drawn.
    void repaint_if_new_level();

public:
    // Pointer input shared by mouse and touch: the press's hit test on the
    // loop graphic, the cursor and the drag of the loop, the release.
    void handlePressEvent(QPoint p);
    void handleMoveEvent(QPoint p);
    void handleReleaseEvent(QPoint p);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Truncation toward zero, kept within an int's range (0 for NaN).
    static int towardZero(double value);
    void readDescriptor(const QString& descriptor);
    void loadLinearPictures(const QStringList& fields);
    void connectSources();
    // The model form (visual_view_model.cpp).
    void cutModelPictures(const dj::model::visual& model, const QImage* skin);
    void makeCopies();

    // The engine's reports (visual_view_intake.cpp).
    bool onOwnChannel(dj::AUDIOEnum property, const QVariant& value);
    bool onAnyDeck(dj::AUDIOEnum property, const QVariant& value);
    void progressReport(int state, float percent);
    void equaliserBand(dj::AUDIOEnum property, const QVariant& value);
    void moveStepMarker(const QVariant& value);
    // Album art.
    void coverLoad();
    void coverReset();
    void coverReloadByLength(const QString& path);
    void clearCoverCaches();
    void dropCoverFrames();
    bool takeCachedCover();
    void askForCover();

    // Drawing (visual_view_paint.cpp).
    bool onOffSource() const;
    int linearLength() const;
    void paintLinear(QPainter& painter);
    void paintTransparent(QPainter& painter);
    void paintRotation(QPainter& painter);
    void paintCustom(QPainter& painter);
    void paintNotImplemented(QPainter& painter);
    void composeCover(const QImage& frame);
    void drawDeckMask(QPainter& painter);
    static std::pair<int, int> rotationEnd(double level, int radius);

    // The loop graphics (visual_view_loop.cpp).
    void loopReceived(const QVariant& value);
    void resetLoop();
    void paintLengthCircles(QPainter& painter);
    void paintLoopCircles(QPainter& painter);
    void paintSegments(QPainter& painter);
    QImage composeLengthCircles() const;
    QImage composeLoopCircles() const;
    bool hitsLoop(QPoint p) const;
    void showArrow();
    void showOpenHand();
    void startLoopDrag();

    bool m_modelBuilt = false;
    bool m_hasPictures = false;
    QColor m_backColour;
    QColor m_foreColour;
    QSize m_referenceSize{-1, -1};
    int m_referenceX = 0;
    int m_referenceY = 0;
    int m_channel = 0;
    int m_source = kNoSource;
    int m_factor = 0;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    int m_selectedStep = 0;
    int m_type = kOnoff;
    int m_orientation = kProgressBar;
    int m_direction = kUp;
    QImage m_normal;
    QImage m_selected;
    QImage m_normalCopy;
    QImage m_selectedCopy;
    QList<QImage> m_frames;
    QList<QImage> m_lengthCircles;
    QList<QImage> m_loopCircles;
    QPixmap m_background;
    QPixmap m_backgroundCopy;
    QBitmap m_clipMask;
    QBitmap m_deckMask;
    QImage m_deckMaskImage;
    QImage m_coverWork;
    QImage m_composedCover;
    QColor m_fillColour{QStringLiteral("#000000")};
    double m_level = 0.0;
    double m_lastDrawn = -1.0;
    double m_trackLength = 0.0;
    QImage m_lengthComposite;
    QImage m_lengthCopy;
    QImage m_loopComposite;
    QImage m_loopCopy;
    double m_loopStart = -1.0;
    double m_loopLength = 0.0;
    double m_loopBeats = 1.0;
    bool m_mousePressed = false;
    bool m_touchActive = false;
    bool m_pressedOnLoop = false;
    bool m_dragArmed = false;
    QPoint m_pressPosition;
    bool m_arrowShown = false;
    bool m_openHandShown = false;
    QList<dj::AUDIOSample> m_sampleSlots;
    int m_selectedSlot = 0;
    QString m_currentTrack;
    std::array<bool, 4> m_bandAtDefault{true, true, true, true};  // gain, high, medium, bass
};

}  // namespace dj::view
