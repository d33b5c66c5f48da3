// Learning in the on-screen mapping editor: the edited controller's
// messages (queued from another thread, as the input thread sends them)
// select their binding or make a new control and binding, values reclassify
// a control, "Learn" counts one encoder turn while its box is open, and a
// skin control operated gives the current binding its action.
#include "mapping_mode_editor_support.h"
#include "support/scripted_modals.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <initializer_list>
#include <thread>

namespace {

using namespace mapping_mode_test;
using dj::global_settings;
using orvane::test::ScriptedModals;

// Sends controller messages through the hub from a thread of its own and
// tells when the GUI thread has delivered them: its own queued receiver is
// connected after the editor, so it sees each message after the editor.
class LearnSender {
public:
    LearnSender()
    {
        // Giving `receiver` as the context object runs the counter on the GUI thread. Emissions
        // from the sender's own thread are then queued, so `delivered` grows only while the GUI
        // thread processes events.
        QObject::connect(&global_settings, &dj::app_settings::midi_control_learned, &receiver,
                         [this](dj::console_id, qint32) { ++delivered; });
    }
    // Emits every message from a new thread and joins it before returning. When `send` returns,
    // all of them are queued but none has been delivered yet; `sent` records how many
    // `waitDelivered` must see.
    void send(const dj::console_id& from, std::initializer_list<qint32> messages)
    {
        const std::vector<qint32> list(messages);
        // Capturing by reference is sound here only because the thread is joined before `list`
        // goes out of scope.
        std::thread thread([&] {
            for (const qint32 message : list)
                emit global_settings.midi_control_learned(from, message);
        });
        thread.join();
        sent += int(list.size());
    }
    // Uses one thread per message; a count of zero or less sends nothing.
    void repeat(const dj::console_id& from, qint32 message, int times)
    {
        for (int i = 0; i < times; ++i)
            send(from, {message});
    }
    // Runs the event loop until the receiver has counted every sent message. It gives up after 120
    // s and then returns false, which the callers turn into a fatal assertion.
    bool waitDelivered() const
    {
        return QTest::qWaitFor([this] { return delivered == sent; }, 120000);
    }

private:
    // Used only as a connection context that lives on the GUI thread; it has no children or state.
    QObject receiver;
    // Both counters are read and written on the GUI thread only: `sent` after each join,
    // `delivered` in the queued slot.
    int sent = 0;
    int delivered = 0;
};

class MappingModeLearning : public MappingEditorTest {
protected:
    void SetUp() override
    {
        MappingEditorTest::SetUp();
        // Without Jog, controller 10h of channel 1 is unknown to the mapping.
        data->actions.removeAt(kJog);
    }
    // The sender is made after `start()`, so its receiver is connected after the editor's and
    // `waitDelivered` can vouch for the editor too.
    void startLearning()
    {
        start();
        sender = std::make_unique<LearnSender>();
    }
    // Needs `startLearning` first, since `sender` is null until then.
    void learn(std::initializer_list<qint32> messages, const dj::console_id& from)
    {
        sender->send(from, messages);
        ASSERT_TRUE(sender->waitDelivered());
    }
    // By default the messages come from the controller whose mapping is being edited.
    void learn(std::initializer_list<qint32> messages) { learn(messages, id); }
    // Returns the first binding whose control carries that name, or -1 when no binding does.
    int rowOf(const QString& controlName) const
    {
        for (int row = 0; row < data->actions.size(); ++row)
            if (data->actions[row].control.name == controlName)
                return row;
        return -1;
    }

    std::unique_ptr<LearnSender> sender;
};

TEST_F(MappingModeLearning, AnUnknownMessageMakesABindingThatTheSameMessageSelectsAgain)
{
    startLearning();
    // The size and the last binding are kept because a learned control's new binding copies the
    // action, channel and value of the mapping's last binding.
    const qsizetype count = data->actions.size();
    const dj::ConsoleAction last = data->actions.last();
    // A console with another id must not change the mapping at all.
    learn({wire(0xB0, 0x10, 0x41)}, consoleNamed(QStringLiteral("Other deck")));
    EXPECT_EQ(data->actions.size(), count) << "another controller's message is ignored";

    learn({wire(0xB0, 0x10, 0x41)});
    ASSERT_EQ(data->actions.size(), count + 1);
    const dj::ConsoleAction& learned = data->actions.last();
    // The new control is named after the message's three bytes in lower-case hex.
    EXPECT_EQ(learned.control.name, QStringLiteral("b0 10 41"));
    EXPECT_EQ(learned.action, last.action);
    EXPECT_EQ(learned.channel, last.channel);
    EXPECT_EQ(learned.value, last.value);
    // A new binding has no conditions: all four are -1.
    EXPECT_EQ(learned.conditions, (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_TRUE(learned.control.outputs.isEmpty());
    ASSERT_EQ(learned.control.inputs.size(), 1);
    const dj::InputConsoleMessage& input = learned.control.inputs.first();
    EXPECT_EQ(input.type, dj::CONSOLE_MESSAGE_interval) << "65 is a fader's value";
    EXPECT_FALSE(input.incremental);
    // The learned pattern keeps the status and controller bytes and reads the third byte as the
    // value. The same controller with value 05h matches as 5, while controller 11h does not match
    // (-1).
    EXPECT_EQ(input.midiMessage.match(unsigned(wire(0xB0, 0x10, 0x05)), -1), 5);
    EXPECT_EQ(input.midiMessage.match(unsigned(wire(0xB0, 0x11, 0x05)), -1), -1);
    // The control is also stored in the mapping's control table under its name, equal to the
    // binding's copy.
    EXPECT_EQ(data->controls.value(QStringLiteral("b0 10 41")), learned.control);
    EXPECT_EQ(table()->rowCount(), int(count) + 1);
    EXPECT_EQ(table()->currentRow(), int(count)) << "the new binding is selected";
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Fader")) << "and shown";

    // Play is selected first so that the learned row being selected again shows the message chose
    // it; two values of a known control add no binding.
    selectRow(kPlay);
    learn({wire(0xB0, 0x10, 0x41), wire(0xB0, 0x10, 0x20)});
    EXPECT_EQ(data->actions.size(), count + 1) << "a known control makes no new binding";
    EXPECT_EQ(table()->currentRow(), int(count));

    // A note that matches an existing binding's control selects that binding instead of making
    // one.
    learn({wire(0x90, 0x01, 0x7F)});
    EXPECT_EQ(table()->currentRow(), kPlay) << "the Play button's note selects its row";
    EXPECT_EQ(data->actions.size(), count + 1);
}

TEST_F(MappingModeLearning, LaterValuesReclassifyTheControlEverywhere)
{
    startLearning();
    // A note sent at 7Fh and then 00h, only the two extremes, is classified as a toggle, shown as
    // a Button.
    learn({wire(0x90, 0x30, 0x7F), wire(0x90, 0x30, 0x00)});
    const int row = rowOf(QStringLiteral("90 30 7f"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(data->actions[row].control.inputs.first().type, dj::CONSOLE_MESSAGE_toggle);
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Button"));

    // A value between the extremes (5Ah) turns the same control into an interval. The change is
    // written both to the binding and to the control table.
    learn({wire(0x90, 0x30, 0x5A)});
    EXPECT_EQ(table()->currentRow(), row);
    EXPECT_EQ(data->actions[row].control.inputs.first().type, dj::CONSOLE_MESSAGE_interval);
    EXPECT_EQ(controlInput(QStringLiteral("90 30 7f")).type, dj::CONSOLE_MESSAGE_interval);
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Fader")) << "shown again";

    // A first value of 01h on a new controller makes an incremental encoder with the 7Fh..40h down
    // / 01h..3Fh up command type.
    learn({wire(0xB0, 0x20, 0x01)});
    const int wheel = rowOf(QStringLiteral("b0 20 01"));
    ASSERT_GE(wheel, 0);
    EXPECT_TRUE(data->actions[wheel].control.inputs.first().incremental);
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Encoder"));
    EXPECT_EQ(ui()->_commandTypeComboBox->currentText(), QStringLiteral("7fh->40h 01h->3Fh"));
    // A later value of 00h lies outside both encoder ranges, so the control falls back to a plain
    // fader everywhere.
    learn({wire(0xB0, 0x20, 0x00)});
    EXPECT_FALSE(data->actions[wheel].control.inputs.first().incremental);
    EXPECT_FALSE(controlInput(QStringLiteral("b0 20 01")).incremental);
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Fader"));
}

TEST_F(MappingModeLearning, TheFirstBindingOfAnEmptyMappingHasNoAction)
{
    // With no binding left there is nothing to copy from, so the learned binding gets no action
    // and channel 0.
    data->actions.clear();
    data->controls.clear();
    startLearning();
    learn({wire(0x91, 0x02, 0x7F)});
    ASSERT_EQ(data->actions.size(), 1);
    EXPECT_EQ(data->actions.first().action, dj::ACTION_nothing);
    EXPECT_EQ(data->actions.first().channel, 0);
    EXPECT_EQ(data->actions.first().control.name, QStringLiteral("91 02 7f"));
    EXPECT_EQ(table()->currentRow(), 0);
}

TEST_F(MappingModeLearning, NothingIsLearnedBeforeAMappingOrWithoutACurrentBinding)
{
    // One Ok answer is scripted in case a box opens; the last check shows that none does.
    ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Ok)});
    // An editor whose mapping was never started must ignore a controller message, a skin control
    // and the Learn button alike.
    editor = std::make_unique<dj::midi_mapping_widget>(nullptr);
    sender = std::make_unique<LearnSender>();
    learn({wire(0xB0, 0x10, 0x41)});
    dj::control_value value;
    global_settings.notify_learn_control(dj::ACTION_play, 1, value);
    editor->form()->_learnPushButton->click();
    EXPECT_EQ(table()->rowCount(), 0);

    data->actions.clear();
    // A started mapping with no bindings has no current binding, so neither skin learning nor
    // Learn may add one or open its box.
    editor->startMapping(data.get());
    global_settings.notify_learn_control(dj::ACTION_play, 1, value);
    editor->form()->_learnPushButton->click();
    EXPECT_TRUE(data->actions.isEmpty());
    EXPECT_EQ(modals.done(), 0u) << "no box without a binding";
}

// One turn learned with "Learn" on the Jog encoder (decrement codes 7Fh..40h,
// increment codes 01h..3Fh, 200 steps per turn before).
struct Turn {
    // Label used in the traces and failure messages.
    const char* what;
    // Sent in order while the Learn box is open; each pair is a message and how many times to send
    // it.
    std::vector<std::pair<qint32, int>> messages;  // message, times
    // Steps per turn expected afterwards, in the binding and in the control table.
    int steps;
    // Expected speed slider value, also shown as the label's text.
    int slider;
};

class EncoderTurn : public MappingEditorTest {
protected:
    // Selects Jog, clicks Learn and answers the box from inside it. The handler sends the turn,
    // waits until the editor has seen it and clicks Ok; only then are the counted steps stored.
    void learnTurn(const Turn& turn)
    {
        start();
        auto sender = std::make_unique<LearnSender>();
        selectRow(kJog);
        // Only the size of this copy is compared later, to show that no control was learned while
        // the box was open.
        const QList<dj::ConsoleAction> others = data->actions;
        ScriptedModals modals({{"QMessageBox", [&](QWidget* box) {
                                    for (const auto& [message, times] : turn.messages)
                                        sender->repeat(id, message, times);
                                    EXPECT_TRUE(sender->waitDelivered());
                                    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                                }}});
        ui()->_learnPushButton->click();
        ASSERT_EQ(modals.done(), 1u);
        ASSERT_EQ(modals.boxTexts(), QStringList{QStringLiteral("Please perform a full turn of the wheel then press Ok")});
        // The steps are checked on the binding and in the control table, since the editor writes
        // both.
        EXPECT_EQ(int(input(kJog).stepsPerTurn), turn.steps) << turn.what;
        EXPECT_EQ(int(controlInput(QStringLiteral("Jog")).stepsPerTurn), turn.steps) << turn.what;
        EXPECT_EQ(ui()->_speedSlider->value(), turn.slider) << turn.what;
        EXPECT_EQ(ui()->_speedLabel->text(), QString::number(turn.slider)) << turn.what;
        EXPECT_EQ(data->actions.size(), others.size()) << "no control is learned meanwhile";
        EXPECT_EQ(table()->currentRow(), kJog);

        // Learning is over: the next message selects its binding again.
        sender->send(id, {wire(0x90, 0x01, 0x7F)});
        ASSERT_TRUE(sender->waitDelivered());
        EXPECT_EQ(table()->currentRow(), kPlay);
    }
};

TEST_F(EncoderTurn, StepsOfOneTurnAreCountedFromTheLearnedControlOnly)
{
    const qint32 up1 = wire(0xB0, 0x10, 0x01);
    const qint32 up3 = wire(0xB0, 0x10, 0x03);
    const qint32 down1 = wire(0xB0, 0x10, 0x7F);
    const qint32 down3 = wire(0xB0, 0x10, 0x7D);
    // Up codes add and down codes subtract, as magnitudes: 30×1 + 10×3 = 60, 20×1 + 10×3 = 50
    // backwards, and 30 − 10 = 20 back and forth. In the fourth turn only the 12 up1 messages
    // count; the note, controller 11h, the other channel and code 00h are ignored. Two steps give
    // the minimum, 3, and no message at all leaves the earlier 200.
    const std::vector<Turn> turns = {
        {"30 steps of 1 and 10 of 3", {{up1, 30}, {up3, 10}}, 60, 60},
        {"backwards, 1 and 3 at a time", {{down1, 20}, {down3, 10}}, 50, 50},
        {"back and forth", {{up1, 30}, {down1, 10}}, 20, 20},
        {"other controls and codes outside both ranges",
         {{up1, 12}, {wire(0x90, 0x01, 0x7F), 3}, {wire(0xB0, 0x11, 0x01), 4}, {wire(0xB1, 0x10, 0x01), 2},
          {wire(0xB0, 0x10, 0x00), 2}},
         12, 12},
        {"a short turn gives the slider's minimum", {{up1, 2}}, 3, 3},
        {"a turn that sent nothing keeps the steps", {}, 200, 200},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.what);
        // The mapping is reloaded for each turn so that steps learned by the previous turn do not
        // carry over.
        ASSERT_TRUE(load(editorMappingText()));
        learnTurn(turn);
        // A fatal failure inside `learnTurn` only returns from the helper, so the loop has to stop
        // here itself.
        if (HasFatalFailure())
            return;
    }
}

class SkinLearning : public MappingEditorTest {};

TEST_F(SkinLearning, ASkinActionWithAnEntryForTheControlIsGivenToTheBinding)
{
    start();
    selectRow(kPitch);
    // A skin fader sends an auto value; here it is 0.25 for the crossfader on channel 0.
    dj::control_value value;  // auto, as the skin's faders send it
    value.value = 0.25;
    global_settings.notify_learn_control(dj::ACTION_crossfader, 0, value);
    // The Pitch binding is a fader, for which the crossfader has an entry, so the action, channel
    // and value are all replaced.
    EXPECT_EQ(binding(kPitch).action, dj::ACTION_crossfader);
    EXPECT_EQ(binding(kPitch).channel, 0);
    EXPECT_EQ(binding(kPitch).value, value);
    EXPECT_EQ(ui()->_categoryComboBox->currentText(), QStringLiteral("Mixer")) << "the binding is shown again";
    EXPECT_EQ(ui()->_deckComboBox->currentText(), QStringLiteral("default"));
    ASSERT_TRUE(ui()->_actionListWidget->currentItem());
    EXPECT_EQ(ui()->_actionListWidget->currentItem()->text(), QStringLiteral("Set the position of the crossfader"));
}

// Ok and Cancel end the edit; whoever owns the mapping may free it while the
// editor still waits to be deleted, and a control learned then (a click in
// a settings page's learning) must not reach the freed mapping.
TEST_F(SkinLearning, NothingLearnedReachesTheMappingAfterOkOrCancel)
{
    for (const char* button : {"ok", "cancel"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(load(editorMappingText()));
        start();
        selectRow(kPitch);
        // The spy must exist before the click, because `mappingFinished` is emitted synchronously
        // by Ok or Cancel.
        QSignalSpy finished(editor.get(), &dj::midi_mapping_widget::mappingFinished);
        (QLatin1String(button) == QLatin1String("ok") ? ui()->_okPushButton : ui()->_cancelPushButton)->click();
        ASSERT_EQ(finished.size(), 1);
        // The mapping is freed while the editor still exists. Both learning paths below then run
        // directly on the GUI thread, and no expectation follows: the test needs only that these
        // calls return.
        data.reset();
        dj::control_value value;
        value.value = 0.25;
        global_settings.notify_learn_control(dj::ACTION_crossfader, 0, value);
        emit global_settings.midi_control_learned(dj::console_id{}, 0xB01041);
    }
}

// The controller's input thread posts what it learns: a message posted just
// before Ok or Cancel arrives after them, when the mapping is already freed.
TEST_F(SkinLearning, AControlLearnedJustBeforeOkOrCancelArrivesAfterItAndIsDropped)
{
    for (const char* button : {"ok", "cancel"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(load(editorMappingText()));
        start();
        selectRow(kPitch);
        // Emitted from another thread, so the message is only posted to the editor; it waits in
        // the queue until after the click.
        std::thread input([] { emit global_settings.midi_control_learned(dj::console_id{}, 0x7F4290); });
        input.join();
        QSignalSpy finished(editor.get(), &dj::midi_mapping_widget::mappingFinished);
        (QLatin1String(button) == QLatin1String("ok") ? ui()->_okPushButton : ui()->_cancelPushButton)->click();
        ASSERT_EQ(finished.size(), 1);
        data.reset();
        const int rows = ui()->_midiCommandListTableWidget->rowCount();
        // Delivers just the editor's queued meta-calls, which here is the posted message, after
        // the mapping is freed; an unchanged row count shows it was dropped.
        QCoreApplication::sendPostedEvents(editor.get(), QEvent::MetaCall);  // only the posted message
        EXPECT_EQ(ui()->_midiCommandListTableWidget->rowCount(), rows);
    }
}

TEST_F(SkinLearning, ASkinActionWithoutAnEntryForTheControlIsRefused)
{
    start();
    selectRow(kPlay);
    // The whole binding is kept to show that a refused skin action leaves every field unchanged.
    const dj::ConsoleAction before = binding(kPlay);
    dj::control_value value;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler records the box's title and icon before clicking Ok, since the box is gone
    // afterwards.
    ScriptedModals modals({{"QMessageBox", [&](QWidget* box) {
                                auto* message = static_cast<QMessageBox*>(box);
                                title = message->windowTitle();
                                icon = message->icon();
                                message->button(QMessageBox::Ok)->click();
                            }}});
    global_settings.notify_learn_control(dj::ACTION_crossfader, 0, value);
    ASSERT_EQ(modals.done(), 1u);
    EXPECT_EQ(title, QStringLiteral("Mapping error"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The message quotes the action's help description and names the control kind, here "button"
    // for the Play binding.
    const QString help = QString::fromUtf8(dj::UIActions[dj::ACTION_crossfader].description);
    EXPECT_EQ(modals.boxTexts(),
              QStringList{QStringLiteral("Action \"%1\" can not be mapped on \"button\" controls.").arg(help)});
    EXPECT_EQ(binding(kPlay), before);
}

}  // namespace
