// The MIDI monitor step of the window run ("-debug" only, where the
// controller tabs show their "Debug" button): the settings window's "midi"
// tab, the fake controller's tab, its "Debug" button; the monitor must list
// a note the controller sends while it is open. The monitor is modal, so the
// step acts on it from a timer while its own event loop runs.
#include "window_run.h"

#include "app/base/settings_manager.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_window.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/editor/midi_debug_widget.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace orvane::e2e {

namespace {

// The longest wait of this step: if nothing is listed within it, the guard timer closes the
// monitor so the blocking Debug click can return.
constexpr int kMonitorReplyMs = 30000;
// The note is sent again at most this often while the monitor's log is still empty, so a note sent
// before the monitor listened is repeated.
constexpr int kMonitorResendMs = 500;
// A note that the controller's mapping leaves unbound, so deck 1 plays on.
constexpr int kNoteStatus = 0x90;
constexpr int kNote = 0x02;
constexpr int kVelocity = 0x64;

}  // namespace

// Skipped, and counted as passed, when the run has no way to send controller messages.
bool WindowRun::watchMidiMonitor()
{
    if (!m_options.controllerMessage)
        return true;
    beginStep(12, QStringLiteral("the MIDI monitor"));
    QWidget* page = dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_midi);
    if (!page)
        return fail(QStringLiteral("the program registered no midi page"));
    const QList<dj::midi_controller_edit*> tabs = page->findChildren<dj::midi_controller_edit*>();
    // Exactly one controller tab is expected, so that the Debug button found below belongs to the
    // fake controller.
    if (tabs.size() != 1)
        return fail(QStringLiteral("the midi page holds %1 controller tabs, not the fake controller's one").arg(tabs.size()));
    auto* debug = tabs.front()->findChild<QPushButton*>(QStringLiteral("_debugPushButton"));
    if (!debug)
        return fail(QStringLiteral("the controller tab has no Debug button"));
    if (!openSettingsTab(page, QStringLiteral("midi")))
        return false;
    // Visibility only means something once the midi tab is shown, which is why this check comes
    // after openSettingsTab.
    if (!debug->isVisible()) {
        log(QStringLiteral("the program runs without -debug: the Debug button is hidden, nothing to watch"));
        return closeSettingsWindow(page);
    }

    QString listed;
    QString shot;
    bool exited = false;
    QElapsedTimer sinceSent;
    QTimer actor;
    connect(&actor, &QTimer::timeout, this, [&] {
        // Ticks before the Debug click opens the monitor, or after the Exit click, do nothing.
        auto* monitor = qobject_cast<dj::midiDebugWidget*>(QApplication::activeModalWidget());
        if (!monitor || exited)
            return;
        auto* text = monitor->findChild<QTextEdit*>(QStringLiteral("_logTextEdit"));
        auto* exit = monitor->findChild<QPushButton*>(QStringLiteral("_exitPushButton"));
        if (!text || !exit)
            return;
        if (text->toPlainText().trimmed().isEmpty()) {
            // The first pass sends at once because sinceSent is still invalid. After that, with 50
            // ms ticks, a resend comes about every tenth tick until text appears.
            if (!sinceSent.isValid() || sinceSent.elapsed() >= kMonitorResendMs) {
                m_options.controllerMessage(kNoteStatus, kNote, kVelocity);
                sinceSent.start();
            }
            return;
        }
        listed = text->toPlainText().trimmed();
        // The picture path is "<screenshot base>-midi-monitor.png" in the final screenshot's
        // folder. It is written and logged only when a screenshot path is set.
        shot = QFileInfo(m_options.screenshot).dir().filePath(QFileInfo(m_options.screenshot).completeBaseName()
                                                              + QStringLiteral("-midi-monitor.png"));
        if (!m_options.screenshot.isEmpty())
            monitor->grab().toImage().save(shot);
        // Set before the click, so later ticks cannot click Exit a second time.
        exited = true;
        QTest::mouseClick(exit, Qt::LeftButton);
    });
    QTimer guard;
    guard.setSingleShot(true);
    // This closes whatever modal is up. The listed text then stays empty and the step fails.
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    actor.start(50);
    guard.start(kMonitorReplyMs);
    // The monitor's modal loop runs inside this click, and both timers fire within it.
    QTest::mouseClick(debug, Qt::LeftButton);  // returns when the monitor closes
    actor.stop();
    guard.stop();
    // An empty result means the guard closed the monitor.
    if (listed.isEmpty())
        return fail(QStringLiteral("the monitor listed nothing of the controller's note within %1 ms").arg(kMonitorReplyMs));
    // Each value becomes two uppercase hex digits, which gives "90 02 64".
    const QString wanted = QStringLiteral("%1 %2 %3")
                               .arg(kNoteStatus, 2, 16, QLatin1Char('0'))
                               .arg(kNote, 2, 16, QLatin1Char('0'))
                               .arg(kVelocity, 2, 16, QLatin1Char('0'))
                               .toUpper();
    // simplified() collapses whitespace runs and toUpper() evens out case, so the log's spacing
    // and letter case do not matter.
    if (!listed.simplified().toUpper().contains(wanted))
        return fail(QStringLiteral("the monitor lists \"%1\", not the note %2").arg(listed, wanted));
    log(QStringLiteral("the Debug button opened the monitor, which lists \"%1\"; Exit closed it").arg(listed.simplified()));
    if (!m_options.screenshot.isEmpty())
        log(QStringLiteral("monitor saved to %1").arg(shot));
    return closeSettingsWindow(page);
}

}  // namespace orvane::e2e
