// The MIDI input thread driven one turn at a time over the fake MIDI back end:
// what one turn sends (the note-off rule, the monitor's last ten, learn mode,
// the master console's channels, the console's MIDI channel, soft takeover),
// opening the input, and the poll and read errors.
#include "input_thread_support.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

namespace {

using namespace dj;
using orvane::test::DebugLines;
using orvane::test::faderLine;
using orvane::test::InputLog;
using orvane::test::learnedLine;
using orvane::test::masterBindingsConsole;
using orvane::test::midiBinding;
using orvane::test::midiConsole;
using orvane::test::midiEvent;
using orvane::test::monitorLine;
using orvane::test::padPort;
using orvane::test::signalLine;

using Batch = std::vector<::midi::PmEvent>;

// Fixture that opens a thread object without starting it and calls readTurn by hand, so each
// turn's debug output can be compared line by line with no second thread involved.
class InputTurns : public orvane::test::InputThreadTest {
protected:
    // Opens a thread object for the console (not started) and logs it.
    std::unique_ptr<dj::midi::MidiInputThread> open(const console_id& console)
    {
        auto input = std::make_unique<dj::midi::MidiInputThread>(console, nullptr);
        log.follow(*input);
        // Only openDevice is called, not start(), so no thread runs and every turn below happens
        // on the test thread.
        EXPECT_TRUE(input->openDevice());
        // Opening logs "running" once; taking it here keeps it out of the per-turn logs that the
        // cases compare.
        log.take();  // "running"
        return input;
    }
    // Each batch read in a turn of its own; the log of all turns.
    QStringList turns(dj::midi::MidiInputThread& input, const std::vector<Batch>& batches, int learnTurn = -1)
    {
        for (std::size_t i = 0; i < batches.size(); ++i) {
            // Learn mode is on only in the turn whose index equals learnTurn; the default of -1
            // matches no index, so no turn learns.
            global_settings.learn_mode = int(i) == learnTurn;
            send(batches[i]);
            // The batch is sent before the turn, so the turn finds all of it waiting on the fake
            // port.
            input.readTurn();
        }
        // Switched off again so learn mode cannot reach later cases or tests that share the global
        // settings.
        global_settings.learn_mode = false;
        // take() hands back the lines of all turns and empties the log, so the next call starts
        // from nothing.
        return log.take();
    }

    InputLog log;
};

// A 14-bit fader on controller 7 (low bits on controller 39).
ConsoleAction fineFader()
{
    // The coarse part on controller 0x07; the cases show its value is sent at once and again when
    // the low bits arrive.
    ConsoleAction fader = midiBinding(ACTION_level, 1, CONSOLE_MESSAGE_interval, QStringLiteral("B0 07 {value}"),
                                      QStringLiteral("fader"));
    ConsoleMessage low;
    // 0x27 is controller 39, the low-bits partner of controller 7.
    low.midiMessage = QStringLiteral("B0 27 {value}");
    fader.control.lsbInputs << low;
    return fader;
}

TEST_F(InputTurns, OneTurnSendsWhatTheConsoleAndItsBindingsSay)
{
    const ConsoleAction levelOnNote =
        midiBinding(ACTION_level, 1, CONSOLE_MESSAGE_interval, QStringLiteral("90 3C {value}"));
    const ConsoleAction onNoteOff =
        midiBinding(ACTION_play, 1, CONSOLE_MESSAGE_interval, QStringLiteral("80 3C {value}"), "off");
    const ConsoleAction onChannel =
        midiBinding(ACTION_level, 1, CONSOLE_MESSAGE_interval, QStringLiteral("9{channel1} 3C {value}"));
    ConsoleAction withTakeover =
        midiBinding(ACTION_level, 1, CONSOLE_MESSAGE_interval, QStringLiteral("B0 10 {value}"), "a");
    // Only the deck 1 binding asks for soft takeover; the deck 2 binding on the same controller is
    // the control case.
    withTakeover.takeover = true;
    const ConsoleAction withoutTakeover =
        midiBinding(ACTION_level, 2, CONSOLE_MESSAGE_interval, QStringLiteral("B0 10 {value}"), "b");
    // Controller 16 on MIDI channels 9 to 13: the console's own bindings go
    // to deck 1, the "Master" bindings to deck 2.
    QList<ConsoleAction> own;
    QList<ConsoleAction> master;
    Batch channels9to13;
    // Statuses B8 to BC are control changes whose low digit is 8 to 12, shown as channels 9 to 13
    // in the comment above.
    for (int status = 0xB8; status <= 0xBC; ++status) {
        // Hex with width 2, so the patterns read "b8 10 {value}" up to "bc 10 {value}".
        const QString pattern = QStringLiteral("%1 10 {value}").arg(status, 2, 16);
        own << midiBinding(ACTION_level, 1, CONSOLE_MESSAGE_interval, pattern, "own " + pattern);
        // This list is given to the Master console for every case, but the expected logs show it
        // used only when the console is a master.
        master << midiBinding(ACTION_level, 2, CONSOLE_MESSAGE_interval, pattern, "master " + pattern);
        channels9to13.push_back(midiEvent(status, 0x10, 0x7F));
    }
    // Each turn that reads messages starts its log with one signal line.
    QStringList masterSplit{signalLine()};
    QStringList ownOnly{signalLine()};
    for (int status = 0xB8; status <= 0xBC; ++status) {
        masterSplit << monitorLine(status, 0x10, 0x7F)
                    << faderLine(ACTION_level, status >= 0xB9 && status <= 0xBB ? 2 : 1, 32766);
        ownOnly << monitorLine(status, 0x10, 0x7F) << faderLine(ACTION_level, 1, 32766);
    }

    Batch burst;
    QStringList lastTen{signalLine()};
    // Values 1 to 25; the monitor keeps only the last ten, so the expected lines are those for
    // values 16 to 25.
    for (int i = 1; i <= 25; ++i) {
        burst.push_back(midiEvent(0xB0, 0x01, i));
        if (i >= 16)
            lastTen << monitorLine(0xB0, 0x01, i);
    }

    // sysex is the console identity, master marks it a master console, shadow turns soft takeover
    // on, and learnTurn picks the turn run in learn mode.
    struct Case {
        const char* what;
        QString sysex;
        bool master;
        bool shadow;
        QList<ConsoleAction> bindings;
        std::vector<Batch> batches;
        int learnTurn;
        QStringList expected;
    };
    // In the 14-bit cases a coarse 0x40 alone gives 16383; with low bits 0x10 it becomes 0x40 *
    // 128 + 0x10 = 8208, doubled to 16416. In the learn case the coarse value waiting from turn 0
    // is gone by turn 2, so the low bits reach only the monitor.
    const Case cases[] = {
        {"a note-off reaches the monitor and the bindings as a note-on with velocity 0",
         {},
         false,
         false,
         {levelOnNote, onNoteOff},
         {{midiEvent(0x80, 0x3C, 0x40)}},
         -1,
         {signalLine(), monitorLine(0x90, 0x3C, 0x00), faderLine(ACTION_level, 1, 0)}},
        {"a batch of 25 reaches the monitor from its 16th message on, with one signal",
         {},
         false,
         false,
         {},
         {burst},
         -1,
         lastTen},
        {"learn mode learns the first message of a batch as read and sends nothing",
         {},
         false,
         false,
         {levelOnNote},
         {{midiEvent(0x80, 0x3C, 0x40), midiEvent(0x90, 0x3C, 0x7F), midiEvent(0x90, 0x3C, 0x10)}},
         0,
         {learnedLine(0x80, 0x3C, 0x40)}},
        {"learn mode drops the message that waited for its low bits",
         {},
         false,
         false,
         {fineFader()},
         {{midiEvent(0xB0, 0x07, 0x40)}, {midiEvent(0xB0, 0x01, 0x00)}, {midiEvent(0xB0, 0x27, 0x10)}},
         1,
         {signalLine(), monitorLine(0xB0, 0x07, 0x40), faderLine(ACTION_level, 1, 16383), learnedLine(0xB0, 0x01, 0x00),
          signalLine(), monitorLine(0xB0, 0x27, 0x10)}},
        {"without learn mode the waiting message comes back with its low bits",
         {},
         false,
         false,
         {fineFader()},
         {{midiEvent(0xB0, 0x07, 0x40)}, {midiEvent(0xB0, 0x27, 0x10)}},
         -1,
         {signalLine(), monitorLine(0xB0, 0x07, 0x40), faderLine(ACTION_level, 1, 16383), signalLine(),
          monitorLine(0xB0, 0x07, 0x40), faderLine(ACTION_level, 1, 2 * (0x40 * 128 + 0x10)),
          monitorLine(0xB0, 0x27, 0x10)}},
        {"a master console's channels 10 to 12 reach only the Master bindings, 9 and 13 only its own",
         {},
         true,
         false,
         own,
         {channels9to13},
         -1,
         masterSplit},
        {"another console's channels 10 to 12 reach its own bindings",
         {},
         false,
         false,
         own,
         {channels9to13},
         -1,
         ownOnly},
        {"identity 05 in characters 5 and 6 gives MIDI channel 5",
         QStringLiteral("F07E050602"),
         false,
         false,
         {onChannel},
         {{midiEvent(0x90, 0x3C, 0x7F), midiEvent(0x95, 0x3C, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0x90, 0x3C, 0x7F), monitorLine(0x95, 0x3C, 0x7F),
          faderLine(ACTION_level, 1, 32766)}},
        {"identity ?? in characters 5 and 6 gives MIDI channel 0",
         QStringLiteral("F07E??0602"),
         false,
         false,
         {onChannel},
         {{midiEvent(0x90, 0x3C, 0x7F), midiEvent(0x95, 0x3C, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0x90, 0x3C, 0x7F), faderLine(ACTION_level, 1, 32766),
          monitorLine(0x95, 0x3C, 0x7F)}},
        {"identity 0G is no number: MIDI channel 0",
         QStringLiteral("F07E0G0602"),
         false,
         false,
         {onChannel},
         {{midiEvent(0x90, 0x3C, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0x90, 0x3C, 0x7F), faderLine(ACTION_level, 1, 32766)}},
        {"an identity shorter than 6 characters gives MIDI channel 0",
         QStringLiteral("F07E0"),
         false,
         false,
         {onChannel},
         {{midiEvent(0x90, 0x3C, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0x90, 0x3C, 0x7F), faderLine(ACTION_level, 1, 32766)}},
        {"before soft takeover is on no value carries the takeover flag",
         {},
         false,
         false,
         {withTakeover, withoutTakeover},
         {{midiEvent(0xB0, 0x10, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0xB0, 0x10, 0x7F), faderLine(ACTION_level, 1, 32766),
          faderLine(ACTION_level, 2, 32766)}},
        {"with soft takeover on the bindings that ask for it carry the flag",
         {},
         false,
         true,
         {withTakeover, withoutTakeover},
         {{midiEvent(0xB0, 0x10, 0x7F)}},
         -1,
         {signalLine(), monitorLine(0xB0, 0x10, 0x7F), faderLine(ACTION_level, 1, 32766, true),
          faderLine(ACTION_level, 2, 32766)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the fake ports and bindings so no case sees the state of the one before.
        resetHub();
        const console_id console = midiConsole(padPort, c.sysex);
        setBindings(console, c.bindings);
        // Whether this console counts as the master decides which list takes channels 10 to 12.
        setMaster(console, c.master);
        setBindings(masterBindingsConsole(), master);
        auto input = open(console);
        // Soft takeover is switched after opening, just before the turns that depend on it.
        input->SetUseShadow(c.shadow);
        EXPECT_EQ(turns(*input, c.batches, c.learnTurn), c.expected);
        // Closing gives the port back so the next case can open it again.
        input->closeDevice();
    }
}

TEST_F(InputTurns, BindingsAreLoadedWithTheirInputsAndParameterValuesAndFollowTheSettings)
{
    const console_id console = midiConsole();
    ConsoleAction noInput = midiBinding(ACTION_play, 1, CONSOLE_MESSAGE_toggle, {}, "lamp");
    // A binding with no input at all; loading must skip it without sending or failing.
    noInput.control.inputs.clear();
    ConsoleAction effect =
        midiBinding(ACTION_set_effect_param2, 1, CONSOLE_MESSAGE_interval, QStringLiteral("B0 11 {value}"));
    // The parameter value 3 must come out as the extra field 3.0 of the sent value.
    effect.value.value = 3;
    ConsoleAction emptyRange =
        midiBinding(ACTION_level, 2, CONSOLE_MESSAGE_interval, QStringLiteral("B0 12 {value}"), "flat");
    // A maximum of 0 gives an empty range: loading writes one debug line naming "flat", and the
    // fader never sends.
    orvane::test::firstInput(emptyRange).max = 0;
    setBindings(console, {noInput, effect, emptyRange});

    DebugLines lines;
    auto input = open(console);
    EXPECT_EQ(lines.lines().filter(QStringLiteral("flat")).size(), 1) << lines.lines().join('\n').toStdString();

    // What 0x7F on the effect's controller must send: a set of 32766, pressed, carrying the
    // parameter value.
    control_value expected;
    expected.kind = VALUE_set;
    expected.value = 32766;
    expected.pressed = true;
    expected.extra = 3.0;
    QList<control_value> values;
    // readTurn runs on this thread and the receiver lives here too, so the slot runs inside the
    // turn and values is filled when readTurn returns.
    QObject::connect(input.get(), &dj::midi::MidiInputThread::send_midi_action, input.get(),
                     [&](UIActionEnum a, int, const control_value& v) {
                         // The signal sent for each turn is left out so only binding actions are
                         // counted.
                         if (a != ACTION_midi_signal)
                             values << v;
                     });
    send({midiEvent(0xB0, 0x11, 0x7F), midiEvent(0xB0, 0x12, 0x40)});
    input->readTurn();
    ASSERT_EQ(values.size(), 1);  // the flat fader sends nothing
    EXPECT_EQ(values[0], expected);
    // The parameter must arrive as a double, not as the integer it was set from.
    EXPECT_EQ(values[0].extra.typeId(), QMetaType::Double);

    // A change of another category keeps the list, one of category midi
    // replaces it, and one that leaves the console without an entry keeps it.
    const auto turn = [&] {
        send({midiEvent(0xB0, 0x11, 0x7F)});
        input->readTurn();
        return values.size();
    };
    // The stored bindings are emptied, but the thread holds its own list until a settings change
    // tells it to reload.
    setBindings(console, {});
    emit global_settings.settings_changed(SETTINGS_general);
    // A general change is ignored: the effect binding still sends, 1 + 1 = 2.
    EXPECT_EQ(turn(), 2);
    emit global_settings.settings_changed(SETTINGS_midi);
    // A MIDI change reloads the now empty list, so nothing is sent and the count stays 2.
    EXPECT_EQ(turn(), 2);
    changeBindings(console, {effect});
    // The effect binding is back, so the turn sends again: 3.
    EXPECT_EQ(turn(), 3);
    global_settings.controller_actions.set({});
    changeBindings(midiConsole(QStringLiteral("Other")), {});
    // With no entry left for this console the change keeps the current list, and the effect still
    // sends: 4.
    EXPECT_EQ(turn(), 4);
    input->closeDevice();
}

TEST_F(InputTurns, TheInputIsOpenedByItsExactNameWithTheFilterAndReportsRunningOnce)
{
    // The output-only port comes first, so an open by name alone would find the wrong port; the
    // input flag must decide.
    midiFake->addPort("Pad Two", false, true);  // an output only, listed before the input below
    midiFake->addPort("Pad Two", true, false);
    // Terminating and initializing again makes the two new ports part of the device list.
    ASSERT_EQ(::midi::Pm_Terminate(), ::midi::pmNoError);
    ASSERT_EQ(::midi::Pm_Initialize(), ::midi::pmNoError);

    DebugLines lines;
    dj::midi::MidiInputThread input(midiConsole(QStringLiteral("Pad Two")), nullptr);
    InputLog running;
    running.follow(input);
    ASSERT_TRUE(input.openDevice());
    EXPECT_EQ(midiFake->filterOf("Pad Two"), 0x4101);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("Midi Input opened. Reading Midi messages...")));
    // Active sensing, clock and SysEx do not come through.
    send({midiEvent(0xFE, 0, 0), midiEvent(0xF8, 0, 0), midiEvent(0xF0, 0x7E, 0x7F), midiEvent(0x90, 0x3C, 0x7F)},
         QStringLiteral("Pad Two"));
    input.readTurn();
    // The second turn finds nothing and logs nothing, not even a signal line.
    input.readTurn();
    // "running" appears once although two turns ran.
    EXPECT_EQ(running.lines(), (QStringList{QStringLiteral("running"), signalLine(), monitorLine(0x90, 0x3C, 0x7F)}));
    EXPECT_EQ(midiFake->openStreams(), 1);
    input.closeDevice();
    EXPECT_EQ(midiFake->openStreams(), 0);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("MIDI Input device closed")));
}

TEST_F(InputTurns, AnInputThatCannotBeOpenedSaysWhyAndStops)
{
    struct Case {
        const char* what;
        console_id console;
        QString line;
    };
    // An identity with a SysEx reply and no names; its text form names no port here, unlike the
    // next test.
    console_id nameless;
    nameless.sysex = QStringLiteral("F07E05");
    const Case cases[] = {
        {"a name in another letter case", midiConsole(QStringLiteral("pad one")),
         QStringLiteral("MIDI Input device could not be found")},
        {"no port of that name", midiConsole(QStringLiteral("Pad Three")),
         QStringLiteral("MIDI Input device could not be found")},
        {"a port refused by the system", midiConsole(QStringLiteral("Busy Pad")),
         QStringLiteral("MIDI Input device failed to open! -10000 Device or resource busy")},
        {"an identity without names, whose text names no port", nameless,
         QStringLiteral("MIDI Input device could not be found")},
    };
    midiFake->addPort("Busy Pad", true, false);
    // The port exists but refuses to open; the expected line carries the back end's error number
    // and text.
    midiFake->refuseOpen("Busy Pad", "Device or resource busy");
    // Re-initializing makes the added port visible to the open.
    ASSERT_EQ(::midi::Pm_Terminate(), ::midi::pmNoError);
    ASSERT_EQ(::midi::Pm_Initialize(), ::midi::pmNoError);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLines lines;
        dj::midi::MidiInputThread input(c.console, nullptr);
        InputLog log;
        log.follow(input);
        EXPECT_FALSE(input.openDevice());
        // A failed open asks the thread to stop by itself.
        EXPECT_TRUE(input.stopRequested());
        EXPECT_TRUE(lines.lines().contains(c.line)) << lines.lines().join('\n').toStdString();
        // Nothing was logged, not even "running".
        EXPECT_TRUE(log.lines().isEmpty());
        // No stream is left open by a failed attempt.
        EXPECT_EQ(midiFake->openStreams(), 0);
    }
}

TEST_F(InputTurns, AnIdentityWithoutNamesLooksForItsTextForm)
{
    console_id nameless;
    nameless.sysex = QStringLiteral("F07E05");
    // The port is named after the identity's text form, so an identity without names finds it.
    midiFake->addPort(nameless.toString().toStdString(), true, false);
    ASSERT_EQ(::midi::Pm_Terminate(), ::midi::pmNoError);
    ASSERT_EQ(::midi::Pm_Initialize(), ::midi::pmNoError);
    dj::midi::MidiInputThread input(nameless, nullptr);
    ASSERT_TRUE(input.openDevice());
    input.closeDevice();
}

TEST_F(InputTurns, PollAndReadErrorsAreWrittenAndTheLoopGoesOn)
{
    const console_id console = midiConsole();
    setBindings(console, {fineFader()});
    auto input = open(console);
    DebugLines lines;

    // A poll error: the waiting message is read in the next turn.
    send({midiEvent(0xB0, 0x07, 0x40), midiEvent(0xB0, 0x27, 0x00)});
    // Only the next poll fails; later polls work again.
    midiFake->failNextPoll(padPort.toStdString(), ::midi::pmInternalError);
    input->readTurn();
    // The poll error is written with its code and nothing is read in that turn.
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("Pm_Poll returned -9993")});
    EXPECT_TRUE(log.take().isEmpty());
    // The next turn reads both waiting messages; the coarse value 0x40 gives 16383 as in the turn
    // test.
    input->readTurn();
    EXPECT_TRUE(log.take().contains(faderLine(ACTION_level, 1, 16383)));

    // A read error drops the message that waited for its low bits.
    send({midiEvent(0xB0, 0x07, 0x40)});
    // The coarse value is sent at once and then waits for its low bits.
    input->readTurn();
    EXPECT_EQ(log.take(),
              (QStringList{signalLine(), monitorLine(0xB0, 0x07, 0x40), faderLine(ACTION_level, 1, 16383)}));
    lines.lines().clear();
    send({midiEvent(0xB0, 0x27, 0x10)});
    // The read of the low bits fails with a buffer overflow error.
    midiFake->failNextRead(padPort.toStdString(), ::midi::pmBufferOverflow);
    input->readTurn();
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("Pm_Read error -9995")});
    // The failed turn sends nothing.
    EXPECT_TRUE(log.take().isEmpty());
    input->readTurn();
    // The low bits are read in the next turn, but the waiting coarse value was dropped by the read
    // error, so only the monitor sees them and no fader line follows.
    EXPECT_EQ(log.take(), (QStringList{signalLine(), monitorLine(0xB0, 0x27, 0x10)}));
    input->closeDevice();
}

}  // namespace
