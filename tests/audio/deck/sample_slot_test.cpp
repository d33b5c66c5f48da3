// A deck's sample slot on a decoding mixer of the test's own, standing in for
// the deck mixer, pulled offline: loading (types, lengths, channel counts,
// damaged files), the tempo fit, one-shot and looped sound, the start on the
// deck's beat, re-plugging, the recorder's and the library's hooks, saving,
// and the callback's real-time rules.
#include "arranger_test_support.h"

#include "app/base/startup_gate.h"
#include "audio/deck/deck_library_link.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/file_fixtures.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <memory>
#include <numbers>

// Named: the deck tests are compiled in unity batches.
namespace sample_slot_tests {

using namespace orvane::test::deck;
using dj::audio::BassSample3;
using dj::audio::DeckLibraryLink;

// Default sample rate of the generated files and of every mixer the fixture makes, so frame counts
// divide by it to give seconds: 22050 frames are 0.5 s.
constexpr int kRate = 44100;
// Expected on the last report of a failed load, both as that report's channel and as its value.
constexpr int kChannel = 1001;  // deck 1, slot 1
// 90 BPM: a beat lasts 29400 frames.
constexpr std::int64_t kBeat = 29400;

// Stored by the test and read through fakeNow once a slot has it as its clock; SetUp puts it back
// to 0 for each test.
std::atomic<double> g_now{0.0};
double fakeNow() { return g_now.load(); }

// Converts the std::filesystem paths that the WAV writers return into the QString paths the slot's
// API takes.
QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// A burst: `loud` frames of a 440 Hz sine at 0.8 on both channels, then
// silence, `frames` in all.
fs::path burstWav(const std::string& name, std::int64_t frames, std::int64_t loud = 2048)
{
    // The generator ignores the channel index, so both channels carry the same value, and every
    // frame at or past `loud` is 0, which gives onsets() one clean rise per burst.
    return writeWav(name, 2, frames, [loud](std::int64_t f, int) {
        return f < loud ? 0.8f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(f) / kRate)) : 0.0f;
    });
}

// These are the waveform scanner's reports; collect() drops them unless they are flagged as
// errors, since they can arrive at any point between ordered checks.
bool isPeakReport(int code)
{
    return code == dj::AUDIO_peak_detected || code == dj::AUDIO_peak_count || code == dj::AUDIO_peak_scan_finished;
}

fs::path sineWav(const std::string& name, std::int64_t frames, int channels = 2, int rate = kRate)
{
    // Amplitude 0.5 and the same value on every channel; `rate` is both the sine's time base and
    // the file's rate, so the tone stays at 440 Hz in the 8000 Hz files too.
    return writeWav(
        name, channels, frames,
        [rate](std::int64_t f, int) {
            return 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(f) / rate));
        },
        rate);
}

// The library as the slot sees it: records by path, and every request.
class TestLibraryLink : public DeckLibraryLink {
public:
    // One GetMediaInfo call as the slot made it; the priority is stored as an int so tests compare
    // plain numbers.
    struct Request {
        QString path;
        bool analyse;
        int channel;
        int priority;
    };
    // Logs the request under the mutex, then answers with the stored record for `path`, or a
    // default one when none was set; the path is filled in either way, so mediaRecord() can be
    // tied to the file asked for.
    dj::AUDIOTrackInfo GetMediaInfo(const QString& path, bool analyse, int channel,
                                    dj::enAnalyzePriority priority) override
    {
        QMutexLocker lock(&mutex);
        requests.push_back({path, analyse, channel, int(priority)});
        dj::AUDIOTrackInfo record = records.value(path);
        record.mediaInfo.path = path;
        return record;
    }
    dj::dbase::TrackPtr trackByPath(const QString&) override { return {}; }
    // Answers from `records` only, so a path counts as known to the library just once setRecord
    // has been called for it.
    bool containsTrack(const QString& path) override { return records.contains(path); }
    void insertTrack(const QString&, dj::dbase::TrackPtr) override {}
    void saveTrack(dj::dbase::TrackPtr) override {}
    void saveSample(const QString&) override {}

    // Replaces any earlier record for `path`; `analysed` becomes mediaInfoRead, and when it is
    // false the slot follows the record request with a request for analysis.
    void setRecord(const QString& path, float bpm, bool analysed)
    {
        QMutexLocker lock(&mutex);
        dj::AUDIOTrackInfo record;
        record.mediaInfo.bpm = bpm;
        record.mediaInfoRead = analysed;
        records[path] = record;
    }
    // Returns and empties the request list in one locked step, so each request is handed out
    // exactly once.
    std::vector<Request> takeRequests()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(requests, {});
    }

    // Guards both `records` and `requests`, since the slot reaches this link away from the test's
    // thread, for example when it handles a library notice.
    QMutex mutex;
    QHash<QString, dj::AUDIOTrackInfo> records;
    std::vector<Request> requests;
};

// Each test gets slot 1 of deck 1 on a decoding mixer of its own and a log of the slot's reports;
// no device plays anything, and sound comes only from pulling the mixer by hand.
class SampleSlot : public ::testing::Test {
protected:
    // Resets the fake clock an earlier test may have moved, then builds the slot.
    void SetUp() override
    {
        g_now.store(0.0);
        makeSlot();
    }
    // The log, built on slot.get(), goes first, then the slot; the link is uninstalled only once
    // the slot is gone, and the mixers are freed last.
    void TearDown() override
    {
        log.reset();
        slot.reset();
        DeckLibraryLink::install(nullptr);
        for (snd::Handle m : mixers)
            snd::streamFree(m);
    }
    // Also called mid-test to rebuild the slot after installing a link, or simply to destroy the
    // old slot; the old log is dropped before the slot it watches is replaced.
    void makeSlot()
    {
        log.reset();
        slot = std::make_unique<BassSample3>(1, 1);
        slot->setDeckMixer(newMixer());
        log = std::make_unique<SequencerLog>(slot.get());
    }
    // Every mixer made here is kept so TearDown can free it; a decoding float stereo mixer gives
    // data only when pulled.
    snd::Handle newMixer()
    {
        mixers.push_back(snd::mixerCreate(kRate, 2, snd::kDecode | snd::kFloat | snd::kNonStop));
        return mixers.back();
    }
    // Pulls `frames` stereo frames into a zeroed buffer; with no mixer given it reads the slot's
    // current deck mixer.
    std::vector<float> pull(std::int64_t frames, snd::Handle mixer = 0)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        pullMixer(mixer ? mixer : slot->deckMixer(), out);
        return out;
    }
    // Every report with `code` so far (the slot's thread reports too).
    int countOf(int code)
    {
        // Counts everything collected so far without clearing it, so repeated calls inside
        // waitUntil see a running total; only reports() clears.
        collect();
        return int(
            std::count_if(seen.begin(), seen.end(), [code](const SequencerReport& r) { return r.code == code; }));
    }
    // The reports so far but the waveform scanner's, which come at any time.
    std::vector<SequencerReport> reports()
    {
        // Hands over and clears the collected reports; tests that ignore the result call it to
        // throw away earlier reports.
        collect();
        return std::exchange(seen, {});
    }
    void collect()
    {
        // Keeps every error whatever its code, and every report that is not from the peak scanner.
        for (SequencerReport& r : log->take())
            if (r.error || !isPeakReport(r.code))
                seen.push_back(std::move(r));
    }

    // Every mixer created, freed in order in TearDown.
    std::vector<snd::Handle> mixers;
    std::unique_ptr<BassSample3> slot;
    std::unique_ptr<SequencerLog> log;
    // Reports taken from the log and kept until reports() hands them over.
    std::vector<SequencerReport> seen;
};

// Frames where the left channel first rises above 0.3 after at least 4000
// frames below it.
std::vector<std::int64_t> onsets(const std::vector<float>& out)
{
    // Loud frames at 5 and 60, then nothing until 58805, give onsets {5, 58805}: loud frames
    // within 4000 of the previous loud one belong to the same burst, and a 440 Hz sine at 44100 Hz
    // peaks about every 100 frames.
    std::vector<std::int64_t> at;
    // -1 means no loud frame yet, so the first loud frame is always an onset.
    std::int64_t last = -1;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const auto frame = std::int64_t(i / 2);
        if (std::abs(out[i]) <= 0.3f)
            continue;
        if (last < 0 || frame - last > 4000)
            at.push_back(frame);
        // Updated on every loud frame, not only on onsets, so the 4000-frame gap is measured from
        // the end of the previous burst.
        last = frame;
    }
    return at;
}

double meanSpacing(const std::vector<std::int64_t>& at)
{
    // The average gap from first to last onset: {0, 58800, 117600} gives 58800; fewer than two
    // onsets give 0, which fails any NEAR check against a real period.
    return at.size() < 2 ? 0.0 : double(at.back() - at.front()) / double(at.size() - 1);
}

// Each row opens one file on the same slot and checks the result, the length in seconds, the kept
// path and the exact sequence of reports.
TEST_F(SampleSlot, LoadingTable)
{
    // Writes a header claiming `claimed` stereo float frames (8 bytes each) but only `present`
    // frames of 0.5 after it; the row claims one second and holds 11025 frames, so its expected
    // length is 0.25 s.
    const auto cut = [](const std::string& name, std::int64_t claimed, std::int64_t present) {
        const fs::path file = testDir() / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto header = snd::detail::wavHeader(snd::SampleFormat{kRate, 2, true}, std::uint64_t(claimed * 8));
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        const std::vector<float> frames(std::size_t(present) * 2, 0.5f);
        out.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 4));
        return file;
    };
    // 4096 bytes with no valid header at all.
    const fs::path garbage = testDir() / "slot-garbage.wav";
    {
        std::ofstream out(garbage, std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'Z');
    }
    // A valid WAV under a capitalised .MOV name, so the refusal in its row rests on the name
    // alone.
    const fs::path mov = testDir() / "clip.MOV";
    fs::copy_file(sineWav("slot-mov-source.wav", 4410), mov, fs::copy_options::overwrite_existing);
    const QString tooLong = QStringLiteral("Audio sample too long!");
    const QString tooWide = QStringLiteral("Audio sample with maximum 2 channels are currently supported!");
    // For failed loads `length` is 0; `pathKept` says whether filePath() still names the file: the
    // suffix and unreadable rows keep it, the too-wide and too-long rows clear it.
    const struct {
        const char* what;
        fs::path file;
        bool loads;
        QString error;
        double length;
        bool pathKept;
    } cases[] = {
        {"mono", sineWav("slot-mono.wav", 22050, 1), true, {}, 0.5, true},
        {"three channels", sineWav("slot-3ch.wav", 4410, 3), false, tooWide, 0.0, false},
        {"exactly 31 s", sineWav("slot-31.wav", 31 * 8000, 2, 8000), true, {}, 31.0, true},
        {"31.01 s", sineWav("slot-31.01.wav", 31 * 8000 + 80, 2, 8000), false, tooLong, 0.0, false},
        {"video suffix in capitals", mov, false, {}, 0.0, true},
        {"unreadable", garbage, false, {}, 0.0, true},
        {"header claims more than the file holds", cut("slot-cut.wav", kRate, 11025), true, {}, 0.25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Moved away from the default before each open, so a load that succeeds must visibly put
        // it back to 0.5.
        slot->setVolume(0.2f);
        // Drops earlier reports so that the ones checked below belong to this open alone.
        reports();
        const QString path = qpath(c.file);
        EXPECT_EQ(slot->open(path, false), c.loads);
        EXPECT_EQ(slot->isLoaded(), c.loads);
        EXPECT_NEAR(slot->getLength(), c.length, 1e-9);
        EXPECT_EQ(slot->filePath(), c.pathKept ? path : QString());
        std::vector<SequencerReport> r = reports();
        // stop() reports first; then the load's own reports.
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front().code, dj::AUDIO_sample_stopped);
        r.erase(r.begin());
        // A successful load reports track_loaded with the path and then its length in seconds; any
        // later reports are not checked.
        if (c.loads) {
            EXPECT_FLOAT_EQ(slot->getVolume(), 0.5f) << "every load resets the volume";
            ASSERT_GE(r.size(), 2u);
            EXPECT_EQ(r[0].code, dj::AUDIO_track_loaded);
            EXPECT_EQ(r[0].value.toString(), path);
            EXPECT_EQ(r[1].code, dj::AUDIO_length);
            EXPECT_NEAR(r[1].value.value<dj::AUDIOLength>().length, c.length, 1e-9);
            continue;
        }
        // Failures are compared as (code, error flag) pairs, so both the order and the error flag
        // must match.
        std::vector<std::pair<int, bool>> codes;
        for (const SequencerReport& e : r)
            codes.emplace_back(e.code, e.error);
        // Rows without an error text report only the clearing; the others put a DJERROR_sample
        // carrying the text, at priority 80, before it.
        if (c.error.isEmpty()) {
            EXPECT_EQ(codes, (std::vector<std::pair<int, bool>>{{dj::AUDIO_sample_cleared, false}}));
        } else {
            EXPECT_EQ(codes, (std::vector<std::pair<int, bool>>{{dj::DJERROR_sample, true},
                                                                {dj::AUDIO_sample_cleared, false}}));
            const auto error = r[0].value.value<dj::UIDJError>();
            EXPECT_EQ(error.kind, dj::DJERROR_sample);
            EXPECT_EQ(error.text, c.error);
            EXPECT_EQ(error.priority, 80);
        }
        // The last report, the clearing, carries kChannel both as its channel and as its value.
        EXPECT_EQ(r.back().channel, kChannel);
        EXPECT_EQ(r.back().value.toInt(), kChannel);
    }
}

TEST_F(SampleSlot, AMonoSamplePlaysOnBothSides)
{
    ASSERT_TRUE(slot->open(qpath(sineWav("slot-mono-play.wav", kRate, 1)), false));
    slot->setVolume(1.0f);
    ASSERT_TRUE(slot->play());
    const std::vector<float> out = pull(kRate / 2);
    float loudest = 0.0f;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        // Left and right must match on every frame, and a peak above 0.3 shows it was not silence,
        // since the sine peaks at 0.5.
        ASSERT_NEAR(out[i], out[i + 1], 1e-4f) << "frame " << i / 2;
        loudest = std::max(loudest, std::abs(out[i]));
    }
    EXPECT_GT(loudest, 0.3f);
}

// A damaged file that the decoder opens but cannot read to its end: the
// slot keeps the frames that arrived, and nothing beyond them sounds.
TEST_F(SampleSlot, ADamagedFileKeepsOnlyWhatWasRead)
{
    namespace sound = orvane::test::sound;
    const fs::path intact = sound::encoded(sound::Source::Chirp, "slot-chirp.flac", "-c:a flac");
    const fs::path damaged = testDir() / "slot-damaged.flac";
    {
        std::ifstream in(intact, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Overwrites the bytes from 2/5 to 3/5 of the file with 'Z', leaving the header and both
        // ends intact.
        std::fill(bytes.begin() + std::ptrdiff_t(bytes.size() * 2 / 5),
                  bytes.begin() + std::ptrdiff_t(bytes.size() * 3 / 5), 'Z');
        std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // What the sound layer itself makes of the file.
    snd::deviceSet(snd::kNoSoundDevice);
    // Decoded with no device and prescanned, then read in one call: `claimed` is the length in
    // bytes the stream reports, `read` what actually came out before the damage stopped it.
    const snd::Handle probe = snd::streamCreateFile(damaged.string(), snd::kDecode | snd::kPrescan | snd::kFloat);
    ASSERT_NE(probe, 0u);
    const std::int64_t claimed = snd::channelGetLength(probe);
    // One float per 4 bytes, so the whole claimed length fits.
    std::vector<float> whole(std::size_t(claimed / 4));
    const std::int64_t read = snd::channelGetData(probe, whole.data(), std::uint32_t(claimed));
    snd::streamFree(probe);
    ASSERT_GT(read, 0);
    ASSERT_LT(read, claimed) << "the damage no longer stops the read";

    ASSERT_TRUE(slot->open(qpath(damaged), false));
    // Bytes to stereo float frames at 8 bytes each: 352800 bytes read would give 44100 frames, a
    // length of 1 s.
    const std::int64_t kept = read / 8;
    EXPECT_NEAR(slot->getLength(), double(kept) / kRate, 1e-9);
    slot->setVolume(1.0f);
    slot->play();
    // Twice the claimed frames, so any sound past the kept frames would show within the pull.
    const std::vector<float> out = pull(2 * claimed / 8);
    std::int64_t last = -1;
    for (std::size_t i = 0; i < out.size(); i += 2)
        if (std::abs(out[i]) > 1e-3f)
            last = std::int64_t(i / 2);
    // The last audible frame must lie from 2048 frames before to 1024 frames after the end of what
    // was read.
    EXPECT_GT(last, kept - 2048);
    EXPECT_LT(last, kept + 1024) << "sound beyond the frames read";
    // A one-shot that ran out of frames is no longer playing.
    EXPECT_FALSE(slot->isPlaying());
}

// With no tempo known the slot assumes 90 BPM; in these cases 3.7 beats fit to 4, 3.2 to 3, 0.3 to
// a third of a beat (factor 1/0.9), and half a beat stays as it is.
TEST_F(SampleSlot, TempoFitAtTheDefault90Bpm)
{
    const struct {
        double beats;
        double factor;
    } cases[] = {
        {3.7, 4.0 / 3.7},
        {3.2, 3.0 / 3.2},
        {0.3, 1.0 / (3.0 * 0.3)},
        {0.5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beats);
        // Beats to frames at 29400 per beat, so 3.7 beats are 108780 frames; the frame count goes
        // into the file name so each case gets its own file.
        const std::int64_t frames = std::llround(c.beats * double(kBeat));
        ASSERT_TRUE(slot->open(qpath(sineWav("slot-fit-" + std::to_string(frames) + ".wav", frames)), false));
        EXPECT_NEAR(slot->targetFactor(), c.factor, 1e-9);
    }
}

// A record of 100 BPM on a deck grid at 128 BPM scales the length by 100/128, so the two-beat loop
// of 52920 frames should repeat about every 41344 frames.
TEST_F(SampleSlot, ASampleOfKnownTempoPlaysAtTheDecksTempo)
{
    TestLibraryLink link;
    DeckLibraryLink::install(&link);
    // Rebuilt after the install and before the open, so the slot under test is made with the link
    // in place.
    makeSlot();
    const fs::path file = burstWav("slot-100bpm.wav", 2 * 26460);  // two beats at 100 BPM
    link.setRecord(qpath(file), 100.0f, true);
    ASSERT_TRUE(slot->open(qpath(file), false));
    dj::AUDIOBPMResults grid;
    grid.bpm = 128.0;
    slot->setBeatInfo(grid);
    EXPECT_NEAR(slot->targetFactor(), 100.0 / 128.0, 1e-6);

    slot->setLoop(true);
    slot->play();
    // Eight seconds hold several rounds of the loop; the tolerance is half a percent of the
    // unscaled loop.
    const double period = meanSpacing(onsets(pull(8 * kRate)));
    EXPECT_NEAR(period, 2 * 26460 * 100.0 / 128.0, 2 * 26460 * 0.005) << "two beats at 128 BPM";
}

TEST_F(SampleSlot, AOneShotPlaysOnceReportsItsEndOnceAndPlaysAgain)
{
    // Half a second of which only the first 2048 frames are loud, so each play gives a single
    // onset.
    ASSERT_TRUE(slot->open(qpath(burstWav("slot-oneshot.wav", kRate / 2)), false));
    slot->setVolume(1.0f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        reports();
        ASSERT_TRUE(slot->play());
        const std::vector<float> out = pull(kRate * 2);
        const std::vector<std::int64_t> at = onsets(out);
        // Two seconds of pull must hold exactly one burst; the message prints the loudest sample
        // to help tell silence from repeats.
        ASSERT_EQ(at.size(), 1u) << *std::max_element(out.begin(), out.end());
        EXPECT_LT(at[0], 1024) << "the burst comes after the stretcher's latency only";
        EXPECT_FALSE(slot->isPlaying());
        // The stop report may come from the slot's thread, so it is awaited; the extra 50 ms then
        // shows that no second one follows.
        ASSERT_TRUE(waitUntil([&] { return countOf(dj::AUDIO_sample_stopped) >= 1; }));
        QThread::msleep(50);
        EXPECT_EQ(countOf(dj::AUDIO_sample_stopped), 1);
    }
}

// A two-beat loop at 90 BPM needs no fit, factor 1; a stretch ratio of 1.25 then shortens each
// round to 58800 / 1.25 = 47040 frames.
TEST_F(SampleSlot, ALoopFollowsTheDecksSpeed)
{
    ASSERT_TRUE(slot->open(qpath(burstWav("slot-loop.wav", 2 * kBeat)), false));
    EXPECT_NEAR(slot->targetFactor(), 1.0, 1e-9);
    slot->setLoop(true);
    slot->setStrechRatio(1.25f);
    slot->play();
    const std::vector<std::int64_t> at = onsets(pull(8 * kRate));
    // 8 s are 352800 frames, about seven and a half rounds at 47040, so six onsets is a safe
    // minimum.
    ASSERT_GE(at.size(), 6u);
    EXPECT_NEAR(meanSpacing(at), 2 * kBeat / 1.25, 2 * kBeat * 0.005);
    EXPECT_TRUE(slot->isPlaying()) << "a loop never ends by itself";
}

TEST_F(SampleSlot, ALoopWaitsForTheDecksBeat)
{
    const fs::path file = sineWav("slot-beat.wav", kRate);
    const auto loudest = [](const std::vector<float>& out) {
        float m = 0.0f;
        for (float v : out)
            m = std::max(m, std::abs(v));
        return m;
    };
    // The slot now reads its time from g_now alone.
    slot->setClock(&fakeNow);
    // Looped, a beat reported at 10 s, the time 5 s: silence until it is 10 s.
    ASSERT_TRUE(slot->open(qpath(file), false));
    slot->setLoop(true);
    slot->receiveBeatFromTrack(7, 10.0);
    g_now.store(5.0);
    slot->play();
    EXPECT_EQ(loudest(pull(8192)), 0.0f);
    // Just past the beat at 10 s, the next pull must sound.
    g_now.store(10.05);
    EXPECT_GT(loudest(pull(8192)), 0.1f);

    // Both rows must sound at once at 5 s: beat id -1 means no beat is known, and a one-shot
    // ignores the beat even when one is given.
    const struct {
        const char* what;
        bool loop;
        long long beatId;
    } startsAtOnce[] = {{"no beat reported", true, -1}, {"one-shot", false, 7}};
    for (const auto& c : startsAtOnce) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(slot->open(qpath(file), false));
        slot->setLoop(c.loop);
        slot->receiveBeatFromTrack(c.beatId, 10.0);
        g_now.store(5.0);
        slot->play();
        EXPECT_GT(loudest(pull(8192)), 0.1f);
    }
}

TEST_F(SampleSlot, ReplugKeepsVolumeAndPlayStateAndThePositionRunsModuloTheLength)
{
    ASSERT_TRUE(slot->open(qpath(burstWav("slot-replug.wav", 2 * kBeat)), false));
    slot->setLoop(true);
    slot->setVolume(0.3f);
    slot->play();
    pull(2 * kBeat + kBeat / 2);  // two and a half rounds of the loop
    // The 58800-frame loop was pulled for 73500 frames, leaving it 14700 frames, about 0.333 s,
    // into its second round.
    const double pos = slot->getPos();
    EXPECT_GE(pos, 0.0);
    EXPECT_LT(pos, slot->getLength());
    EXPECT_NEAR(pos, 0.5 * kBeat / kRate, 0.05);

    // The first round replugs while playing, the second after a stop; each time the slot moves to
    // a fresh mixer and must come back in the same play state, with its volume on both slot and
    // stream.
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        if (!playing)
            slot->stop();
        // Unplugged, the stream has no mixer and the slot reports not playing, even in the playing
        // round.
        slot->unplugFromMixer(false);
        EXPECT_FALSE(slot->isPlaying());
        EXPECT_EQ(snd::mixerOf(slot->streamHandle()), 0u);
        const snd::Handle fresh = newMixer();
        slot->setDeckMixer(fresh);
        ASSERT_TRUE(slot->plugToMixer(false));
        EXPECT_EQ(snd::mixerOf(slot->streamHandle()), fresh);
        EXPECT_EQ(slot->isPlaying(), playing);
        EXPECT_FLOAT_EQ(slot->getVolume(), 0.3f);
        float volume = 0.0f;
        ASSERT_TRUE(snd::channelGetAttribute(slot->streamHandle(), snd::Attribute::Volume, volume));
        EXPECT_FLOAT_EQ(volume, 0.3f);
        // Three beats from the new mixer: a playing loop peaks near 0.8 × 0.3 = 0.24, the burst's
        // amplitude times the kept volume; a stopped slot is silent.
        const std::vector<float> out = pull(3 * kBeat, fresh);
        const float peak = *std::max_element(out.begin(), out.end());
        if (playing) {
            EXPECT_NEAR(peak, 0.8f * 0.3f, 0.05f);
        } else {
            EXPECT_EQ(peak, 0.0f);
        }
    }
}

// The timer slots are invoked by name through queued calls, so they run on the slot's own thread;
// only deck 1's timer may fire.
TEST_F(SampleSlot, TheRecordTimerAnswersOnlyItsOwnDeck)
{
    const auto start = [&](int deck, int ms) {
        QMetaObject::invokeMethod(slot.get(), "received_timer_start", Qt::QueuedConnection, Q_ARG(int, deck),
                                  Q_ARG(int, ms));
    };
    const auto stop = [&](int deck) {
        QMetaObject::invokeMethod(slot.get(), "received_timer_stop", Qt::QueuedConnection, Q_ARG(int, deck));
    };
    start(2, 20);
    QThread::msleep(150);
    // 150 ms are well past deck 2's 20 ms, so no timeout means that request was ignored.
    EXPECT_EQ(countOf(dj::AUDIO_sample_record_timeout), 0) << "another deck's timer";

    start(1, 100);
    // Stopping another deck's timer must leave deck 1's running.
    stop(2);
    ASSERT_TRUE(waitUntil([&] { return countOf(dj::AUDIO_sample_record_timeout) == 1; }));
    const std::vector<SequencerReport> r = reports();
    const auto timeout = std::find_if(
        r.begin(), r.end(), [](const SequencerReport& e) { return e.code == dj::AUDIO_sample_record_timeout; });
    // The timeout carries kChannel as its channel and the slot number as its value.
    EXPECT_EQ(timeout->channel, kChannel);
    EXPECT_EQ(timeout->value.toInt(), 1) << "the slot number";

    start(1, 100);
    stop(1);
    // Stopped before its 100 ms ran out, the timer must stay silent through 250 ms.
    QThread::msleep(250);
    EXPECT_EQ(countOf(dj::AUDIO_sample_record_timeout), 0) << "stopped in time";
}

TEST_F(SampleSlot, TheLibraryLinkGivesTheRecordAndItsNotices)
{
    const fs::path file = sineWav("slot-library.wav", 4410);
    const QString path = qpath(file);
    // Without a link: an empty record, nothing queued.
    ASSERT_TRUE(slot->open(path, false));
    // Opened before any link is installed, the record is the default one.
    EXPECT_EQ(slot->mediaRecord(), dj::AUDIOTrackInfo{});

    TestLibraryLink link;
    DeckLibraryLink::install(&link);
    makeSlot();
    link.setRecord(path, 0.0f, false);
    ASSERT_TRUE(slot->open(path, false));
    const std::vector<TestLibraryLink::Request> asked = link.takeRequests();
    // The record comes first; as it is not analysed, an analysis follows on channel 0 at priority
    // 3.
    ASSERT_EQ(asked.size(), 2u) << "the record, then the urgent analysis of a file not analysed";
    EXPECT_EQ(asked[0].analyse, false);
    EXPECT_EQ(asked[1].analyse, true);
    EXPECT_EQ(asked[1].channel, 0);
    EXPECT_EQ(asked[1].priority, 3);
    EXPECT_EQ(slot->mediaRecord().mediaInfo.path, path);

    link.setRecord(path, 120.0f, true);
    // Of the three notices, only a database action naming the slot's own file may make it ask
    // again; the other path and the play action must be ignored.
    dj::control_value other;
    other.text = QStringLiteral("/elsewhere/track.mp3");
    emit link.send_ui_action(dj::ACTION_database, 0, other);
    dj::control_value mine;
    mine.text = path;
    emit link.send_ui_action(dj::ACTION_play, 0, mine);  // not a library notice
    emit link.send_ui_action(dj::ACTION_database, 0, mine);
    // Awaited, because the notice is handled away from the test's thread.
    ASSERT_TRUE(waitUntil([&] { return slot->mediaRecord().mediaInfo.bpm == 120.0f; }));
    const std::vector<TestLibraryLink::Request> later = link.takeRequests();
    ASSERT_EQ(later.size(), 1u) << "only the notice for the slot's file asks the library";
    EXPECT_EQ(later[0].path, path);
    EXPECT_EQ(later[0].analyse, false);
}

// While the program starts, a slot opens its kit at once but leaves the
// waveform scan and the tempo analysis until the window is up.
TEST_F(SampleSlot, TheScanAndTheAnalysisOfAKitOpenedAtStartWaitForTheWindow)
{
    // One second of sound, so a length above 0.99 s shows the file itself was read during the
    // hold.
    const fs::path file = sineWav("slot-at-start.wav", 44100);
    const QString path = qpath(file);
    TestLibraryLink link;
    DeckLibraryLink::install(&link);
    makeSlot();
    link.setRecord(path, 0.0f, false);
    // While held, the open must still load at once; the requests and the scan state are sampled
    // before the gate opens again.
    dj::StartupGate::hold();
    const bool opened = slot->open(path, false);
    const std::vector<TestLibraryLink::Request> atStart = link.takeRequests();
    const bool scanning = slot->isScanningWaveform();
    dj::StartupGate::open();
    ASSERT_TRUE(opened);
    ASSERT_EQ(atStart.size(), 1u) << "only the record, no analysis yet";
    EXPECT_FALSE(atStart[0].analyse);
    EXPECT_FALSE(scanning);
    EXPECT_GT(slot->getLength(), 0.99);

    std::vector<TestLibraryLink::Request> later;
    bool scanned = false;
    // After the gate opens, both the end of the scan and one analysis request must arrive;
    // log->take() is read directly because collect() drops peak reports.
    ASSERT_TRUE(waitUntil([&] {
        for (const SequencerReport& r : log->take())
            scanned = scanned || r.code == dj::AUDIO_peak_scan_finished;
        for (const TestLibraryLink::Request& r : link.takeRequests())
            later.push_back(r);
        return scanned && !later.empty();
    }));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].path, path);
    EXPECT_TRUE(later[0].analyse);
    EXPECT_EQ(later[0].priority, 3);
}

TEST_F(SampleSlot, SavingMovesOwnRecordingsAndCopiesTheUsersFiles)
{
    const fs::path folder = testDir() / "slot-save";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Written inside the target folder, so saving it under its own path renames it in place.
    const fs::path recording = sineWav("slot-save/rec_1700000000.wav", 4410);
    const QString rec = qpath(recording);

    // The recorder's temporary file, kept and opened: saved under its own
    // name it loses its first character.
    slot->setRecordedFile(rec);
    EXPECT_EQ(slot->recordedFile(), rec);
    // Opened with the keep flag, which clears recordedFile().
    ASSERT_TRUE(slot->open(rec, true));
    EXPECT_EQ(slot->recordedFile(), QString()) << "a kept recording is no temporary file";
    reports();
    // Under /proc no folder can be made: the save fails with one error report and leaves the
    // recording where it was.
    const QString blocked = QStringLiteral("/proc/no-such-folder/x.wav");
    EXPECT_FALSE(slot->saveSample(blocked));
    EXPECT_EQ(slot->recordingPath(), rec);
    EXPECT_TRUE(fs::exists(recording));
    const std::vector<SequencerReport> r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, dj::DJERROR_sample);
    const auto error = r[0].value.value<dj::UIDJError>();
    EXPECT_EQ(error.text, QStringLiteral("The sample could not be saved as %1!").arg(blocked));
    EXPECT_EQ(error.priority, 80);

    // Saving under its own path moves the file to a name without its first character ('rec_'
    // becomes 'ec_'), clears recordingPath() and renames the sample.
    ASSERT_TRUE(slot->saveSample(rec));
    const QString renamed = qpath(folder / "ec_1700000000.wav");
    EXPECT_EQ(slot->filePath(), renamed);
    EXPECT_EQ(slot->recordingPath(), QString());
    EXPECT_EQ(slot->getName(), QStringLiteral("ec_1700000000"));
    EXPECT_FALSE(fs::exists(recording));
    EXPECT_TRUE(QFileInfo::exists(renamed));

    // A file of the user's is copied; the original stays.
    const QString mine = qpath(sineWav("slot-save/mine.wav", 4410));
    // A file that is not a recording: saving copies it and makes the copy the slot's file.
    ASSERT_TRUE(slot->open(mine, false));
    const QString copy = qpath(folder / "my-copy.wav");
    ASSERT_TRUE(slot->saveSample(copy));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(slot->filePath(), copy);
}

TEST_F(SampleSlot, OnlyRecordingsThatWereNotKeptAreDeleted)
{
    const fs::path kept = sineWav("slot-kept-rec.wav", 4410);
    const fs::path temporary = sineWav("slot-temp-rec.wav", 4410);
    slot->setRecordedFile(qpath(kept));
    // A recording opened with the keep flag survives its slot being replaced; one only set as
    // recordedFile() is deleted when its slot goes.
    ASSERT_TRUE(slot->open(qpath(kept), true));
    // makeSlot destroys the old slot, which is when an unkept recording would be deleted.
    makeSlot();
    EXPECT_TRUE(fs::exists(kept)) << "kept in the library";

    slot->setRecordedFile(qpath(temporary));
    makeSlot();
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(SampleSlot, PullsAllocateNothingAndNeverWaitForTheStretchLock)
{
    // The stream callback is called directly with 8 KiB blocks, 1024 stereo float frames each, as
    // the mixer would call it.
    ASSERT_TRUE(slot->open(qpath(burstWav("slot-rt.wav", kBeat)), false));
    slot->setLoop(true);
    slot->setStrechRatio(1.08f);
    slot->play();
    std::vector<unsigned char> block(1024 * 8);
    const auto call = [&] {
        return dj::audio::BufferStreamProc(slot->streamHandle(), block.data(), std::uint32_t(block.size()), slot.get());
    };
    // The first call comes before the watch starts, so only the calls after it are counted.
    call();  // warm up
    orvane::test::AllocationCounts counts;
    {
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < 400; ++i)
            call();
        // Switching to one-shot inside the watch puts the run to the end and the stop under it
        // too; 400 blocks of 1024 frames far exceed the one-beat sample.
        slot->setLoop(false);  // the one-shot runs out, too
        for (int i = 0; i < 400; ++i)
            call();
        counts = watch.counts();
    }
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_FALSE(slot->isPlaying());

    // With the lock held elsewhere a pull returns at once; a busy lock never
    // ends a one-shot.
    slot->play();
    // The lock is held on this thread while another thread pulls: within 5 s the pull must return
    // no bytes and no end flag, and the slot keeps playing.
    slot->stretchLock().lock();
    std::future<snd::ProcResult> pulled = std::async(std::launch::async, call);
    const bool returned = pulled.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Released before the asserts, so a failing check cannot leave the lock held.
    slot->stretchLock().unlock();
    ASSERT_TRUE(returned);
    const snd::ProcResult busy = pulled.get();
    EXPECT_FALSE(busy.end);
    EXPECT_EQ(busy.bytes, 0u);
    EXPECT_TRUE(slot->isPlaying());
    // With the lock free, the same call yields sound again.
    EXPECT_GT(call().bytes, 0u) << "sound once the lock is free";
}

}  // namespace sample_slot_tests
