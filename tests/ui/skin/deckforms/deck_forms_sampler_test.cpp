// The sampler panel of both deck forms at work in the skin's test window:
// every slot's controls addressing that slot's channel (drops, the volume
// knob, play, loop and the title's rename), and the panel's layout at its
// narrowest and at a wide deck column.
#include "ui/skin/deckforms/deck_forms_fixture.h"
#include "ui/support/pointer_gestures.h"

#include "audio/engine/types/dj_error.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>

#include <cstdlib>

namespace {

using orvane::test::skin::clickThroughWindow;
using orvane::test::skin::DeckFormsTest;
using orvane::test::views::Command;
using orvane::test::views::doubleClickAt;
using orvane::test::views::moveTo;
using orvane::test::views::pressAt;
using orvane::test::views::releaseAt;

// The controls of one sample slot, from either form.
struct Slot {
    int deck;
    int number;
    QWidget* title;
    QWidget* zone;
    QWidget* knob;
    QWidget* waveform;
    QWidget* play;
    QWidget* loop;
    QWidget* record;

    int channel() const { return deck * 1000 + number; }
};

// The four slots of a form, slot 1 to 4 (the knobs of slots 3 and 4 are
// named sample4_volume and sample4_volume_2).
template <class Form>
std::vector<Slot> slotsOf(const Form& f, int deck)
{
    return {
        {deck, 1, f.sample1_title_text, f.sample_1_widget, f.sample1_volume, f.sample1_songpos, f.sample1_play_button,
         f.sample1_loop_button, f.sample1_record_button},
        {deck, 2, f.sample2_title_text, f.sample_2_widget, f.sample2_volume, f.sample2_songpos, f.sample2_play_button,
         f.sample2_loop_button, f.sample2_record_button},
        {deck, 3, f.sample3_title_text, f.sample_3_widget, f.sample4_volume, f.sample3_songpos, f.sample3_play_button,
         f.sample3_loop_button, f.sample3_record_button},
        {deck, 4, f.sample4_title_text, f.sample_4_widget, f.sample4_volume_2, f.sample4_songpos, f.sample4_play_button,
         f.sample4_loop_button, f.sample4_record_button},
    };
}

class DeckSamplerTest : public DeckFormsTest {
protected:
    std::vector<Slot> allSlots() const
    {
        std::vector<Slot> sampleSlots = slotsOf(deck1, 1);
        for (const Slot& slot : slotsOf(deck2, 2))
            sampleSlots.push_back(slot);
        return sampleSlots;
    }
    // Clicks `button` through the window and expects one `action` with the
    // slot's number as the value on the slot's channel.
    void expectClickSends(QWidget* button, dj::UIActionEnum action, const Slot& slot)
    {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isVisible());
        clickThroughWindow(button, button->rect().center());
        settle();
        const std::vector<Command> sent = engine.commands(action);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, slot.channel());
        EXPECT_EQ(sent[0].value.value, double(slot.number));
    }
};

TEST_F(DeckSamplerTest, EverySlotsControlsAddressThatSlotsChannel)
{
    showAt(1920, 1080);
    showPanels(QStringLiteral("A_sampler;B_sampler"));
    QTemporaryDir dir;
    const QString path = orvane::test::skin::writeTrackFile(dir);
    ASSERT_FALSE(path.isEmpty());

    for (const Slot& slot : allSlots()) {
        SCOPED_TRACE(testing::Message() << "deck " << slot.deck << " slot " << slot.number);
        // A file dropped on the slot's strip: on its waveform and on the
        // strip's free space beside the play button.
        expectDropLoads(slot.waveform, slot.waveform->rect().center(), path, slot.channel(), dj::ACTION_sample_load);
        const QPoint besidePlay = slot.play->geometry().topLeft() + QPoint(-1, 0);
        expectDropLoads(slot.zone, QPoint(besidePlay.x(), slot.zone->height() - 1), path, slot.channel(),
                        dj::ACTION_sample_load);

        // The knob, dragged upwards.
        pressAt(slot.knob, Qt::LeftButton, {25, 40});
        for (int y : {30, 20, 10})
            moveTo(slot.knob, {25, y});
        releaseAt(slot.knob, Qt::LeftButton, {25, 10});
        settle();
        const std::vector<Command> volume = engine.commands(dj::ACTION_sample_volume);
        ASSERT_FALSE(volume.empty());
        for (const Command& command : volume)
            EXPECT_EQ(command.channel, slot.channel());

        expectClickSends(slot.play, dj::ACTION_sample_play, slot);
        expectClickSends(slot.loop, dj::ACTION_sample_loop, slot);

        // A double click on the empty slot's title: no editor, the rename
        // error for the slot.
        window.relayedErrors.clear();
        doubleClickAt(slot.title, slot.title->rect().center());
        settle();
        for (const QLineEdit* editor : slot.title->findChildren<QLineEdit*>())
            EXPECT_FALSE(editor->isVisible());
        ASSERT_EQ(window.relayedErrors.size(), 1u);
        EXPECT_EQ(window.relayedErrors[0].channel, slot.channel());
        EXPECT_EQ(window.relayedErrors[0].value.value<dj::UIDJError>().text,
                  QStringLiteral("The file cannot be renamed"));
    }
}

TEST_F(DeckSamplerTest, OnlyTheWaveformsFollowThePanelsWidth)
{
    showAt(1920, 1080);
    showPanels(QStringLiteral("A_sampler;B_sampler"));
    struct Form {
        QWidget* host;
        QWidget* panel;
        QWidget* separator;  // line_5
        QLayout* lowerFirstTitleRow;
        std::vector<Slot> sampleSlots;
    };
    const Form forms[] = {
        {host1, deck1.sampler, deck1.line_5, deck1.horizontalLayout_36, slotsOf(deck1, 1)},
        {host2, deck2.sampler, deck2.line_5, deck2.horizontalLayout_36, slotsOf(deck2, 2)},
    };
    // Each widget of the panel with its size, at the panel's minimum width
    // and at 800 pixels.
    QHash<QWidget*, QSize> narrow;
    for (int width : {399, 800}) {
        for (const Form& form : forms) {
            form.host->setMaximumWidth(width);
        }
        settle();
        for (const Form& form : forms) {
            SCOPED_TRACE(testing::Message() << form.host->objectName().toStdString() << " at " << width);
            ASSERT_EQ(form.panel->size(), QSize(width, 263));
            // The upper slots end 10 pixels above the line, the lower title
            // rows begin 10 pixels below it.
            EXPECT_EQ(form.sampleSlots[0].zone->geometry().bottom() + 1 + 10, form.separator->y());
            EXPECT_EQ(form.separator->geometry().bottom() + 1 + 10, form.lowerFirstTitleRow->geometry().top());
            for (const Slot& slot : form.sampleSlots) {
                EXPECT_TRUE(slot.record->isHidden());
                EXPECT_FALSE(slot.record->isVisible());
            }
            // The two slots of a row share its width.
            EXPECT_LE(std::abs(form.sampleSlots[0].waveform->width() - form.sampleSlots[1].waveform->width()), 1);
            EXPECT_LE(std::abs(form.sampleSlots[2].waveform->width() - form.sampleSlots[3].waveform->width()), 1);
            for (QWidget* widget : form.panel->findChildren<QWidget*>()) {
                if (width == 399) {
                    narrow.insert(widget, widget->size());
                    continue;
                }
                const QSize before = narrow.value(widget);
                bool waveform = false;
                bool holdsWaveform = widget == form.separator;
                for (const Slot& slot : form.sampleSlots) {
                    waveform = waveform || widget == slot.waveform;
                    holdsWaveform = holdsWaveform || widget == slot.zone;
                }
                SCOPED_TRACE(widget->objectName().toStdString());
                EXPECT_EQ(widget->height(), before.height());
                if (waveform) {
                    EXPECT_GE(widget->width(), before.width() + 180);
                } else if (!holdsWaveform) {
                    EXPECT_EQ(widget->width(), before.width());
                }
            }
        }
    }
}

}  // namespace
