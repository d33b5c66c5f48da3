// The status alert line: which message an alert zone shows, for how long,
// and how it colours its background.
#include "app/base/alert.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/encode_data.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QFileInfo>

namespace dj::view {

namespace {

// Priorities compare as numbers where lower wins, so the idle value 4096 gives way to any real
// message.
constexpr int kIdlePriority = 4096;
// Below the scanning and tag-reading reports (95 and up), above the
// analysis's finished message (60).
constexpr int kImportSummaryPriority = 90;

// A value that does not hold a UIDJError gives a default-constructed one.
UIDJError messageOf(const QVariant& value)
{
    return value.canConvert<UIDJError>() ? value.value<UIDJError>() : UIDJError();
}

}  // namespace

// Every zone starts idle; only an alert zone then takes a pending alert from getAlert and shows it
// at once, with filled background and both timers running.
void textzone_view::initAlert()
{
    m_idleText = tr("Ready...");
    m_alertText = m_idleText;
    m_priority = kIdlePriority;
    m_kind = DJERROR_none;
    m_message = UIDJError{DJERROR_none, QString(), kIdlePriority, 0};
    // Zones that are not alert zones keep the idle text and never take alerts.
    if (!isAlertZone())
        return;
    const UIDJError pending = getAlert();
    if (pending.text.isEmpty())
        return;
    takeMessage(pending);
    fillBackground(true);
    m_blinkTimer.start();
    m_alertTimer.start();
    m_changed = true;
    repaint();
}

QColor textzone_view::alertBackground() const
{
    // Whether the background is filled is tracked in m_fill; an unfilled zone reports transparent.
    return m_fill ? palette().color(QPalette::Window) : QColor(Qt::transparent);
}

void textzone_view::fillBackground(bool on, const QColor& colour)
{
    m_fill = on;
    // The palette is changed only when the fill is turned on; turning it off leaves the last
    // colour in the palette and only stops filling.
    setAutoFillBackground(on);
    if (on) {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
}

// Restores the idle text and priority without stopping the timers; callers that need a timer
// stopped do it themselves.
void textzone_view::backToIdle()
{
    m_alertText = m_idleText;
    m_priority = kIdlePriority;
    m_kind = DJERROR_none;
    // Clearing the channel keeps a later pause or stop on the old deck from matching this message
    // in takeStatus.
    m_message.channel = 0;
    m_message.priority = kIdlePriority;
    if (isAlertZone())
        fillBackground(false);
    m_changed = true;
    repaint();
}

void textzone_view::takeMessage(const UIDJError& message)
{
    m_priority = message.priority;
    m_kind = message.kind;
    m_message = message;
    m_alertText = message.text;
}

// `immediate` repaints synchronously; otherwise update() only schedules a paint.
void textzone_view::showAlertText(const QString& text, bool immediate)
{
    m_alertText = text;
    m_changed = true;
    if (immediate)
        repaint();
    else
        update();
}

// A lower priority number replaces the shown message; device errors and general messages need a
// strictly lower number, while sample, recording, track-load, loop-sample and automix messages
// also replace one of equal rank.
void textzone_view::received_error(DJErrorEnum property, int channel, QVariant value)
{
    Q_UNUSED(channel);
    if (!isAlertZone())
        return;
    const UIDJError m = messageOf(value);
    switch (property) {
    case DJERROR_audio_device:
        // A device report of kind none clears a blinking device alert, unless the zone is already
        // showing the idle text.
        if (m.kind == DJERROR_none) {
            if (m_blinkTimer.isActive() && m_alertText != tr("Ready..."))
                backToIdle();
            return;
        }
        if (m.priority >= m_priority)
            return;
        takeMessage(m);
        fillBackground(true);
        m_blinkTimer.start();
        // With the alert timer stopped a device error has no timeout; only priority 15 gets one,
        // and blinking goes on without the timer only for priorities 3 and below.
        m_alertTimer.stop();
        if (m.priority == 15)
            m_alertTimer.start();
        break;
    case DJERROR_message:
        if (m.priority >= m_priority)
            return;
        takeMessage(m);
        m_alertTimer.start();
        m_blinkTimer.start();
        break;
    case DJERROR_sample:
    case DJERROR_recording:
    case DJERROR_track_load:
        // Equal priority is accepted, so a newer report of the same rank replaces the older one.
        if (m.priority > m_priority)
            return;
        // No timeout here: a track-load message is cleared by a pause or stop on its channel, the
        // others by a later message.
        takeMessage(m);
        break;
    case DJERROR_loop_sample:
    case DJERROR_automix:
        if (m.priority > m_priority)
            return;
        takeMessage(m);
        // Loop-sample and automix messages time out after the alert time.
        m_alertTimer.start();
        break;
    default: return;
    }
    // m_changed marks the text for the next paint.
    m_changed = true;
    update();
}

void textzone_view::alert_time_timedout()
{
    m_alertTimer.stop();  // already stopped when it fired; a direct call ends it too
    backToIdle();
}

void textzone_view::blink_alert_time_timedout()
{
    // Blinking happens only while the alert timer runs or the priority is 3 or below.
    if (!m_alertTimer.isActive() && m_priority > 3)
        return;
    // Each tick alternates the background between red and black.
    fillBackground(true, m_blinkPhase ? QColor(Qt::red) : QColor(Qt::black));
    m_blinkPhase = !m_blinkPhase;
    m_changed = true;
    repaint();
}

void textzone_view::applyAlertColouring()
{
    // While an alert is counting down, the non-blinking phase restores the default fill unless the
    // background is already filled red.
    if (isAlertZone() && m_alertTimer.isActive() && !m_blinkPhase && !(m_fill && alertBackground() == Qt::red))
        fillBackground(true);
}

void textzone_view::repaintAndIncrementRecordingTimer()
{
    // Each call adds one second, so the clock counts calls of the recording timer as seconds.
    m_recordingClock = m_recordingClock.addMSecs(1000);
    showAlertText(QStringLiteral("Recording... ") + m_recordingClock.toString(), true);
}

// Takes a progress report: state 1 shows progress text with no fill, only when nothing ranks above
// 100; state 3 shows the report's message for the alert time if it is not outranked; state 2
// returns to idle only when no alert is counting down and the priority number is 60 or above.
void textzone_view::takeProgress(int state, const QString& progressText, const UIDJError& message)
{
    // A priority of 100 or more means the zone is idle or showing other progress, so nothing more
    // important is overwritten.
    if (state == 1 && m_priority >= 100) {
        m_alertTimer.stop();
        fillBackground(false);
        showAlertText(progressText, false);
    } else if (state == 3 && message.priority <= m_priority) {
        // Only the priority is taken, not the message's kind or channel.
        m_priority = message.priority;
        m_alertTimer.start();
        showAlertText(message.text, true);
    } else if (state == 2 && !m_alertTimer.isActive() && m_priority >= 60) {
        backToIdle();
    }
}

bool textzone_view::takeStatus(AUDIOEnum property, int channel, const QVariant& value)
{
    switch (property) {
    case AUDIO_pause:
    case AUDIO_stop:
        // Only a track-load message for the stopped or paused deck's channel is cleared.
        if (m_kind == DJERROR_track_load && channel == m_message.channel) {
            m_alertTimer.stop();
            backToIdle();
        }
        return false;  // the deck's other zones may use it too
    case AUDIO_record: {
        // A more important message is on show, so the recording report is taken but not shown.
        if (m_priority < 97)
            return true;
        const AudioRecord record = value.value<AudioRecord>();
        if (record.recording == 1) {
            m_recordingClock = QTime(0, 0);
            m_recordingTimer.start();
            // 97 lets a later recording report pass the check above while still ranking below most
            // alerts.
            m_priority = 97;
            showAlertText(QStringLiteral("Recording... ") + m_recordingClock.toString(), true);
        } else if (m_recordingTimer.isActive()) {
            m_recordingTimer.stop();
            // The idle priority returns, but the stopped text stays until another message or a
            // timeout replaces it.
            m_priority = kIdlePriority;
            showAlertText(QStringLiteral("Stopped Recording ") + m_recordingClock.toString(), true);
        }
        return true;
    }
    case AUDIO_analyze_status: {
        const AudioAnalyzeData data = value.value<AudioAnalyzeData>();
        takeProgress(data.state,
                     tr("Analyzing %1 (%2/%3)...")
                         .arg(QFileInfo(data.path).fileName())
                         .arg(data.trackNumber)
                         .arg(data.trackCount),
                     data.error);
        return false;  // the finished analysis also carries the BPM
    }
    case AUDIO_encode_progress: {
        const AudioEncodeData data = value.value<AudioEncodeData>();
        takeProgress(data.status, tr("Encoding %1 ").arg(QFileInfo(data.file).fileName()), data.error);
        return true;
    }
    case AUDIO_automix_progress: {
        // Automix progress is shown only when nothing ranks below 95.
        if (m_priority < 95)
            return true;
        const AudioAnalyzeData data = value.value<AudioAnalyzeData>();
        if (data.trackNumber != 0 || data.trackCount != 0) {
            // The automix line becomes the idle text, so backToIdle returns to it rather than to
            // the ready text.
            m_idleText = tr("Automix %1 of %2").arg(data.trackNumber).arg(data.trackCount);
            showAlertText(m_idleText, false);
        } else {
            // Zero track number and count mean automix ended; the ready text becomes the idle text
            // again.
            m_idleText = tr("Ready...");
            backToIdle();
        }
        return true;
    }
    case AUDIO_update_tracks_indexes:
        if (m_priority >= 95) {
            m_priority = 100;
            showAlertText(QStringLiteral("Scanning for audio files, please wait... ") + value.toString() +
                              QStringLiteral(" files found"),
                          true);
        }
        return true;
    case AUDIO_scan_files_finished:
        // An empty summary ends the scan and returns to idle at once.
        if (value.toString().isEmpty()) {
            backToIdle();
        } else if (m_priority >= 95) {
            // The import's summary (files that could not be read) stays for
            // the alert time; tag and analysis progress wait behind it.
            m_priority = kImportSummaryPriority;
            fillBackground(false);
            m_alertTimer.start();
            showAlertText(value.toString(), true);
        }
        return true;
    case AUDIO_tags_to_read_number:
        if (m_priority < 95)
            return true;
        // No tags left to read ends the report.
        if (value.toInt() <= 0) {
            backToIdle();
        } else {
            m_priority = 100;
            showAlertText(QStringLiteral("Reading Tags...") + value.toString() + QStringLiteral(" remaining."), true);
        }
        return true;
    // Other properties are not taken by this zone.
    default: return false;
    }
}

}  // namespace dj::view
