// The decks' sample slots inside the engine: the default kit after start-up,
// sampler recording with the real recorder, recordings discarded when a slot
// gets another sample or the deck mixer goes, and loop cutting over a
// generated track and the real library in the test's home.
#include "app/base/folders.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/types/audio_samples.h"
#include "engine_commands_fixture.h"
#include "library/db/playlist_database.h"
#include "library/models/tags/tags_management.h"
#include "platform/sound/encode_test_support.h"
#include "platform/sound/sound_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace orvane::test::engine::deck_sample_slots {
namespace {

using dj::audio::BassSample3;

// A 16-bit stereo WAV of a rising ramp (every frame distinct), `seconds` long.
QString rampWav16(const std::string& name, double seconds)
{
    // Every file goes into one "engine-commands" folder under the system temp directory, and a
    // repeated name overwrites the earlier file because the stream opens with trunc.
    const fs::path dir = fs::temp_directory_path() / "engine-commands";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    // The frame count is truncated, so a length that is not a whole number of frames loses the
    // fraction.
    const auto frames = std::int64_t(seconds * kOutputRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The data size passed to the header is frames × 4 bytes: two channels of two bytes each.
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, false}, std::uint64_t(frames) * 4);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        // Left climbs from -32768 and right falls from 32767, each wrapping every 65536 frames.
        // For example, frame 0 is (-32768, 32767) and frame 1 is (-32767, 32766), so no two frames
        // within a wrap are equal and a cut's position shows in its first sample.
        const auto left = std::int16_t(f % 65536 - 32768);
        const auto right = std::int16_t(32767 - f % 65536);
        // Samples are written interleaved, left then right, as raw host-order int16.
        out.write(reinterpret_cast<const char*>(&left), 2);
        out.write(reinterpret_cast<const char*>(&right), 2);
    }
    return QString::fromStdString(path.string());
}

// Every 16-bit sample of a file, as the sound layer decodes it.
std::vector<std::int16_t> decode16(const QString& path)
{
    std::vector<std::int16_t> all;
    const snd::Handle h = snd::streamCreateFile(path.toStdString(), snd::kDecode);
    // On failure the check is recorded and an empty vector comes back, so callers comparing sizes
    // fail instead of crashing.
    EXPECT_NE(h, 0u) << path.toStdString();
    if (!h)
        return all;
    std::vector<std::int16_t> block(4096);
    for (;;) {
        // The length argument is in bytes (4096 samples × 2), and `got` is bytes too, hence got /
        // 2 samples appended; zero or a negative result ends the loop.
        const std::int64_t got = snd::channelGetData(h, block.data(), std::uint32_t(block.size() * 2));
        if (got <= 0)
            break;
        all.insert(all.end(), block.begin(), block.begin() + got / 2);
    }
    snd::streamFree(h);
    return all;
}

class DeckSampleSlotsTest : public EngineCommandsTest {
protected:
    // Slot numbers here are those passed to the deck. Slot 2 shows up as samples[1] in the report,
    // so the report's list is indexed one lower.
    BassSample3* slot(int deckId, int n) { return deck(deckId)->sampleSlot(n); }
    // The deck's AUDIO_samples report is caught with a direct connection while sendSamples runs in
    // the engine. The lambda captures `found` by reference, so it must be disconnected before
    // returning; if no report arrives, a default value is returned.
    dj::AUDIOSamples samplesOf(int deckId)
    {
        dj::AUDIOSamples found;
        QMetaObject::Connection c = QObject::connect(
            deck(deckId), &dj::audio::BassStream::stream_property_changed, deck(deckId),
            [&](dj::AUDIOEnum code, int, QVariant value) {
                if (code == dj::AUDIO_samples)
                    found = value.value<dj::AUDIOSamples>();
            },
            Qt::DirectConnection);
        inEngine([&] { deck(deckId)->sendSamples(1); });
        QObject::disconnect(c);
        return found;
    }
    void recordingFolder()
    {
        const QString folder = QString::fromStdString(orvane::test::sound::freshFolder("slot-records"));
        // The record settings point at a fresh folder, so temporary recordings and kept files of
        // this test land there.
        dj::global_settings.record.update([&](dj::cfg_record& r) { r.directory = folder; });
    }
    // A tone on deck 1, playing.
    void playTone()
    {
        // A 4 s, 440 Hz tone plays for 0.2 s first, so the deck's mix carries sound by the time a
        // recording starts.
        load(1, toneMp3("slot-source.mp3", {{4.0, 440.0}}));
        command(dj::ACTION_play, 1);
        renderMaster(0.2);
    }
    // The slot's recording path while a recording runs.
    QString startRecording(int n)
    {
        QString file;
        inEngine([&] {
            // recordSample starts a recording here and stops it when called again for the same
            // slot. The file name is read in the same engine task, while the recording runs.
            deck(1)->recordSample(n);
            file = slot(1, n)->recordedFile();
        });
        // Both checks confirm a recording is actually running before the caller goes on.
        EXPECT_FALSE(file.isEmpty());
        EXPECT_NE(slot(1, n)->recordEncoder(), 0u);
        return file;
    }
    static double peak(const std::vector<float>& samples)
    {
        double p = 0.0;
        for (float s : samples)
            p = std::max(p, double(std::abs(s)));
        return p;
    }
};

TEST_F(DeckSampleSlotsTest, EveryDeckHoldsTheDefaultKitAfterStartUp)
{
    for (int d = 1; d <= 2; ++d) {
        const dj::AUDIOSamples state = samplesOf(d);
        // Each of decks 1 and 2 must report exactly four slots, in the kit's order.
        ASSERT_EQ(state.samples.size(), 4) << d;
        QStringList names;
        for (const dj::AUDIOSample& s : state.samples)
            names << s.name;
        EXPECT_EQ(names, (QStringList{"HiHat", "Snare", "Kick", "Ride"})) << d;
    }
}

TEST_F(DeckSampleSlotsTest, ARecordingOfTheDecksMixBecomesTheSlotsSample)
{
    recordingFolder();
    playTone();
    const QString temporary = startRecording(2);
    // Slot 2 is samples[1] in the report.
    EXPECT_TRUE(samplesOf(1).samples[1].recording);
    // One second of recording, which the length check below allows ±0.3 s around.
    renderMaster(1.0);
    inEngine([&] { deck(1)->recordSample(2); });
    EXPECT_EQ(slot(1, 2)->recordEncoder(), 0u);
    EXPECT_FALSE(samplesOf(1).samples[1].recording);
    // The recorder's last file is the kept recording, not the temporary path returned when
    // recording started.
    const QString kept = engine->recorder().lastFile();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).suffix() == QStringLiteral("wav"));
    EXPECT_TRUE(slot(1, 2)->isLoaded());
    EXPECT_NEAR(slot(1, 2)->getLength(), 1.0, 0.3);
    EXPECT_TRUE(library()->m_allTracksContains(kept));

    // The deck stops; the slot plays what it recorded.
    inEngine([&] { deck(1)->pause(); });
    EXPECT_FALSE(playing(1));
    // A paused render comes first, so the peak measured next comes from the slot alone.
    renderMaster(0.3);
    inEngine([&] { deck(1)->playSample(2); });
    // After the pause, only the slot's playback can push the peak above 0.05.
    EXPECT_GT(peak(renderMaster(0.5)), 0.05);
}

TEST_F(DeckSampleSlotsTest, ARecordingIsDiscardedWhenItsSlotGetsAnotherSampleOrLosesItsMixer)
{
    recordingFolder();
    playTone();
    // A 0.5 s file used as the replacement sample in each of the three cases.
    const QString other = rampWav16("slot-other.wav", 0.5);

    QString file = startRecording(1);
    // Loading a file into a recording slot must delete the temporary recording, stop its encoder
    // and take the new path.
    inEngine([&] { deck(1)->loadSample(1, other); });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(slot(1, 1)->recordEncoder(), 0u);
    EXPECT_EQ(slot(1, 1)->filePath(), other);

    file = startRecording(3);
    // Cutting a loop into the recording slot discards the recording the same way.
    inEngine([&] { deck(1)->generateSampleFromFile(3, other, 0.1, 0.3); });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(slot(1, 3)->recordEncoder(), 0u);
    EXPECT_TRUE(slot(1, 3)->isLoaded());

    file = startRecording(4);
    // Closing the deck mixer discards a recording left running in slot 4.
    inEngine([&] { deck(1)->closeDeckMixer(); });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(slot(1, 4)->recordEncoder(), 0u);
}

class LoopCuttingTest : public DeckSampleSlotsTest {
protected:
    void SetUp() override
    {
        DeckSampleSlotsTest::SetUp();
        // The source's base name "Loop Source" becomes the prefix of every cut file's name.
        source = rampWav16("Loop Source.wav", 5.0);
    }
    dj::dbase::TrackPtr sourceTrack(bool analysed)
    {
        auto track = libraryTrack(source, {{dj::dbase::COLUMN_title, "Ramp"},
                                           {dj::dbase::COLUMN_artist, "The Generator"},
                                           {dj::dbase::COLUMN_bpm, "120"},
                                           {dj::dbase::COLUMN_key, "5"},
                                           {dj::dbase::COLUMN_genre, "Test"}});
        if (analysed) {
            track->setAnalyzed(true);
            // Beats 0.5 s apart from 0.1 s to 3.1 s, matching the 120 bpm column.
            track->setBeatGrid({0.1, 0.6, 1.1, 1.6, 2.1, 2.6, 3.1}, 4, 0.0);
        }
        return track;
    }
    // The slot's path is returned even when the cut fails, so a failed cut yields the slot's
    // earlier path.
    QString cut(double start, double end, int n = 1)
    {
        inEngine([&] { deck(1)->generateSampleFromFile(n, source, start, end); });
        return slot(1, n)->filePath();
    }
    // The numbers are the start and the length in whole milliseconds, truncated. For example,
    // 1.2345 → 3.0 gives "1234_1765" (1.7655 s of length), and 0.25 → 0.75 gives "250_500".
    static QString expectedTarget(const QString& numbers)
    {
        return dj::get_loop_samples_directory() + "/Loop Source_" + numbers + ".wav";
    }

    QString source;
};

TEST_F(LoopCuttingTest, TheStretchBecomesATaggedListedSample)
{
    sourceTrack(true);
    const QString target = cut(1.2345, 3.0);
    EXPECT_EQ(target, expectedTarget("1234_1765"));
    ASSERT_TRUE(slot(1, 1)->isLoaded());

    // The decoded slice, sample for sample, to the first read past the end.
    const std::vector<std::int16_t> whole = decode16(source);
    const std::vector<std::int16_t> clip = decode16(target);
    const std::int64_t from = std::int64_t(1.2345 * kOutputRate);
    const std::int64_t to = std::int64_t(3.0 * kOutputRate);
    // The clip runs to the first whole read past the end, even when the stretch divides exactly.
    // For example, 1000 frames give 1000 / 128 = 7, plus 1, so 8 reads or 1024 frames.
    const std::int64_t reads = (to - from) / 128 + 1;  // 1024 float bytes = 128 frames a read
    ASSERT_EQ(std::int64_t(clip.size()), reads * 128 * 2);
    // Because every ramp frame is distinct, equality from `from * 2` proves the cut starts at
    // exactly the truncated start frame.
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), whole.begin() + from * 2));

    dj::AudioMediaInfo tags;
    dj::audio::TagsManagement().readTags(target, &tags, false);
    // The artist gets " [Loop]" appended, while the title, and below the key, are copied
    // unchanged.
    EXPECT_EQ(tags.artist, QStringLiteral("The Generator [Loop]"));
    EXPECT_EQ(tags.title, QStringLiteral("Ramp"));
    const dj::dbase::TrackPtr listed = library()->m_allTracksValue(target);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->getArtist(), QStringLiteral("The Generator [Loop]"));
    EXPECT_EQ(listed->column(dj::dbase::COLUMN_key), QStringLiteral("5"));
    EXPECT_TRUE(listed->isSample());
    EXPECT_TRUE(listed->isAnalyzed());
    // Period 0.5 s: the beat after the one of 1.2345 s (index 3, 1.6 s), from the cut's start.
    const QVector<double> beats = listed->beats();
    // The 3.1 s beat lies past the 3.0 s end, leaving 1.6, 2.1 and 2.6 s.
    ASSERT_EQ(beats.size(), 3);
    EXPECT_NEAR(beats[0], 1.6 - 1.2345, 1e-9);
    EXPECT_NEAR(beats[1], 2.1 - 1.2345, 1e-9);
    EXPECT_NEAR(beats[2], 2.6 - 1.2345, 1e-9);

    // The same stretch again: written again, the library's record stays.
    listed->setColumn(dj::dbase::COLUMN_comment, QStringLiteral("kept"));
    QFile::remove(target);
    EXPECT_EQ(cut(1.2345, 3.0, 2), target);
    EXPECT_TRUE(QFile::exists(target));
    // Re-cutting into slot 2 rewrites the deleted file and keeps the same library pointer, not a
    // new record.
    EXPECT_EQ(library()->m_allTracksValue(target), listed);
    EXPECT_EQ(listed->column(dj::dbase::COLUMN_comment), QStringLiteral("kept"));
}

TEST_F(LoopCuttingTest, BeatTimesFollowTheSourcesAnalysis)
{
    sourceTrack(false);
    const QString unanalysed = cut(0.5, 1.5);
    ASSERT_TRUE(library()->m_allTracksValue(unanalysed));
    // Without analysis the cut is listed but carries no beats.
    EXPECT_TRUE(library()->m_allTracksValue(unanalysed)->beats().isEmpty());

    // Beats beyond the analysed list continue the grid of its first beat.
    sourceTrack(true);
    const QString late = cut(4.0, 5.0);
    const QVector<double> beats = library()->m_allTracksValue(late)->beats();
    ASSERT_EQ(beats.size(), 1);
    // The expected beat is 0.1 + 9 × 0.5 = 4.6 s, 0.6 s into the cut; the next one, 5.1 s, lies
    // past the 5.0 s end.
    EXPECT_NEAR(beats[0], 0.1 + 9 * 0.5 - 4.0, 1e-9);

    // An analysed source without a tempo: no beat to place the cut's by.
    sourceTrack(true)->setColumn(dj::dbase::COLUMN_bpm, QStringLiteral("0"));
    const QString untimed = cut(2.0, 3.0);
    ASSERT_TRUE(library()->m_allTracksValue(untimed));
    EXPECT_TRUE(library()->m_allTracksValue(untimed)->isAnalyzed());
    EXPECT_TRUE(library()->m_allTracksValue(untimed)->beats().isEmpty());
}

TEST_F(LoopCuttingTest, AnUnknownSourceLoadsWithoutTagsAndABadStartFails)
{
    // No library record was made for the source in this test, so it is unknown to the cut.
    const QString target = cut(0.25, 0.75);
    EXPECT_EQ(target, expectedTarget("250_500"));
    EXPECT_TRUE(slot(1, 1)->isLoaded());
    // No record of ours (loading may list the file as a plain sample).
    if (const dj::dbase::TrackPtr listed = library()->m_allTracksValue(target)) {
        EXPECT_FALSE(listed->getArtist().endsWith(QStringLiteral("[Loop]")));
    }
    dj::AudioMediaInfo tags;
    dj::audio::TagsManagement().readTags(target, &tags, false);
    EXPECT_TRUE(tags.artist.isEmpty());

    // A start beyond the track's end cuts nothing; the slot keeps its sample.
    EXPECT_EQ(cut(9.0, 10.0), target);
    EXPECT_FALSE(QFile::exists(expectedTarget("9000_1000")));
    EXPECT_TRUE(slot(1, 1)->isLoaded());
}

}  // namespace
}  // namespace orvane::test::engine::deck_sample_slots
