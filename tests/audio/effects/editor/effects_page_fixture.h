#pragma once
// The effects editor's tests: the pane builder installed for the test, a
// master effect list read from a test document, and per-deck copies made in a
// second thread that stands in for the engine thread.
#include "app/base/settings_test_support.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/effects_pane_builder.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_bit_crush.h"

#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvane::test {

class EffectsEditorTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        QApplication::setStyle(QStringLiteral("Fusion"));
        dj::audio::EffectsPaneBuilder::install();
        engineProbe.moveToThread(&engine);
        engine.start();
    }
    void TearDown() override
    {
        dropCopies();
        engine.quit();
        engine.wait();
        dj::audio::setPaneBuilder(nullptr);
        SettingsStoreTest::TearDown();
    }

    // The master list of a document with effects of these names.
    std::unique_ptr<dj::audio::EffectConfig> configWith(const QStringList& names)
    {
        QByteArray xml = "<effects>";
        for (const QString& name : names)
            xml += "<effect name=\"" + name.toUtf8() + "\"/>";
        xml += "</effects>";
        const QString path = dir.filePath(QStringLiteral("fx.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        return std::make_unique<dj::audio::EffectConfig>(path);
    }

    // A bit crusher master with its pane built.
    static dj::audio::FxFilterBitCrush* bitCrushWithPane()
    {
        auto* filter = new dj::audio::FxFilterBitCrush(44100.f, 2);
        filter->GetSettingsUi(nullptr);
        return filter;
    }

    // A per-deck copy of `master`, made in the engine thread.
    dj::audio::CAudioEffectChain* copyInEngine(dj::audio::CAudioEffectChain* master)
    {
        dj::audio::CAudioEffectChain* copy = nullptr;
        QObject probe;
        probe.moveToThread(&engine);
        QMetaObject::invokeMethod(
            &probe, [&] { copy = new dj::audio::CAudioEffectChain(master, 1000); }, Qt::BlockingQueuedConnection);
        copies.push_back(copy);
        return copy;
    }

    // Runs what was queued for the engine thread.
    void drainEngine()
    {
        QObject probe;
        probe.moveToThread(&engine);
        QMetaObject::invokeMethod(&probe, [] {}, Qt::BlockingQueuedConnection);
    }

    // Keeps the engine thread busy until releaseEngine(): what is queued for
    // it meanwhile (a copy's notices) waits.
    void holdEngine()
    {
        QMetaObject::invokeMethod(&engineProbe, [this] {
            held.release();
            resume.acquire();
        });
        held.acquire();
    }
    // Lets the engine thread run what was queued while it was held.
    void releaseEngine()
    {
        resume.release();
        drainEngine();
    }

    // The copies go in the engine thread, as the decks drop theirs.
    void dropCopies()
    {
        if (copies.empty())
            return;
        QObject probe;
        probe.moveToThread(&engine);
        QMetaObject::invokeMethod(
            &probe, [this] {
                for (auto* copy : copies)
                    delete copy;
            },
            Qt::BlockingQueuedConnection);
        copies.clear();
    }

    QTemporaryDir dir;
    QThread engine;
    QObject engineProbe;  // lives in the engine thread
    QSemaphore held;
    QSemaphore resume;
    std::vector<dj::audio::CAudioEffectChain*> copies;
};

} // namespace orvane::test
