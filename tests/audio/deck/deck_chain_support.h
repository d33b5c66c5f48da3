#pragma once
// A deck with its mixer chain built at 44.1 kHz and no outputs, the way the
// tests of loading and of the chain use it: tracks loaded from generated
// files, the deck mixer pulled offline in this thread (the stream callbacks
// run here), queued signals delivered on request.
#include "deck_on_track_support.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "platform/sound/sound.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvane::test::deck {

// The engine's record of a generated file: its path, a tempo and beat times.
inline dj::AUDIOTrackInfo trackRecord(const fs::path& file, float bpm = 120.0f, QVector<double> beats = {0.5, 1.0})
{
    dj::AUDIOTrackInfo info;
    info.mediaInfo.path = QString::fromStdString(file.string());
    info.mediaInfo.title = QStringLiteral("Generated");
    info.mediaInfo.bpm = bpm;
    info.beats = std::move(beats);
    info.gridValue = 4;
    info.gridOffset = 0.25;
    info.keyResults.key = 3;
    info.keyResults.keyStrength = 0.5f;
    info.loudness = -9999.0f;
    return info;
}

class ChainedDeck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(deck.init(kRate)); }

    // Loads `file` and waits until its ring buffer holds the first blocks.
    void load(const fs::path& file)
    {
        ASSERT_TRUE(deck.OpenStream(QString::fromStdString(file.string()), trackRecord(file)));
        settle(*deck.scratcher().getPlayBuffer());
    }
    // Pulls `frames` frames of the deck mixer in blocks of `block`.
    std::vector<float> pull(qint64 frames, qint64 block = 1024)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        pullInto(out, block);
        return out;
    }
    // The same into `out` (its size in frames), allocating nothing.
    void pullInto(std::vector<float>& out, qint64 block = 1024)
    {
        const qint64 frames = qint64(out.size() / 2);
        for (qint64 done = 0; done < frames;) {
            const qint64 n = std::min(block, frames - done);
            const std::int64_t got = snd::channelGetData(deck.deckMixerStream(), out.data() + 2 * done,
                                                         std::uint32_t(n * 8), snd::kDataFloat);
            if (got <= 0) {
                ADD_FAILURE() << "the deck mixer delivered " << got;
                break;
            }
            done += got / 8;
        }
    }
    // The same for a playing deck, at the pace of the decoder: before each
    // block the ring buffer is given time to decode the blocks ahead of the
    // read position, as it has in real time (pulled faster, the deck plays
    // the frames it lacks as silence). Gives the frames pulled.
    std::vector<float> pullPaced(qint64 frames)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        std::vector<float> chunk(std::size_t(dj::audio::BassCircularBuffer::kBlockFrames) * 2);
        for (qint64 done = 0; done < frames;) {
            const qint64 n = std::min(qint64(chunk.size() / 2), frames - done);
            chunk.resize(std::size_t(n) * 2);
            settle(*deck.scratcher().getPlayBuffer());
            pullInto(chunk);
            std::copy(chunk.begin(), chunk.end(), out.begin() + std::ptrdiff_t(done) * 2);
            done += n;
        }
        return out;
    }
    static void deliverQueued() { QCoreApplication::processEvents(); }

    TestDeck deck{1};
};

// A chained deck whose settings file starts empty and is removed afterwards
// (the sample slots read and write theirs there).
class FreshChainedDeck : public ChainedDeck {
protected:
    void SetUp() override
    {
        freshSettings();
        ChainedDeck::SetUp();
    }
    void TearDown() override { freshSettings(); }
    static void freshSettings()
    {
        dj::settings_manager::release();
        QFile::remove(dj::settings_manager::settings_file_path());
        dj::settings_manager::set_read_only(false);
    }
};

// A control value that sets a knob to `ui` on the UI scale (0..32766).
inline dj::control_value uiSet(double ui, bool takeover = false)
{
    dj::control_value value;
    value.kind = dj::VALUE_set;
    value.value = ui;
    value.takeover = takeover;
    return value;
}

// Counts the emissions of `code` in a log.
inline long countCode(const std::vector<DeckEmission>& log, int code, bool error = false)
{
    return std::count_if(log.begin(), log.end(),
                         [code, error](const DeckEmission& e) { return e.code == code && e.error == error; });
}

}  // namespace orvane::test::deck
