// Saves a picture of sample element views in a "resizable_skin" window, one
// scene at a time, with the engine of the views' test bench installed:
//
//   orvane_elements_gallery <scene> <output.png>
//
// Each scene builds its views, emits a fixed script of engine reports into
// the window (positions on the engine's position signal) and saves the
// window with grab(), or the modal box or menu it opens. Scenes: panels,
// rhythm.
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_elements_gallery panels panels.png
// Settings live in a temporary folder that is removed at exit.
#include "audio/engine/types/panel_info.h"
#include "support/test_environment.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/rhythm_view.h"
#include "ui/support/views_bench.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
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
// with two cues in sight, deck 2 a little further on at zoom 1.5.
QWidget* rhythmScene(TestWindow& window, QWidget& skin, BenchEngine& engine)
{
    Q_UNUSED(engine);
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
    window.statusBar()->showMessage(
        QStringLiteral("deck 1: a loop of 4 beats, cues Intro and Drop; deck 2: stretch ratio 1.5, cue Break"));
    return nullptr;
}

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> all = {
        {"panels", panelsScene},
        {"rhythm", rhythmScene},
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
