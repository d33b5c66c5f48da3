// The MIDI monitor, offscreen over the controller engine's fake MIDI back
// end: the lines of received messages, the last ten kept, other controllers
// ignored, the send line's validator, and Send and Enter writing the typed
// message to the controller's port.
#include "controllers/editor/hex_string_validator.h"
#include "controllers/editor/midi_debug_widget.h"
#include "controllers/editor/midi_controller_edit.h"

#include "controllers/controller_engine_support.h"
#include "controllers/editor/binding_dialog_support.h"
#include "controllers/midi_controller.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using binding_dialog_test::child;
using orvane::test::consoleNamed;

// Fixture for the MIDI monitor on the engine's fake back end, with members built in declaration
// order: deckA first, then a responder bound to midiFake, then an empty monitor slot that SetUp
// fills.
class MidiMonitor : public orvane::test::ControllerEngineTest {
protected:
    // The port and its identity reply are set up before configure() and start(), and the monitor
    // is created last for deckA on the running engine.
    void SetUp() override
    {
        ControllerEngineTest::SetUp();
        midiFake->addPort("Deck A", true, true);
        responder->answer("Deck A", orvane::test::deckReply);
        configure(deckA);
        start();
        monitor = std::make_unique<dj::midiDebugWidget>(deckA);
        monitor->show();
    }
    void TearDown() override
    {
        // The widget is destroyed before the base fixture tears down the engine whose
        // send_midi_input signal feeds it.
        monitor.reset();
        ControllerEngineTest::TearDown();
    }
    QString log() const { return child<QTextEdit>(*monitor, "_logTextEdit")->toPlainText(); }
    QLineEdit* line() const { return child<QLineEdit>(*monitor, "_inputLineEdit"); }
    QPushButton* send() const { return child<QPushButton>(*monitor, "_sendPushButton"); }

    const dj::console_id deckA = consoleNamed(QStringLiteral("Deck A"));
    // The responder is created with the fixture and attached to midiFake, and SetUp sets the reply
    // it gives for "Deck A".
    std::unique_ptr<orvane::test::IdentityResponder> responder =
        std::make_unique<orvane::test::IdentityResponder>(midiFake);
    std::unique_ptr<dj::midiDebugWidget> monitor;
};

TEST_F(MidiMonitor, ShowsTheLastTenMessagesOfItsController)
{
    const QString header = QStringLiteral("STATUS\tDATA1\tDATA2\tTIMESTAMP\n");
    EXPECT_EQ(log(), QString());
    // The packed value is read low byte first, so 0x7F3C90 gives status 90, data 3c and 7f, and
    // the timestamp 4096 is shown in hex as 1000.
    emit engine()->send_midi_input(deckA, 0x7F3C90, 4096);
    EXPECT_EQ(log(), header + QStringLiteral("90\t3c\t7f\t1000\n"));
    // A message from another controller adds no line.
    emit engine()->send_midi_input(consoleNamed(QStringLiteral("Deck B")), 0x7F3C91, 1);
    // A negative timestamp keeps its sign in hex: -26 is shown as -1a.
    emit engine()->send_midi_input(deckA, 0x0507B2, -26);
    EXPECT_EQ(log(), header + QStringLiteral("90\t3c\t7f\t1000\nb2\t07\t05\t-1a\n"));

    // Ten more messages make twelve in all, and only the last ten stay under the header; the
    // statuses run 0x80 to 0x89 and the timestamps 0 to 9.
    for (int stamp = 0; stamp < 10; ++stamp)
        emit engine()->send_midi_input(deckA, 0x000080 + stamp, stamp);
    QString expected = header;
    for (int stamp = 0; stamp < 10; ++stamp)
        expected += QStringLiteral("8%1\t00\t00\t%1\n").arg(stamp);
    EXPECT_EQ(log(), expected);
}

TEST_F(MidiMonitor, ValidatorKeepsThreeHexBytes)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Typed hex is grouped in pairs separated by single spaces and capped at three bytes; non-hex
    // keys and doubled spaces are dropped, and letter case is kept.
    const Case cases[] = {{"903", "90 3"},       {"90 ", "90"},           {"903c7f", "90 3c 7f"},
                          {"903c7f1", "90 3c 7f"}, {"9G", "9"},          {"90 3C 7F", "90 3C 7F"},
                          {"abcdefabcd", "ab cd ef"}, {"x", ""},         {"90  3c", "90 3c"}};
    for (const Case& c : cases) {
        line()->clear();
        QTest::keyClicks(line(), QString::fromLatin1(c.typed));
        EXPECT_EQ(line()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Hostile texts never come out Intermediate nor longer than a full line.
    const dj::HexStringValidator validator;
    const QString hostile[] = {QString(4096, QLatin1Char('7')), QStringLiteral("\u00e9\u4e2d\U0001F600"),
                               QStringLiteral("90\t3c\n7f"), QString(QChar(0)) + QStringLiteral("90"),
                               QStringLiteral("90 3c 7f "), QStringLiteral("   "), QStringLiteral("90 3c 7f 00")};
    // Each hostile text is copied because validate() takes the text and position by non-const
    // reference; an accepted text may be at most eight characters, which is the length of "90 3c
    // 7f".
    for (QString text : hostile) {
        int position = 0;
        const QValidator::State state = validator.validate(text, position);
        EXPECT_NE(state, QValidator::Intermediate);
        if (state == QValidator::Acceptable) {
            EXPECT_LE(text.size(), 8);
        }
    }
}

TEST_F(MidiMonitor, SendAndEnterWriteTheTypedMessage)
{
    QTest::keyClicks(line(), QStringLiteral("903"));
    EXPECT_FALSE(send()->isEnabled());
    QTest::keyClicks(line(), QStringLiteral("c7f"));
    ASSERT_TRUE(send()->isEnabled());
    // The write count taken here is passed to writesOn, so only writes made after this point are
    // compared.
    std::size_t before = midiFake->writes().size();
    QTest::mouseClick(send(), Qt::LeftButton);
    // The sent message is uppercase with no spaces, and sending clears the line and disables Send
    // again.
    EXPECT_EQ(writesOn("Deck A", before), QStringList{QStringLiteral("903C7F")});
    EXPECT_TRUE(line()->text().isEmpty());
    EXPECT_FALSE(send()->isEnabled());

    before = midiFake->writes().size();
    QTest::keyClicks(line(), QStringLiteral("b00"));
    QTest::keyClick(line(), Qt::Key_Return);
    // Enter on an incomplete message writes nothing and leaves the text, so "701" completes it as
    // B00701.
    EXPECT_TRUE(writesOn("Deck A", before).isEmpty());
    QTest::keyClicks(line(), QStringLiteral("701"));
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(writesOn("Deck A", before), QStringList{QStringLiteral("B00701")});
    EXPECT_TRUE(line()->text().isEmpty());
}

TEST_F(MidiMonitor, ExitEndsTheRun)
{
    // The monitor is hidden so that runModal can run it as a dialog, and the scripted Exit click
    // ends it as Accepted.
    monitor->hide();
    const int result = binding_dialog_test::runModal(
        *monitor, {binding_dialog_test::onDialog("dj::midiDebugWidget",
                                                 [](QWidget& dialog) { binding_dialog_test::click(dialog, "_exitPushButton"); })});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("MIDI debug tool"));
}

TEST_F(MidiMonitor, DebugButtonOfTheTabRunsTheMonitor)
{
    // The fixture's monitor is destroyed here because the tab's Debug button opens its own
    // monitor, which the script handles while it is modal.
    monitor.reset();
    dj::midi_controller_edit tab(deckA, QString());
    tab.show();
    QString title;
    QString shown;
    orvane::test::ScriptedModals modals({binding_dialog_test::onDialog("dj::midiDebugWidget", [&](QWidget& dialog) {
        title = dialog.windowTitle();
        // A message sent while the dialog is open appears in its log, so the tab's monitor listens
        // to deckA.
        emit engine()->send_midi_input(deckA, 0x7F3C90, 4096);
        shown = child<QTextEdit>(dialog, "_logTextEdit")->toPlainText();
        binding_dialog_test::click(dialog, "_exitPushButton");
    })});
    binding_dialog_test::click(tab, "_debugPushButton");
    EXPECT_EQ(modals.done(), 1u);
    EXPECT_EQ(title, QStringLiteral("MIDI debug tool"));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("90\t3c\t7f\t1000\n"))) << shown.toStdString();
}

}  // namespace
