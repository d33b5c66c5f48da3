// Saves a picture of sample element views in a "resizable_skin" window, one
// scene at a time, with the engine of the views' test bench installed:
//
//   orvane_elements_gallery <scene> <output.png>
//
// Each scene builds its views, emits a fixed script of engine reports into
// the window (positions on the engine's position signal) and saves the
// window with grab(), or the modal box or menu it opens. Scenes: panels,
// quit.
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" orvane_elements_gallery panels panels.png
// Settings live in a temporary folder that is removed at exit.
#include "audio/engine/types/panel_info.h"
#include "support/test_environment.h"
#include "ui/elements/panel_view.h"
#include "ui/support/views_bench.h"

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

const std::map<std::string, Scene>& scenes()
{
    static const std::map<std::string, Scene> all = {
        {"panels", panelsScene},
        {"quit", quitScene},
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
