// The button view: what it reads from its descriptor, its pictures and
// checkability, its painting (grabbed), the settings reactions and the
// checked state, highlight and caches that engine reports set.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/button_view.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

using dj::view::button_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::sampleButtonColour;
using orvane::test::views::TestWindow;

// In a descriptor, "'" stands for ";" inside the value field, because ";" separates the
// descriptor's fields. "|" separates the panel entries.
const QString kDeck1Panels = QStringLiteral(
    "A_deck'panel_output_rhythm_A|A_sampler'panel_output_rhythm_A|A_arranger'panel_output_rhythm_A|A_input*A_"
    "deck'panel_input_rhythm_A");
const QString kDeck2Panels = QStringLiteral(
    "B_deck'panel_output_rhythm_B|B_sampler'panel_output_rhythm_B|B_arranger'panel_output_rhythm_B|B_input*B_"
    "deck'panel_input_rhythm_B");

// A button whose press flag a test can set (the press itself comes with the
// click handling).
class PressableButton : public button_view {
public:
    using button_view::button_view;
    // The press flag is set directly, so painting can be checked without mouse events.
    void setPressFlag(bool pressed) { m_pressed = pressed; }
};

// Each button sits on a black stage of its own inside the bench's main
// window, so that it connects to the window as in the skin.
class ButtonViewTest : public ::testing::Test {
protected:
    // As in the input test, commands sent while connecting are drained and window.sent is cleared,
    // so only each test's own commands are counted.
    ButtonViewTest()
    {
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
    }
    // Learn mode is global, so it is turned off after every test.
    ~ButtonViewTest() override { dj::global_settings.learn_mode = false; }

    // Each view gets its own black stage with an auto-filled background, so a pixel that shows
    // through is pure black and each test can grab the stage alone. The view is not shown: grab()
    // renders it anyway.
    PressableButton* make(const QString& descriptor)
    {
        auto* stage = new QWidget(&window);
        stage->setAutoFillBackground(true);
        stage->setPalette(QPalette(Qt::black));
        auto* view = new PressableButton(stage, descriptor);
        view->move(10, 10);
        return view;
    }
    // The colour at the middle of what the button shows on its stage.
    static QColor shown(button_view* view)
    {
        // The stage is resized to reach 10 pixels past the view's right and bottom edges
        // (QRect::right() is inclusive, hence +11), so the grabbed area lies inside it.
        QWidget* stage = view->parentWidget();
        stage->resize(view->geometry().right() + 11, view->geometry().bottom() + 11);
        // Converting to RGB32 makes pixelColor() compare as opaque colours.
        const QImage image = stage->grab(view->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    BenchEngine engine;
    TestWindow window;
};

// Pixel (1, 1) is sampled from a picture. A null picture gives an invalid QColor, so two missing
// pictures compare equal.
QColor colourOf(const QImage& picture) { return picture.isNull() ? QColor() : picture.pixelColor(1, 1); }

QString helpOf(dj::UIActionEnum action)
{
    // The tooltip is expected to be the translated description of the action under the
    // "ActionString" context.
    return QCoreApplication::translate("ActionString", dj::UIActions[action].description);
}

dj::Panel_info panelNamed(const QString& expression)
{
    dj::Panel_info panel;
    panel.name = expression;
    return panel;
}

dj::AudioMediaInfo mediaAt(const QString& path)
{
    dj::AudioMediaInfo info;
    info.path = path;
    return info;
}

dj::AudioRecord recording()
{
    dj::AudioRecord record;
    // Only the recording flag is set. That is enough for the record button's row.
    record.recording = 1;
    return record;
}

dj::AudioProp atPosition(double position)
{
    dj::AudioProp prop;
    // uiValue carries the position that the bass position row compares with the button's value.
    prop.uiValue = position;
    return prop;
}

TEST_F(ButtonViewTest, PlayButtonFallsBackToItsThreePictures)
{
    // The sample "play" has only normal, hover and selected; the skin's play
    // button has the same three.
    for (const char* name : {"test/play", "buttons/2d_track_play"}) {
        SCOPED_TRACE(name);
        button_view* view = make(QString::fromLatin1(name) + QStringLiteral(";1;play_pause;0;;;;;;;;"));
        // The button takes its size from the normal picture.
        const QImage& normal = view->picture(button_view::normal);
        ASSERT_FALSE(normal.isNull());
        EXPECT_EQ(view->size(), normal.size());
        // With no pressed picture, pressed falls back to hover. With no selected hover or selected
        // pressed picture, both fall back to selected, and custom stays null.
        EXPECT_EQ(view->picture(button_view::pressed), view->picture(button_view::hover));
        EXPECT_NE(view->picture(button_view::hover), normal);
        EXPECT_EQ(view->picture(button_view::selected_hover), view->picture(button_view::selected));
        EXPECT_EQ(view->picture(button_view::selected_pressed), view->picture(button_view::selected));
        EXPECT_TRUE(view->picture(button_view::custom).isNull());
        EXPECT_TRUE(view->isCheckable());
        EXPECT_FALSE(view->isChecked());
        EXPECT_EQ(view->captionZone(), nullptr);
        EXPECT_EQ(view->toolTip(), helpOf(dj::ACTION_play_pause));
        EXPECT_FALSE(view->toolTip().isEmpty());
        // One descriptor fills all four bindings alike: default, left click, right click and
        // double click.
        for (const button_view::Binding* binding : {&view->defaultBinding(), &view->leftClickBinding(),
                                                    &view->rightClickBinding(), &view->doubleClickBinding()}) {
            EXPECT_EQ(binding->action, dj::ACTION_play_pause);
            EXPECT_EQ(binding->channel, 1);
            EXPECT_EQ(binding->value.kind, dj::VALUE_set);
            EXPECT_EQ(binding->value.value, 0.0);
        }
        EXPECT_EQ(view->getDefaultAction(), int(dj::ACTION_play_pause));
    }
    button_view* sample = make(QStringLiteral("test/play;1;play_pause;0;;;;;;;;"));
    // The colour check confirms that the fallback really is the hover and selected pictures of the
    // sample set.
    EXPECT_EQ(colourOf(sample->picture(button_view::pressed)), sampleButtonColour("hover"));
    EXPECT_EQ(colourOf(sample->picture(button_view::selected_pressed)), sampleButtonColour("selected"));
}

TEST_F(ButtonViewTest, CheckabilityFollowsTheSelectedPicturesAndTheAction)
{
    const struct {
        const char* descriptor;
        bool checkable;
    } cases[] = {
        {"test/button;1;play;0;;;;;;;;", true},       // every state picture
        {"test/plain;1;play;0;;;;;;;;", false},       // only "_normal"
        {"test/button;0;settings;0;;;;;;;;", false},  // never checkable
        {"buttons/2d_title_settings;0;settings;0;;;;;;;;", false},
        {"test/plain;0;close;0;;;;;;;;", true},  // always checkable
        {"buttons/close_mac;0;close;0;;;;;;;;", true},
        {"test/plain;1;reset_first_beat_notPlaying;0;;;;;;;;", true},
        {"test/plain;1;BPM_tap_listen_toggle;0;;;;;;;;", true},
        {"buttons/2d_master_rec;0;record;0;;;;;;;;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        // Each button is checked only for isCheckable, as set from its pictures and its action.
        EXPECT_EQ(make(QString::fromLatin1(c.descriptor))->isCheckable(), c.checkable);
    }
}

TEST_F(ButtonViewTest, ShortAndOddDescriptors)
{
    // Fewer than four fields: no pictures, action nothing, draws nothing.
    button_view* three = make(QStringLiteral("test/button;1;play"));
    EXPECT_TRUE(three->picture(button_view::normal).isNull());
    EXPECT_EQ(shown(three), QColor(Qt::black));
    EXPECT_EQ(three->defaultBinding().action, dj::ACTION_nothing);
    EXPECT_EQ(three->defaultBinding().channel, 0);
    EXPECT_FALSE(three->isCheckable());
    // Four fields: no caption fields, no caption.
    button_view* four = make(QStringLiteral("test/button;2;play;0"));
    EXPECT_EQ(four->defaultBinding().channel, 2);
    EXPECT_EQ(four->captionZone(), nullptr);
    EXPECT_TRUE(four->captionDescriptor().isEmpty());
    // Unknown names and a missing picture.
    button_view* odd = make(QStringLiteral("test/missing;x;no_such_action;0;;;;;;;;"));
    EXPECT_EQ(odd->defaultBinding().action, dj::ACTION_nothing);
    EXPECT_EQ(odd->defaultBinding().channel, 0);
    EXPECT_EQ(odd->size(), QSize(0, 0));
    EXPECT_FALSE(odd->isCheckable());
    // "active" and "default" channels.
    EXPECT_EQ(make(QStringLiteral("test/button;active;play;0;;;;;;;;"))->defaultBinding().channel, -1);
    EXPECT_EQ(make(QStringLiteral("test/button;default;play;0;;;;;;;;"))->defaultBinding().channel, 0);
}

TEST_F(ButtonViewTest, PanelButtonStoresItsExpressionsWithSemicolons)
{
    button_view* view =
        make(QStringLiteral("test/plain;1;panel_select_menu;") + kDeck1Panels + QStringLiteral(";;;;;;;;"));
    const QString text = view->defaultBinding().value.text;
    // For panel_select_menu every "'" in the value becomes ";", so each entry holds a name and an
    // expression.
    EXPECT_EQ(text, QString(kDeck1Panels).replace(QLatin1Char('\''), QLatin1Char(';')));
    EXPECT_FALSE(text.contains(QLatin1Char('\'')));
    const QStringList parts = text.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(3), QStringLiteral("A_input*A_deck;panel_input_rhythm_A"));
    EXPECT_EQ(view->leftClickBinding().value.text, text);
    // Until a panel report arrives, the current panel channel is the button's own channel, 1.
    EXPECT_EQ(view->currentPanelChannel(), 1);
    // Another action keeps its "'".
    EXPECT_EQ(make(QStringLiteral("test/plain;1;nothing;a'b;;;;;;;;"))->defaultBinding().value.text.count('\''), 1);
}

TEST_F(ButtonViewTest, CaptionZoneGetsItsDescriptorAndPlace)
{
    button_view* view = make(QStringLiteral(
        "buttons/loop_mode;1;running_loop_mode;auto;%loop_run;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;40;25;0;7;center"));
    // The caption fields, in order, are text, colour, font, width, height, x, y and alignment.
    // They are rebuilt as a text-zone descriptor that keeps text, colour, font, alignment and size
    // and ends in 0;0. The y of 7 goes into the zone's geometry instead.
    EXPECT_EQ(view->captionDescriptor(),
              QStringLiteral("0;1;1;%loop_run;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;1;1;center;40;25;0;0"));
    dj::view::textzone_view* caption = view->captionZone();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->parentWidget(), view);
    EXPECT_EQ(caption->geometry(), QRect(0, 7, 40, 25));
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->channel(), 1);
    // A caption geometry that is not a number counts as 0; the texts go on.
    button_view* odd = make(QStringLiteral("test/button;active;play;0;x;;;12;9;a;3.5;"));
    // The channel stays as the text "active". The x "a" and the y "3.5" are not integers, so both
    // count as 0, and the zone sits at (0, 0) with its empty texts carried over.
    EXPECT_EQ(odd->captionDescriptor(), QStringLiteral("0;active;1;x;;;1;1;;12;9;0;0"));
    ASSERT_NE(odd->captionZone(), nullptr);
    EXPECT_EQ(odd->captionZone()->pos(), QPoint(0, 0));
}

TEST_F(ButtonViewTest, PaintsTheStatePicture)
{
    PressableButton* view = make(QStringLiteral("test/button;1;play;0;;;;;;;;"));
    // The order of the steps is the state table. Hover is set through WA_UnderMouse, and the
    // pressed, checked and setDown states combine on top of it.
    EXPECT_EQ(shown(view), sampleButtonColour("normal"));
    view->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(shown(view), sampleButtonColour("hover"));
    view->setPressFlag(true);
    EXPECT_EQ(shown(view), sampleButtonColour("pressed"));
    view->setChecked(true);
    EXPECT_EQ(shown(view), sampleButtonColour("selected_pressed"));
    view->setPressFlag(false);
    EXPECT_EQ(shown(view), sampleButtonColour("selected_hover"));
    view->setAttribute(Qt::WA_UnderMouse, false);
    EXPECT_EQ(shown(view), sampleButtonColour("selected"));
    // setDown counts as pressed, as the press flag does.
    view->setDown(true);
    EXPECT_EQ(shown(view), sampleButtonColour("selected_pressed"));
    view->setChecked(false);
    EXPECT_EQ(shown(view), sampleButtonColour("pressed"));
    // The play sample has neither a pressed nor a selected-hover picture.
    PressableButton* play = make(QStringLiteral("test/play;1;play;0;;;;;;;;"));
    // Without a pressed or selected-hover picture, the play sample falls back to hover and
    // selected.
    play->setPressFlag(true);
    EXPECT_EQ(shown(play), sampleButtonColour("hover"));
    play->setChecked(true);
    EXPECT_EQ(shown(play), sampleButtonColour("selected"));
    // No picture at all: nothing is drawn over the black stage.
    EXPECT_EQ(make(QStringLiteral("test/button;1;play"))->picture(button_view::normal).isNull(), true);
}

TEST_F(ButtonViewTest, StepHighlightShowsTheCustomPictureWhenThereIsOne)
{
    button_view* step = make(QStringLiteral("test/button;10001;arranger_toggle_beat;5;;;;;;;;"));
    button_view* plain = make(QStringLiteral("test/play;10001;arranger_toggle_beat;5;;;;;;;;"));
    plain->setChecked(true);
    // A sequencer position on channel 10000 reaches the step buttons on channel 10001. 0.3125
    // (5/16) highlights the buttons whose value is 5.
    engine.report(dj::AUDIO_arranger_position, 10000, QVariant(0.3125));
    ASSERT_TRUE(step->stepHighlight());
    ASSERT_TRUE(plain->stepHighlight());
    // A step button that has a custom picture shows it while highlighted, checked or not.
    EXPECT_EQ(shown(step), sampleButtonColour("custom"));
    step->setChecked(true);
    EXPECT_EQ(shown(step), sampleButtonColour("custom"));
    // The play sample has no custom picture, so its highlighted, checked button shows selected.
    EXPECT_EQ(shown(plain), sampleButtonColour("selected"));
    // Position 0 clears the highlight, and the checked step button goes back to its selected
    // picture.
    engine.report(dj::AUDIO_arranger_position, 10000, QVariant(0));  // stopped
    EXPECT_FALSE(step->stepHighlight());
    EXPECT_EQ(shown(step), sampleButtonColour("selected"));
}

TEST_F(ButtonViewTest, LearnModeWashesLearnableButtonsOnly)
{
    button_view* play = make(QStringLiteral("test/button;1;play_pause;0;;;;;;;;"));
    button_view* load = make(QStringLiteral("test/button;1;sample_load;0;;;;;;;;"));
    dj::global_settings.learn_mode = true;
    const QColor normal = sampleButtonColour("normal");
    // The expected wash blends (255, 255, 0) at 100/255 over the normal colour at 155/255. The
    // per-channel tolerance of 2 allows for rounding.
    const QColor washed(int(std::lround(255 * 100 / 255.0 + normal.red() * 155 / 255.0)),
                        int(std::lround(255 * 100 / 255.0 + normal.green() * 155 / 255.0)),
                        int(std::lround(normal.blue() * 155 / 255.0)));
    const QColor playShown = shown(play);
    EXPECT_NEAR(playShown.red(), washed.red(), 2);
    EXPECT_NEAR(playShown.green(), washed.green(), 2);
    EXPECT_NEAR(playShown.blue(), washed.blue(), 2);
    // sample_load is not washed, so only learnable actions change colour.
    EXPECT_EQ(shown(load), normal);
    EXPECT_TRUE(dj::view::isUnlearnable(dj::ACTION_sample_save));
    EXPECT_TRUE(dj::view::isUnlearnable(dj::ACTION_arranger_sample_load));
    EXPECT_FALSE(dj::view::isUnlearnable(dj::ACTION_play_pause));
    dj::global_settings.learn_mode = false;
    EXPECT_EQ(shown(play), normal);
}

TEST_F(ButtonViewTest, LeavingAPressedButtonPaintsItUnpressed)
{
    PressableButton* view = make(QStringLiteral("test/button;1;play;0;;;;;;;;"));
    view->setPressFlag(true);
    EXPECT_EQ(shown(view), sampleButtonColour("pressed"));
    QEvent leave(QEvent::Leave);
    // A Leave event clears the press flag, so the button is painted unpressed.
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->pressFlag());
    EXPECT_EQ(shown(view), sampleButtonColour("normal"));
}

TEST_F(ButtonViewTest, RecordSettingsResendTheLineInputPanel)
{
    button_view* deck2 =
        make(QStringLiteral("test/plain;2;panel_select_menu;") + kDeck2Panels + QStringLiteral(";;;;;;;;"));
    button_view* deck1 =
        make(QStringLiteral("test/plain;1;panel_select_menu;") + kDeck1Panels + QStringLiteral(";;;;;;;;"));
    dj::Panel_info panel;
    panel.name = QStringLiteral("B_input*B_deck;panel_input_rhythm_B");
    // Only deck 2's button owns an expression with B_input, so only it takes channel 200000. Deck
    // 1 stays on channel 1.
    engine.report(dj::AUDIO_panel, 200000, QVariant::fromValue(panel));
    ASSERT_EQ(deck2->currentPanelChannel(), 200000);
    EXPECT_EQ(deck1->currentPanelChannel(), 1);
    engine.commands();
    window.sent.clear();

    // A record settings change resends the input panel that is shown: show_panel on channel
    // 200000, with the expression in text and a Panel_info of the same name in extra.
    emit dj::global_settings.settings_changed(dj::SETTINGS_record);
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_show_panel);
    EXPECT_EQ(commands[0].channel, 200000);
    EXPECT_EQ(commands[0].value.kind, dj::VALUE_string);
    EXPECT_EQ(commands[0].value.text, QStringLiteral("B_input*B_deck;panel_input_rhythm_B"));
    EXPECT_EQ(commands[0].value.extra.value<dj::Panel_info>().name, commands[0].value.text);

    // Other categories and a deck that shows another panel send nothing.
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    // Once deck 2 shows B_deck on channel 200, a record change sends nothing. The drain just
    // before clears whatever the panel report itself sent.
    engine.report(dj::AUDIO_panel, 200, QVariant::fromValue(panelNamed(QStringLiteral("B_deck"))));
    EXPECT_EQ(deck2->currentPanelChannel(), 200);
    engine.commands();
    emit dj::global_settings.settings_changed(dj::SETTINGS_record);
    EXPECT_TRUE(engine.commands().empty());
}

// One report of a row, in order.
struct Report {
    dj::AUDIOEnum property;
    int channel;
    QVariant payload;
};

dj::AudioCue cue(int number)
{
    dj::AudioCue c;
    c.number = number;
    return c;
}

// Aggregate order: start, length, beats. A start of -1 counts as no in-point in the rows.
dj::AUDIOLoop loop(double start, double length, double beats) { return {start, length, beats}; }

// Slots are numbered from 1 in list order. Each pair of flags is playing, then loop.
dj::AUDIOSamples samples(int selected, std::initializer_list<std::array<bool, 2>> playingAndLoop)
{
    dj::AUDIOSamples list;
    list.selected = selected;
    int slot = 1;
    for (const auto& flags : playingAndLoop) {
        dj::AUDIOSample sample;
        sample.slot = slot++;
        sample.playing = flags[0];
        sample.loop = flags[1];
        list.samples.append(sample);
    }
    return list;
}

// One effect is made per active flag, so order indices at or past that count fall outside the
// list.
dj::AUDIOEffects effects(int current, QVector<int> order, QVector<bool> active)
{
    dj::AUDIOEffects list;
    list.current = current;
    list.order = order;
    for (bool on : active) {
        dj::AUDIOEffect effect;
        effect.active = on;
        list.effects.append(effect);
    }
    return list;
}

template <typename T>
QVariant v(const T& payload)
{
    return QVariant::fromValue(payload);
}

TEST_F(ButtonViewTest, EngineReportsSetCheckedHighlightAndCaches)
{
    const QString path = QStringLiteral("/music/a.mp3");
    dj::AUDIOArrangerSampleConfig row;
    // Only steps[4] is set. The step-5 button checks on it, while step 17 is out of range and
    // keeps its start state.
    row.steps[4] = 1;
    dj::AUDIOEffectBankActivationStatus banks;
    // Only enabled[1] is set, which checks the bank-2 button.
    banks.enabled[1] = true;
    // Each row builds a fresh button, sets its start state, plays the reports in order and checks
    // the result. The optional more callback checks caches and flags.
    const struct Row {
        const char* name;
        QString descriptor;
        bool startChecked;
        std::vector<Report> reports;
        bool checked;
        std::function<void(const button_view&)> more;
    } rows[] = {
        {"play on deck 1", "test/button;1;play_pause;0", false, {{dj::AUDIO_play, 1, 1}}, true, {}},
        {"pause unchecks play",
         "test/button;1;play_pause;0",
         false,
         {{dj::AUDIO_play, 1, 1}, {dj::AUDIO_pause, 1, 1}},
         false,
         {}},
        {"deck 2's play leaves deck 1 alone", "test/button;1;play_pause;0", false, {{dj::AUDIO_play, 2, 2}}, false, {}},
        {"deck 2's pause leaves deck 1 playing",
         "test/button;1;play_pause;0",
         false,
         {{dj::AUDIO_play, 1, 1}, {dj::AUDIO_pause, 2, 2}},
         true,
         {}},
        {"load unchecks play",
         "test/button;1;play_pause;0",
         false,
         {{dj::AUDIO_play, 1, 1}, {dj::AUDIO_track_loaded, 1, path}},
         false,
         {}},
        {"pause checks pause",
         "test/button;2;pause;0",
         false,
         {{dj::AUDIO_play, 2, 2}, {dj::AUDIO_pause, 2, 2}},
         true,
         {}},
        {"stop checks stop", "test/button;2;stop;0", false, {{dj::AUDIO_stop, 2, 2}}, true, {}},
        {"play unchecks stop",
         "test/button;2;stop;0",
         false,
         {{dj::AUDIO_stop, 2, 2}, {dj::AUDIO_play, 2, 2}},
         false,
         {}},
        {"a plain button never checks", "test/plain;1;play_pause;0", false, {{dj::AUDIO_play, 1, 1}}, false, {}},
        {"sync follows deck 2", "test/button;1;sync;0", false, {{dj::AUDIO_sync, 2, true}}, true, {}},
        {"sync off", "test/button;1;sync;0", true, {{dj::AUDIO_sync, 1, false}}, false, {}},
        {"select on its deck", "test/button;2;select;0", false, {{dj::AUDIO_active_deck, 2, 2}}, true, {}},
        {"select on the other deck", "test/button;2;select;0", true, {{dj::AUDIO_active_deck, 1, 1}}, false, {}},
        {"hot cue 3 set", "test/button;1;hot_cue;3", false, {{dj::AUDIO_cue_set, 1, v(cue(3))}}, true, {}},
        {"hot cue 2 set leaves 3", "test/button;1;hot_cue;3", false, {{dj::AUDIO_cue_set, 1, v(cue(2))}}, false, {}},
        {"hot cue 3 removed",
         "test/button;1;hot_cue;3",
         false,
         {{dj::AUDIO_cue_set, 1, v(cue(3))}, {dj::AUDIO_cue_removed, 1, 3}},
         false,
         {}},
        {"hot cue 3 kept over a load",
         "test/button;1;hot_cue;3",
         false,
         {{dj::AUDIO_cue_set, 1, v(cue(3))}, {dj::AUDIO_track_loaded, 1, path}},
         true,
         {}},
        {"hot cue 3 on deck 2's report",
         "test/button;1;hot_cue;3",
         false,
         {{dj::AUDIO_cue_set, 2, v(cue(3))}},
         false,
         {}},
        {"half-beat loop at 0.5015 beats",
         "test/button;1;loop;0.5",
         false,
         {{dj::AUDIO_loop, 1, v(loop(3, 1.2, 0.5015))}},
         true,
         {}},
        {"half-beat loop at 0.503 beats",
         "test/button;1;loop;0.5",
         true,
         {{dj::AUDIO_loop, 1, v(loop(3, 1.2, 0.503))}},
         false,
         {}},
        {"half-beat loop of length 0",
         "test/button;1;loop;0.5",
         true,
         {{dj::AUDIO_loop, 1, v(loop(3, 0, 0.5))}},
         false,
         {}},
        {"loop 0 follows any loop", "test/button;1;loop;0", false, {{dj::AUDIO_loop, 1, v(loop(3, 1.2, 7))}}, true, {}},
        {"loop in-point set", "test/button;1;loop_in;0", false, {{dj::AUDIO_loop, 1, v(loop(12, 0, 1))}}, true, {}},
        {"loop in-point cleared", "test/button;1;loop_in;0", true, {{dj::AUDIO_loop, 1, v(loop(-1, 0, 1))}}, false, {}},
        {"loop of another type", "test/button;1;loop_out;0", true, {{dj::AUDIO_loop, 1, path}}, false, {}},
        {"step 5 highlighted",
         "test/button;10001;arranger_toggle_beat;5",
         false,
         {{dj::AUDIO_arranger_position, 10000, 0.3125}},
         false,
         [](const button_view& b) { EXPECT_TRUE(b.stepHighlight()); }},
        {"step 5 left",
         "test/button;10001;arranger_toggle_beat;5",
         false,
         {{dj::AUDIO_arranger_position, 10000, 0.3125}, {dj::AUDIO_arranger_position, 10000, 0.25}},
         false,
         [](const button_view& b) { EXPECT_FALSE(b.stepHighlight()); }},
        {"step 5 of deck 2's sequencer",
         "test/button;10001;arranger_toggle_beat;5",
         false,
         {{dj::AUDIO_arranger_position, 20000, 0.3125}},
         false,
         [](const button_view& b) { EXPECT_FALSE(b.stepHighlight()); }},
        {"step 5 pattern",
         "test/button;10001;arranger_toggle_beat;5",
         false,
         {{dj::AUDIO_arranger_sample_config, 10001, v(row)}},
         true,
         {}},
        {"step 17 is no step",
         "test/button;10001;arranger_toggle_beat;17",
         true,
         {{dj::AUDIO_arranger_sample_config, 10001, v(row)}},
         true,
         {}},
        {"bend down checks the down button",
         "test/button;1;pitch_bend;-64 temporary",
         false,
         {{dj::AUDIO_pitch_bend, 1, -0.02}},
         true,
         {}},
        {"bend up unchecks it",
         "test/button;1;pitch_bend;-64 temporary",
         true,
         {{dj::AUDIO_pitch_bend, 1, 0.02}},
         false,
         {}},
        {"no bend unchecks it",
         "test/button;1;pitch_bend;-64 temporary",
         true,
         {{dj::AUDIO_pitch_bend, 1, 0.0}},
         false,
         {}},
        {"bend up checks the up button",
         "test/button;1;pitch_bend;+64 temporary",
         false,
         {{dj::AUDIO_pitch_bend, 1, 0.02}},
         true,
         {}},
        {"sampler slot 2 playing",
         "test/button;1002;sample_play;0",
         false,
         {{dj::AUDIO_samples, 1, v(samples(1, {{false, false}, {true, false}}))}},
         true,
         [](const button_view& b) {
             EXPECT_EQ(b.samplesCache().size(), 2);
             EXPECT_EQ(b.currentSample(), 1);
         }},
        {"slot 0 follows the selected slot",
         "test/button;1000;sample_play;0",
         false,
         {{dj::AUDIO_samples, 1, v(samples(2, {{false, false}, {true, false}}))}},
         true,
         {}},
        {"slot 0 loop flag",
         "test/button;1000;sample_loop;0",
         false,
         {{dj::AUDIO_samples, 1, v(samples(1, {{false, true}, {true, false}}))}},
         true,
         {}},
        {"deck 2's samples",
         "test/button;1002;sample_play;0",
         false,
         {{dj::AUDIO_samples, 2, v(samples(1, {{true, false}, {true, false}}))}},
         false,
         [](const button_view& b) { EXPECT_TRUE(b.samplesCache().isEmpty()); }},
        {"slot outside the list",
         "test/button;1005;sample_play;0",
         true,
         {{dj::AUDIO_samples, 1, v(samples(1, {{false, false}, {false, false}}))}},
         true,
         {}},
        {"selected slot outside the list",
         "test/button;1000;sample_play;0",
         true,
         {{dj::AUDIO_samples, 1, v(samples(7, {{false, false}}))}},
         true,
         {}},
        {"effect slot 2 on",
         "test/button;1;toggle_effect;2",
         false,
         {{dj::AUDIO_effects, 1, v(effects(0, {0, 2, 1}, {false, false, true}))}},
         true,
         [](const button_view& b) { EXPECT_EQ(b.effectsCache().effects.size(), 3); }},
        {"current effect off",
         "test/button;1;toggle_effect;0",
         true,
         {{dj::AUDIO_effects, 1, v(effects(1, {0, 2, 1}, {true, false, true}))}},
         false,
         {}},
        {"effect slot outside the list",
         "test/button;1;toggle_effect;4",
         true,
         {{dj::AUDIO_effects, 1, v(effects(0, {0, 2, 1}, {false, false, false}))}},
         true,
         {}},
        {"effect index outside the list",
         "test/button;1;toggle_effect;1",
         true,
         {{dj::AUDIO_effects, 1, v(effects(0, {9, 2, 1}, {false, false, false}))}},
         true,
         {}},
        {"current effect outside the list",
         "test/button;1;toggle_effect;0",
         true,
         {{dj::AUDIO_effects, 1, v(effects(5, {0}, {false}))}},
         true,
         {}},
        {"bank 2 on",
         "test/button;0;toggle_effect_bank;2",
         false,
         {{dj::AUDIO_effect_bank_status, 0, v(banks)}},
         true,
         {}},
        {"bank 3 is no bank",
         "test/button;0;toggle_effect_bank;3",
         true,
         {{dj::AUDIO_effect_bank_status, 0, v(banks)}},
         true,
         {}},
        {"panel button remembers the sampler",
         "test/plain;1;panel_select_menu;" + kDeck1Panels,
         false,
         {{dj::AUDIO_panel, 1000, v(panelNamed(QStringLiteral("A_sampler;panel_output_rhythm_A")))}},
         false,
         [](const button_view& b) { EXPECT_EQ(b.currentPanelChannel(), 1000); }},
        {"panel of another deck",
         "test/plain;1;panel_select_menu;" + kDeck1Panels,
         false,
         {{dj::AUDIO_panel, 2000, v(panelNamed(QStringLiteral("A_sampler;panel_output_rhythm_A")))}},
         false,
         [](const button_view& b) { EXPECT_EQ(b.currentPanelChannel(), 1); }},
        {"record on", "test/button;0;record;0", false, {{dj::AUDIO_record, 0, v(recording())}}, true, {}},
        {"kill with another payload type",
         "test/button;1;kill_bass;0",
         true,
         {{dj::AUDIO_kill_bass, 1, path}},
         false,
         {}},
        {"bass position button",
         "test/button;1;bassfader;16383",
         false,
         {{dj::AUDIO_bassfader, 2, v(atPosition(16383.0))}},
         true,
         {}},
        {"microphone stop", "test/button;0;mic_stop;0", false, {{dj::AUDIO_mic, 0, 0}}, true, {}},
        {"first-beat button counts deck 1 playing",
         "test/plain;1;reset_first_beat_notPlaying;0",
         false,
         {{dj::AUDIO_play, 1, 1}},
         false,
         [](const button_view& b) { EXPECT_TRUE(b.deckPlaying(1)); }},
        {"and paused",
         "test/plain;1;reset_first_beat_notPlaying;0",
         false,
         {{dj::AUDIO_play, 1, 1}, {dj::AUDIO_pause, 1, 1}},
         false,
         [](const button_view& b) { EXPECT_FALSE(b.deckPlaying(1)); }},
        {"media info of a BPM button",
         "test/plain;1;double_bpm;0",
         false,
         {{dj::AUDIO_media_info, 1, v(mediaAt(QStringLiteral("/m/b.mp3")))}},
         false,
         [](const button_view& b) { EXPECT_EQ(b.mediaInfoCache().path, QStringLiteral("/m/b.mp3")); }},
        {"media info reset by a load",
         "test/plain;1;double_bpm;0",
         false,
         {{dj::AUDIO_media_info, 1, v(mediaAt(QStringLiteral("/m/b.mp3")))}, {dj::AUDIO_track_loaded, 1, path}},
         false,
         [](const button_view& b) { EXPECT_TRUE(b.mediaInfoCache().path.isEmpty()); }},
    };
    // A row whose reports do not apply is expected to leave the button as startChecked set it. For
    // example, "step 17 is no step" and the slots outside the list stay true.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows give only four fields. The eight empty caption fields are appended here.
        const QString descriptor = r.descriptor + QStringLiteral(";;;;;;;;");
        button_view* view = make(descriptor);
        view->setChecked(r.startChecked);
        for (const Report& report : r.reports)
            engine.report(report.property, report.channel, report.payload);
        EXPECT_EQ(view->isChecked(), r.checked);
        if (r.more)
            r.more(*view);
        // Deleting the stage deletes the button with it, so buttons from earlier rows do not
        // receive later rows' reports.
        delete view->parentWidget();
    }
}

TEST_F(ButtonViewTest, MidiSignalChecksTheButtonAndRestartsItsTimer)
{
    button_view* light = make(QStringLiteral("test/button;0;midi_signal;0;;;;;;;;"));
    // Only a midi_signal button owns a timer: single shot, 100 ms. A play button's timer pointer
    // is null.
    ASSERT_NE(light->signalTimer(), nullptr);
    EXPECT_TRUE(light->signalTimer()->isSingleShot());
    EXPECT_EQ(light->signalTimer()->interval(), 100);
    // A report on channel 3 still checks the channel 0 light and starts its timer.
    engine.report(dj::AUDIO_midi_signal, 3, QVariant(0x903c7f));
    EXPECT_TRUE(light->isChecked());
    EXPECT_TRUE(light->signalTimer()->isActive());
    EXPECT_EQ(make(QStringLiteral("test/button;0;play;0;;;;;;;;"))->signalTimer(), nullptr);
}

TEST_F(ButtonViewTest, CaptionReceivesTheButtonsChannel)
{
    // A deck 1 sampler button's caption: the sample list of deck 2 comes to
    // it under the button's channel, which the zone alone would ignore.
    button_view* view = make(QStringLiteral("test/button;1002;sample_play;0;%sample;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;"
                                            "40;20;0;0;center"));
    ASSERT_NE(view->captionZone(), nullptr);
    // The deck 2 sample list comes to the caption under the button's channel 1002. The button's
    // own cache stays empty, because it follows only channel 1 for that slot.
    engine.report(dj::AUDIO_samples, 2, v(samples(1, {{true, false}, {false, false}, {true, true}})));
    EXPECT_EQ(view->captionZone()->samples().samples.size(), 3);
    EXPECT_TRUE(view->samplesCache().isEmpty());
    // A stand-alone zone on the same channel ignores it.
    auto* zone = new dj::view::textzone_view(view->parentWidget(),
                                             QStringLiteral("0;1002;1;%sample;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;1;1;"
                                                            "center;40;20;0;0"));
    // The stand-alone zone keeps an empty list. The caption updates again, now to one sample.
    engine.report(dj::AUDIO_samples, 2, v(samples(1, {{true, false}})));
    EXPECT_TRUE(zone->samples().samples.isEmpty());
    EXPECT_EQ(view->captionZone()->samples().samples.size(), 1);
}

TEST_F(ButtonViewTest, ConnectsItselfToTheWindow)
{
    button_view* view = make(QStringLiteral("test/button;1;play_pause;0;;;;;;;;"));
    dj::control_value value;
    value.kind = dj::VALUE_set;
    // Emitting do_action directly shows that the window relays it to the engine as a command.
    emit view->do_action(dj::ACTION_play_pause, 1, value);
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_play_pause);
    EXPECT_EQ(commands[0].channel, 1);
    // send_error reaches the window, which records it in relayedErrors.
    emit view->send_error(dj::DJErrorEnum(8), 1, QVariant(QStringLiteral("x")));
    ASSERT_EQ(window.relayedErrors.size(), 1u);
    // Outside a window nothing is connected, and nothing breaks.
    button_view alone(nullptr, QStringLiteral("test/button;1;play_pause;0;;;;;;;;"));
    emit alone.do_action(dj::ACTION_play_pause, 1, value);
    EXPECT_TRUE(engine.commands().empty());
    // isPlaying reads a two-entry array of flags: {false, true} counts as playing and {false,
    // false} does not.
    EXPECT_TRUE(dj::view::isPlaying(std::array<bool, 2>{false, true}.data()));
    EXPECT_FALSE(dj::view::isPlaying(std::array<bool, 2>{false, false}.data()));
}

}  // namespace
