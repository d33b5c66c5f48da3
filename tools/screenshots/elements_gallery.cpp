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
#include "app/base/app_settings.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_limit_info.h"
#include "audio/engine/types/panel_info.h"
#include "dsp/analysis/waveform_files.h"
#include "support/test_environment.h"
#include "ui/elements/button_view.h"
#include "ui/elements/dropzone_view.h"
#include "ui/elements/logo_view.h"
#include "ui/elements/model_view_wiring.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/rename_cue_window.h"
#include "ui/elements/songpos_view.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/elements/rhythm_view.h"
#include "ui/elements/beat_strip.h"
#include "ui/support/model_skin.h"
#include "ui/support/views_bench.h"
#include "ui/elements/visual_view.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/visuals_source.h"
#include "library/db/cover_provider_thread.h"
#include "library/db/playlist_database.h"
#include "audio/engine/engine_controller.h"

#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/key_results.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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

// The real peak scanner over a generated 40 s WAV on deck 1's arrays; its
// reports, recorded in its thread, go through the window afterwards.
void scanDeckOne(BenchEngine& engine)
{
    namespace analysis = orvane::test::analysis;
    const auto path = QString::fromStdString(analysis::writeMusicWav("gallery-songpos.wav", 44100, 2, 40.0).string());
    dj::AUDIOLength length;
    length.length = 40.0;
    length.count = dj::audio::BassDetectPeaksThread::pointCount(length.length);
    length.peaks = dj::makeSharedArray<float>(std::size_t(length.count) * 2);
    length.averages = dj::makeSharedArray<float>(std::size_t(length.count));
    length.colours = dj::makeSharedArray<unsigned int>(std::size_t(length.count));
    length.path = path;
    std::mutex mutex;
    std::vector<std::pair<dj::AUDIOEnum, QVariant>> reports;
    dj::audio::BassDetectPeaksThread scanner(path, 1, length.peaks, length.averages, length.colours);
    QObject::connect(
        &scanner, &dj::audio::BassDetectPeaksThread::peak_detected, &scanner,
        [&](dj::AUDIOEnum property, int, QVariant value) {
            std::lock_guard lock(mutex);
            reports.emplace_back(property, value);
        },
        Qt::DirectConnection);
    engine.report(dj::AUDIO_track_loaded, 1, path);
    engine.report(dj::AUDIO_length, 1, QVariant::fromValue(length));
    scanner.start(QThread::LowestPriority);
    scanner.wait();
    for (const auto& [property, value] : reports)
        engine.report(property, 1, value);
}

// A ring lit to a quarter; deck 1's overview scanned from a WAV, played to
// 14 s, with a loop and three cue lines; a live-input deck's density plot
// from synthetic packets.
QWidget* songposScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    Q_UNUSED(window);
    auto* ring = new dj::view::songpos_view(&skin, QStringLiteral("wheel2/2d_track_wheel_position;circular;1;;;;"));
    ring->move(20, 30);
    ring->show();
    caption(skin, QStringLiteral("ring, deck 1: 50 s of 200 s"), {20, 8, 300, 18});

    auto* deck =
        new dj::view::songpos_view(&skin, QStringLiteral("misc/d2_track_songpos;waveform_color;1;560;60;1000;"));
    deck->setGeometry(220, 40, 560, 60);
    deck->show();
    caption(skin, QStringLiteral("deck 1: scanned WAV, played to 14 s, loop 24-28 s, cues"), {220, 18, 560, 18});
    scanDeckOne(engine);  // the load resets every view of deck 1
    ring->setLength(200.0);
    ring->setLitSteps(24);
    engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{24.0, 4.0, 8.0}));
    for (auto [number, seconds] : {std::pair{1, 2.0}, {2, 10.5}, {3, 31.0}}) {
        dj::AudioCue cue;
        cue.number = number;
        cue.seconds = seconds;
        deck->setCue(cue);
    }
    dj::AudioSongPos positions;
    positions.decks[0] = 14.0;
    positions.decks[1] = 20.0;
    deck->setPositions(positions);

    auto* live =
        new dj::view::songpos_view(&skin, QStringLiteral("misc/d2_track_songpos;waveform_color;100000;560;60;1000;"));
    live->setGeometry(220, 140, 560, 60);
    live->show();
    caption(skin, QStringLiteral("live input A: 24 s recorded, density plot"), {220, 118, 560, 18});
    dj::AUDIOLength ring30 = {};
    ring30.length = 300.0;
    ring30.count = 30000;
    ring30.peaks = dj::makeSharedArray<float>(std::size_t(ring30.count) * 2);
    ring30.averages = dj::makeSharedArray<float>(std::size_t(ring30.count));
    ring30.colours = dj::makeSharedArray<unsigned int>(std::size_t(ring30.count));
    for (int i = 0; i < 2400; ++i) {
        const double t = i * 0.01;
        const double beat = std::fmod(t, 0.5) < 0.08 ? 1.0 : 0.35;
        const unsigned int noise = (unsigned(i) * 2654435761u) >> 24;
        ring30.averages.data()[i] = float(beat * (0.55 + 0.45 * std::sin(t * 0.7)) * (0.6 + noise / 640.0));
        ring30.colours.data()[i] = t < 12.0 ? 0xff3c8cffu : 0xffff8c28u;
    }
    engine.report(dj::AUDIO_length, 100000, QVariant::fromValue(ring30));
    dj::AudioPeak peaks;
    peaks.position = 2400;
    peaks.length = 30000;
    engine.report(dj::AUDIO_peak_detected, 100000, QVariant::fromValue(peaks));
    live->setPositions(positions);

    // Two sample rings of deck 2 (200 s) with cues at 20, 100 and 150 s: red
    // discs with the one at 100 s hovered, and hot-cue markers with numbers.
    for (int i = 0; i < 2; ++i) {
        auto* cues = new dj::view::songpos_view(
            &skin, i == 0 ? QStringLiteral("test/ring;circular;2;;;;") : QStringLiteral("test/ringcue;circular;2;;;;"));
        cues->move(20 + 200 * i, 250);
        cues->show();
        caption(skin,
                i == 0 ? QStringLiteral("deck 2: cue discs, 2 hovered") : QStringLiteral("deck 2: hot-cue markers"),
                {20 + 200 * i, 228, 190, 18});
    }
    dj::AUDIOLength deck2;
    deck2.length = 200.0;
    engine.report(dj::AUDIO_length, 2, QVariant::fromValue(deck2));
    for (auto [number, seconds] : {std::pair{1, 20.0}, {2, 100.0}, {3, 150.0}})
        engine.report(dj::AUDIO_cue_set, 2, QVariant::fromValue(dj::AudioCue{QString(), number, seconds, 0, QString()}));
    engine.settle();
    for (auto* cues : skin.findChildren<dj::view::songpos_view*>()) {
        if (cues->channel() == 2 && cues->pos() == QPoint(20, 250))
            cues->update_over_cue(QPoint(93, 172));  // on the marker at 100 s
    }
    return nullptr;
}

// The cue rename window opened for a cue named Intro.
QWidget* renameScene(TestWindow& window, QWidget&, BenchEngine&)
{
    auto* rename = new dj::view::rename_cue_window(&window, QStringLiteral("Intro"));
    rename->show();
    return rename;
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

// Deck 1's track strip filled from the engine's reports (title, artist,
// remaining time, BPM, key, pitch) and the status line with a blinking
// device message.
QWidget* statusScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    Q_UNUSED(window);
    auto* board = new QWidget(&skin);
    board->setGeometry(20, 20, 860, 110);
    board->setAutoFillBackground(true);
    board->setPalette(QPalette(QColor(0x12, 0x12, 0x12)));
    textZone(*board, "0;1;0;%title;#66e2ff;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;300;18;0;0", {10, 10});
    textZone(*board, "0;1;0;%author;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;left;300;15;0;0", {10, 32});
    textZone(*board, "0;1;1;%Pleft ;#66e2ff;Arial,16,-1,5,50,0,0,0,0,0;1;1;right;110;25;0;0", {320, 10});
    textZone(*board, "0;1;0;%Pbpm BPM;#f0f0f0;Arial,12,-1,5,75,0,0,0,0,0;1;1;right;110;18;0;0", {440, 10});
    textZone(*board, "0;1;0;%key;#f0c040;Arial,12,-1,5,75,0,0,0,0,0;1;1;center;70;18;0;0", {560, 10});
    textZone(*board, "0;1;0;%pitch_percent;#f0f0f0;Arial,12,-1,5,50,0,0,0,0,0;1;1;right;80;18;0;0", {640, 10});
    textZone(*board, "0;default;1;%alert;#f0f0f0;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;840;15;0;0", {10, 80});
    engine.report(dj::AUDIO_track_loaded, 1, QStringLiteral("/music/around.mp3"));
    dj::AudioMediaInfo info;
    info.path = QStringLiteral("/music/around.mp3");
    info.fileName = QStringLiteral("around.mp3");
    info.title = QStringLiteral("Around The World (Radio Edit)");
    info.artist = QStringLiteral("Daft Punk");
    info.length = 223.4;
    engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    engine.report(dj::AUDIO_stretch_ratio, 1, QVariant(1.025));
    dj::AUDIOBPMResults tempo;
    tempo.bpm = 121.0;
    tempo.path = info.path;
    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(tempo));
    dj::AUDIOKeyResults key;
    key.key = 17;
    engine.report(dj::AUDIO_key_results, 1, QVariant::fromValue(key));
    dj::AudioSongPos pos;
    pos.decks[0] = 61.0;
    engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(pos));
    engine.error(dj::DJERROR_audio_device, 0,
                 QVariant::fromValue(dj::UIDJError{dj::DJERROR_audio_device,
                                                   QStringLiteral("The master output channel is missing"), 15, 0}));
    return board;
}

// A synthetic track of `seconds` at 128 BPM: each beat a decaying kick in
// low (blue) colours, off-beats brighter in higher (orange) colours.
dj::AUDIOLength galleryTrack(double seconds)
{
    dj::AUDIOLength length;
    length.length = seconds;
    length.count = int(seconds / 0.01) + 1;
    length.averages = dj::makeSharedArray<float>(std::size_t(length.count));
    length.colours = dj::makeSharedArray<unsigned int>(std::size_t(length.count));
    const double beat = 60.0 / 128.0;
    for (int i = 0; i < length.count; ++i) {
        const double t = i * 0.01;
        const double phase = std::fmod(t, beat) / beat;
        const double kick = std::exp(-phase * 6.0);
        const double hat = std::exp(-std::fabs(phase - 0.5) * 18.0);
        const double bar = 0.75 + 0.25 * std::sin(t * 0.9);
        length.averages.data()[i] =
            float(std::min(1.0, bar * (0.25 + 0.65 * kick + 0.35 * hat) + 0.04 * std::sin(i * 1.7)));
        const int low = int(255 * kick);
        const int high = int(255 * hat);
        const QColor colour(std::min(255, 40 + high), std::min(255, 60 + high / 2 + low / 4), std::min(255, 90 + low));
        length.colours.data()[i] = colour.rgba();
    }
    return length;
}

dj::AUDIOBPMResults galleryGrid(double seconds, double offset)
{
    dj::AUDIOBPMResults grid;
    grid.bpm = 128.0;
    for (double t = offset; t < seconds; t += 60.0 / 128.0)
        grid.beats.append(dj::BeatInfo{t, 128.0f, 1.0f});
    return grid;
}

// The two deck views of the live skin stacked: deck 1 plays inside a loop
// with two cues in sight, deck 2 a little further on at zoom 1.5. Each view
// has its pair of beat strips, deck 1's beats above it and deck 2's below,
// fed by the view while the decks are in sync (the skin's views never light
// them); under them a pair drawn lit, as a strip shows its highlight.
QWidget* rhythmScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    // The positions are the scene's: no animation frames read the engine's.
    dj::global_settings.smooth_animation = false;
    const QString font = QStringLiteral("MS Shell Dlg 2,9,-1,5,50,0,0,0,0,0");
    auto* deck1 =
        new dj::view::rhythm_view(&skin, QStringLiteral("misc/d2_track_rhythm;1;%1;#FFFFFF;color;;;").arg(font));
    auto* deck2 =
        new dj::view::rhythm_view(&skin, QStringLiteral("misc/d2_track_rhythm;2;%1;#FFFFFF;color;;;").arg(font));
    deck1->setGeometry(20, 30, 760, 150);
    deck2->setGeometry(20, 210, 760, 150);
    // Each view holds its own deck's track, loop and cues, and both decks'
    // positions, ratios and beat grids.
    const double seconds = 600.0;
    for (dj::view::rhythm_view* view : {deck1, deck2}) {
        view->scaleGlossMask();
        for (int deck = 0; deck < 2; ++deck)
            view->setDeckBeats(deck, galleryGrid(seconds, 0.05));
        view->setDeckPosition(0, 61.3);
        view->setDeckPosition(1, 184.7);
        view->setDeckRatio(1, 1.5);
        view->show();
    }
    deck1->setDeckLength(0, galleryTrack(seconds));
    deck1->setDeckLoop(0, dj::AUDIOLoop{60.05, 4 * 60.0 / 128.0, 4.0});
    deck1->setDeckCue(0, dj::AudioCue{QString(), 1, 59.2, 0, QStringLiteral("Intro")});
    deck1->setDeckCue(0, dj::AudioCue{QString(), 2, 63.8, 0, QStringLiteral("Drop")});
    deck2->setDeckLength(1, galleryTrack(seconds));
    deck2->setDeckCue(1, dj::AudioCue{QString(), 1, 186.0, 0, QStringLiteral("Break")});

    using dj::view::rhythm::cbg;
    auto strip = [&skin](const char* descriptor, int y) {
        auto* s = new cbg(&skin, QString::fromUtf8(descriptor));
        s->setGeometry(20, y, 760, 8);
        s->show();
        return s;
    };
    deck1->set_beat_strips(1, strip("misc/2d_song_beat_arrow_blue;1;0;#E6E6E6", 20),
                           strip("misc/2d_song_beat_arrow_blue;1;1;#0033CC", 182));
    deck2->set_beat_strips(2, strip("misc/2d_song_beat_arrow_blue;2;1;#CC0033", 200),
                           strip("misc/2d_song_beat_arrow_blue;2;0;#E6E6E6", 362));
    engine.report(dj::AUDIO_sync, 1, true);
    engine.report(dj::AUDIO_sync, 2, true);
    for (dj::view::rhythm_view* view : {deck1, deck2}) {
        view->draw_all_beats(1);
    }
    dj::AUDIOBPMResults lit = galleryGrid(seconds, 0.05);
    strip("misc/2d_song_beat_arrow_blue;1;0;#E6E6E6", 384)->draw_beats(lit, 61.3, 1.0, false, true);
    strip("misc/2d_song_beat_arrow_blue;2;1;#CC0033", 394)->draw_beats(lit, 184.7, 1.5, true, true);
    window.statusBar()->showMessage(QStringLiteral(
        "deck 1: loop of 4 beats, cues Intro, Drop; deck 2: ratio 1.5, cue Break; in sync; beat strips; lit pair"));
    return nullptr;
}

// Deck 2 plays, then the close action asks the quit question; the picture
// is the question as it shows, which is then answered Cancel.
QWidget* quitScene(TestWindow& window, QWidget&, BenchEngine& engine)
{
    auto* picture = new QLabel(&window, Qt::Window);
    orvane::test::views::answerNextModal([picture](QWidget* question) {
        QApplication::processEvents();
        picture->setPixmap(question->grab());
        picture->resize(picture->pixmap().size());
        orvane::test::views::pressButton(question, QStringLiteral("Cancel"));
    });
    engine.report(dj::AUDIO_play, 2, QVariant());
    window.receive_action(dj::ACTION_close, 0, dj::control_value());
    return picture;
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

// Two deck areas, each a logo over a drop zone (shown here by a frame and its
// descriptor). Deck 1 plays, and a file dropped on its zone is refused: the
// refusal the window relays shows in the alert line below.
QWidget* dropsScene(TestWindow&, QWidget& skin, BenchEngine& engine)
{
    std::vector<QWidget*> areas;
    for (int deck = 1; deck <= 2; ++deck) {
        auto* area = new QWidget(&skin);
        area->setGeometry(20 + (deck - 1) * 390, 20, 370, 200);
        area->setStyleSheet(QStringLiteral("background:#1a1a1a;"));
        auto* logo = new dj::view::logo_view(area, QStringLiteral("misc/orvane_skin_logo"));
        logo->move(133, 10);
        auto* frame = new QLabel(QStringLiteral("drop zone \"%1;%2\"").arg(deck).arg(19 + deck), area);
        frame->setGeometry(10, 50, 350, 140);
        frame->setAlignment(Qt::AlignCenter);
        frame->setStyleSheet(QStringLiteral("color:#E6E6E6;border:1px dashed #5a5a5a;font-size:14px;"));
        auto* zone = new dj::view::dropzone_view(area, QStringLiteral("%1;%2").arg(deck).arg(19 + deck));
        zone->setGeometry(10, 50, 350, 140);
        area->show();
        areas.push_back(frame);
    }
    // The status alert line, which shows the refusal the window relays.
    textZone(skin, "0;default;1;%alert;#f0f0f0;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;760;15;0;0", {20, 240});
    engine.report(dj::AUDIO_play, 1, QVariant());
    QTemporaryDir dir;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("track.wav")))});
    orvane::test::views::dragAndDrop(areas.front(), &data, QPoint(100, 60));
    engine.settle();
    return nullptr;
}

// The panel buttons of decks 1 and 2 (the built-in pictures), deck 2's
// panel menu open over its button where it was clicked, "Sampler" under the
// pointer. The picture is the window with the menu laid over it.
QWidget* menusScene(TestWindow& window, QWidget& skin, BenchEngine&)
{
    std::vector<dj::view::button_view*> buttons;
    for (const char* deck : {"A", "B"}) {
        const int channel = int(buttons.size()) + 1;
        auto* button = new dj::view::button_view(
            &skin, QStringLiteral("buttons/2d_song_%1_deck_o;%2;panel_select_menu;"
                                  "B_deck'%2|B_sampler'%2|B_arranger'%2|B_input'%2;;;;;;;;")
                       .arg(QLatin1String(deck))
                       .arg(channel));
        button->move(60 + 380 * (channel - 1), 60);
        button->show();
        caption(skin, QStringLiteral("deck %1 panels").arg(channel), {20 + 380 * (channel - 1), 112, 120, 24});
        buttons.push_back(button);
    }
    auto* picture = new QLabel(&window, Qt::Window);
    orvane::test::views::answerNextModal([&window, picture](QWidget* open) {
        auto* menu = qobject_cast<QMenu*>(open);
        for (QAction* entry : menu ? menu->actions() : QList<QAction*>())
            if (entry->text() == QLatin1String("&Sampler"))
                menu->setActiveAction(entry);
        QApplication::processEvents();
        QPixmap shot = window.grab();
        QPainter painter(&shot);
        painter.drawPixmap(window.mapFromGlobal(open->mapToGlobal(QPoint(0, 0))), open->grab());
        painter.end();
        picture->setPixmap(shot);
        picture->resize(shot.size());
        open->close();
    });
    dj::view::button_view* deck2 = buttons.back();
    QTest::mouseClick(deck2, Qt::LeftButton, {}, deck2->rect().center());
    return picture;
}

// The skin's visuals: deck 1 and 2 level meters at 0.62 and 0.35, the CPU and
// battery gauges at 0.3 and 0.8, the progress bar at 40 %, the deck 1
// recording-buffer bar at 0.25 and deck 2's empty one, the album art of deck
// 1 with a cover from the library (a disc) and deck 2's no-cover picture, and
// both step markers moved to step 3 by the arrow keys.
QWidget* visualsScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    const auto place = [&skin](const char* descriptor, QPoint at) {
        auto* view = new dj::view::visual_view(&skin, QString::fromLatin1(descriptor));
        view->move(at);
        view->show();
        return view;
    };
    place("visuals/2d_equalizer_slider;up;1;linear;level_left;0;vertical;;", {40, 40});
    place("visuals/2d_equalizer_slider;up;2;linear;level_left;0;vertical;;", {60, 40});
    place("visuals/2d_title_cpu_slider;up;default;linear;cpu;0;horizontal;;", {100, 40});
    place("visuals/2d_title_battery;up;default;linear;battery;0;horizontal;;", {170, 38});
    place(";up;default;linear;progress;1;horizontal;#121212;#3B3C38", {100, 80})->resize(300, 15);
    place(";up;1;linear;recording_buffer;0;horizontal;;", {100, 110})->resize(300, 15);
    place(";up;2;linear;recording_buffer;0;horizontal;;", {100, 135})->resize(300, 15);
    place("wheel2/2d_track_wheel_no_cover;;1;custom;album_art;0;;;", {440, 30});
    place("wheel2/2d_track_wheel_no_cover;;2;custom;album_art;0;;;", {600, 30});
    // Each deck's step marker in a row of its own (20 pixels a step from x 38).
    int row = 0;
    for (const char* deck : {"1", "2"}) {
        auto* steps = new QWidget(&skin);
        steps->setGeometry(20, 190 + 105 * row++, 400, 100);
        steps->setAutoFillBackground(true);
        steps->setPalette(QPalette(QColor(0x30, 0x30, 0x30)));
        steps->show();
        const QString descriptor =
            QStringLiteral("misc/arr_test;up;%1;custom;arranger_selected_position;0;horizontal;;")
                .arg(QLatin1String(deck));
        (new dj::view::visual_view(steps, descriptor))->show();
    }

    // A track with a cover picture beside it, known to the library; its load
    // resets the levels of deck 1's visuals, so it comes first.
    static QTemporaryDir folder;
    const QString track = folder.filePath(QStringLiteral("song.mp3"));
    QFile(track).open(QIODevice::WriteOnly);
    QImage cover(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < cover.height(); ++y) {
        for (int x = 0; x < cover.width(); ++x)
            cover.setPixel(x, y, qRgb(40 + x * 200 / 300, 60, 200 - y * 150 / 300));
    }
    cover.save(folder.filePath(QStringLiteral("Gallery.jpg")), "JPEG", 95);
    auto record = dj::dbase::TrackPtr::create(QFileInfo(track), false, false);
    record->setColumn(dj::dbase::COLUMN_album, QStringLiteral("Gallery"));
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    library->m_allTracksInsert(track, record);
    engine.report(dj::AUDIO_track_loaded, 1, QVariant(track));
    if (dj::dbase::CoverProviderThread* finder = library->coverThread())
        finder->wait();
    QApplication::processEvents();
    dj::VisualsSource meters;
    meters.cpuLoad = 0.3f;
    meters.battery = 0.8f;
    meters.leftLevels[0] = 0.62f;
    meters.leftLevels[1] = 0.35f;
    emit engine.engine()->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(meters));
    dj::AudioAnalyzeData analysis;
    analysis.state = 1;
    analysis.percent = 40.0f;
    engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    engine.report(dj::AUDIO_record_buffer_status, 1, QVariant::fromValue(dj::AUDIOCircularBufferStatus{0.25}));
    engine.report(dj::AUDIO_record_buffer_status, 2, QVariant::fromValue(dj::AUDIOCircularBufferStatus{0.0}));
    dj::control_value step;
    step.value = 3.0;
    engine.report(dj::AUDIO_arrow_pressed, 0, QVariant::fromValue(step));

    window.statusBar()->showMessage(QStringLiteral("meters 0.62 / 0.35, CPU 0.3, battery 0.8, progress 40 %, buffers "
                                                   "0.25 / 0, cover of deck 1, marker at step 3"));
    return nullptr;
}

// The song position and rhythm views built from the skin model under `hosts`,
// wired to the window: deck 1's overview scanned from a WAV and played to
// 14 s with a loop and three cues, the ring at that position, the rhythm
// view with both decks' beat grids in its own strips.
void playModelSongposRhythm(TestWindow& window, BenchEngine& engine, const std::vector<QWidget*>& hosts)
{
    std::vector<dj::view::songpos_view*> overviews;
    std::vector<dj::view::rhythm_view*> rhythms;
    for (QWidget* host : hosts) {
        for (auto* view : host->findChildren<dj::view::songpos_view*>()) {
            dj::view::connectModelView(view, &window);
            overviews.push_back(view);
        }
        for (auto* view : host->findChildren<dj::view::rhythm_view*>()) {
            dj::view::connectModelView(view, &window);
            rhythms.push_back(view);
        }
    }
    scanDeckOne(engine);
    dj::AUDIOLoop loop;
    loop.start = 22.0;
    loop.length = 4.0;
    engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(loop));
    for (int n = 1; n <= 3; ++n) {
        dj::AudioCue cue;
        cue.number = n;
        cue.seconds = 8.0 * n;
        engine.report(dj::AUDIO_cue_set, 1, QVariant::fromValue(cue));
    }
    engine.report(dj::AUDIO_play, 1, QVariant());
    engine.report(dj::AUDIO_length, 2, QVariant::fromValue(galleryTrack(40.0)));
    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(galleryGrid(40.0, 0.1)));
    engine.report(dj::AUDIO_bpm_results, 2, QVariant::fromValue(galleryGrid(40.0, 0.3)));
    dj::AudioSongPos positions;
    positions.decks[0] = 14.0;
    positions.decks[1] = 20.0;
    for (dj::view::songpos_view* view : overviews)
        view->received_audio_position_changed(dj::AUDIO_song_position, 1, QVariant::fromValue(positions));
    for (dj::view::rhythm_view* view : rhythms) {
        view->setDeckPosition(0, 14.0);
        view->setDeckPosition(1, 20.0);
        for (int deck = 0; deck < 2; ++deck) {
            if (dj::view::rhythm::cbg* strip = view->ownBeatStrip(deck)) {
                strip->show();  // made beside the view, after its host was shown
                auto grid = view->beats(deck);
                strip->draw_beats(grid, view->position(deck), view->zoom(), deck == 0, false);
            }
        }
        view->update();
    }
}

// The views built from the skin model (tests/ui/support/model_skin.h): the
// test's skin file read with the skin model's reader, its panel "deck1" with
// the captioned play button (checked), the knob (at 0.6), the fader (at
// 0.35), the text zone and the drop zone (a dashed frame drawn over it), the
// logo, the visuals of deck 1 (the length circles of a 150 s track with a
// loop from 30 s lasting 45 s, the loop's share of the segment ring, the
// level meter at 0.6 and the lit loop light), and the song position and
// rhythm views; at zoom 1 in the window on the left, scaled by 1.5 on the
// right.
QWidget* modelScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    static orvane::test::views::ModelSkin document(orvane::test::views::sampleModelSkin(
        orvane::test::views::sampleModelVisuals() + orvane::test::views::songposRhythmElements()));
    if (!document.loaded())
        return nullptr;
    document.publishDeckColours();
    window.resize(std::max(window.width(), 860), std::max(window.height(), 380));  // the rhythm view in sight
    auto* zoomed = new QWidget;
    zoomed->setAttribute(Qt::WA_DontShowOnScreen);
    zoomed->setAutoFillBackground(true);
    zoomed->setPalette(QPalette(Qt::black));
    zoomed->resize(1260, 560);  // the scaled visuals, song position and rhythm views in sight
    const auto setUp = [&window](QWidget* host, float zoom) {
        const std::vector<QWidget*> views = document.build(host);
        for (QWidget* view : views) {
            if (auto* button = qobject_cast<dj::view::button_view*>(view))
                button->setChecked(true);
            if (auto* slider = qobject_cast<dj::view::slider_view*>(view))
                slider->handle_audio_prop(slider->orientation() == dj::view::SLIDER_round ? 19660 : 11468, false);
            if (auto* drop = qobject_cast<dj::view::dropzone_view*>(view)) {
                auto* frame = new QLabel(QStringLiteral("drop zone"), drop->parentWidget());
                frame->setObjectName(QStringLiteral("drop frame"));
                frame->setGeometry(drop->geometry());
                frame->setAlignment(Qt::AlignCenter);
                frame->setStyleSheet(QStringLiteral("color:#9a9a9a;border:1px dashed #5a5a5a;"));
                frame->show();
            }
            if (qobject_cast<dj::view::visual_view*>(view))
                dj::view::connectModelView(view, &window);
            view->show();
        }
        emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
        for (QWidget* view : views)
            QMetaObject::invokeMethod(view, "resize_received", Q_ARG(float, zoom), Q_ARG(float, zoom));
        for (QWidget* view : views) {  // the drop frames follow their zones
            if (auto* drop = qobject_cast<dj::view::dropzone_view*>(view)) {
                if (auto* frame = drop->parentWidget()->findChild<QLabel*>(QStringLiteral("drop frame")))
                    frame->setGeometry(drop->geometry());
            }
        }
    };
    setUp(&skin, 1.0f);
    setUp(zoomed, 1.5f);
    dj::AUDIOLength track;
    track.length = 150.0;
    engine.report(dj::AUDIO_length, 1, QVariant::fromValue(track));
    engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{30.0, 45.0, 16.0}));
    dj::VisualsSource meters;
    meters.leftLevels[0] = 0.6f;
    meters.rightLevels[0] = 0.6f;
    emit engine.engine()->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(meters));
    engine.settle();
    playModelSongposRhythm(window, engine, {&skin, zoomed});
    QApplication::processEvents();
    const QPixmap left = window.grab();
    const QPixmap right = zoomed->grab();
    QPixmap both(left.width() + right.width() + 10, std::max(left.height(), right.height()) + 24);
    both.fill(QColor(40, 40, 40));
    QPainter painter(&both);
    painter.drawPixmap(0, 24, left);
    painter.drawPixmap(left.width() + 10, 24, right);
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(QRect(0, 0, left.width(), 24), Qt::AlignCenter, QStringLiteral("zoom 1"));
    painter.drawText(QRect(left.width() + 10, 0, right.width(), 24), Qt::AlignCenter, QStringLiteral("zoom 1.5"));
    painter.end();
    auto* picture = new QLabel;
    picture->setPixmap(both);
    picture->resize(both.size());
    return picture;
}

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> all = {
        {"buttons", buttonsScene},
        {"drops", dropsScene},
        {"panels", panelsScene},
        {"songpos", songposScene},
        {"quit", quitScene},
        {"rename", renameScene},
        {"sliders", slidersScene},
        {"text", textScene},
        {"status", statusScene},
        {"rhythm", rhythmScene},
        {"menus", menusScene},
        {"model", modelScene},
        {"visuals", visualsScene},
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
    orvane::test::isolateEnvironmentKeepingPlatform();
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
