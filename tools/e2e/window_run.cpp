/*
 * Drives the main window through numbered steps with synthetic mouse, drag-and-drop and controller
 * input. Each effect is checked at two ends. One is the commands reaching the engine, recorded by
 * a probe that the engine thread calls. The other is the master route's sound, captured from the
 * no-sound output and analysed by hear. play chains the steps with &&, so the first failing step
 * ends the run, and beginStep names the step that log and fail lines carry. Time passes in real
 * time, or in 100 ms grants of a manual clock; checkEnd checks the exit code and settings file
 * afterwards.
 */
#include "window_run.h"

#include "sine_file.h"

#include "app/vocabulary/vocabulary.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/io/audio_device.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/deck/deck_stream.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/sound.h"
#include "ui/elements/button_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

namespace orvane::e2e {

namespace {

// The tone written into the track and expected back from the output.
constexpr double kToneHz = 440.0;
constexpr double kToneDbfs = -6.0;
// Long enough to play on through every step (the settings pages' steps and
// the party's uploads take minutes on a loaded machine), so that the quit
// question still finds a deck playing.
constexpr int kTrackSeconds = 600;
// How far, in Hz, the measured frequency may stray from 440 and still count as the tone.
constexpr double kFrequencyTolerance = 2.0;
constexpr double kAudibleDbfs = -30.0;
// An RMS level at or below this counts as silence, and describe then omits the frequency.
constexpr double kSilentDbfs = -90.0;
// Allowed gap in dB between a measured level and the one the mixer predicts.
constexpr double kLevelToleranceDb = 1.0;
constexpr int kGrantMs = 100;          // one grant of the manual clock
constexpr int kGrantSettleMs = 15;     // real time after a grant, for the monitor's reports
constexpr int kMeasureMs = 10000;      // the tick figures' span
constexpr int kHeardSeconds = 5;       // capture kept for listening
constexpr int kCaptureSeconds = 60;    // capture room between two takes
constexpr float kCrossfaderEnd = 99.5f;  // the engine's crossfader position (0..100) taken as the B end
constexpr int kReplyMs = 30000;        // how long the engine and the window may take to answer

QString dbText(double db)
{
    // -199 or lower prints as silence. This covers -200, the level moveCrossfader predicts for a
    // muted side.
    return db <= -199.0 ? QStringLiteral("silence") : QStringLiteral("%1 dBFS").arg(db, 0, 'f', 1);
}

// The track's tone, audible.
bool isTone(const Hearing& h)
{
    return std::abs(h.frequencyHz - kToneHz) <= kFrequencyTolerance && h.rmsDbfs > kAudibleDbfs;
}

// Seconds of a "h:mm:ss" readout; -1 when the text holds none.
int readoutSeconds(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("(\\d+):(\\d\\d):(\\d\\d)"));
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return -1;
    // Example: "0:01:05" gives 65. Only the first time found in the text is read.
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

QString ticksText(const TickFigures& t)
{
    // Average tick spacing: 10 s over 400 ticks gives 25 ms.
    const double intervalMs = t.ticks > 0 ? t.seconds * 1000.0 / t.ticks : 0.0;
    return QStringLiteral("%1 ticks in %2 s, tick interval %3 ms on average; GUI thread busy per tick: median %4 ms, "
                          "99th percentile %5 ms; from a tick's reports to the drawn window: median %6 ms, "
                          "99th percentile %7 ms, max %8 ms; process CPU %9 % of one core")
        .arg(t.ticks)
        .arg(t.seconds, 0, 'f', 1)
        .arg(intervalMs, 0, 'f', 2)
        .arg(t.busyMedianMs, 0, 'f', 2)
        .arg(t.busyP99Ms, 0, 'f', 2)
        .arg(t.medianMs, 0, 'f', 2)
        .arg(t.p99Ms, 0, 'f', 2)
        .arg(t.maxMs, 0, 'f', 2)
        .arg(t.cpuPercent, 0, 'f', 1);
}

// The button's picture as its paint draws it: the deck colour layer, then
// the picture, stretched over the widget.
QImage drawnPicture(const dj::view::button_view* button, dj::view::button_view::Picture which)
{
    // Drawn at the widget's own size so it can be compared pixel by pixel with a grab of the
    // button.
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!button->deckColourLayer().isNull())
        painter.drawImage(image.rect(), button->deckColourLayer());
    painter.drawImage(image.rect(), button->picture(which));
    return image;
}

// Whether `shown` holds `expected` on every pixel that `expected` covers
// fully, and there differs from `other` somewhere (so that the comparison
// tells the two apart).
bool drawsPicture(const QImage& shown, const QImage& expected, const QImage& other)
{
    if (shown.size() != expected.size())
        return false;
    // All three images are put in one format so their pixel() values compare alike.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage o = other.convertToFormat(QImage::Format_ARGB32);
    // Each colour channel may differ by up to 2; alpha is not compared.
    const auto close = [](QRgb x, QRgb y) {
        return std::abs(qRed(x) - qRed(y)) <= 2 && std::abs(qGreen(x) - qGreen(y)) <= 2
            && std::abs(qBlue(x) - qBlue(y)) <= 2;
    };
    int covered = 0;
    int distinct = 0;
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            const QRgb want = e.pixel(x, y);
            // Partly covered pixels are skipped, since there what lies behind the button blends
            // in.
            if (qAlpha(want) != 255)
                continue;
            ++covered;
            if (!close(a.pixel(x, y), want))
                return false;
            if (!close(o.pixel(x, y), want))
                ++distinct;
        }
    }
    // A picture with no opaque pixel, or one equal to other wherever it is opaque, cannot tell the
    // two apart and fails.
    return covered > 0 && distinct > 0;
}

}  // namespace

WindowRun::WindowRun(RunOptions options) : m_options(std::move(options)) {}

WindowRun::~WindowRun()
{
    // The probe captures this, so it is cleared before the object goes. removeProbe does nothing
    // once m_engine is null.
    removeProbe();
}

// ---------------------------------------------------------------- the run

bool WindowRun::play(QWidget* window)
{
    m_window = window;
    m_engine = dj::audio::BassControl::instance();
    if (!m_window || !m_engine) {
        m_step = QStringLiteral("start");
        return fail(QStringLiteral("no main window or no engine"));
    }
    // Installed before the first step, so every later command the engine takes is recorded.
    installProbe();
    // Counts deck 1's play reports. Steps compare the count before and after an action to know
    // that a fresh report came.
    connect(m_engine, &dj::audio::BassControl::send_audio_property_changed, this,
            [this](dj::AUDIOEnum property, int channel, const QVariant&) {
                if (property == dj::AUDIO_play && channel == 1)
                    ++m_playReports;
            });
    // The first step returning false stops the chain, and m_failure holds that step's reason.
    const bool ok = windowIsUp() && dropTrack() && playDeck() && hearTone() && moveCrossfader() && fadeDeckVolume() &&
                    controllerPlaysDeck() && chooseMapping() && importAndDeleteMapping() &&
                    editInMappingMode() && learnNoteInMappingMode() &&
                    editEffects() && watchMidiMonitor() && shareParty() &&
                    learnShortcut() && connectAccount() && shareRecording() && grabAndQuit();
    removeProbe();
    return ok;
}

bool WindowRun::windowIsUp()
{
    beginStep(1, QStringLiteral("the window is up"));
    if (!QTest::qWaitForWindowExposed(m_window))
        return fail(QStringLiteral("the main window was not shown"));
    const QScreen* screen = m_window->screen();
    if (!screen)
        return fail(QStringLiteral("the window has no screen"));
    const QSize screenSize = screen->geometry().size();
    // Full screen is not enough on its own: the window's size must also equal the screen's
    // geometry.
    if (!waitFor([&] { return m_window->isFullScreen() && m_window->size() == screenSize; }, kReplyMs))
        return fail(QStringLiteral("not full screen at the screen's size: %1 x %2 on a %3 x %4 screen")
                        .arg(m_window->width())
                        .arg(m_window->height())
                        .arg(screenSize.width())
                        .arg(screenSize.height()));
    // find has already recorded why it failed, so a null here just returns false.
    QWidget* trackPanel = find("Deck1_subwidget", "deck");
    if (!trackPanel)
        return false;
    if (!trackPanel->isVisible())
        return fail(QStringLiteral("deck 1 does not show its track panel"));
    // The master route's output, heard from here on.
    inEngine([this] {
        // Read on the engine thread through inEngine. If several master mixers have a device, the
        // last one's index is kept.
        for (const dj::audio::AudioMixer* mixer : m_engine->outputMixers()) {
            if (mixer->route().type == dj::audio::AudioElement_Master && mixer->route().device)
                m_device = mixer->route().device->index();
        }
    });
    snd::DeviceInfo info;
    if (m_device < 0 || !snd::deviceGetInfo(m_device, info))
        return fail(QStringLiteral("the master route opened no output"));
    // The capture is taken from this device, so the master must play on the no-sound driver.
    if (info.driver != "nosound-output")
        return fail(QStringLiteral("the master route plays on \"%1\", not on the no-sound output")
                        .arg(QString::fromStdString(info.name)));
    snd::OutputInfo output;
    if (!snd::deviceGetOutputInfo(m_device, output) || output.outputChannels <= 0 || output.rate <= 0)
        return fail(QStringLiteral("the no-sound output gives no format"));
    m_channels = output.outputChannels;
    m_rate = output.rate;
    // The capture room is rate × 60, for example 2,646,000 at 44.1 kHz.
    if (!snd::deviceCaptureStart(m_device, std::size_t(m_rate) * kCaptureSeconds))
        return fail(QStringLiteral("the capture of the no-sound output did not start"));
    log(QStringLiteral("full screen %1 x %2; deck 1 shows its track panel; master on \"%3\", %4 channels at %5 Hz")
            .arg(screenSize.width())
            .arg(screenSize.height())
            .arg(QString::fromStdString(info.name))
            .arg(m_channels)
            .arg(m_rate));
    // Ten seconds with no deck playing give the baseline for the playing figures taken in
    // playDeck. This is done only when asked and with no manual clock.
    if (m_options.measureTicks && !m_options.clock) {
        TickTimes idle(m_engine);
        idle.start();
        waitMs(kMeasureMs);
        m_idleTicks = idle.stop();
        log(QStringLiteral("idle window (no deck playing): ") + ticksText(m_idleTicks));
    }
    // One second of output before any load; it is logged but not checked.
    const Hearing h = listen(1000);
    log(QStringLiteral("output before the load: ") + describe(h));
    return true;
}

bool WindowRun::dropTrack()
{
    beginStep(2, QStringLiteral("drop the WAV on deck 1"));
    // The WAV carries no tags, and the title expected below is SINE440, matching this file name.
    const QString path = QDir(m_options.folder).filePath(QStringLiteral("sine440.wav"));
    if (!writeSineWav(path, kToneHz, kToneDbfs, kTrackSeconds))
        return fail(QStringLiteral("could not write %1").arg(path));
    QWidget* zone = find("Deck1_widget", "audio_info_panel_deck1");
    if (!zone)
        return false;
    // Commands before this mark belong to earlier actions, so only later ones count as this drop's
    // load.
    const std::size_t mark = commandMark();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = zone->rect().center();
    // The enter event goes first and must be accepted, as in a real drag, before the drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    if (!enter.isAccepted())
        return fail(QStringLiteral("deck 1's information row refused the dragged file"));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    if (!waitFor([&] { return reached(mark, dj::ACTION_load, 1); }, kReplyMs))
        return fail(QStringLiteral("no load on deck 1 reached the engine"));
    auto* title = find<dj::view::textzone_view>("deck1_song_info", "song_title_deck1");
    if (!title)
        return false;
    // Polled because the title changes only after the load has made its way through the engine.
    if (!waitFor([&] { return title->lastDisplayedText().trimmed() == QLatin1String("SINE440"); }, kReplyMs))
        return fail(QStringLiteral("deck 1's title shows \"%1\", not SINE440").arg(title->lastDisplayedText()));
    log(QStringLiteral("load on 1 reached the engine; deck 1's title shows %1").arg(title->lastDisplayedText()));
    return true;
}

// Deck 1 is stopped from the window, then started again by the fake
// controller, whose mapping binds note 1 to deck 1's play. The note is sent
// again every half second until one reaches the engine.
bool WindowRun::controllerPlaysDeck()
{
    // With no fake controller given, the step is skipped and counts as passed.
    if (!m_options.controllerMessage)
        return true;
    beginStep(7, QStringLiteral("a controller's note plays deck 1"));
    auto* button = find<dj::view::button_view>("Deck1_subwidget", "play_button_deck1");
    if (!button)
        return false;
    // The deck is playing here, so the click stops it. The unchecked button confirms the stop.
    QTest::mouseClick(button, Qt::LeftButton);
    if (!waitFor([&] { return !button->isChecked(); }, kReplyMs))
        return fail(QStringLiteral("the play button did not stop deck 1"));
    // Play reports so far; a higher count later shows the engine reported the restart.
    const int reportsStopped = m_playReports;
    const std::size_t mark = commandMark();
    QElapsedTimer sinceSent;
    bool sent = false;
    QElapsedTimer waited;
    waited.start();
    const bool reachedPlay = waitFor(
        [&] {
            if (reached(mark, dj::ACTION_play, 1))
                return true;
            // Sent at the first poll, then again every 500 ms until a play on deck 1 is recorded.
            if (!sent || sinceSent.elapsed() >= 500) {
                // Status 0x90 is a note-on on MIDI channel 1; note 1 at velocity 127.
                m_options.controllerMessage(0x90, 0x01, 0x7F);
                sinceSent.start();
                sent = true;
            }
            return false;
        },
        kReplyMs);
    if (!reachedPlay)
        return fail(QStringLiteral("the controller's note 90 01 7F did not reach the engine as deck 1's play"));
    log(QStringLiteral("deck 1 stopped from the window; the controller's note reached the engine as play on deck 1 "
                       "after %1 ms")
            .arg(waited.elapsed()));
    if (!waitFor([&] { return m_playReports > reportsStopped && button->isChecked(); }, kReplyMs))
        return fail(QStringLiteral("deck 1 did not play after the controller's play"));
    log(QStringLiteral("deck 1 plays again: the engine reported it and its play button is checked"));
    return true;
}

bool WindowRun::playDeck()
{
    beginStep(3, QStringLiteral("play deck 1"));
    auto* button = find<dj::view::button_view>("Deck1_subwidget", "play_button_deck1");
    auto* elapsed = find<dj::view::textzone_view>("Deck1_subwidget", "remaining_time_text_deck1");
    QWidget* ring = find("Deck1_subwidget", "deck1_position");
    if (!button || !elapsed || !ring)
        return false;
    // A checkable button has a selected state to show once the deck plays.
    if (!button->isCheckable())
        return fail(QStringLiteral("the play button has no selected picture"));
    // Grabbed before the click, to prove afterwards that the look changed.
    const QImage before = button->grab().toImage();
    const std::size_t mark = commandMark();
    const int reportsBefore = m_playReports;
    QTest::mouseClick(button, Qt::LeftButton);
    if (!waitFor([&] { return reached(mark, dj::ACTION_play_pause, 1); }, kReplyMs))
        return fail(QStringLiteral("no play_pause on deck 1 reached the engine"));
    // Needs a play report counted after the click, and the button checked.
    if (!waitFor([&] { return m_playReports > reportsBefore && button->isChecked(); }, kReplyMs))
        return fail(QStringLiteral("the engine's play report did not check the play button"));
    TickTimes ticks(m_engine);
    const bool measuring = m_options.measureTicks && !m_options.clock;
    QElapsedTimer sincePlay;
    sincePlay.start();
    if (measuring)
        ticks.start();
    // Off the button, so that it draws its plain selected picture.
    QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2));
    // Gives the button time to repaint after the hover ends, before it is grabbed.
    waitMs(50);
    const QImage shown = button->grab().toImage();
    // Compared against both pictures, so a grab that would match either one cannot pass.
    if (!drawsPicture(shown, drawnPicture(button, dj::view::button_view::selected),
                      drawnPicture(button, dj::view::button_view::normal)))
        return fail(QStringLiteral("the checked play button does not draw its selected picture"));
    if (shown == before)
        return fail(QStringLiteral("the play button looks as it did before the click"));
    // One second of playing, then the ring is grabbed. Two more seconds later it must differ and
    // the readout must show at least 2 s.
    pass(1000);
    // Lets the latest reports reach the window before the grab.
    waitMs(100);
    const QImage ringAtOne = ring->grab().toImage();
    pass(2000);
    // After 3 s of playing, 2 s is the lowest readout accepted.
    if (!waitFor([&] { return readoutSeconds(elapsed->lastDisplayedText()) >= 2; }, kReplyMs))
        return fail(QStringLiteral("after 3 s the elapsed readout shows \"%1\"").arg(elapsed->lastDisplayedText()));
    waitMs(100);
    const QImage ringAtThree = ring->grab().toImage();
    if (ringAtThree == ringAtOne)
        return fail(QStringLiteral("deck 1's jog ring looks at 3 s as it did at 1 s"));
    log(QStringLiteral("play_pause on 1 reached the engine; the button is checked and selected; after 3 s the "
                       "elapsed readout shows %1; the jog ring moved")
            .arg(elapsed->lastDisplayedText().trimmed()));
    if (measuring) {
        // Tops the span up to 10 s from the play: if the checks took 4.2 s, 5.8 s more pass.
        const qint64 rest = kMeasureMs - sincePlay.elapsed();
        if (rest > 0)
            pass(int(rest));
        m_playingTicks = ticks.stop();
        log(QStringLiteral("playing deck 1: ") + ticksText(m_playingTicks));
    }
    return true;
}

bool WindowRun::hearTone()
{
    beginStep(4, QStringLiteral("hear the tone"));
    // Only 100 ms more pass. hear is given m_rate, which matches the failure text's "last second"
    // of kept capture that earlier steps already filled.
    const Hearing h = listen(kGrantMs);
    log(describe(h));
    if (!isTone(h))
        return fail(QStringLiteral("the last second is not a %1 Hz tone above %2 dBFS").arg(kToneHz).arg(kAudibleDbfs));
    // This level, with the crossfader in the middle, is the reference for step 5.
    m_centreLevel = h.rmsDbfs;
    return true;
}

bool WindowRun::moveCrossfader()
{
    beginStep(5, QStringLiteral("crossfader to B and back"));
    auto* fader = find<dj::view::slider_view>("equalizer_widget", "crossfader");
    if (!fader)
        return false;
    std::size_t mark = commandMark();
    // With an inverted appearance, moving right lowers the value, so the drag direction flips to
    // still head for the maximum.
    const int right = fader->invertedAppearance() ? -1 : 1;
    // At most 2 × width one-pixel moves, stopping as soon as the value reaches the maximum.
    if (!drag(fader, QPoint(right, 0), 2 * fader->width(), [&] { return fader->value() >= fader->maximum(); }))
        return fail(QStringLiteral("the crossfader's thumb did not reach its B end (value %1)").arg(fader->value()));
    // The drag's values reach the engine through its queue: wait for them,
    // and for the engine to stand at the B end, before listening.
    std::vector<Command> seen;
    if (!waitFor([&] { return reached(mark, dj::ACTION_crossfader, 0, &seen); }, kReplyMs))
        return fail(QStringLiteral("no crossfader value on channel 0 reached the engine"));
    float position = 0.0f;
    // Polls the engine's own position on its thread. The result is not checked; the log below
    // shows where the engine stood.
    waitFor([&] {
        inEngine([&] { position = m_engine->getCrossfader(); });
        return position >= kCrossfaderEnd;
    }, kReplyMs);
    // Collected again after the wait, so seen also lists values that arrived late.
    reached(mark, dj::ACTION_crossfader, 0, &seen);
    float gainAtEnd = 1.0f;
    float gainAtCentre = 1.0f;
    // Deck 1's gain at the current position and at 50, taken from the side the probe last saw deck
    // 1 on. Side 2 uses b, side 1 uses a, and any other value assumes gain 1.
    inEngine([&] {
        position = m_engine->getCrossfader();
        float a = 1.0f, b = 1.0f;
        m_engine->getFadeValues1(position, a, b);
        gainAtEnd = m_deck1Side == 2 ? b : m_deck1Side == 1 ? a : 1.0f;
        a = b = 1.0f;
        m_engine->getFadeValues1(50.0f, a, b);
        gainAtCentre = m_deck1Side == 2 ? b : m_deck1Side == 1 ? a : 1.0f;
    });
    const Hearing atEnd = listen(1500);
    if (!m_options.screenshot.isEmpty() && !saveWindow(crossfaderShotPath()))
        return false;
    // A zero gain at either point leaves the log ratio undefined, so silence is expected instead.
    const bool silentEnd = gainAtEnd <= 0.0f || gainAtCentre <= 0.0f;
    // Example: gain 0.5 against 1.0 at the middle, with a centre level of -9 dBFS, predicts -9 +
    // 20·log10(0.5) ≈ -15.0 dBFS.
    const double expected =
        silentEnd ? -200.0 : m_centreLevel + 20.0 * std::log10(double(gainAtEnd) / double(gainAtCentre));
    log(QStringLiteral("%1 crossfader values reached the engine, the last %2 (engine position %3 of 0..100); deck 1 "
                       "(side %4) at the B end: %5; the mixer's curve gives %6 (gain %7 against %8 at the middle)")
            .arg(seen.size())
            .arg(seen.back().value)
            .arg(double(position), 0, 'f', 1)
            .arg(m_deck1Side)
            .arg(describe(atEnd))
            .arg(silentEnd ? QStringLiteral("silence") : dbText(expected))
            .arg(double(gainAtEnd), 0, 'f', 3)
            .arg(double(gainAtCentre), 0, 'f', 3));
    // Silence must be at or below -90 dBFS; otherwise the level must lie within 1 dB of the
    // prediction.
    if (silentEnd ? atEnd.rmsDbfs > kSilentDbfs : std::abs(atEnd.rmsDbfs - expected) > kLevelToleranceDb)
        return fail(QStringLiteral("deck 1's level at the B end is %1, the mixer gives %2")
                        .arg(dbText(atEnd.rmsDbfs), silentEnd ? QStringLiteral("silence") : dbText(expected)));
    // Integer middle: a 0..100 slider gives 50 and a 0..99 slider gives 49.
    const int middle = (fader->minimum() + fader->maximum()) / 2;
    mark = commandMark();
    if (!drag(fader, QPoint(-right, 0), 2 * fader->width(), [&] { return fader->value() <= middle; }))
        return fail(QStringLiteral("the crossfader's thumb did not come back to the middle (value %1)")
                        .arg(fader->value()));
    if (!waitFor([&] { return reached(mark, dj::ACTION_crossfader, 0); }, kReplyMs))
        return fail(QStringLiteral("the move back reached the engine with no crossfader value"));
    const Hearing back = listen(1500);
    inEngine([&] { position = m_engine->getCrossfader(); });
    log(QStringLiteral("back in the middle (engine position %1): %2").arg(double(position), 0, 'f', 1).arg(describe(back)));
    // Back in the middle, the level must match the one heard in step 4 within 1 dB.
    if (std::abs(back.rmsDbfs - m_centreLevel) > kLevelToleranceDb)
        return fail(QStringLiteral("deck 1's level in the middle is %1, it was %2")
                        .arg(dbText(back.rmsDbfs), dbText(m_centreLevel)));
    return true;
}

bool WindowRun::fadeDeckVolume()
{
    beginStep(6, QStringLiteral("deck 1's volume fader down and up"));
    auto* fader = find<dj::view::slider_view>("equalizer_widget", "deck1_volume_fader");
    if (!fader)
        return false;
    // A downward screen movement lowers the value unless the appearance is inverted, in which case
    // the drag goes up instead.
    const int down = fader->invertedAppearance() ? -1 : 1;
    std::size_t mark = commandMark();
    if (!drag(fader, QPoint(0, down), 2 * fader->height(), [&] { return fader->value() <= fader->minimum(); }))
        return fail(QStringLiteral("the volume fader did not reach the bottom (value %1)").arg(fader->value()));
    // Checked once, right after drag's closing 100 ms wait, and not polled.
    if (!reached(mark, dj::ACTION_level, 1))
        return fail(QStringLiteral("no level on deck 1 reached the engine"));
    const Hearing silent = listen(1500);
    log(QStringLiteral("level on 1 reached the engine; at the bottom: ") + describe(silent));
    // Listening 1.5 s before hearing means the analysed last second comes entirely after the move.
    if (silent.rmsDbfs >= kSilentDbfs)
        return fail(QStringLiteral("with the fader at the bottom the output is at %1").arg(dbText(silent.rmsDbfs)));
    mark = commandMark();
    if (!drag(fader, QPoint(0, -down), 2 * fader->height(), [&] { return fader->value() >= fader->maximum(); }))
        return fail(QStringLiteral("the volume fader did not reach the top (value %1)").arg(fader->value()));
    if (!reached(mark, dj::ACTION_level, 1))
        return fail(QStringLiteral("the move up reached the engine with no level on deck 1"));
    const Hearing back = listen(1500);
    log(QStringLiteral("back at the top: ") + describe(back));
    if (!isTone(back))
        return fail(QStringLiteral("the tone did not come back"));
    return true;
}

bool WindowRun::grabAndQuit()
{
    beginStep(9, QStringLiteral("screenshot and quit"));
    if (!m_options.screenshot.isEmpty() && !saveWindow(m_options.screenshot))
        return false;
    QWidget* close = find("mac_tool_box", "button_close_3");
    if (!close)
        return false;
    // The quit question is modal: it is answered from a timer while it runs.
    QTimer answerer;
    // Every 50 ms it looks for an active modal message box. It reads the text only once and clicks
    // the first button with the accept role.
    connect(&answerer, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_questionSeen)
            return;
        m_questionSeen = true;
        // The box text may be rich text, so it is turned into plain text before matching.
        m_questionText = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::AcceptRole) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
    });
    answerer.start(50);
    // The probe is cleared before quitting starts. From here m_engine is null and inEngine runs
    // nothing.
    removeProbe();
    // The click returns only once the modal question's own loop has ended, which the timer brings
    // about by accepting it.
    QTest::mouseClick(close, Qt::LeftButton);
    answerer.stop();
    if (!m_questionSeen)
        return fail(QStringLiteral("the close button asked no quit question"));
    log(QStringLiteral("the close button asked \"%1\"; accepted").arg(m_questionText));
    if (!m_questionText.contains(QLatin1String("Decks are playing")))
        return fail(QStringLiteral("the quit question does not say that decks are playing"));
    return true;
}

bool WindowRun::checkEnd(int exitCode, const QString& settingsFile)
{
    // Called after the program has ended, outside play's chain of steps, so it sets its own step
    // name.
    m_step = QStringLiteral("step 9 (the end)");
    if (exitCode != 0)
        return fail(QStringLiteral("the program ended with exit code %1").arg(exitCode));
    QFile file(settingsFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no settings file at %1").arg(settingsFile));
    const QString text = QString::fromUtf8(file.readAll());
    // The first resolution element is read; an empty one counts as missing.
    static const QRegularExpression stored(QStringLiteral("<resolution>([^<]*)</resolution>"));
    const QRegularExpressionMatch m = stored.match(text);
    if (!m.hasMatch() || m.captured(1).isEmpty())
        return fail(QStringLiteral("%1 stores no resolution").arg(settingsFile));
    log(QStringLiteral("exit code 0; %1 written with resolution %2").arg(QFileInfo(settingsFile).fileName(), m.captured(1)));
    return true;
}

bool WindowRun::saveWindow(const QString& path)
{
    // Lets pending repaints finish before the grab.
    waitMs(200);
    const QImage shot = m_window->grab().toImage();
    if (shot.isNull() || !shot.save(path))
        return fail(QStringLiteral("could not save the window to %1").arg(path));
    log(QStringLiteral("window saved to %1 (%2 x %3)").arg(path).arg(shot.width()).arg(shot.height()));
    return true;
}

// Beside the final screenshot: "<name>-crossfader-b.png".
QString WindowRun::crossfaderShotPath() const
{
    // Example: shots/end.png gives shots/end-crossfader-b.png, since completeBaseName keeps
    // everything but the last suffix.
    const QFileInfo final(m_options.screenshot);
    return final.dir().filePath(final.completeBaseName() + QStringLiteral("-crossfader-b.png"));
}

// ---------------------------------------------------------------- report

void WindowRun::beginStep(int number, const QString& name)
{
    m_step = QStringLiteral("step %1 (%2)").arg(number).arg(name);
}

void WindowRun::log(const QString& line)
{
    // Every line goes into the report, and also to the log callback when one is set.
    const QString full = m_step + QStringLiteral(": ") + line;
    m_report << full;
    if (m_options.log)
        m_options.log(full);
}

bool WindowRun::fail(const QString& why)
{
    // Only the latest failure is kept in m_failure. Returning false lets a step write return
    // fail(...).
    m_failure = m_step + QStringLiteral(" FAILED: ") + why;
    m_report << m_failure;
    if (m_options.log)
        m_options.log(m_failure);
    return false;
}

QString WindowRun::describe(const Hearing& h) const
{
    // At silence the frequency reading means nothing, so it is left out.
    if (h.rmsDbfs <= kSilentDbfs)
        return QStringLiteral("level %1 (peak %2), no tone").arg(dbText(h.rmsDbfs), dbText(h.peakDbfs));
    return QStringLiteral("level %1 (peak %2), %3 Hz")
        .arg(dbText(h.rmsDbfs), dbText(h.peakDbfs))
        .arg(h.frequencyHz, 0, 'f', 2);
}

// ---------------------------------------------------------------- widgets

QWidget* WindowRun::find(const char* container, const char* name)
{
    return find<QWidget>(container, name);
}

template <class T>
T* WindowRun::find(const char* container, const char* name)
{
    // Each level must match exactly one widget; otherwise the failure gives the count found, such
    // as 2 or 0.
    const QList<QWidget*> hosts = m_window->findChildren<QWidget*>(QString::fromLatin1(container));
    if (hosts.size() != 1) {
        fail(QStringLiteral("%1 containers named %2").arg(hosts.size()).arg(QLatin1String(container)));
        return nullptr;
    }
    const QList<QWidget*> found = hosts.first()->findChildren<QWidget*>(QString::fromLatin1(name));
    if (found.size() != 1) {
        fail(QStringLiteral("%1 widgets named %2 below %3").arg(found.size()).arg(QLatin1String(name), QLatin1String(container)));
        return nullptr;
    }
    // A widget of another class also fails and yields null, with its class name in the failure.
    T* typed = qobject_cast<T*>(found.first());
    if (!typed)
        fail(QStringLiteral("%1 below %2 is a %3").arg(QLatin1String(name), QLatin1String(container),
                                                      QLatin1String(found.first()->metaObject()->className())));
    return typed;
}

bool WindowRun::drag(dj::view::slider_view* slider, QPoint step, int limit, const std::function<bool()>& done)
{
    // Starts on the thumb when the slider reports a valid one, or else at the widget's centre.
    QPoint local = slider->thumbRect().isValid() ? slider->thumbRect().center() : slider->rect().center();
    // The global cursor is moved with each synthetic event so that it agrees with the event
    // position.
    QCursor::setPos(slider->mapToGlobal(local));
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, local);
    bool reachedEnd = done();
    // One step per move, with at most limit moves. done is tested before the first move too, so a
    // slider already at its target is not moved.
    for (int i = 0; i < limit && !reachedEnd; ++i) {
        local += step;
        QCursor::setPos(slider->mapToGlobal(local));
        QTest::mouseMove(slider, local);
        reachedEnd = done();
    }
    // Released even when done never held. The 100 ms afterwards lets queued effects land.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, local);
    waitMs(100);
    return reachedEnd;
}

// ---------------------------------------------------------------- time and sound

void WindowRun::waitMs(int ms)
{
    // A local event loop keeps timers, queued calls and paints running while waiting, unlike a
    // sleep.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WindowRun::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms. The condition is checked at least once, so one that is already true
    // returns at once.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        waitMs(10);
    }
    return true;
}

void WindowRun::pass(int ms)
{
    if (!m_options.clock) {
        waitMs(ms);
        return;
    }
    for (int granted = 0; granted < ms; granted += kGrantMs) {
        // Grants frames in slices of at most 100 ms. At 48 kHz, pass(250) grants 4800, 4800 and
        // 2400.
        m_options.clock->advance(std::uint64_t(m_rate) * std::uint64_t(std::min(kGrantMs, ms - granted)) / 1000);
        // Waits until the granted frames are rendered, then 15 ms of real time so the monitor's
        // reports reach the GUI.
        m_options.clock->waitRendered();
        waitMs(kGrantSettleMs);
    }
}

Hearing WindowRun::listen(int ms)
{
    pass(ms);
    takeCapture();
    // Analyses the kept capture, passing m_rate, one second's worth at the output's rate.
    return hear(m_heard, m_channels, m_rate, std::size_t(m_rate));
}

void WindowRun::takeCapture()
{
    if (m_device < 0)
        return;
    // Appends everything captured since the last take.
    const std::vector<float> taken = snd::deviceCaptureTake(m_device);
    m_heard.insert(m_heard.end(), taken.begin(), taken.end());
    // Keeps the newest 5 s of interleaved samples; at 48 kHz stereo that is 480,000 floats.
    const std::size_t keep = std::size_t(m_rate) * std::size_t(m_channels) * kHeardSeconds;
    if (m_heard.size() > keep)
        m_heard.erase(m_heard.begin(), m_heard.end() - std::ptrdiff_t(keep));
}

// ---------------------------------------------------------------- engine

void WindowRun::inEngine(const std::function<void()>& f)
{
    if (m_engine)
        QMetaObject::invokeMethod(m_engine, f, Qt::BlockingQueuedConnection);
}

void WindowRun::installProbe()
{
    inEngine([this] {
        // The probe runs on the engine thread; the command list is guarded by m_commandsMutex.
        m_engine->setCommandProbe([this](dj::audio::CommandFamily, dj::UIActionEnum action, int channel,
                                         dj::audio::BassStream* deck, const dj::control_value& value) {
            // Records the crossfader side of the deck behind any channel-1 command, for
            // moveCrossfader's gain lookup.
            if (deck && channel == 1)
                m_deck1Side = deck->crossfaderSide;
            std::lock_guard lock(m_commandsMutex);
            m_commands.push_back({int(action), channel, value.value});
        });
    });
}

void WindowRun::removeProbe()
{
    if (!m_engine)
        return;
    // An empty probe stops the callbacks. m_engine is then nulled, so later removeProbe and
    // inEngine calls do nothing.
    inEngine([this] { m_engine->setCommandProbe({}); });
    m_engine = nullptr;
}

std::size_t WindowRun::commandMark()
{
    // A mark is just the current count of recorded commands.
    std::lock_guard lock(m_commandsMutex);
    return m_commands.size();
}

std::vector<WindowRun::Command> WindowRun::commandsSince(std::size_t mark)
{
    std::lock_guard lock(m_commandsMutex);
    // A mark beyond the list's size is clamped, which gives an empty result instead of an invalid
    // range.
    return {m_commands.begin() + std::ptrdiff_t(std::min(mark, m_commands.size())), m_commands.end()};
}

bool WindowRun::reached(std::size_t mark, int action, int channel, std::vector<Command>* seen)
{
    // Matches on action and channel only. seen receives every match in arrival order, and is empty
    // when there is none.
    std::vector<Command> found;
    for (const Command& c : commandsSince(mark)) {
        if (c.action == action && c.channel == channel)
            found.push_back(c);
    }
    if (seen)
        *seen = found;
    return !found.empty();
}

}  // namespace orvane::e2e
