// The arranger panel of both deck forms at work in the skin's test window:
// the step grid's geometry and the cursor that moves over it, what a click
// in the grid reaches, the engine's sequencer reports on the step, start and
// stop buttons, the tempo buttons and files dropped on the row targets.
#include "ui/skin/deckforms/deck_forms_fixture.h"

#include "app/vocabulary/control_value.h"
#include "audio/engine/types/arranger_sample_config.h"
#include "ui/elements/button_view.h"

#include <QtCore/QTemporaryDir>

#include <array>

namespace {

using dj::view::button_view;
using orvane::test::skin::clickThroughWindow;
using orvane::test::skin::DeckFormsTest;
using orvane::test::views::Command;

// The object number of the step button of row R, step S ("pushButton_<n>"),
// the same in both forms.
constexpr int kStepNames[4][16] = {
    {24, 21, 13, 12, 19, 16, 15, 10, 20, 11, 14, 22, 18, 23, 17, 25},
    {31, 30, 39, 41, 35, 34, 36, 28, 33, 32, 38, 29, 27, 40, 26, 37},
    {44, 54, 56, 50, 43, 48, 49, 52, 57, 45, 55, 47, 51, 42, 46, 53},
    {72, 58, 70, 66, 73, 63, 60, 62, 64, 61, 71, 65, 67, 59, 68, 69},
};

// What the tests need of one deck's arranger panel, from either form.
struct Arranger {
    int deck;
    QWidget* host;
    QWidget* panel;
    QWidget* box;   // widget_10
    QWidget* grid;  // widget_8
    QWidget* cursor;
    QWidget* tempoDown;
    QWidget* tempoUp;
    button_view* start;
    button_view* stop;
    QWidget* rowTarget4;
    QWidget* rowTitle4;

    int channel() const { return deck * 10000; }
    button_view* step(int row, int step) const
    {
        return grid->findChild<button_view*>(QStringLiteral("pushButton_%1").arg(kStepNames[row - 1][step - 1]));
    }
};

class DeckArrangerTest : public DeckFormsTest {
protected:
    std::array<Arranger, 2> arrangers() const
    {
        return {Arranger{1, host1, deck1.arranger, deck1.widget_10, deck1.widget_8, deck1.aranger_selection_widget,
                         deck1.pushButton, deck1.pushButton_2, deck1.pushButton_74, deck1.pushButton_75,
                         deck1.arr_text_widget_4, deck1.widget_28},
                Arranger{2, host2, deck2.arranger, deck2.widget_10, deck2.widget_8, deck2.aranger_selection_frame,
                         deck2.pushButton_2, deck2.pushButton, deck2.pushButton_74, deck2.pushButton_75,
                         deck2.arr_text_widget_4, deck2.widget_28}};
    }
    void showArrangers()
    {
        showAt(1920, 1080);
        showPanels(QStringLiteral("A_arranger;B_arranger"));
    }
    static QVariant position(double value)
    {
        dj::control_value position;
        position.value = value;
        return QVariant::fromValue(position);
    }
};

TEST_F(DeckArrangerTest, TheStepColumnsLieTwentyPixelsApartUnderTheCursor)
{
    showArrangers();
    const int rowTops[] = {13, 32, 51, 70};
    for (const Arranger& a : arrangers()) {
        SCOPED_TRACE(a.deck);
        for (int row = 1; row <= 4; ++row) {
            for (int step = 1; step <= 16; ++step) {
                button_view* button = a.step(row, step);
                ASSERT_NE(button, nullptr) << row << "/" << step;
                EXPECT_EQ(QRect(button->mapTo(a.box, QPoint(0, 0)), button->size()),
                          QRect(21 + 20 * step, rowTops[row - 1], 16, 16))
                    << row << "/" << step;
            }
        }
        EXPECT_EQ(a.cursor->geometry(), QRect(38, 9, 22, 82));
        EXPECT_EQ(a.tempoUp->geometry(), QRect(360, 10, 30, 30));
        EXPECT_EQ(a.tempoDown->geometry(), QRect(360, 60, 30, 30));
    }

    // The position the arrow keys select, reported on channel 0, moves both
    // decks' cursors over the column.
    for (const auto& [where, x] : {std::pair{15.0, 338}, std::pair{0.0, 38}}) {
        engine.report(dj::AUDIO_arrow_pressed, 0, position(where));
        for (const Arranger& a : arrangers())
            EXPECT_EQ(a.cursor->geometry(), QRect(x, 9, 22, 82)) << a.deck << " at " << where;
    }
}

TEST_F(DeckArrangerTest, TheGridsGapsReachNeitherAStepNorTheCursor)
{
    showArrangers();
    for (const Arranger& a : arrangers()) {
        SCOPED_TRACE(a.deck);
        const auto hit = [&a](QPoint inBox) { return a.box->childAt(inBox); };
        // Between steps 1 and 2 of row 2, over the cursor at position 0;
        // between rows 1 and 2 in step 1's column.
        EXPECT_EQ(hit({58, 40}), a.grid);
        EXPECT_EQ(hit({48, 30}), a.grid);
        EXPECT_EQ(hit({48, 40}), a.step(2, 1));
        // The cursor only where the grid leaves room: above the first row.
        EXPECT_EQ(hit({48, 9}), a.cursor);
        // The tempo buttons cover the grid's last pixel column.
        EXPECT_EQ(hit({360, 20}), a.tempoUp);
        EXPECT_EQ(hit({360, 70}), a.tempoDown);
        EXPECT_EQ(hit({359, 20}), a.grid);
    }
}

TEST_F(DeckArrangerTest, TheGridBoxStaysCentredAsThePanelWidens)
{
    showArrangers();
    for (int width : {600, 801}) {
        for (const Arranger& a : arrangers())
            a.host->setMaximumWidth(width);
        settle();
        for (const Arranger& a : arrangers()) {
            SCOPED_TRACE(testing::Message() << "deck " << a.deck << " at " << width);
            ASSERT_EQ(a.panel->size(), QSize(width, 263));
            EXPECT_EQ(a.box->geometry(), QRect((width - 401) / 2, 23, 401, 100));
            EXPECT_EQ(a.tempoUp->geometry(), QRect(360, 10, 30, 30));
        }
    }
}

TEST_F(DeckArrangerTest, SequencerReportsReachTheirDecksButtons)
{
    showArrangers();
    const std::array<Arranger, 2> decks = arrangers();
    const Arranger& one = decks[0];
    const Arranger& two = decks[1];

    // Running and stopped: start or stop selected, on the reported deck only.
    for (bool playing : {true, false}) {
        engine.report(dj::AUDIO_arranger_playing, 10000, QVariant(playing));
        EXPECT_EQ(one.start->isChecked(), playing);
        EXPECT_EQ(one.stop->isChecked(), !playing);
        EXPECT_FALSE(two.start->isChecked());
    }

    // Row 3's pattern checks exactly its set steps.
    dj::AUDIOArrangerSampleConfig pattern;
    for (int step : {1, 4, 12, 16})
        pattern.steps[step - 1] = 1;
    engine.report(dj::AUDIO_arranger_sample_config, 10003, QVariant::fromValue(pattern));
    for (const Arranger& a : decks) {
        for (int row = 1; row <= 4; ++row) {
            for (int step = 1; step <= 16; ++step) {
                const bool set = a.deck == 1 && row == 3 && pattern.steps[step - 1] == 1;
                EXPECT_EQ(a.step(row, step)->isChecked(), set) << a.deck << ": " << row << "/" << step;
            }
        }
    }

    // The step just played: step 16 after the last, then none.
    for (double played : {1.0, -1.0}) {
        engine.report(dj::AUDIO_arranger_position, 10000, QVariant(played));
        for (const Arranger& a : decks) {
            for (int row = 1; row <= 4; ++row) {
                for (int step = 1; step <= 16; ++step) {
                    const bool marked = played > 0 && a.deck == 1 && step == 16;
                    EXPECT_EQ(a.step(row, step)->stepHighlight(), marked)
                        << a.deck << ": " << row << "/" << step << " at " << played;
                }
            }
        }
    }
}

TEST_F(DeckArrangerTest, TheTempoButtonsStepTheirDecksTempo)
{
    showArrangers();
    for (const Arranger& a : arrangers()) {
        for (const auto& [button, kind] :
             {std::pair{a.tempoDown, dj::VALUE_decrement}, std::pair{a.tempoUp, dj::VALUE_increment}}) {
            SCOPED_TRACE(button->objectName().toStdString());
            clickThroughWindow(button, button->rect().center());
            settle();
            const std::vector<Command> sent = engine.commands(dj::ACTION_arranger_tempo);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].channel, a.channel());
            EXPECT_EQ(sent[0].value.kind, kind);
            EXPECT_EQ(sent[0].value.value, 1.0);
        }
    }
}

TEST_F(DeckArrangerTest, AFileDroppedBesideRowFoursTitleLoadsIntoRowFour)
{
    showArrangers();
    QTemporaryDir dir;
    const QString path = orvane::test::skin::writeTrackFile(dir);
    ASSERT_FALSE(path.isEmpty());
    for (const Arranger& a : arrangers()) {
        SCOPED_TRACE(a.deck);
        const QPoint beside(a.rowTitle4->geometry().right() + 5, a.rowTarget4->height() / 2);
        ASSERT_LT(beside.x(), a.rowTarget4->width());
        expectDropLoads(a.rowTarget4, beside, path, a.channel() + 4, dj::ACTION_arranger_sample_load);
    }
}

}  // namespace
