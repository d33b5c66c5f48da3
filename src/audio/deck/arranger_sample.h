#pragma once
// One row of a deck's beat sequencer: a short audio file (at most 31 s)
// decoded whole into memory and a pattern of sixteen step flags. Each hit of a
// flagged step pushes the whole sample into a push stream of its own in the
// sequencer's mixer, so hits overlap; a stream whose sample has finished takes
// a later hit. A pad keeps at most kMaxHitStreams streams: when all of them
// still sound, the one that has played longest is rewound for the new hit.
//
// Threads: its owner (the sequencer) calls every operation, from the engine
// thread or the sequencer's thread, under the sequencer's lock. The mixing
// thread only reads the push streams, which the sound layer hands over
// without waiting; pushing allocates and copies in the calling thread.
//
// Its signals report on pad id + 1000.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <array>
#include <cstdint>
#include <memory>

namespace dj::audio {

class BassArrangerSample : public QObject {
    Q_OBJECT
public:
    static constexpr int kSteps = 16;
    static constexpr int kMaxHitStreams = 16;
    static constexpr double kMaxSeconds = 31.0;
    static constexpr int kReportOffset = 1000;
    using Pattern = std::array<unsigned char, kSteps>;

    // padId: the sequencer's id + row + 1; mixer: the sequencer's mixer.
    BassArrangerSample(int padId, unsigned mixer);
    ~BassArrangerSample() override;

    // Decodes the whole file; false (the pad empty) for a refused type, a
    // file that cannot be read, one longer than 31 s (reported) or no memory.
    bool open(const QString& path);
    void close();
    // Removes and frees every hit stream.
    void stop();
    bool isLoaded() const { return m_length != 0; }
    // One hit when the pad is loaded and its flag for `step` is set.
    void play(int step);
    // Moves every hit stream into `mixer`, which the pad uses from now on.
    void replugToNewMixer(unsigned mixer);

    void setPattern(const Pattern& pattern) { m_pattern = pattern; }
    const Pattern& pattern() const { return m_pattern; }
    int padId() const { return m_id; }
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    float sampleRate() const { return m_rate; }
    float channels() const { return m_channels; }
    std::uint64_t length() const { return m_length; }
    // The hit streams, in the order they were made.
    const QVector<snd::Handle>& hitStreams() const { return m_streams; }

signals:
    void sample_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void sample_error(dj::DJErrorEnum property, int channel, QVariant value);

private:
    // Reads the whole decode stream `h` into the sample data; false when the
    // format cannot be read or nothing arrives.
    bool readWhole(snd::Handle h);
    // The stream that takes the next hit: the last finished one, else none
    // while there is room for another, else the one that has played longest.
    snd::Handle streamForHit() const;
    void rehit(snd::Handle stream);
    void hitOnNewStream();

    int m_id;
    unsigned m_mixer;
    Pattern m_pattern{};
    std::unique_ptr<unsigned char[]> m_data;
    std::uint64_t m_length = 0;
    QString m_name;
    QString m_path;
    float m_rate = 0.0f;
    float m_channels = 0.0f;
    QVector<snd::Handle> m_streams;
};

}  // namespace dj::audio
