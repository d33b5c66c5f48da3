#pragma once
// The sequencer and its pads on the test's own mixers: generated pad files, a
// thread-safe log of what the sequencer reports (it reports from its own
// thread too), ticks delivered into the sequencer's thread the way the tempo
// clock's queued signal delivers them, and offline pulls of a mixer.
#include "deck_stream_test_support.h"
#include "deck_test_support.h"

#include "audio/deck/arranger_deck.h"
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_meta_types.h"
#include "platform/sound/sound.h"

#include <QtCore/QMetaObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test::deck {

constexpr int kSeqRate = 44100;

// A click: `loud` frames at `level` on both channels, then silence, `frames` in all.
inline fs::path clickWav(const std::string& name, std::int64_t frames, std::int64_t loud = 64, float level = 0.8f,
                         int rate = kSeqRate)
{
    return writeWav(
        name, 2, frames, [=](std::int64_t f, int) { return f < loud ? level : 0.0f; }, rate);
}

// A report of the sequencer or a pad, shaped like the deck's.
using SequencerReport = DeckEmission;

// What a sequencer or pad emits, from any thread, in order.
class SequencerLog {
public:
    template <typename Emitter>
    explicit SequencerLog(Emitter* emitter)
    {
        if constexpr (std::is_same_v<Emitter, dj::audio::ArrangerDeck>)
            m_property = QObject::connect(
                emitter, &Emitter::arranger_property_changed, emitter,
                [this](dj::AUDIOEnum c, int ch, QVariant v) {
                    add({c, ch, v, false});
                },
                Qt::DirectConnection);
        else
            m_property = QObject::connect(
                emitter, &Emitter::sample_property_changed, emitter,
                [this](dj::AUDIOEnum c, int ch, QVariant v) {
                    add({c, ch, v, false});
                },
                Qt::DirectConnection);
        m_error = QObject::connect(
            emitter, &Emitter::sample_error, emitter,
            [this](dj::DJErrorEnum c, int ch, QVariant v) {
                add({c, ch, v, true});
            },
            Qt::DirectConnection);
    }
    ~SequencerLog()
    {
        QObject::disconnect(m_property);
        QObject::disconnect(m_error);
    }
    SequencerLog(const SequencerLog&) = delete;
    SequencerLog& operator=(const SequencerLog&) = delete;

    std::vector<SequencerReport> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_reports, {});
    }

private:
    void add(SequencerReport r)
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(r));
    }
    std::mutex m_mutex;
    std::vector<SequencerReport> m_reports;
    QMetaObject::Connection m_property;
    QMetaObject::Connection m_error;
};

// Runs `f` in the sequencer's thread and waits until it has run: everything
// queued to the sequencer before it has been delivered by then.
template <typename F>
void inSequencerThread(dj::audio::ArrangerDeck& seq, F f)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&seq, std::move(f), Qt::BlockingQueuedConnection));
}

// One tick of the tempo clock, queued into the sequencer's thread and delivered.
inline void tick(dj::audio::ArrangerDeck& seq, long long number)
{
    QMetaObject::invokeMethod(&seq, "receiveBeatFromTrack", Qt::QueuedConnection, Q_ARG(long long, number),
                              Q_ARG(double, 0.0));
    inSequencerThread(seq, [] {});
}

// Pulls `frames` stereo float frames of a decoding mixer in blocks of 1024.
inline void pullMixer(snd::Handle mixer, std::vector<float>& out)
{
    const std::int64_t frames = std::int64_t(out.size() / 2);
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t n = std::min<std::int64_t>(1024, frames - done);
        const std::int64_t got =
            snd::channelGetData(mixer, out.data() + 2 * done, std::uint32_t(n * 8), snd::kDataFloat);
        if (got <= 0) {
            ADD_FAILURE() << "the mixer delivered " << got;
            return;
        }
        done += got / 8;
    }
}

// Onsets in interleaved stereo: a left sample above `on` after at least
// `gap` frames below `off`.
inline int countOnsets(const std::vector<float>& out, float on = 0.02f, float off = 0.001f, int gap = 256)
{
    int onsets = 0;
    int quiet = gap;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const float v = std::abs(out[i]);
        if (v > on && quiet >= gap)
            ++onsets;
        quiet = v < off ? quiet + 1 : 0;
    }
    return onsets;
}

}  // namespace orvane::test::deck
