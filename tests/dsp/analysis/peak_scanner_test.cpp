// The waveform peak scanner on real files: the point grid, the scan order
// around seeks, the sent, and the arrays against a reference computed in
// one pass over the decoded samples.
#include "scanner_harness.h"
#include "waveform_files.h"

#include <functional>
#include <string>

namespace orvane::test::analysis {
namespace {

using dj::audio::BassDetectPeaksThread;
using dj::audio::WaveformColorTable;

// Returns first..last inclusive; empty when last is below first.
std::vector<int> pointsFromTo(int first, int last)
{
    std::vector<int> v;
    for (int p = first; p <= last; ++p)
        v.push_back(p);
    return v;
}

// Checks both peak values, the average and the colour of each point against the reference, and
// stops reporting after five bad points.
void expectArraysEqualReference(const ScannerHarness& h, const ReferenceWaveform& ref)
{
    // ASSERT_EQ returns from this void function on a count mismatch, before the loop could index
    // past the shorter arrays.
    ASSERT_EQ(h.points, ref.points);
    int wrong = 0;
    for (int i = 0; i < ref.points && wrong < 5; ++i) {
        const bool same = h.peaks.data()[2 * i] == ref.peaks[std::size_t(2 * i)] &&
                          h.peaks.data()[2 * i + 1] == ref.peaks[std::size_t(2 * i + 1)] &&
                          h.averages.data()[i] == ref.averages[std::size_t(i)] &&
                          h.colours.data()[i] == ref.colours[std::size_t(i)];
        if (!same) {
            ++wrong;
            ADD_FAILURE() << "point " << i << ": peaks " << h.peaks.data()[2 * i] << "/" << h.peaks.data()[2 * i + 1]
                          << " want " << ref.peaks[std::size_t(2 * i)] << "/" << ref.peaks[std::size_t(2 * i + 1)]
                          << ", colour " << std::hex << h.colours.data()[i] << " want " << ref.colours[std::size_t(i)];
        }
    }
}

TEST(PeakScannerTest, EdgeCases)
{
    const struct {
        std::string what;
        std::function<void()> check;
    } cases[] = {
        {"3.5 s at 44.1 kHz: 351 points in blocks of 441 frames; the last lies past the audio and is reached by "
         "the read that finds the end, so the data are complete",
         [] {
             // 3.5 s at 44.1 kHz is 154350 frames, exactly 350 blocks of 441, yet there are 351
             // points: point 350 starts where the audio ends.
             EXPECT_EQ(BassDetectPeaksThread::pointCount(3.5), 351);
             const fs::path file = writeMusicWav("edge-3.5.wav", 44100, 2, 3.5);
             ScannerHarness h(QString::fromStdString(file.string()), 351);
             h.runToEnd();
             const std::vector<ScanSignal> sent = h.takeSignals();
             expectWellFormedPass(sent, h);
             // Only points 0 to 349 hold audio, so only they arrive in batches.
             EXPECT_EQ(arrivalOrder(sent), pointsFromTo(0, 349));
             for (const ScanSignal& s : sent)
                 if (s.property == dj::AUDIO_peak_detected) {
                     const auto batch = s.value.value<dj::AudioPeak>();
                     for (int j = 0; j < batch.count; ++j)
                         EXPECT_EQ(batch.times[j], double(pointOfTime(batch.times[j]) * 441) / 44100.0);
                 }
             // The point past the audio keeps a zero peak and a zero colour.
             EXPECT_EQ(h.peaks.data()[2 * 350], 0.0f);
             EXPECT_EQ(h.colours.data()[350], 0u);
             // There are exactly three signals, and the middle one carries position 350: the read
             // that finds the end reaches the last point, which is why the data count as complete.
             ASSERT_EQ(sent.size(), 3u);
             EXPECT_EQ(sent[1].value.value<dj::AudioPeak>().position, 350);
             EXPECT_TRUE(h.scanner->hasData());
         }},
        {"a scan without seeks is one stretch and sets dataReady",
         [] {
             const fs::path file = writeMusicWav("edge-3.505.wav", 44100, 2, 3.505);
             ScannerHarness h(QString::fromStdString(file.string()), BassDetectPeaksThread::pointCount(3.505));
             h.runToEnd();
             const std::vector<ScanSignal> sent = h.takeSignals();
             expectWellFormedPass(sent, h);
             // runsOf folds the arrival order into runs of consecutive points; a single run from 0
             // to the last point means the scan went straight through.
             EXPECT_EQ(runsOf(arrivalOrder(sent)), (std::vector<PointRun>{{0, h.points - 1}}));
             EXPECT_TRUE(h.scanner->hasData());
         }},
        {"a silent point gets colour entry 0",
         [] {
             // 4800 frames at 48 kHz is 0.1 s, ten 10 ms blocks of 480 frames, every sample zero.
             const fs::path file = writeWav("edge-silent.wav", {48000, 1, false}, 4800, [](std::int64_t, int) {
                 return 0.0f;
             });
             ScannerHarness h(QString::fromStdString(file.string()), BassDetectPeaksThread::pointCount(0.1));
             h.runToEnd();
             for (int i = 0; i < 10; ++i)
                 EXPECT_EQ(h.colours.data()[i], 0xFFD00000u) << i;
         }},
        {"v = 0.5 with the default table gives each byte as the mean of the two entries",
         [] {
             const WaveformColorTable table;
             EXPECT_EQ(table.colorAt(0.5f), 0xFFD67F00u);  // FF, (D0 + DC) / 2, (00 + FF) / 2, 00
         }},
        {"20 colours keep the first 16",
         [] {
             unsigned int twenty[20];
             for (unsigned int k = 0; k < 20; ++k)
                 twenty[k] = 0xFF000000u + k;
             // Only the first 16 of the 20 entries are kept. The defaults go back in right after
             // the read-back, so the shared table is restored whatever the checks below find.
             BassDetectPeaksThread::SetWaveformColors(20, twenty);
             const WaveformColorTable now = BassDetectPeaksThread::waveformColors();
             const WaveformColorTable defaults;
             BassDetectPeaksThread::SetWaveformColors(defaults.ncolors, defaults.colors);
             EXPECT_EQ(now.ncolors, 16);
             // The sixteenth colour kept is 0xFF000000 + 15.
             EXPECT_EQ(now.colors[15], 0xFF00000Fu);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// The owner seeks to 60 s before the scan of a 70 s file starts: one block at
// 0, then 60 s to the end, then the gap; the last block handled lies in the
// gap, so the data do not count as complete.
TEST(PeakScannerTest, SeekBeforeStartScansThePlayingRegionFirstThenTheGap)
{
    const fs::path file = writeMusicWav("seventy.wav", 44100, 1, 70.0);
    ScannerHarness h(QString::fromStdString(file.string()), BassDetectPeaksThread::pointCount(70.0));
    // 70 s is 7000 blocks of 10 ms, plus the point at the end of the audio.
    ASSERT_EQ(h.points, 7001);
    h.scanner->seek_recieved(60.0);
    h.runToEnd();
    const std::vector<ScanSignal> sent = h.takeSignals();
    expectWellFormedPass(sent, h);

    // The block at 60 s is read once more: the end of the gap is only seen
    // when the read crosses it.
    EXPECT_EQ(runsOf(arrivalOrder(sent)), (std::vector<PointRun>{{0, 0}, {6000, 6999}, {1, 6000}}));
    std::vector<int> batchSizes;
    for (const ScanSignal& s : sent)
        if (s.property == dj::AUDIO_peak_detected)
            batchSizes.push_back(s.value.value<dj::AudioPeak>().count);
    // In this run a batch holds at most 2000 points and can cross the jump back to the gap: 1 +
    // 2000 + 2000 + 2000 + 1000 = 7001, the 1 + 1000 + 6000 points of the three runs.
    EXPECT_EQ(batchSizes, (std::vector<int>{1, 2000, 2000, 2000, 1000}));
    // Every point was written, but the last block handled is not at the end, so hasData stays
    // false.
    EXPECT_FALSE(h.scanner->hasData());
    // The repeated read of point 6000 still leaves the arrays equal to the reference.
    expectArraysEqualReference(h, referenceWaveform(file, WaveformColorTable()));
}

// Pairs a label with a factory that writes or encodes the file when the test calls it.
struct OracleFile {
    std::string name;
    std::function<fs::path()> make;
};

// Files of lengths that are no whole multiple of 10 ms: every point holds audio.
const OracleFile kOracleFiles[] = {
    {"16-bit WAV, stereo, 44.1 kHz", [] { return writeMusicWav("oracle-16.wav", 44100, 2, 4.0033); }},
    {"float WAV, mono, 48 kHz", [] { return writeMusicWav("oracle-float.wav", 48000, 1, 3.2571, true); }},
    {"float WAV, stereo, 48 kHz", [] { return writeMusicWav("oracle-float2.wav", 48000, 2, 2.5007, true); }},
    {"MP3, stereo, 44.1 kHz",
     [] { return encodeWith(writeMusicWav("oracle-mp3.wav", 44100, 2, 4.0033), "oracle.mp3", "-c:a libmp3lame -b:a 192k"); }},
    {"MP3, mono, 48 kHz",
     [] { return encodeWith(writeMusicWav("oracle-mp3m.wav", 48000, 1, 3.1013), "oracle-m.mp3", "-c:a libmp3lame -b:a 128k"); }},
    {"FLAC, stereo, 48 kHz",
     [] { return encodeWith(writeMusicWav("oracle-flac.wav", 48000, 2, 3.5551), "oracle.flac", "-c:a flac"); }},
    {"FLAC, mono, 44.1 kHz",
     [] { return encodeWith(writeMusicWav("oracle-flacm.wav", 44100, 1, 2.2222), "oracle-m.flac", "-c:a flac"); }},
};

// Every point written, each equal to the reference; seeks on the 10 ms grid
// keep the blocks where the reference has them.
TEST(PeakScannerTest, FullScanEqualsOnePassReferenceWithAndWithoutSeeks)
{
    // All five seeks lie on the 10 ms grid and before the end of the shortest oracle file, 2.2222
    // s.
    const std::vector<double> seeks = {2.5, 0.7, 1.93, 0.0, 2.2};
    for (const OracleFile& f : kOracleFiles) {
        const fs::path file = f.make();
        const ReferenceWaveform ref = referenceWaveform(file, WaveformColorTable());
        for (const bool withSeeks : {false, true}) {
            SCOPED_TRACE(f.name + (withSeeks ? ", with seeks" : ", without seeks"));
            ScannerHarness h(QString::fromStdString(file.string()), ref.points);
            // Each seek is sent when the previous one's batch arrives, so the
            // scan jumps after a single block every time.
            std::size_t nextSeek = 0;
            if (withSeeks)
                h.hook = [&](const ScanSignal& s) {
                    // No seek is sent on the finished signal, so each seek reaches a running scan;
                    // nextSeek counts the seeks sent.
                    if (s.property != dj::AUDIO_peak_scan_finished && nextSeek < seeks.size())
                        h.scanner->seek_recieved(seeks[nextSeek++]);
                };
            h.runToEnd();
            const std::vector<ScanSignal> sent = h.takeSignals();
            expectWellFormedPass(sent, h);
            const std::vector<int> order = arrivalOrder(sent);
            // Seeks make some blocks arrive twice, so the order is sorted and duplicates removed
            // before checking that every point was written.
            std::vector<int> written = order;
            std::sort(written.begin(), written.end());
            written.erase(std::unique(written.begin(), written.end()), written.end());
            EXPECT_EQ(written, pointsFromTo(0, ref.points - 1));
            if (withSeeks) {
                EXPECT_EQ(nextSeek, seeks.size());
                // Each seek breaks the arrival order, so the five seeks give more than five runs.
                EXPECT_GT(runsOf(order).size(), seeks.size());
            } else {
                // Without seeks the points arrive strictly in order, so the scan ends at the end
                // of the file and the data count as complete.
                EXPECT_EQ(order, pointsFromTo(0, ref.points - 1));
                EXPECT_TRUE(h.scanner->hasData());
            }
            expectArraysEqualReference(h, ref);
        }
    }
}

} // namespace
} // namespace orvane::test::analysis
