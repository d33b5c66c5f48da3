// A deck's colour overview drawn from the real peak scanner: a WAV loaded on
// deck 1 of the real engine, the engine's reports queued into the main
// window as the start-up connects them, and the song position view inside
// the window drawing once the scan has finished.
#include "engine_commands_fixture.h"

#include "audio/engine/types/audio_meta_types.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/songpos_view.h"

#include <QtTest/QTest>

namespace orvane::test::engine {
namespace {

// A stereo float WAV at the output rate: a loud tone for `loud` seconds,
// then silence for `quiet` seconds.
QString halfToneWav(const std::string& name, double loud, double quiet)
{
    const fs::path dir = fs::temp_directory_path() / "engine-commands";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    const auto loudFrames = std::int64_t(loud * kOutputRate);
    const auto frames = loudFrames + std::int64_t(quiet * kOutputRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, true}, std::uint64_t(frames) * 8);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        const float s = f < loudFrames ? 0.9f * float(std::sin(2.0 * M_PI * 441.0 * double(f) / kOutputRate)) : 0.0f;
        out.write(reinterpret_cast<const char*>(&s), 4);
        out.write(reinterpret_cast<const char*>(&s), 4);
    }
    return QString::fromStdString(path.string());
}

class SongposWindowTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        // The view connects itself to the one engine.
        dj::audio::BassControl::installInstance(engine.get());
        installed = true;
    }
    void TearDown() override
    {
        if (installed) {
            engine.release();
            dj::audio::BassControl::release();
        }
        EngineCommandsTest::TearDown();
    }
    // Wires `window` as the start-up does (actions queued into the engine,
    // its reports queued back) and puts deck 1's 200 x 40 overview in it.
    dj::view::songpos_view* deckOverview(dj::view::GUIView& window)
    {
        dj::registerVocabularyMetaTypes();
        dj::registerAudioMetaTypes();
        window.setObjectName(QStringLiteral("resizable_skin"));
        QObject::connect(&window, &dj::view::GUIView::send_ui_action, engine.get(),
                         &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
        QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &window,
                         &dj::view::GUIView::received_audio_property_changed, Qt::QueuedConnection);
        auto* view =
            new dj::view::songpos_view(&window, QStringLiteral("misc/d2_track_songpos;waveform_color;1;200;40;1000;"));
        view->resize(200, 40);
        return view;
    }
    bool installed = false;
};

TEST_F(SongposWindowTest, ScannedTrackDrawsTallColumnsForSoundAndLinesForSilence)
{
    dj::view::GUIView window;
    dj::view::songpos_view* view = deckOverview(window);
    bool finished = false;
    QObject::connect(&window, &dj::view::GUIView::send_audio_property_changed, &window,
                     [&](dj::AUDIOEnum property, int channel, const QVariant&) {
                         finished = finished || (property == dj::AUDIO_peak_scan_finished && channel == 1);
                     });

    load(1, halfToneWav("songpos-half.wav", 2.0, 2.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
    EXPECT_NEAR(view->length(), 4.0, 0.01);
    EXPECT_GT(view->drawCount(), 390);

    const QImage& bright = view->brightImage();
    auto lit = [&](int x, int y) { return qAlpha(bright.pixel(x, y)) != 0; };
    for (int x = 3; x < 97; ++x) {
        EXPECT_TRUE(lit(x, 12) && lit(x, 28)) << "column " << x << " is tall";
    }
    for (int x = 103; x < 198; ++x) {
        for (int y = 0; y < 40; ++y)
            EXPECT_EQ(lit(x, y), y == 19 || y == 20) << "column " << x << ", row " << y;
    }
}

// A click at three quarters of deck 1's overview moves the deck there.
TEST_F(SongposWindowTest, ClickOnTheOverviewSeeksTheDeck)
{
    dj::view::GUIView window;
    dj::view::songpos_view* view = deckOverview(window);

    load(1, halfToneWav("songpos-seek.wav", 4.0, 4.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->length() > 0.0; }, 30000));
    const double length = view->length();
    EXPECT_NEAR(length, 8.0, 0.01);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(engine->getDeckSecondPosition(1) - 0.75 * length) < 1.0; }, 120000))
        << engine->getDeckSecondPosition(1);
}

}  // namespace
}  // namespace orvane::test::engine
