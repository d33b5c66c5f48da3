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
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_limit_info.h"
#include "audio/engine/types/panel_info.h"
#include "support/test_environment.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/support/views_bench.h"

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

// A slider of the built-in skin at `place`, with a caption below it.
dj::view::slider_view* placedSlider(QWidget& skin, const QString& descriptor, QPoint place, const QString& text)
{
    auto* slider = new dj::view::slider_view(&skin, descriptor);
    slider->move(place);
    slider->show();
    caption(skin, text, {place.x() + slider->width() / 2 - 60, place.y() + slider->height() + 6, 120, 40});
    return slider;
}

QVariant audioProp(double position, bool last = false)
{
    dj::AudioProp prop;
    prop.uiValue = position;
    prop.pending = last;
    return QVariant::fromValue(prop);
}

// The built-in skin's knobs and faders, each set by the engine report of
// its property: the three band knobs of deck 1, the gain knob with its last
// position (the dimmed frame), an effect knob following its bank, the master
// knob, the pitch fader with pitch, range and bend and a shadow thumb, the
// level fader, the crossfader, a sampler knob of deck 2 and the effect-limit
// range slider.
QWidget* slidersScene(TestWindow&, QWidget& skin, BenchEngine& engine)
{
    const auto knob = [](const char* picture, const char* action, const char* channel, const char* value = "0") {
        return QStringLiteral("%1;29;400;up;%2;%3;%4;0;round;;;reset;")
            .arg(QLatin1String(picture), QLatin1String(action), QLatin1String(channel), QLatin1String(value));
    };
    const char* eq = "eq_pot/2d_equalizer_potentiometer_center";
    placedSlider(skin, knob(eq, "bass", "1"), {40, 40}, QStringLiteral("bass 0"));
    placedSlider(skin, knob(eq, "medium", "1"), {150, 40}, QStringLiteral("medium 16383"));
    placedSlider(skin, knob(eq, "high", "1"), {260, 40}, QStringLiteral("high 32766"));
    placedSlider(skin, knob("left_pot/2d_equalizer_potentiometer_left", "gain", "1"), {370, 40},
                 QStringLiteral("gain 9000, last 26000"));
    placedSlider(skin, knob("effect_pot/2d_effects_potentiometer_left", "set_effect_param1", "1", "1"), {480, 40},
                 QStringLiteral("effect slot 1: 24000"));
    placedSlider(skin, knob("master_pot/2d_master_potentiometer", "master_volume", "0"), {600, 30},
                 QStringLiteral("master 24000"));
    placedSlider(skin, knob(eq, "sample_volume", "2003"), {720, 40}, QStringLiteral("deck 2 slot 3: 24000"));

    placedSlider(
        skin,
        QStringLiteral("sliders/2d_track_pitch_slider;sliders/2d_track_pitch_slider_thumb;400;down;pitch;1;0;0;"
                       "vertical;;0 temporary;reset;"),
        {80, 170}, QStringLiteral("pitch 16383 + bend 5% of 10%, last 9000"));
    placedSlider(skin,
                 QStringLiteral("sliders/2d_level_slider;sliders/2d_level_slider_thumb;400;up;level;1;0;0;vertical;;0 "
                                "temporary;reset;"),
                 {230, 180}, QStringLiteral("level 24000"));
    placedSlider(skin,
                 QStringLiteral("sliders/2d_equalizer_crossfader_slider;sliders/2d_equalizer_crossfader_slider_thumb;"
                                "400;up;crossfader;0;0;0;horizontal;;0 temporary;reset;"),
                 {330, 220}, QStringLiteral("crossfader 12000"));
    placedSlider(skin,
                 QStringLiteral("sliders/2d_effects_potentiometer_line;sliders/"
                                "2d_effects_potentiometer_circle;400;up;set_limits_param1;1;1;0;"
                                "horizontal_double;;0 temporary;reset;"),
                 {560, 225}, QStringLiteral("limits 8000 .. 26000"));

    engine.report(dj::AUDIO_bass, 1, audioProp(0));
    engine.report(dj::AUDIO_medium, 1, audioProp(16383));
    engine.report(dj::AUDIO_high, 1, audioProp(32766));
    engine.report(dj::AUDIO_gain, 1, audioProp(9000));
    engine.report(dj::AUDIO_gain, 1, audioProp(26000, true));
    dj::AUDIOEffects bank;
    for (int e = 0; e < 3; ++e) {
        dj::AUDIOEffect effect;
        effect.params[0].uiValue = 8000.0 * (e + 1);
        bank.effects.append(effect);
    }
    bank.order = {2, 0, 1};
    engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(bank));
    engine.report(dj::AUDIO_master_volume, 0, audioProp(24000));
    dj::AUDIOSamples samples;
    for (int slot = 1; slot <= 4; ++slot) {
        dj::AUDIOSample sample;
        sample.volumeUi = 8000.0 * slot;
        samples.samples.append(sample);
    }
    engine.report(dj::AUDIO_samples, 2, QVariant::fromValue(samples));
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(2));
    engine.report(dj::AUDIO_pitch, 1, audioProp(16383));
    engine.report(dj::AUDIO_pitch_bend, 1, QVariant(0.05));
    engine.report(dj::AUDIO_pitch, 1, audioProp(9000, true));
    engine.report(dj::AUDIO_level, 1, audioProp(24000));
    engine.report(dj::AUDIO_crossfader, 0, audioProp(12000));
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(dj::AUDIOEffectLimitInfo{0, true, 8000, 1}));
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(dj::AUDIOEffectLimitInfo{0, false, 26000, 1}));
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

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> all = {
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
