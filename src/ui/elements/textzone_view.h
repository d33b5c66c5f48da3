#pragma once
// The skin element that shows text: fixed labels, values expanded from a
// template, the status alert line and the caption of a captioned button.
//
// A zone is built from a descriptor of 13 ";"-separated fields (missing
// fields read as empty; an integer field that does not parse keeps its
// default):
//   0 BPM edit (non-zero: the zone is a BPM entry field)   1 channel name
//   2 capitals   3 template ("\n" splits it into lines)   4 colour   5 font
//   6 scroll   7 reset counter   8 align ("left", "right", "center"; any other
//   text centres)   9 width   10 height (either not a number: 0 x 0)
//   11 show briefly   12 name edit (a double-click renames the sample file)
// The font is lowered point by point until one line fits the zone's height.
// A line wider than the zone scrolls, driven by one timer shared by every
// zone (132 ms, 2 pixels per tick).
//
// The zone finds the main window ("resizable_skin") among its ancestors and
// connects itself both ways: engine reports, errors and actions come in, its
// own actions (edit_bpm, sample_renamed) and errors go out.
//
// The template's %-placeholders (textzone_placeholders.h) are replaced by
// the values the zone keeps from the engine's reports; the alert state
// builds on the alert hooks below.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/dj_error.h"
#include "ui/elements/textzone_placeholders.h"
#include "ui/elements/types/text_info.h"

#include <bitset>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace dj::view {

class textzone_view : public QWidget {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; the stopwatch and the expansion's
    // rate limit read it. Tests install theirs; an empty one restores the
    // default.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);
    static qint64 now();

    static constexpr int kScrollIntervalMs = 132;
    static constexpr int kScrollStep = 2;
    // The scroll offset of a line `overflow` pixels wider than its zone at
    // `counter`: waits at the start, moves 1 pixel per counter step, waits at
    // the end and comes back, over a period of 2 x overflow + 14 steps.
    static int scrollOffset(int counter, int overflow);
    // The line height of a font as the zone uses it: ascent + descent + 1.
    static int lineHeight(const QFont& font);
    // `font` lowered one point at a time, not below 1 point, until `rows`
    // lines fit `height`; a font sized in pixels is returned as it is.
    static QFont fittedFont(QFont font, int rows, int height);
    // The timer that drives every scrolling zone; null before the first zone.
    static QTimer* scrollTimer() { return _scroll_timer; }

    textzone_view(QWidget* parent, const QString& descriptor);
    ~textzone_view() override;

    // Replaces the zone's lines; lines with an empty template are left out
    // and the cursor goes to the first line.
    void setLines(const QList<text_info>& lines);

    int channel() const { return m_channel; }
    bool isBpmEdit() const { return m_bpmEdit; }
    bool isNameEdit() const { return m_nameEdit; }
    bool capitals() const { return m_capitals; }
    bool showBriefly() const { return m_showBriefly; }
    bool shown() const { return m_shown; }
    QSize designSize() const { return m_designSize; }
    int visualSource() const { return m_visualSource; }
    const QList<text_info>& lines() const { return m_lines; }
    int currentLine() const { return m_current; }
    // The BPM entry field or the sample name field; null for other zones.
    QLineEdit* lineEdit() const { return m_lineEdit; }
    bool tapMode() const { return m_tapMode; }
    int scrollCounter() const { return m_scrollCounter; }
    bool scrollConnected() const { return m_scrollConnected; }
    // The scroll offset of each drawn line at the last rendering (0 for a
    // line that fits).
    const QList<int>& lastScrollOffsets() const { return m_lastOffsets; }
    QString lastDisplayedText() const { return m_lastText; }
    // The font of the last rendering: the line's font, lowered further when
    // the zone was made lower than its design height.
    QFont lastDrawnFont() const { return m_lastFont; }
    bool stopwatchRunning() const { return m_stopwatchRunning; }
    qint64 stopwatchElapsed() const { return now() - m_stopwatchStart; }
    // What the zone keeps of the engine's reports for the inline fields.
    const AUDIOSamples& samples() const { return m_samples; }
    const AudioMediaInfo& mediaInfo() const { return m_mediaInfo; }
    const AUDIOBPMResults& bpmResults() const { return m_bpmResults; }
    bool trackLoaded() const { return m_trackLoaded; }
    QString loadedPath() const { return m_loadedPath; }

    // The display text of a template.
    QString parse_text(QString text);
    // Recomputes what the current template needs from the engine.
    void resetBools();
    // Whether the current template holds a placeholder (any case).
    bool holds(TFStringId id) const { return m_flags.test(id); }
    // "-h:mm:ss" (a blank for the sign when not negative); "--:--:--" from
    // 100 hours on.
    static QString get_formated_time(long long ms);
    // Expands every occurrence of one cue placeholder (ids 21 to 30).
    void replace_cue(QString& text, TFStringId id);
    // The alert state: what %alert shows and the message behind it.
    QString alertText() const { return m_alertText; }
    QString idleText() const { return m_idleText; }
    int alertPriority() const { return m_priority; }
    int alertKind() const { return m_kind; }
    bool alertTimerActive() const { return m_alertTimer.isActive(); }
    bool blinkTimerActive() const { return m_blinkTimer.isActive(); }
    bool recordingTimerActive() const { return m_recordingTimer.isActive(); }
    bool updateTimerActive() const { return m_updateTimer.isActive(); }
    // The background colour while filling is on; transparent when it is off.
    QColor alertBackground() const;

    // Shows a show-briefly zone for one second.
    void set_show_text();

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    void received_audio_visual_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void resize_received(float zoom_x, float zoom_y);
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_error(dj::DJErrorEnum property, int channel, QVariant value);
    void scroll_timer_timedout();
    void update_time_timedout();
    void alert_time_timedout();
    void blink_alert_time_timedout();
    void received_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void bpmEdited();
    void show_text_timer_timeout();
    void repaintAndIncrementRecordingTimer();
    void editTimerTimeout();
    void editFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Leaving the sample name field ends its editing, edited or not.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Renders the current line's text on the zone, or into the image in
    // off-screen mode.
    void update_transparent_text();
    void init_tooltip();
    // Colours the background red while the alert timer runs between blinks.
    void applyAlertColouring();

    // Off-screen mode: the text is rendered into an image of the design size
    // that is drawn scaled to the zone (skins built from a model record).
    bool m_offscreen = false;
    QImage m_image;
    bool m_changed = true;

private:
    static QPointer<QTimer> _scroll_timer;

    void readDescriptor(const QString& descriptor);
    void fitFont();
    void buildNameField();
    void buildBpmField();
    void connectToWindow();
    void startSharedScrollTimer();
    void setScrollConnected(bool connected);
    bool templateHasBpm() const;
    void setFieldColours(const QColor& background, const QColor& text);
    void sendRenameError();
    QString slotFilePath() const;
    void takeTrackReset(bool loaded, const QVariant& value);
    void takeEffects(const QVariant& value);
    void initAlert();
    bool isAlertZone() const { return holds(TF_alert); }
    void backToIdle();
    void takeMessage(const UIDJError& message);
    void fillBackground(bool on, const QColor& colour = Qt::red);
    void showAlertText(const QString& text, bool immediate);
    // The status properties of alert zones; true when `property` is one.
    bool takeStatus(AUDIOEnum property, int channel, const QVariant& value);
    void takeProgress(int state, const QString& progressText, const UIDJError& message);
    void repaintIf(bool condition);
    bool anyOf(std::initializer_list<TFStringId> ids) const;
    bool rateLimited();
    void expandTimes(QString& text);
    void expandBpm(QString& text);
    void expandSamples(QString& text);
    void expandEffects(QString& text);
    QString effectName(int slot) const;
    double deckPosition() const;
    static QString secondsText(double seconds);

    int m_channel = 0;
    bool m_bpmEdit = false;
    bool m_nameEdit = false;
    bool m_capitals = false;
    bool m_showBriefly = false;
    bool m_shown = true;
    int m_visualSource = 22;
    QSize m_designSize;
    QPoint m_designPosition;
    QList<text_info> m_lines;
    int m_current = 0;

    int m_scrollCounter = 0;
    bool m_scrollConnected = false;
    QList<int> m_lastOffsets;
    QFont m_lastFont;

    QLineEdit* m_lineEdit = nullptr;
    QString m_renamePath;  // the file whose name field is open
    bool m_tapMode = false;
    QTimer* m_tapTimer = nullptr;

    QTimer m_updateTimer;
    QTimer m_showTextTimer;
    QTimer m_alertTimer;
    QTimer m_blinkTimer;
    QTimer m_recordingTimer;

    qint64 m_stopwatchStart = 0;
    bool m_stopwatchRunning = false;
    qint64 m_rateLimitStart = 0;
    QString m_lastText;

    AUDIOSamples m_samples;
    AudioMediaInfo m_mediaInfo;
    AUDIOBPMResults m_bpmResults;
    bool m_trackLoaded = false;
    QString m_loadedPath;

    std::bitset<TF_count> m_flags;
    double m_positions[2] = {0.0, 0.0};
    QList<AudioCue> m_cues;
    double m_ratio = 1.0;
    float m_pitch = 0.0f;
    double m_pitchBend = 0.0;
    float m_gain = 0.0f;
    float m_cpuLoad = 0.0f;
    AUDIOEffects m_effects;
    QString m_currentEffectName;
    double m_effectParams[3] = {0.0, 0.0, 0.0};
    float m_loopLength = 0.0f;
    int m_pitchRangeIndex = 0;
    int m_key = -1;
    QString m_timeSignature = QStringLiteral("-");
    bool m_runningLoopMode = false;
    QString m_arrangerSample;
    QString m_totalInfo;
    QString m_alertText;
    QString m_idleText;
    int m_priority = 4096;
    int m_kind = DJERROR_none;
    UIDJError m_message;
    bool m_blinkPhase = false;
    bool m_fill = false;
    QTime m_recordingClock;
    bool m_expanded = false;  // the rate limit lets the first expansion through
};

}  // namespace dj::view
