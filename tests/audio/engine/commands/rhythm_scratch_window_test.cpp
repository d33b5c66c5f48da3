// Scratching a deck by dragging its rhythm view: a WAV written here is loaded
// paused on deck 1 of the real engine on the no-sound output; the view sits in
// a main window wired to the engine as the start-up does, and a mouse drag on
// it moves the deck one way, the other way, and lets it go.
#include "engine_commands_fixture.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_meta_types.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/rhythm_view.h"

#include <QtTest/QTest>

namespace orvane::test::engine {
namespace {

// A stereo float WAV of a 441 Hz tone at the output rate.
QString toneWav(const std::string& name, double seconds)
{
    const fs::path dir = fs::temp_directory_path() / "engine-commands";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    const auto frames = std::int64_t(seconds * kOutputRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, true}, std::uint64_t(frames) * 8);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        const float s = 0.5f * float(std::sin(2.0 * M_PI * 441.0 * double(f) / kOutputRate));
        out.write(reinterpret_cast<const char*>(&s), 4);
        out.write(reinterpret_cast<const char*>(&s), 4);
    }
    return QString::fromStdString(path.string());
}

class RhythmScratchWindowTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        dj::global_settings.smooth_animation = false;  // positions from the engine's reports
        dj::audio::BassControl::installInstance(engine.get());
        installed = true;
    }
    void TearDown() override
    {
        dj::global_settings.smooth_animation = true;
        if (installed) {
            engine.release();
            dj::audio::BassControl::release();
        }
        EngineCommandsTest::TearDown();
    }
    // A drag from `from` by `steps` moves of `dx` pixels each, the output
    // rendered after each move; the button stays down.
    void drag(QWidget* view, QPoint& at, int dx, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            at += QPoint(dx, 0);
            QTest::mouseMove(view, at);
            QCoreApplication::processEvents();
            inEngine([] {});  // the queued scratch has run
            render(4410);
        }
    }
    bool scratching()
    {
        return onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isJogScratching(); });
    }
    bool installed = false;
};

TEST_F(RhythmScratchWindowTest, DragMovesThePausedDeckBothWaysAndTheReleaseLetsItGo)
{
    dj::registerVocabularyMetaTypes();
    dj::registerAudioMetaTypes();
    dj::view::GUIView window;
    window.setObjectName(QStringLiteral("resizable_skin"));
    QObject::connect(&window, &dj::view::GUIView::send_ui_action, engine.get(),
                     &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &window,
                     &dj::view::GUIView::received_audio_property_changed, Qt::QueuedConnection);
    auto* view = new dj::view::rhythm_view(&window, QStringLiteral("misc/d2_track_rhythm;1;;#FFFFFF;color"));
    view->resize(400, 60);

    load(1, toneWav("rhythm-scratch.wav", 8.0));
    placeAt(1, 4.0);
    render(4410);
    ASSERT_FALSE(playing(1));
    const double start = engine->getDeckSecondPosition(1);
    ASSERT_NEAR(start, 4.0, 0.01);

    QPoint at(200, 30);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    drag(view, at, -10, 6);  // to the left: forward
    const double forward = engine->getDeckSecondPosition(1);
    EXPECT_GT(forward, start + 0.01);
    EXPECT_TRUE(scratching());

    drag(view, at, +10, 12);  // to the right: back, past the start
    const double back = engine->getDeckSecondPosition(1);
    EXPECT_LT(back, forward - 0.01);
    EXPECT_LT(back, start);

    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    inEngine([] {});
    render(4410 * 4);
    EXPECT_FALSE(scratching());
    EXPECT_FALSE(playing(1));
}

}  // namespace
}  // namespace orvane::test::engine
