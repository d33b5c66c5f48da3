// The scanner's life with its owners: restarts that re-colour or rescan,
// stops at any moment, deletion, and files that hold non-finite samples.
#include "scanner_harness.h"
#include "waveform_files.h"

#include <limits>
#include <thread>

namespace orvane::test::analysis {
namespace {

using dj::audio::BassDetectPeaksThread;
using dj::audio::WaveformColorTable;

using PeakScannerLifecycleTest = RestoresWaveformColors;

// After a complete scan, the owner's restart repaints every point in the
// colours set meanwhile, without decoding the file again (it is gone): also
// for a track of whole 10 ms blocks, whose last point holds no audio.
TEST_F(PeakScannerLifecycleTest, RestartAfterCompleteScanRecoloursEveryPointWithoutDecoding)
{
    for (const double seconds : {3.5051, 3.5}) {
        SCOPED_TRACE(seconds);
        BassDetectPeaksThread::SetWaveformColors(2, WaveformColorTable().colors);
        const fs::path file = writeMusicWav("recolour.wav", 44100, 2, seconds);
        const ReferenceWaveform ref = referenceWaveform(file, WaveformColorTable());
        ScannerHarness h(QString::fromStdString(file.string()), ref.points);
        h.runToEnd();
        ASSERT_TRUE(h.scanner->hasData());
        h.takeSignals();

        h.scanner->stop();
        EXPECT_TRUE(h.scanner->hasData());
        WaveformColorTable theme;
        theme.ncolors = 3;
        theme.colors[0] = 0xFF102030u;
        theme.colors[1] = 0xFF8090A0u;
        theme.colors[2] = 0xFFF0E0D0u;
        BassDetectPeaksThread::SetWaveformColors(theme.ncolors, theme.colors);
        fs::remove(file);
        h.runToEnd();

        const std::vector<ScanSignal> sent = h.takeSignals();
        expectWellFormedPass(sent, h);
        EXPECT_EQ(arrivalOrder(sent).size(), std::size_t(ref.points));
        int changed = 0;
        for (int i = 0; i < ref.points; ++i) {
            // The re-colouring takes every point as a whole block.
            const unsigned int want = dj::audio::waveformPointColor(theme, ref.energy[std::size_t(i)],
                                                                    ref.averages[std::size_t(i)], ref.blockFrames);
            ASSERT_EQ(h.colours.data()[i], want) << "point " << i;
            EXPECT_EQ(h.peaks.data()[2 * i], ref.peaks[std::size_t(2 * i)]);
            changed += want != ref.colours[std::size_t(i)];
        }
        EXPECT_EQ(changed, ref.points);
    }
}

// A scan stopped after its first batch is incomplete; the owner clears the
// arrays and restarts it, and the new scan fills every point.
TEST_F(PeakScannerLifecycleTest, RestartAfterStopMidScanFillsEveryPoint)
{
    const fs::path file = writeMusicWav("restart.wav", 48000, 2, 4.0021);
    const ReferenceWaveform ref = referenceWaveform(file, WaveformColorTable());
    ScannerHarness h(QString::fromStdString(file.string()), ref.points);
    h.scanner->seek_recieved(2.0);  // the first block then sends a batch
    h.hook = [&](const ScanSignal& s) {
        if (s.property == dj::AUDIO_peak_detected)
            h.scanner->stop_thread_recieved();
    };
    h.runToEnd();
    std::vector<ScanSignal> sent = h.takeSignals();
    EXPECT_EQ(arrivalOrder(sent), std::vector<int>{0});
    EXPECT_EQ(sent.back().property, dj::AUDIO_peak_scan_finished);

    h.scanner->stop();
    ASSERT_FALSE(h.scanner->hasData());
    h.clearArrays();
    h.hook = nullptr;
    h.runToEnd();
    sent = h.takeSignals();
    expectWellFormedPass(sent, h);
    EXPECT_EQ(runsOf(arrivalOrder(sent)), (std::vector<PointRun>{{0, ref.points - 1}}));
    EXPECT_TRUE(h.scanner->hasData());
    for (int i = 0; i < ref.points; ++i)
        ASSERT_EQ(h.peaks.data()[2 * i], ref.peaks[std::size_t(2 * i)]) << "point " << i;
}

TEST_F(PeakScannerLifecycleTest, StopsAndDeletionAtAnyMoment)
{
    const fs::path file = writeMusicWav("lifecycle.wav", 44100, 2, 30.0051);
    const QString path = QString::fromStdString(file.string());
    const int points = BassDetectPeaksThread::pointCount(30.0051);
    {
        SCOPED_TRACE("deleted without being started");
        ScannerHarness h(path, points);
        h.scanner.reset();
        EXPECT_TRUE(h.takeSignals().empty());
    }
    {
        SCOPED_TRACE("stopped during the scan, twice, then deleted");
        ScannerHarness h(path, points);
        h.startAndAwait(dj::AUDIO_peak_count);
        h.scanner->stop();
        EXPECT_FALSE(h.scanner->isRunning());
        h.scanner->stop();
        const std::vector<ScanSignal> sent = h.takeSignals();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().property, dj::AUDIO_peak_scan_finished);
        h.scanner.reset();
    }
    {
        SCOPED_TRACE("stopped from another thread, then restarted");
        ScannerHarness h(path, points);
        h.startAndAwait(dj::AUDIO_peak_count);
        std::thread other([&] { h.scanner->stop_thread_recieved(); });
        h.scanner->wait();
        other.join();
        EXPECT_EQ(h.takeSignals().back().property, dj::AUDIO_peak_scan_finished);
        h.scanner->stop();
        h.hook = nullptr;
        if (!h.scanner->hasData())
            h.clearArrays();
        h.runToEnd();
        EXPECT_EQ(h.takeSignals().back().property, dj::AUDIO_peak_scan_finished);
        EXPECT_TRUE(h.scanner->hasData());
    }
    {
        SCOPED_TRACE("deleted while scanning");
        ScannerHarness h(path, points);
        h.scanner->seek_recieved(10.0);
        h.startAndAwait(dj::AUDIO_peak_detected);
        h.scanner.reset();
    }
}

TEST_F(PeakScannerLifecycleTest, FileThatCannotBeOpenedEndsWithoutSignals)
{
    ScannerHarness h(QString::fromStdString((scratchDir() / "missing.wav").string()), 10);
    h.runToEnd();
    EXPECT_TRUE(h.takeSignals().empty());
    EXPECT_FALSE(h.scanner->hasData());
}

// Float files can hold NaN and infinities: such points are coloured with the
// table's first entry and the scan goes on to the end.
TEST_F(PeakScannerLifecycleTest, NonFiniteSamplesScanWithinTheColourTable)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const int rate = 44100;
    const fs::path file = writeWav("nonfinite.wav", {rate, 2, true}, 44321, [=](std::int64_t f, int c) {
        if (f / 441 == 10 && c == 0)
            return kNaN;
        if (f == 441 * 20 + 7 && c == 1)
            return kInf;
        if (f / 441 == 30)
            return -kInf;
        return musicSample(f, c, rate);
    });
    const ReferenceWaveform ref = referenceWaveform(file, WaveformColorTable());
    ScannerHarness h(QString::fromStdString(file.string()), ref.points);
    h.runToEnd();
    expectWellFormedPass(h.takeSignals(), h);
    EXPECT_TRUE(h.scanner->hasData());
    for (const int point : {10, 20, 30})
        EXPECT_EQ(h.colours.data()[point], 0xFFD00000u) << point;
    EXPECT_EQ(h.peaks.data()[2 * 20 + 1], kInf);
    EXPECT_EQ(h.peaks.data()[2 * 30], kInf);
    EXPECT_NE(h.colours.data()[40], 0xFFD00000u);
}

} // namespace
} // namespace orvane::test::analysis
