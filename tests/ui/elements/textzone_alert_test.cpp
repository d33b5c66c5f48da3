// The status alert line: which messages it takes, how long they stay and
// how the background is coloured, through the window's relays.
#include "ui/support/views_bench.h"

#include "app/base/alert.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_record.h"
#include "ui/elements/textzone_view.h"

#include <gtest/gtest.h>

namespace {

using dj::view::textzone_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

// Drives a textzone_view bound to %alert through the bench engine's reports and errors and the
// window's UI actions, then reads back its text, priority, background colour and timers. Each test
// builds its own AlertLine, so a zone starts idle with "Ready..." unless an alert was left pending
// through dj::setAlert. A message is taken or refused by its priority, where a lower number is
// more important. The alert timer brings the idle text back, and the blink timer swaps the
// background between black and red.
const QString kAlertZone = QStringLiteral("0;default;1;%alert;#f0f0f0;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;840;15;0;0");

// The engine and the window are members, so every zone a test makes is wired to the engine that
// test drives; the zone is parented to the window.
struct AlertLine {
    BenchEngine engine;
    TestWindow window;
    textzone_view* zone = nullptr;

    AlertLine()
    {
        zone = new textzone_view(&window, kAlertZone);
        engine.connect(&window);
        window.show();
    }
    // A negative kind becomes the code itself, so callers pass a kind only to send a different
    // one, such as DJERROR_none to clear a device message.
    void error(dj::DJErrorEnum code, int priority, const char* text, int kind = -1, int channel = 0)
    {
        engine.error(code, channel,
                     QVariant::fromValue(
                         dj::UIDJError{kind < 0 ? int(code) : kind, QString::fromUtf8(text), priority, channel}));
    }
    QColor background() const { return zone->alertBackground(); }
};

TEST(TextzoneAlert, PrioritiesDecideWhichMessageIsTaken)
{
    AlertLine a;
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));
    // Read through parse_text, the %alert token gives the idle text in upper case.
    EXPECT_EQ(a.zone->parse_text(QStringLiteral("%alert")), QStringLiteral("READY..."));
    a.error(dj::DJERROR_sample, 80, "sample refused");
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("sample refused"));
    // Priority 95 is less important than the 80 on show, so the text does not change.
    a.error(dj::DJERROR_track_load, 95, "track refused");
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("sample refused"));
    // An equal priority replaces a sample message, which starts no alert timer; in the second zone
    // an equal 20 is refused while its alert timer runs.
    a.error(dj::DJERROR_sample, 80, "second sample");
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("second sample"));
    EXPECT_EQ(a.background(), QColor(Qt::transparent));  // no timer, no colour
    EXPECT_FALSE(a.zone->alertTimerActive());

    AlertLine b;
    b.error(dj::DJERROR_message, 20, "controller one");
    b.error(dj::DJERROR_message, 20, "controller two");  // needs a lower number
    EXPECT_EQ(b.zone->alertText(), QStringLiteral("controller one"));
    EXPECT_TRUE(b.zone->alertTimerActive());
    EXPECT_TRUE(b.zone->blinkTimerActive());
    // Each blink timeout flips the background, black first, then red.
    b.zone->blink_alert_time_timedout();
    EXPECT_EQ(b.background(), QColor(Qt::black));
    b.zone->blink_alert_time_timedout();
    EXPECT_EQ(b.background(), QColor(Qt::red));
    // The alert timeout restores the idle text at priority 4096, larger than any priority the
    // tests send, and clears the background.
    b.zone->alert_time_timedout();
    EXPECT_EQ(b.zone->alertText(), QStringLiteral("Ready..."));
    EXPECT_EQ(b.zone->alertPriority(), 4096);
    EXPECT_EQ(b.background(), QColor(Qt::transparent));
}

TEST(TextzoneAlert, DeviceMessageStaysSteadyRedUntilTheDeviceClear)
{
    AlertLine a;
    // A device message at priority 10 turns the background red at once, with no alert timer.
    a.error(dj::DJERROR_audio_device, 10, "Output device disconnected");
    EXPECT_EQ(a.background(), QColor(Qt::red));
    EXPECT_FALSE(a.zone->alertTimerActive());
    for (int i = 0; i < 3; ++i) {
        // Without an alert timer a priority 10 message never blinks, so every timeout leaves it
        // red.
        a.zone->blink_alert_time_timedout();  // no alert timer, priority 10: steady
        EXPECT_EQ(a.background(), QColor(Qt::red));
    }
    a.error(dj::DJERROR_message, 20, "less important");
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Output device disconnected"));
    // An empty device error of kind DJERROR_none is the clear that removes the device message and
    // returns to idle.
    a.error(dj::DJERROR_audio_device, 0, "", dj::DJERROR_none);
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));
    EXPECT_EQ(a.background(), QColor(Qt::transparent));
}

TEST(TextzoneAlert, TrackLoadMessageClearsOnlyWithItsDeck)
{
    AlertLine a;
    dj::control_value value;
    value.text = QStringLiteral("Loading track.mp3");
    // The loading text remembers channel 2: a pause on channel 1 leaves it, and only a pause on
    // channel 2 clears it.
    emit a.window.send_ui_action(dj::ACTION_loading_files, 2, value);
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Loading track.mp3"));
    a.engine.report(dj::AUDIO_pause, 1, QVariant());
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Loading track.mp3"));
    a.engine.report(dj::AUDIO_pause, 2, QVariant());
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));
}

TEST(TextzoneAlert, AutomixIdleTextAndRecordingClock)
{
    AlertLine a;
    dj::AudioAnalyzeData automix;
    automix.trackNumber = 3;
    automix.trackCount = 12;
    // Automix progress becomes the idle text, so a later alert's timeout falls back to "Automix 3
    // of 12"; a default AudioAnalyzeData ends it and "Ready..." returns.
    a.engine.report(dj::AUDIO_automix_progress, 0, QVariant::fromValue(automix));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Automix 3 of 12"));
    a.error(dj::DJERROR_automix, 90, "next track");
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("next track"));
    a.zone->alert_time_timedout();
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Automix 3 of 12"));
    a.engine.report(dj::AUDIO_automix_progress, 0, QVariant::fromValue(dj::AudioAnalyzeData()));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));

    dj::AudioRecord record;
    record.recording = 1;
    a.engine.report(dj::AUDIO_record, 0, QVariant::fromValue(record));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Recording... 00:00:00"));
    EXPECT_TRUE(a.zone->recordingTimerActive());
    // Each call adds one second to the clock, so two calls read 00:00:02, and stopping keeps that
    // time in the stopped text.
    a.zone->repaintAndIncrementRecordingTimer();
    a.zone->repaintAndIncrementRecordingTimer();
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Recording... 00:00:02"));
    record.recording = 0;
    a.engine.report(dj::AUDIO_record, 0, QVariant::fromValue(record));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Stopped Recording 00:00:02"));
    EXPECT_FALSE(a.zone->recordingTimerActive());
}

// An import that met files it could not read says how many at its end; the
// tag reading and analysis reports that follow wait until the alert time is
// over, and a more important message is not replaced.
TEST(TextzoneAlert, TheImportSummaryOfUnreadableFilesStaysForTheAlertTime)
{
    AlertLine a;
    // A scan in progress comes first; its finished report with text then shows that text as a
    // summary and starts the alert timer.
    a.engine.report(dj::AUDIO_update_tracks_indexes, 0, QVariant(QStringLiteral("3")));
    a.engine.report(dj::AUDIO_scan_files_finished, 0, QVariant(QStringLiteral("2 files could not be read")));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("2 files could not be read"));
    EXPECT_TRUE(a.zone->alertTimerActive());
    // Tag and analysis reports that arrive while the summary's alert time runs do not replace it;
    // the same tag report after the timeout does show.
    a.engine.report(dj::AUDIO_tags_to_read_number, 0, QVariant(1));
    dj::AudioAnalyzeData analysis;
    analysis.state = 1;
    analysis.path = QStringLiteral("/music/set/one.mp3");
    a.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    analysis.state = 2;
    a.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("2 files could not be read"));
    a.zone->alert_time_timedout();
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));
    a.engine.report(dj::AUDIO_tags_to_read_number, 0, QVariant(1));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Reading Tags...1 remaining."));

    AlertLine b;
    b.error(dj::DJERROR_message, 20, "controller one");
    // The summary does not replace a priority 20 controller message.
    b.engine.report(dj::AUDIO_scan_files_finished, 0, QVariant(QStringLiteral("1 file could not be read")));
    EXPECT_EQ(b.zone->alertText(), QStringLiteral("controller one"));
}

TEST(TextzoneAlert, StatusTextsOfScansTagsAnalysisAndTheLibrary)
{
    AlertLine a;
    a.engine.report(dj::AUDIO_update_tracks_indexes, 0, QVariant(QStringLiteral("42")));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Scanning for audio files, please wait... 42 files found"));
    // The scan status takes priority 100, so any error sent at a lower number replaces it.
    EXPECT_EQ(a.zone->alertPriority(), 100);
    a.engine.report(dj::AUDIO_scan_files_finished, 0, QVariant());
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));
    a.engine.report(dj::AUDIO_tags_to_read_number, 0, QVariant(7));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Reading Tags...7 remaining."));
    a.engine.report(dj::AUDIO_tags_to_read_number, 0, QVariant(0));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));

    dj::AudioAnalyzeData analysis;
    analysis.state = 1;
    analysis.path = QStringLiteral("/music/set/one.mp3");
    analysis.trackNumber = 2;
    analysis.trackCount = 5;
    a.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Analyzing one.mp3 (2/5)..."));
    analysis.state = 2;
    a.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("Ready..."));

    // An analysis status does not replace the priority 80 sample message.
    a.error(dj::DJERROR_sample, 80, "sample refused");  // a more important message stays
    analysis.state = 1;
    a.engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("sample refused"));

    dj::control_value value;
    value.text = QStringLiteral("The database cannot be opened");
    // A database error action shows its text and starts the alert timer, but it keeps the priority
    // of the sample message it replaced.
    emit a.window.send_ui_action(dj::ACTION_database_error, 0, value);
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("The database cannot be opened"));
    EXPECT_TRUE(a.zone->alertTimerActive());
    EXPECT_EQ(a.zone->alertPriority(), 80);  // priority and kind stay
}

TEST(TextzoneAlert, PendingAlertShowsAtOnceRedAndBlinking)
{
    // An alert set before any zone exists shows in the next zone at once. Setting it again at
    // priority 0 with empty text takes it back, so a zone built afterwards starts idle.
    dj::setAlert(dj::DJERROR_audio_device, 10, QStringLiteral("No output device"));
    AlertLine a;
    dj::setAlert(dj::DJERROR_audio_device, 0, QString());
    EXPECT_EQ(a.zone->alertText(), QStringLiteral("No output device"));
    EXPECT_EQ(a.background(), QColor(Qt::red));
    EXPECT_TRUE(a.zone->blinkTimerActive());
    EXPECT_TRUE(a.zone->alertTimerActive());
    AlertLine after;  // the alert was taken back: idle
    EXPECT_EQ(after.zone->alertText(), QStringLiteral("Ready..."));
}

}  // namespace
