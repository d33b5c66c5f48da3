// Saves a picture of sample element views in a "resizable_skin" window, one
// scene at a time, with the engine of the views' test bench installed:
//
//   orvane_elements_gallery <scene> <output.png>
//
// Each scene builds its views, emits a fixed script of engine reports into
// the window (positions on the engine's position signal) and saves the
// window with grab(), or the modal box or menu it opens. The scenes are the
// names of the table at the end of this file.
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_elements_gallery panels panels.png
// Settings live in a temporary folder that is removed at exit.
#include "audio/engine/types/panel_info.h"
#include "support/test_environment.h"
#include "ui/elements/button_view.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/support/views_bench.h"

#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/bpm_results.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

// A scene fills the window's skin area, runs its script and returns the
// widget to save (null: the window).
using Scene = std::function<QWidget*(TestWindow& window, QWidget& skin, BenchEngine& engine)>;

dj::view::panel_view* labelledPanel(QWidget& skin, const QString& descriptor, QRect geometry)
{
    auto* panel = new dj::view::panel_view(&skin, descriptor);
    panel->setGeometry(geometry);
    auto* layout = new QVBoxLayout(panel);
    auto* label = new QLabel(panel->get_id(), panel);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#E6E6E6;font-size:16px;"));
    layout->addWidget(label);
    return panel;
}

// Deck A and B each switch their track information and BPM editor (groups
// 3 and 4); the engine's report switches deck A to its editor and the
// sampler panel is hidden by a hide_panel action.
QWidget* panelsScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    labelledPanel(skin, QStringLiteral("1;1;track_info_A;3;#1a1a1a"), {20, 20, 370, 130});
    labelledPanel(skin, QStringLiteral("1;0;edit_bpm_A;3;#1f3a44"), {20, 20, 370, 130});
    labelledPanel(skin, QStringLiteral("2;1;track_info_B;4;#1a1a1a"), {410, 20, 370, 130});
    labelledPanel(skin, QStringLiteral("2;0;edit_bpm_B;4;#1f3a44"), {410, 20, 370, 130});
    labelledPanel(skin, QStringLiteral("0;1;sampler;;#212121"), {20, 170, 760, 100});
    labelledPanel(skin, QStringLiteral("0;1;fx;;#333333"), {20, 290, 370, 100});
    labelledPanel(skin, QStringLiteral("0;1;fx;;#333333"), {410, 290, 370, 100});
    window.registerPanels();

    dj::Panel_info toggle;
    toggle.name = QStringLiteral("edit_bpm_A^track_info_A");
    engine.report(dj::AUDIO_panel, 0, QVariant::fromValue(toggle));
    dj::control_value hide;
    hide.kind = dj::VALUE_string;
    hide.text = QStringLiteral("sampler");
    window.receive_action(dj::ACTION_hide_panel, 0, hide);
    window.statusBar()->showMessage(QStringLiteral("visible: ") + window.visiblePanels().join(QStringLiteral(", ")));
    return nullptr;
}

QLabel* caption(QWidget& skin, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, &skin);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#E6E6E6;font-size:11px;"));
    label->show();
    return label;
}

// A slider of the built-in skin at `place`, moved as by engine reports to
// `shown` and, when not negative, with a shadow at `shadow`.
dj::view::slider_view* placedSlider(QWidget& skin, const QString& descriptor, QPoint place, int shown, int shadow,
                                    const QString& text)
{
    auto* slider = new dj::view::slider_view(&skin, descriptor);
    slider->move(place);
    slider->show();
    slider->handle_audio_prop(shown, false);
    if (shadow >= 0)
        slider->handle_audio_prop(shadow, true);
    caption(skin, text, {place.x() + slider->width() / 2 - 60, place.y() + slider->height() + 6, 120, 40});
    return slider;
}

// The three kinds of the built-in skin: an equaliser knob at three values
// and two more knobs (one with its dimmed shadow frame), the pitch fader
// with a shadow thumb, a level fader, the crossfader and an effect-limit
// range slider.
QWidget* slidersScene(TestWindow&, QWidget& skin, BenchEngine&)
{
    const QString knob = QStringLiteral("eq_pot/2d_equalizer_potentiometer_center;29;400;up;bass;1;0;0;round;;;reset;");
    placedSlider(skin, knob, {60, 40}, 0, -1, QStringLiteral("bass 0"));
    placedSlider(skin, knob, {180, 40}, 16383, -1, QStringLiteral("bass 16383"));
    placedSlider(skin, knob, {300, 40}, 32766, -1, QStringLiteral("bass 32766"));
    placedSlider(
        skin,
        QStringLiteral("effect_pot/2d_effects_potentiometer_left;29;400;up;set_effect_param1;1;1;0;round;;;reset;"),
        {420, 35}, 9000, 26000, QStringLiteral("effect 9000, shadow 26000"));
    placedSlider(skin,
                 QStringLiteral("master_pot/2d_master_potentiometer;29;400;up;master_volume;0;0;0;round;;;reset;"),
                 {560, 25}, 24000, -1, QStringLiteral("master 24000"));

    placedSlider(
        skin,
        QStringLiteral("sliders/2d_track_pitch_slider;sliders/2d_track_pitch_slider_thumb;400;down;pitch;1;0;0;"
                       "vertical;;0 temporary;reset;"),
        {80, 170}, 20000, 9000, QStringLiteral("pitch 20000, shadow 9000"));
    placedSlider(skin,
                 QStringLiteral("sliders/2d_level_slider;sliders/2d_level_slider_thumb;400;up;level;1;0;0;vertical;;0 "
                                "temporary;reset;"),
                 {200, 180}, 24000, -1, QStringLiteral("level 24000"));
    placedSlider(skin,
                 QStringLiteral("sliders/2d_equalizer_crossfader_slider;sliders/2d_equalizer_crossfader_slider_thumb;"
                                "400;up;crossfader;0;0;0;horizontal;;0 temporary;reset;"),
                 {300, 220}, 12000, -1, QStringLiteral("crossfader 12000"));
    auto* range = placedSlider(skin,
                               QStringLiteral("sliders/2d_effects_potentiometer_line;sliders/"
                                              "2d_effects_potentiometer_circle;400;up;set_limits_param1;1;1;0;"
                                              "horizontal_double;;0 temporary;reset;"),
                               {520, 225}, 0, -1, QStringLiteral("range 8000 .. 26000"));
    range->setActiveThumb(dj::view::slider_view::ActiveThumb::low);
    range->handle_audio_prop(8000, false);
    range->setActiveThumb(dj::view::slider_view::ActiveThumb::high);
    range->handle_audio_prop(26000, false);
    return nullptr;
}

dj::view::textzone_view* textZone(QWidget& parent, const char* descriptor, QPoint position)
{
    auto* zone = new dj::view::textzone_view(&parent, QString::fromUtf8(descriptor));
    zone->move(position);
    zone->show();
    return zone;
}

// Fixed labels of the mixer and the decks, the two-line main volume label, a
// title caught mid-scroll and deck 1's BPM field after the engine's tempo.
QWidget* textScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    Q_UNUSED(window);
    auto* board = new QWidget(&skin);
    board->setGeometry(20, 20, 360, 110);
    board->setAutoFillBackground(true);
    board->setPalette(QPalette(QColor(0x12, 0x12, 0x12)));
    textZone(*board, "0;1;1;keylock;#c0c0c0;Arial,9,-1,5,75,0,0,0,0,0;1;1;left;45;12;0;0", {10, 10});
    textZone(*board, "0;default;1;VOL;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;40;12;0;0", {70, 10});
    textZone(*board, "0;default;1;CUE/MIX;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;50;12;0;0", {120, 10});
    textZone(*board, "0;default;1;Magic Fade;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;1;1;center;40;10;0;0", {180, 11});
    textZone(*board, "0;default;1;main\nvol;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;70;25;0;0", {240, 8});
    auto* title = textZone(
        *board, "0;1;1;Around The World (Radio Edit) - Daft Punk;#66e2ff;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;200;15;0;0",
        {10, 75});
    textZone(*board, "1;1;0;%Pbpm;#f0f0f0;OSP-DIN,33,-1,5,75,0,0,0,0,0;1;1;right;67;34;0;0", {280, 70});
    dj::AUDIOBPMResults tempo;
    tempo.bpm = 128.0;
    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(tempo));
    for (int tick = 0; tick < 30; ++tick)
        title->scroll_timer_timedout();
    return board;
}

// Deck 1 playing with sync on, deck 2 paused; hot cues 2 and 4 set; a half-beat
// loop running under the captioned loop-mode button; deck 1's sequencer row
// with its pattern and the play position on step 5 (highlighted); the
// sampler's second slot playing.
QWidget* buttonsScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    Q_UNUSED(window);
    auto* board = new QWidget(&skin);
    board->setGeometry(20, 20, 560, 200);
    board->setAutoFillBackground(true);
    board->setPalette(QPalette(QColor(0x12, 0x12, 0x12)));
    auto button = [board](const QString& descriptor, QPoint at) {
        auto* view = new dj::view::button_view(board, descriptor);
        view->move(at);
        return view;
    };
    button(QStringLiteral("buttons/2d_track_play;1;play_pause;0;;;;;;;;"), {10, 10});
    button(QStringLiteral("buttons/2d_track_cue;1;cue_stop;auto temporary;;;;;;;;"), {96, 24});
    button(QStringLiteral("buttons/2d_track_pitch_sync_both_decks;1;sync;0;;;;;;;;"), {154, 30});
    button(QStringLiteral("buttons/2d_track_play;2;play_pause;0;;;;;;;;"), {474, 10});
    button(QStringLiteral("buttons/2d_track_pitch_sync_both_decks;2;sync;0;;;;;;;;"), {429, 30});
    for (int cue = 1; cue <= 4; ++cue)
        button(QStringLiteral("buttons/2d_track_hotcue_%1;1;hot_cue;%1;;;;;;;;").arg(cue), {10 + 30 * (cue - 1), 96});
    button(QStringLiteral("buttons/2d_track_loop_fixed_1_2;1;loop;0.5;;;;;;;;"), {140, 95});
    button(QStringLiteral("buttons/2d_track_loop_fixed_1;1;loop;1;;;;;;;;"), {172, 95});
    button(QStringLiteral("buttons/loop_mode;1;running_loop_mode;auto;LOOP;#c0c0c0;Arial,7,-1,5,75,0,0,0,0,0;49;"
                          "12;0;8;center"),
           {206, 93});
    for (int step = 1; step <= 16; ++step)
        button(QStringLiteral("buttons/2d_arranger_sequence_beat;10001;arranger_toggle_beat;%1;;;;;;;;").arg(step),
               {10 + 20 * (step - 1), 150});
    button(QStringLiteral("buttons/2d_sampler_play;1001;sample_play;0;;;;;;;;"), {350, 130});
    button(QStringLiteral("buttons/2d_sampler_play;1002;sample_play;0;;;;;;;;"), {410, 130});

    engine.report(dj::AUDIO_play, 1, QVariant(1));
    engine.report(dj::AUDIO_sync, 1, QVariant(true));
    engine.report(dj::AUDIO_pause, 2, QVariant(2));
    for (int cue : {2, 4}) {
        dj::AudioCue set;
        set.number = cue;
        engine.report(dj::AUDIO_cue_set, 1, QVariant::fromValue(set));
    }
    engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{20.0, 0.23, 0.5}));
    dj::AUDIOArrangerSampleConfig pattern;
    for (int step : {0, 4, 8, 12, 14})
        pattern.steps[step] = 1;
    for (int step = 1; step <= 16; ++step)
        engine.report(dj::AUDIO_arranger_sample_config, 10000 + step, QVariant::fromValue(pattern));
    engine.report(dj::AUDIO_arranger_position, 10000, QVariant(0.3125));
    dj::AUDIOSamples sampler;
    sampler.selected = 1;
    sampler.samples.resize(2);
    sampler.samples[1].playing = true;
    engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(sampler));
    return board;
}

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> all = {
        {"buttons", buttonsScene},
        {"panels", panelsScene},
        {"sliders", slidersScene},
        {"text", textScene},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !scenes().count(argv[1])) {
        std::fputs("usage: orvane_elements_gallery <scene> <output.png>\nscenes:", stderr);
        for (const auto& scene : scenes())
            std::fprintf(stderr, " %s", scene.first.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    // Keeps the user's settings out of reach; the display stays the caller's.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    orvane::test::isolateEnvironment();
    if (platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);

    int status = 1;
    {
        BenchEngine engine;
        TestWindow window;
        auto* skin = new QWidget(&window);
        skin->setAutoFillBackground(true);
        skin->setPalette(QPalette(Qt::black));
        window.setCentralWidget(skin);
        window.statusBar()->setStyleSheet(QStringLiteral("QStatusBar{background:#121212;color:#E6E6E6;}"));
        engine.connect(&window);
        window.show();
        QApplication::processEvents();
        QWidget* shown = scenes().at(argv[1])(window, *skin, engine);
        engine.settle();
        QApplication::processEvents();
        const QPixmap picture = (shown ? shown : &window)->grab();
        status = picture.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
        if (status != 0)
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
    }
    return status;
}
