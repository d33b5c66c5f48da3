#pragma once
// Views with the real engine: the engine commands' fixture (two real decks on
// the no-sound output, the library over the test's home), installed as the
// one engine, and the bench's window wired to it as the start-up wires them.
// The engine runs in its own thread; the test waits for its reports to come
// back through the window.
//
//   class MyTest : public orvane::test::views::RealEngineViewsTest {};
//   auto* view = new dj::view::some_view(window.get(), "descriptor");
//   ASSERT_TRUE(waitForReport(dj::AUDIO_track_loaded, 1));
#include "audio/engine/commands/engine_commands_fixture.h"
#include "audio/engine/types/audio_meta_types.h"
#include "platform/sound/file_fixtures.h"
#include "ui/support/views_bench.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

namespace orvane::test::views {

class RealEngineViewsTest : public engine::EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        dj::registerVocabularyMetaTypes();
        dj::registerAudioMetaTypes();
        // Views that look the engine up find this one.
        dj::audio::BassControl::installInstance(engine.get());
        installed = true;
        window = std::make_unique<TestWindow>();
        wireWindow(window.get(), engine.get());
    }
    void TearDown() override
    {
        window.reset();
        if (installed) {
            engine.release();
            dj::audio::BassControl::release();
        }
        EngineCommandsTest::TearDown();
    }

    // Waits until the window has relayed `property` on `channel` (the
    // engine's report, queued back into the GUI thread).
    bool waitForReport(dj::AUDIOEnum property, int channel, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return reportCount(property, channel) > 0; }, timeoutMs);
    }
    long reportCount(dj::AUDIOEnum property, int channel) const
    {
        const auto& relayed = window->relayedProperties;
        return std::count_if(relayed.begin(), relayed.end(),
                             [&](const TestWindow::Relayed& r) { return r.code == property && r.channel == channel; });
    }
    // A stereo 16-bit WAV of `seconds` in the test's folder.
    QString wavFile(const QString& name, double seconds = 2.0)
    {
        const QString path = files.filePath(name);
        orvane::test::sound::writeWav16(path.toStdString(), 2, std::int64_t(seconds * engine::kOutputRate),
                                        orvane::test::sound::rampSample, engine::kOutputRate);
        return path;
    }

    std::unique_ptr<TestWindow> window;
    QTemporaryDir files;
    bool installed = false;
};

}  // namespace orvane::test::views
