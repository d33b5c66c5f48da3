// The levels a DJ meets in the started program: a sine file on deck 1,
// loaded and played through the engine's command entry, heard on the master
// route's no-sound output (paced by a manual clock and captured) and in a
// master recording. One table holds every stage from the file to the
// output: the deck's gain (its default, as autogain leaves it for a track
// not yet analysed), the volume fader's straight law, the crossfader's Mix
// curve, the master volume, the master stage's fixed boost and its limiter;
// the recording takes the mix before the master stage. The settings window
// closed with Ok leaves the crossfader's B end silent for deck 1.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "app/core/settings_window.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/recorder_stream.h"
#include "e2e/capture_meter.h"
#include "library/db/covers/cover_image_manager.h"
#include "e2e/sine_file.h"
#include "platform/sound/encode_test_support.h"
#include "support/scripted_modals.h"
#include "support/test_environment.h"
#include "ui/elements/slider_view.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvane::test::controller {
namespace {

constexpr double kToneHz = 440.0;
constexpr double kTonePeakDbfs = -6.0;
constexpr int kTrackSeconds = 60;
constexpr double kToleranceDb = 0.2;
constexpr double kSilentDbfs = -90.0;
constexpr int kUiTop = 32766;
constexpr int kUiCentre = 16383;

// The stages' figures, in dB.
const double kFileRmsDbfs = kTonePeakDbfs - 10.0 * std::log10(2.0);  // a sine's RMS is its peak / sqrt 2
constexpr double kGainDefaultDb = -7.2361;
constexpr double kGainTopDb = 4.7639;
constexpr double kGainBottomDb = -19.2361;
const double kFaderHalfDb = 20.0 * std::log10(0.5);
const double kMasterBoostDb = 20.0 * std::log10(double(dj::audio::AudioMixer::kPlusThreeDb));
const double kMasterHalfDb = 20.0 * std::log10(0.5);
constexpr double kLimiterCeilingDbfs = -0.1;

// The Mix curve of deck A at a crossfader position (0..100): full level to
// 60, silent from 83, a straight line of attenuation between.
double mixCurveADb(double position)
{
    const double attenuation = std::clamp((position - 60.0) / (83.0 - 60.0), 0.0, 1.0);
    return 20.0 * std::log10(1.0 - attenuation);
}

dj::control_value setTo(double ui)
{
    dj::control_value v;
    v.kind = dj::VALUE_set;
    v.value = ui;
    return v;
}

class MixerLevels : public NoSoundOutputTest {
protected:
    void SetUp() override
    {
        NoSoundOutputTest::SetUp();
        // The cover cache outlives the controller: each start's library
        // reads covers on a thread of its own.
        dj::CoverImageManager::getInstance()->resetForTests();
    }

    void inEngine(const std::function<void()>& f)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(engine, f, Qt::BlockingQueuedConnection));
    }
    // A command from the main window; it has reached the engine on return.
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        emit window->send_ui_action(action, channel, value);
        inEngine([] {});
    }
    // The controller started, the master route found on the no-sound
    // output, the sine file loaded on deck 1 and playing.
    void startPlaying()
    {
        window = start();
        ASSERT_TRUE(window);
        engine = dj::audio::BassControl::instance();
        findMaster();
        // A file of its own per test: the library keeps what an earlier
        // test's analysis found, and autogain would apply that loudness.
        const QString name = QStringLiteral("levels-sine-%1.wav")
                                 .arg(QString::fromLatin1(
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        const QString path = QDir(isolatedRoot()).filePath(name);
        ASSERT_TRUE(e2e::writeSineWav(path, kToneHz, kTonePeakDbfs, kTrackSeconds));
        dj::control_value load;
        load.text = path;
        command(dj::ACTION_load, 1, load);
        dj::audio::BassCircularBuffer* ring = nullptr;
        inEngine([&] {
            deck = dynamic_cast<dj::audio::BassStream*>(engine->getDeck(1));
            ASSERT_TRUE(deck);
            ring = deck->scratcher().getPlayBuffer();
        });
        ASSERT_TRUE(ring) << "deck 1 loaded no track";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ring->counters().passes >= 2; }, 120000));
        command(dj::ACTION_play, 1);
        bool playing = false;
        inEngine([&] { playing = deck->isPlaying(); });
        ASSERT_TRUE(playing);
    }
    void findMaster()
    {
        device = -1;
        inEngine([&] {
            for (const dj::audio::AudioMixer* mixer : engine->outputMixers())
                if (mixer->route().type == dj::audio::AudioElement_Master && mixer->route().device && device < 0)
                    device = mixer->route().device->index();
        });
        ASSERT_GE(device, 0) << "no master route";
        snd::OutputInfo output;
        ASSERT_TRUE(snd::deviceGetOutputInfo(device, output));
        channels = output.outputChannels;
        rate = output.rate;
        ASSERT_GT(channels, 0);
        ASSERT_GT(rate, 0);
    }
    // Lets `ms` of audio play on the master output, in 100 ms grants.
    void grant(int ms) { grantOutput(ms, rate); }
    // The master output over half a second, after 300 ms for the ramps and
    // the limiter to settle.
    e2e::Hearing heard()
    {
        grant(300);
        EXPECT_TRUE(snd::deviceCaptureStart(device, std::size_t(rate)));
        grant(500);
        const std::vector<float> samples = snd::deviceCaptureTake(device);
        EXPECT_EQ(samples.size(), std::size_t(rate / 2 * channels));
        return e2e::hear(samples, channels, rate, samples.size());
    }
    // The mixer as the program starts it: fader at 50, gain at its default,
    // crossfader in the middle, master volume 1.
    void startingMixer()
    {
        command(dj::ACTION_level, 1, setTo(kUiCentre));
        command(dj::ACTION_gain, 1, setTo(kUiCentre));
        command(dj::ACTION_crossfader, 0, setTo(kUiCentre));
        command(dj::ACTION_master_volume, 0, setTo(kUiTop));
    }
    bool recorderRunning()
    {
        bool running = false;
        inEngine([&] { running = engine->recorder().isThreadRunning(); });
        return running;
    }
    // One second of the master recorded; the recording's samples (stereo).
    std::vector<float> recordASecond()
    {
        command(dj::ACTION_record, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorderRunning(); }, 120000));
        grant(1000);
        // The stop writes what the recorder's ring still holds.
        command(dj::ACTION_record, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorderRunning(); }, 120000));
        QStringList files;
        inEngine([&] { files = engine->recorder().recordedFiles(); });
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        const auto raw = orvane::test::sound::decodeWithFfmpeg(files.first().toStdString(), "f32le");
        std::vector<float> samples(raw.size() / 4);
        std::memcpy(samples.data(), raw.data(), samples.size() * 4);
        return samples;
    }

    dj::view::resizable_skin_view* window = nullptr;
    dj::audio::BassControl* engine = nullptr;
    dj::audio::BassStream* deck = nullptr;
    int device = -1;
    int channels = 2;
    int rate = 44100;
};

struct Setting {
    dj::UIActionEnum action;
    int channel;
    double ui;
};

struct Stage {
    const char* what;
    std::vector<Setting> settings;  // after the starting mixer
    double gainDb;                  // output RMS over the file's RMS
};

TEST_F(MixerLevels, EveryStageFromTheFileToTheMasterOutputAndTheRecording)
{
    startPlaying();
    double gain = 0.0;
    inEngine([&] { gain = deck->getGain(); });
    EXPECT_NEAR(gain, kGainDefaultDb, 1e-4) << "autogain leaves an unanalysed track at the gain's default";

    const double crossfaderThreeQuarters = 100.0 * 24575 / kUiTop;
    const std::vector<Stage> stages{
        {"as started", {}, kGainDefaultDb + kFaderHalfDb + kMasterBoostDb},
        {"fader at the top", {{dj::ACTION_level, 1, kUiTop}}, kGainDefaultDb + kMasterBoostDb},
        {"gain at its top", {{dj::ACTION_gain, 1, kUiTop}}, kGainTopDb + kFaderHalfDb + kMasterBoostDb},
        {"gain at its bottom", {{dj::ACTION_gain, 1, 0}}, kGainBottomDb + kFaderHalfDb + kMasterBoostDb},
        {"crossfader at the A end", {{dj::ACTION_crossfader, 0, 0}}, kGainDefaultDb + kFaderHalfDb + kMasterBoostDb},
        {"crossfader three quarters to B",
         {{dj::ACTION_crossfader, 0, 24575}},
         kGainDefaultDb + kFaderHalfDb + mixCurveADb(crossfaderThreeQuarters) + kMasterBoostDb},
        {"master volume at half",
         {{dj::ACTION_master_volume, 0, kUiCentre}},
         kGainDefaultDb + kFaderHalfDb + kMasterHalfDb + kMasterBoostDb},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        startingMixer();
        for (const Setting& s : stage.settings)
            command(s.action, s.channel, setTo(s.ui));
        const e2e::Hearing h = heard();
        EXPECT_NEAR(h.rmsDbfs - kFileRmsDbfs, stage.gainDb, kToleranceDb);
        EXPECT_NEAR(h.frequencyHz, kToneHz, 1.0);
        std::printf("%-32s output %7.2f dBFS RMS, %7.2f dBFS peak: %+6.2f dB from the file (expected %+6.2f)\n",
                    stage.what, h.rmsDbfs, h.peakDbfs, h.rmsDbfs - kFileRmsDbfs, stage.gainDb);
    }

    {
        SCOPED_TRACE("crossfader at the B end");
        startingMixer();
        command(dj::ACTION_crossfader, 0, setTo(kUiTop));
        const e2e::Hearing h = heard();
        EXPECT_LT(h.rmsDbfs, kSilentDbfs);
        std::printf("%-32s output %7.2f dBFS RMS\n", "crossfader at the B end", h.rmsDbfs);
    }
    {
        // +1.8 dBFS of peak before the limiter: it holds the peaks at its
        // threshold.
        SCOPED_TRACE("limiter");
        startingMixer();
        command(dj::ACTION_gain, 1, setTo(kUiTop));
        command(dj::ACTION_level, 1, setTo(kUiTop));
        const e2e::Hearing h = heard();
        EXPECT_NEAR(h.peakDbfs, kLimiterCeilingDbfs, kToleranceDb);
        std::printf("%-32s output %7.2f dBFS RMS, %7.2f dBFS peak (%+.2f dBFS before the limiter)\n",
                    "gain and fader at the top", h.rmsDbfs, h.peakDbfs,
                    kTonePeakDbfs + kGainTopDb + kMasterBoostDb);
    }
    {
        // The recording takes the mix before the master stage: neither the
        // master volume nor the boost reaches it.
        SCOPED_TRACE("recording");
        orvane::test::ScriptedModals dialog(
            {orvane::test::ScriptedModals::clickButton("dj::audio::Encoding_options", QStringLiteral("Save"))});
        startingMixer();
        command(dj::ACTION_master_volume, 0, setTo(kUiCentre));
        grant(300);
        const std::vector<float> recorded = recordASecond();
        ASSERT_GE(recorded.size(), std::size_t(rate));
        const e2e::Hearing h = e2e::hear(recorded, 2, rate, std::size_t(rate / 2));
        EXPECT_NEAR(h.rmsDbfs - kFileRmsDbfs, kGainDefaultDb + kFaderHalfDb, kToleranceDb);
        std::printf("%-32s recording %7.2f dBFS RMS, %7.2f dBFS peak: %+6.2f dB from the file\n",
                    "recorded, master volume at half", h.rmsDbfs, h.peakDbfs, h.rmsDbfs - kFileRmsDbfs);
    }
}

// The settings window shown while deck 1 stands and closed with Ok; deck 1
// plays again and the crossfader's thumb goes to its B end, where the Mix
// curve silences deck 1, and back to the middle.
TEST_F(MixerLevels, OkInTheSettingsWindowThenTheCrossfaderAtBSilencesDeckOne)
{
    startPlaying();
    const double middle = heard().rmsDbfs;
    EXPECT_NEAR(middle - kFileRmsDbfs, kGainDefaultDb + kFaderHalfDb + kMasterBoostDb, kToleranceDb);

    command(dj::ACTION_pause, 1);
    store()->show_settings_window(true);
    auto* settings = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QTest::mouseClick(settings->ok_button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->isVisible(); }, 120000));
    findMaster();
    command(dj::ACTION_play, 1);
    EXPECT_NEAR(heard().rmsDbfs, middle, kToleranceDb) << "deck 1 plays again in the middle";

    const QList<QWidget*> hosts = window->findChildren<QWidget*>(QStringLiteral("equalizer_widget"));
    ASSERT_EQ(hosts.size(), 1);
    auto* crossfader = hosts.first()->findChild<dj::view::slider_view*>(QStringLiteral("crossfader"));
    ASSERT_TRUE(crossfader);
    crossfader->setValue(crossfader->maximum());
    float position = 0.0f;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            inEngine([&] { position = engine->getCrossfader(); });
            return position >= 100.0f;
        },
        120000));
    const e2e::Hearing atB = heard();
    std::printf("middle %.2f dBFS, B end %.2f dBFS\n", middle, atB.rmsDbfs);
    EXPECT_LT(atB.rmsDbfs, kSilentDbfs);

    crossfader->setValue((crossfader->minimum() + crossfader->maximum()) / 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            inEngine([&] { position = engine->getCrossfader(); });
            return std::abs(position - 50.0f) < 0.01f;
        },
        120000));
    EXPECT_NEAR(heard().rmsDbfs, middle, kToleranceDb);
}

}  // namespace
}  // namespace orvane::test::controller
