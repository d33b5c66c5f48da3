// Engine reports through the skin's test window to the button leaves: the
// sequencer's running step and row patterns, the kill state, effect reports
// whose slot indices the list does not hold, and the sample record buttons
// that stay hidden.
#include "ui/skin/elements/skin_fixture.h"

#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_effects.h"

#include <QtTest/QTest>

#include <map>

namespace {

using dj::view::skin_button_leaf;
using dj::view::skin_button_leaves;
using dj::view::skin_buttons;
using orvane::test::skin::SkinElementsTest;

class SkinButtonReportsTest : public SkinElementsTest {
protected:
    // Builds every leaf whose name starts with `prefix`, by name.
    std::map<QString, skin_buttons*> makeAll(const QString& prefix, QWidget* parent = nullptr)
    {
        // A std::map, so callers walk the built leaves in name order.
        std::map<QString, skin_buttons*> made;
        for (const skin_button_leaf& leaf : skin_button_leaves()) {
            const QString name = QString::fromLatin1(leaf.name);
            if (name.startsWith(prefix))
                made[name] = make(name, parent);
        }
        return made;
    }
    void report(dj::AUDIOEnum property, int channel, const QVariant& value)
    {
        // Hands the report to the window's slot, the same path an engine report would take.
        window.received_audio_property_changed(property, channel, value);
    }
    static QString step(int deck, int row, int step)
    {
        // The arguments go row, step, deck, so step(1, 2, 5) is "aranger_beat_2_5_deck1".
        return QStringLiteral("aranger_beat_%1_%2_deck%3").arg(row).arg(step).arg(deck);
    }
};

TEST_F(SkinButtonReportsTest, RunningStepLightsOneColumnOfItsDeck)
{
    std::map<QString, skin_buttons*> steps = makeAll(QStringLiteral("aranger_beat_"));
    // 2 decks × 4 rows × 16 steps = 128.
    ASSERT_EQ(steps.size(), 128u);
    // Position 0.25 on deck 1's channel 10000 lights step 4 in each of deck 1's four rows, hence
    // four lit below.
    report(dj::AUDIO_arranger_position, 10000, 0.25);
    int lit = 0;
    for (const auto& [name, button] : steps) {
        const bool column4OfDeck1 = name.endsWith(QStringLiteral("_4_deck1"));
        EXPECT_EQ(button->stepHighlight(), column4OfDeck1) << name.toStdString();
        lit += button->stepHighlight();
    }
    EXPECT_EQ(lit, 4);
    // The stop report (-1) puts the column out.
    report(dj::AUDIO_arranger_position, 10000, -1.0);
    for (const auto& [name, button] : steps)
        EXPECT_FALSE(button->stepHighlight()) << name.toStdString();
}

TEST_F(SkinButtonReportsTest, RowPatternReachesOnlyItsRow)
{
    std::map<QString, skin_buttons*> steps = makeAll(QStringLiteral("aranger_beat_"));
    dj::AUDIOArrangerSampleConfig pattern;
    pattern.steps[0] = 1;
    pattern.steps[4] = 1;
    pattern.steps[15] = 1;
    // Channel 10002 is deck 1 row 2; the pattern indices are 0-based, so 0, 4 and 15 are steps 1,
    // 5 and 16.
    report(dj::AUDIO_arranger_sample_config, 10002, QVariant::fromValue(pattern));
    for (const auto& [name, button] : steps) {
        const bool rowTwoOfDeck1 = name.startsWith(QStringLiteral("aranger_beat_2_")) && name.endsWith("deck1");
        const bool on = name == step(1, 2, 1) || name == step(1, 2, 5) || name == step(1, 2, 16);
        EXPECT_EQ(button->isChecked(), rowTwoOfDeck1 && on) << name.toStdString();
    }
    // A click asks the engine and changes nothing by itself.
    skin_buttons* clicked = steps[step(1, 2, 2)];
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    // The check state follows reports only; the click's single command goes to the engine and the
    // box stays unchecked.
    EXPECT_FALSE(clicked->isChecked());
    ASSERT_EQ(engine.commands().size(), 1u);
}

TEST_F(SkinButtonReportsTest, KillButtonIsCheckedByOneOnly)
{
    skin_buttons* kill = make(QStringLiteral("kill_high_deck1"));
    skin_buttons* other = make(QStringLiteral("kill_high_deck2"));
    // Only value 1 checks the button; 2 leaves or puts it unchecked, and deck 2's button ignores
    // channel 1.
    report(dj::AUDIO_kill_high, 1, 2);
    EXPECT_FALSE(kill->isChecked());
    report(dj::AUDIO_kill_high, 1, 1);
    EXPECT_TRUE(kill->isChecked());
    EXPECT_FALSE(other->isChecked());
    report(dj::AUDIO_kill_high, 1, 2);
    EXPECT_FALSE(kill->isChecked());
}

dj::AUDIOEffects effects(std::initializer_list<bool> on, QVector<int> order)
{
    // Effects are numbered 0 upwards in list order and named after their number; the order vector
    // is stored as given.
    dj::AUDIOEffects report;
    int number = 0;
    for (bool active : on) {
        dj::AUDIOEffect effect;
        effect.number = number;
        effect.name = QStringLiteral("Effect %1").arg(number++);
        effect.active = active;
        report.effects.append(effect);
    }
    report.order = std::move(order);
    return report;
}

TEST_F(SkinButtonReportsTest, EffectSlotsOutsideTheListLeaveTheButtonsAsTheyWere)
{
    skin_buttons* slotButtons[3] = {make(QStringLiteral("effect1_button_deck1")),
                                    make(QStringLiteral("effect2_button_deck1")),
                                    make(QStringLiteral("effect3_button_deck1"))};
    skin_buttons* arrow = make(QStringLiteral("effect_select1_deck1"));
    // Order {1, 2, 0}: slot 1 shows effect 1 (active), slot 2 effect 2 and slot 3 effect 0 (both
    // off).
    report(dj::AUDIO_effects, 1, QVariant::fromValue(effects({false, true, false}, {1, 2, 0})));
    EXPECT_TRUE(slotButtons[0]->isChecked());
    EXPECT_FALSE(slotButtons[1]->isChecked());
    EXPECT_FALSE(slotButtons[2]->isChecked());

    // Indices past the end and below zero, then a list that lacks slotButtons 2
    // and 3: every slot button keeps its state.
    report(dj::AUDIO_effects, 1, QVariant::fromValue(effects({true, false, true}, {3, -1, 99})));
    // Only index 7, out of range for the three effects, and nothing for slots 2 and 3.
    report(dj::AUDIO_effects, 1, QVariant::fromValue(effects({true, false, true}, {7})));
    EXPECT_TRUE(slotButtons[0]->isChecked());
    EXPECT_FALSE(slotButtons[1]->isChecked());
    EXPECT_FALSE(slotButtons[2]->isChecked());

    // The arrow of slot 1 still opens its menu over the stored list and sends
    // a choice within it.
    orvane::test::views::answerNextModal([](QWidget* menu) { menu->close(); });
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    // The menu closes without a choice, and still exactly one effect_select reaches the window.
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].action, dj::ACTION_effect_select);
}

TEST_F(SkinButtonReportsTest, SampleRecordButtonsStayHiddenWhenTheirPanelShows)
{
    // Hidden before the leaves are built so that they become visible only through the later show
    // calls.
    auto* panel = new QWidget(&window);
    panel->hide();
    std::map<QString, skin_buttons*> slotButtons = makeAll(QStringLiteral("sample"), panel);
    // 2 decks × 4 slots × play, loop and record = 24.
    ASSERT_EQ(slotButtons.size(), 24u);
    window.show();
    // Record leaves hid themselves explicitly, and an explicitly hidden child stays hidden when
    // its parent is shown.
    panel->show();
    for (const auto& [name, button] : slotButtons)
        EXPECT_EQ(button->isVisible(), !name.contains(QStringLiteral("_record_"))) << name.toStdString();
}

}  // namespace
