// The slider view's state from the engine: which reports move which view,
// the conversions of their payloads, the pitch fader's range and bend, the
// endless loop controls, effect parameters and sampler volumes, the private
// zoom, and an end-to-end drag through the engine whose reports come back.
#include "slider_input_fixture.h"
#include "ui/elements/slider_geometry.h"

#include "audio/engine/engine_controller.h"
#include "audio/engine/frame/engine_test_support.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/effect_limit_info.h"

#include <QtTest/QSignalSpy>

#include <cmath>

namespace orvane::test::views {
namespace {

using dj::view::slider_view;

// A bank of `count` effects whose parameter p of effect e sits at
// 1000 x (e + 1) + 100 x p; slots name the effects in `order`.
QVariant effectBank(int count, QVector<int> order, int current)
{
    dj::AUDIOEffects bank;
    for (int e = 0; e < count; ++e) {
        dj::AUDIOEffect effect;
        effect.number = e;
        for (int p = 0; p < 6; ++p)
            effect.params[p].uiValue = 1000.0 * (e + 1) + 100.0 * p;
        bank.effects.append(effect);
    }
    bank.order = std::move(order);
    bank.current = current;
    return QVariant::fromValue(bank);
}

// Four sample slots whose volumes sit at 1000 x slot + 100 x deck.
QVariant sampleSlots(int deck, int selected)
{
    dj::AUDIOSamples samples;
    for (int slot = 1; slot <= 4; ++slot) {
        dj::AUDIOSample sample;
        sample.slot = slot;
        sample.volumeUi = 1000.0 * slot + 100.0 * deck;
        samples.samples.append(sample);
    }
    samples.selected = selected;
    return QVariant::fromValue(samples);
}

QVariant limitInfo(int bank, bool low, int value, int number)
{
    return QVariant::fromValue(dj::AUDIOEffectLimitInfo{bank, low, value, number});
}

QVariant bankWetness(float first, float second)
{
    dj::AUDIOEffectBankActivationStatus status;
    status.wetness[0] = first;
    status.wetness[1] = second;
    return QVariant::fromValue(status);
}

// Every report moves the view of its action and channel to the converted
// position, and no other view of the window.
TEST_F(SliderInputTest, EachReportMovesOnlyTheViewOfItsActionAndChannel)
{
    struct Row {
        const char* name;
        QString descriptor;
        dj::AUDIOEnum property;
        int channel;
        QVariant payload;
        int shown;
    };
    const QString deck1 = QStringLiteral("1");
    const std::vector<Row> rows = {
        {"master", sampleKnob(QStringLiteral("master_volume"), QStringLiteral("0")), dj::AUDIO_master_volume, 0,
         audioProp(1234.9), 1234},
        {"level 1", sampleVerticalFader(QStringLiteral("up")), dj::AUDIO_level, 1, audioProp(2000), 2000},
        {"level 2", sampleVerticalFader(QStringLiteral("up"), QStringLiteral("level"), QStringLiteral("2")),
         dj::AUDIO_level, 2, audioProp(2100), 2100},
        {"crossfader", sampleVerticalFader(QStringLiteral("up"), QStringLiteral("crossfader"), QStringLiteral("0")),
         dj::AUDIO_crossfader, 0, audioProp(2200), 2200},
        {"bassfader", sampleKnob(QStringLiteral("bassfader"), QStringLiteral("0")), dj::AUDIO_bassfader, 0,
         audioProp(2300), 2300},
        {"mediumfader", sampleKnob(QStringLiteral("mediumfader"), QStringLiteral("0")), dj::AUDIO_mediumfader, 0,
         audioProp(2400), 2400},
        {"highfader", sampleKnob(QStringLiteral("highfader"), QStringLiteral("0")), dj::AUDIO_highfader, 0,
         audioProp(2500), 2500},
        {"key", sampleKnob(QStringLiteral("key"), deck1), dj::AUDIO_key, 1, audioProp(2600), 2600},
        {"pitch", sampleVerticalFader(QStringLiteral("down"), QStringLiteral("pitch")), dj::AUDIO_pitch, 1,
         audioProp(2700), 2700},
        {"gain", sampleKnob(QStringLiteral("gain"), deck1), dj::AUDIO_gain, 1, audioProp(2800), 2800},
        {"bass", sampleKnob(QStringLiteral("bass"), deck1), dj::AUDIO_bass, 1, audioProp(2900), 2900},
        {"medium", sampleKnob(QStringLiteral("medium"), deck1), dj::AUDIO_medium, 1, audioProp(3000), 3000},
        {"high", sampleKnob(QStringLiteral("high"), deck1), dj::AUDIO_high, 1, audioProp(3100), 3100},
        {"headphone volume", sampleKnob(QStringLiteral("headphone_volume"), QStringLiteral("0")),
         dj::AUDIO_headphone_volume, 0, audioProp(3200), 3200},
        {"headphone mix", sampleKnob(QStringLiteral("headphone_mix"), QStringLiteral("0")), dj::AUDIO_headphone_mix, 0,
         audioProp(3300), 3300},
        {"microphone", sampleKnob(QStringLiteral("mic_volume"), QStringLiteral("0")), dj::AUDIO_mic_volume, 0,
         audioProp(3400), 3400},
        {"recording volume", sampleKnob(QStringLiteral("set_recording_volume"), QStringLiteral("0")),
         dj::AUDIO_recording_volume, 0, audioProp(3500), 3500},
        {"sequencer volume in percent", sampleKnob(QStringLiteral("arranger_volume"), deck1), dj::AUDIO_arranger_volume,
         1, QVariant(50), 16383},
        {"bank wetness of deck 2", sampleKnob(QStringLiteral("bank_wetness"), QStringLiteral("2")),
         dj::AUDIO_effect_bank_wetness, 2, bankWetness(0.75f, 0.25f), 8191},
        {"macro amount", sampleKnob(QStringLiteral("set_macro_fx_amount"), deck1), dj::AUDIO_macro_fx_amount, 1,
         QVariant(12345), 12345},
        {"pass filter", sampleKnob(QStringLiteral("set_pass_filter_amount"), deck1), dj::AUDIO_pass_filter_amount, 1,
         audioProp(3600, false, true), 3600},
        // Effect 2 of the descriptor: slot 1 names effect 2, parameter 3.
        {"effect parameter", sampleKnob(QStringLiteral("set_effect_param3"), deck1, QStringLiteral("2")),
         dj::AUDIO_effects, 1, effectBank(4, {0, 2, 3}, 0), 3200},
        {"wetness limit",
         sampleRangeSlider(1).replace(QStringLiteral("set_limits_param1"), QStringLiteral("set_wetness_lmits")),
         dj::AUDIO_wetness_limits, 1, limitInfo(0, false, 20000, 9), 20000},
        {"sampler slot 3 of deck 2", sampleKnob(QStringLiteral("sample_volume"), QStringLiteral("2003")),
         dj::AUDIO_samples, 2, sampleSlots(2, 1), 3200},
        {"deck 1 sampler knob", sampleKnob(QStringLiteral("sample_volume"), deck1), dj::AUDIO_samples, 1,
         sampleSlots(1, 4), 4100},
    };
    std::vector<slider_view*> views;
    for (std::size_t i = 0; i < rows.size(); ++i)
        views.push_back(make(rows[i].descriptor, {10 + 20 * int(i % 30), 10}));
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        std::vector<int> before;
        for (slider_view* view : views)
            before.push_back(view->orientation() == dj::view::SLIDER_horizontal_double ? view->highValue()
                                                                                       : view->shownValue());
        engine.report(rows[i].property, rows[i].channel, rows[i].payload);
        slider_view* own = views[i];
        if (own->orientation() == dj::view::SLIDER_horizontal_double) {
            EXPECT_EQ(own->highValue(), rows[i].shown);
        } else {
            EXPECT_EQ(own->shownValue(), rows[i].shown);
            EXPECT_EQ(own->value(), rows[i].shown);
        }
        for (std::size_t j = 0; j < views.size(); ++j) {
            if (j == i)
                continue;
            const int now = views[j]->orientation() == dj::view::SLIDER_horizontal_double ? views[j]->highValue()
                                                                                          : views[j]->shownValue();
            EXPECT_EQ(now, before[j]) << "moved too: " << rows[j].name;
        }
    }
    EXPECT_TRUE(views[20]->centreSnap());  // the pass filter's flag
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_TRUE(window.sent.empty());
    EXPECT_EQ(learned.count(), 0);
}

// The edge cases of the engine's reports.
TEST_F(SliderInputTest, ReportEdgeCases)
{
    // A report of the last UI position moves only the shadow.
    slider_view* gain = make(sampleVerticalFader(QStringLiteral("up"), QStringLiteral("gain")));
    engine.report(dj::AUDIO_gain, 1, audioProp(8000));
    engine.report(dj::AUDIO_gain, 1, audioProp(30000, true));
    EXPECT_EQ(gain->shownValue(), 8000);
    EXPECT_EQ(gain->value(), 8000);
    EXPECT_EQ(gain->shadowValue(), 30000);
    engine.report(dj::AUDIO_gain, 1, audioProp(9000));
    EXPECT_EQ(gain->shadowValue(), -1);
    EXPECT_EQ(gain->shownValue(), 9000);

    // The loop knobs turn round.
    slider_view* loop = make(sampleKnob(QStringLiteral("loop_length"), QStringLiteral("1")), {40, 10});
    struct Step {
        double by;
        int shown;
    };
    for (const Step step : {Step{32000, 32000}, Step{1000, 1}, Step{499, 500}, Step{-600, 32766}, Step{-766, 32000}}) {
        engine.report(dj::AUDIO_loop_length, 1, audioProp(step.by));
        EXPECT_EQ(loop->shownValue(), step.shown) << step.by;
    }
    // While held, the loop knob ignores its reports.
    press(loop, Qt::LeftButton, {10, 10});
    engine.report(dj::AUDIO_loop_length, 1, audioProp(100));
    EXPECT_EQ(loop->value(), 32000);
    release(loop, Qt::LeftButton, {10, 10});
    engine.commands();
    window.sent.clear();
    slider_view* shift = make(sampleKnob(QStringLiteral("loop_shift"), QStringLiteral("1")), {70, 10});
    engine.report(dj::AUDIO_loop_shift, 1, audioProp(-5));
    EXPECT_EQ(shift->shownValue(), 32766);
    EXPECT_EQ(loop->shownValue(), 32000);

    // The pitch range reaches every pitch fader; the bend shows on top of
    // the pitch: 16383 + 0.05 x 100 / 10 x 16383.
    slider_view* pitch1 = make(sampleVerticalFader(QStringLiteral("down"), QStringLiteral("pitch")), {100, 10});
    slider_view* pitch2 =
        make(sampleVerticalFader(QStringLiteral("down"), QStringLiteral("pitch"), QStringLiteral("2")), {130, 10});
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(2));
    for (const int deck : {1, 2})
        engine.report(dj::AUDIO_pitch, deck, audioProp(16383));
    engine.report(dj::AUDIO_pitch_bend, 1, QVariant(0.05));
    engine.report(dj::AUDIO_pitch_bend, 2, QVariant(-0.05));
    EXPECT_EQ(pitch1->shownValue(), 24574);
    EXPECT_EQ(pitch2->shownValue(), 8191);
    // A range index beyond the table is the last range (100 %); the display
    // stops at the ends.
    engine.report(dj::AUDIO_pitch_range, 7, QVariant(42));
    engine.report(dj::AUDIO_pitch_bend, 1, QVariant(0.5));
    EXPECT_EQ(pitch1->shownValue(), 24574);
    engine.report(dj::AUDIO_pitch_bend, 1, QVariant(3.0));
    EXPECT_EQ(pitch1->shownValue(), 32766);
    engine.report(dj::AUDIO_pitch_bend, 2, QVariant(-3.0));
    EXPECT_EQ(pitch2->shownValue(), 0);

    // A sampler knob follows its slot of its deck.
    slider_view* sampler = make(sampleKnob(QStringLiteral("sample_volume"), QStringLiteral("2003")), {160, 10});
    engine.report(dj::AUDIO_samples, 2, sampleSlots(2, 1));
    EXPECT_EQ(sampler->shownValue(), 3200);
    engine.report(dj::AUDIO_samples, 1, sampleSlots(1, 1));
    EXPECT_EQ(sampler->shownValue(), 3200);

    EXPECT_TRUE(engine.commands().empty());
    EXPECT_TRUE(window.sent.empty());
}

// Reports that name a slot or an effect the report does not hold, or whose
// payload is of another type, leave the view where it is.
TEST_F(SliderInputTest, ReportsBeyondTheirListsLeaveTheViewAlone)
{
    slider_view* current = make(sampleKnob(QStringLiteral("set_effect_param1"), QStringLiteral("1")));
    slider_view* numbered =
        make(sampleKnob(QStringLiteral("set_effect_param1"), QStringLiteral("1"), QStringLiteral("2")), {40, 10});
    engine.report(dj::AUDIO_effects, 1, effectBank(6, {4, 5, 1}, 2));
    ASSERT_EQ(current->shownValue(), 2000);   // slot 2 names effect 1
    ASSERT_EQ(numbered->shownValue(), 6000);  // slot 1 names effect 5
    const QVariant broken[] = {
        effectBank(6, {0, 1, 2}, 5),   // current index beyond the three slots
        effectBank(6, {0, 1, 2}, -1),  // before them
        effectBank(6, {0, 9, 2}, 1),   // a slot naming no effect
        effectBank(6, {0, -3, 2}, 1),
        effectBank(0, {}, 0),  // no effect at all
        effectBank(6, {}, 0),  // no slot
        audioProp(5),          // a payload of another type
    };
    for (const QVariant& report : broken) {
        engine.report(dj::AUDIO_effects, 1, report);
        EXPECT_EQ(current->shownValue(), 2000);
    }
    engine.report(dj::AUDIO_effects, 2, effectBank(6, {0, 1, 2}, 0));  // the other bank
    EXPECT_EQ(current->shownValue(), 2000);

    slider_view* deckKnob = make(sampleKnob(QStringLiteral("sample_volume"), QStringLiteral("2")), {70, 10});
    engine.report(dj::AUDIO_samples, 2, sampleSlots(2, 2));
    ASSERT_EQ(deckKnob->shownValue(), 2200);
    for (const int selected : {0, 5, -1}) {
        engine.report(dj::AUDIO_samples, 2, sampleSlots(2, selected));
        EXPECT_EQ(deckKnob->shownValue(), 2200) << selected;
    }
    slider_view* fifth = make(sampleKnob(QStringLiteral("sample_volume"), QStringLiteral("1005")), {100, 10});
    engine.report(dj::AUDIO_samples, 1, sampleSlots(1, 1));
    EXPECT_EQ(fifth->shownValue(), 0);

    slider_view* level = make(sampleVerticalFader(QStringLiteral("up")), {130, 10});
    engine.report(dj::AUDIO_level, 1, audioProp(7000));
    engine.report(dj::AUDIO_level, 1, QVariant(3));
    engine.report(dj::AUDIO_level, 1, audioProp(std::nan("")));
    EXPECT_EQ(level->shownValue(), 7000);
    EXPECT_TRUE(engine.commands().empty());
}

// A zoom slider follows the window's private zoom when it differs from its
// number, and tells the window; the window keeps zoom to itself.
TEST_F(SliderInputTest, ZoomSliderFollowsThePrivateZoom)
{
    slider_view* zoom = make(QStringLiteral("test/hfader;test/hfader_thumb;0;up;zoom;2;5000;0;horizontal;;;;"));
    QSignalSpy sent(zoom, &slider_view::do_action);
    dj::control_value to = parsedValue("5000");
    window.receive_action(dj::ACTION_zoom, 0, to);
    EXPECT_EQ(zoom->value(), 0);
    EXPECT_EQ(sent.count(), 0);

    window.sent.clear();
    to = parsedValue("6000");
    engine.report(dj::AUDIO_zoom, 0, QVariant::fromValue(to));
    EXPECT_EQ(zoom->value(), 6000);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].value<dj::UIActionEnum>(), dj::ACTION_zoom);
    EXPECT_EQ(sent[0][1].toInt(), 2);
    EXPECT_EQ(sent[0][2].value<dj::control_value>().value, 6000.0);
    // The window's echo of 6000 changes nothing more.
    ASSERT_EQ(window.sent.size(), 2u);
    EXPECT_TRUE(window.sent[0].isPrivate);
    EXPECT_EQ(window.sent[1].value.value, 6000.0);
    EXPECT_TRUE(engine.commands().empty());

    struct Row {
        const char* value;
        int expected;
    };
    const Row rows[] = {{"+1000", 7000},  {"-2500", 4500}, {"-9000", 0}, {"boost", 32766},
                        {"+9000", 32766}, {"cut", 0},      {"700", 700}};
    for (const Row& row : rows) {
        window.receive_action(dj::ACTION_zoom, 5, parsedValue(row.value));
        EXPECT_EQ(zoom->value(), row.expected) << row.value;
    }
    // Another private action, or a slider of another action, does nothing.
    slider_view* level = make(sampleVerticalFader(QStringLiteral("up")), {10, 40});
    window.receive_action(dj::ACTION_zoom, 0, parsedValue("9000"));
    EXPECT_EQ(level->value(), 0);
    EXPECT_EQ(zoom->value(), 9000);
    EXPECT_TRUE(engine.commands().empty());
}

// End to end: dragging deck 1's volume fader and the crossfader changes the
// engine's deck volume and crossfader; their reports come back and set the
// sliders, and nothing is sent again.
TEST_F(SliderInputTest, DraggedFadersFollowTheEnginesReportsWithoutAnEcho)
{
    slider_view* level = make(QStringLiteral("sliders/2d_level_slider;sliders/2d_level_slider_thumb;400;up;level;1;0;0;"
                                             "vertical;;0 temporary;reset;"));
    slider_view* crossfader =
        make(QStringLiteral("sliders/2d_equalizer_crossfader_slider;sliders/2d_equalizer_crossfader_slider_thumb;400;"
                            "up;crossfader;0;0;0;horizontal;;0 temporary;reset;"),
             {100, 200});
    ASSERT_GT(level->height(), 40);
    ASSERT_GT(crossfader->width(), 40);
    const int bottom = level->height() - 2;
    press(level, Qt::LeftButton, {level->width() / 2, bottom});
    dragTo(level, {level->width() / 2, bottom - 20});
    dragTo(level, {level->width() / 2, bottom - 30});
    release(level, Qt::LeftButton, {level->width() / 2, bottom - 30});
    const int levelSent = level->value();
    ASSERT_GT(levelSent, 0);

    press(crossfader, Qt::LeftButton, {5, 5});
    dragTo(crossfader, {35, 5});
    release(crossfader, Qt::LeftButton, {35, 5});
    const int crossfaderSent = crossfader->value();
    ASSERT_GT(crossfaderSent, 0);

    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[3].value.value, levelSent);
    EXPECT_EQ(sent[6].value.value, crossfaderSent);
    // The engine took them...
    EXPECT_NEAR(engine.deck(1)->getVolume(), levelSent / 32766.0 * 100.0, 0.01);
    EXPECT_NEAR(engine.engine()->getCrossfader(), crossfaderSent / 32766.0 * 100.0, 0.01);
    // ...and its reports set the sliders, without a word back.
    engine.settle();
    EXPECT_NEAR(level->shownValue(), levelSent, 1);
    EXPECT_NEAR(crossfader->shownValue(), crossfaderSent, 1);
    EXPECT_NEAR(level->value(), levelSent, 1);
    EXPECT_TRUE(engine.commands().empty());
    bool levelReported = false;
    bool crossfaderReported = false;
    for (const TestWindow::Relayed& r : window.relayedProperties) {
        levelReported = levelReported || (r.code == dj::AUDIO_level && r.channel == 1);
        crossfaderReported = crossfaderReported || r.code == dj::AUDIO_crossfader;
    }
    EXPECT_TRUE(levelReported);
    EXPECT_TRUE(crossfaderReported);
}

}  // namespace
}  // namespace orvane::test::views
