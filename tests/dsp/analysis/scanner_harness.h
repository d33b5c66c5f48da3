#pragma once
// A scanner as its owners drive it: arrays allocated and zeroed with the
// scanner's point rule, every signal recorded in the scanner's own thread
// (direct connection), and an optional hook that acts there on each signal
// (a seek or a stop at a known moment of the scan).
#include "audio/engine/types/audio_length.h"
#include "dsp/analysis/peak_scanner.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane::test::analysis {

struct ScanSignal {
    dj::AUDIOEnum property;
    int channel;
    QVariant value;
};

class ScannerHarness {
public:
    static constexpr int kChannel = 2003;  // deck 2, sample slot 3

    ScannerHarness(const QString& path, int points)
        : points(points),
          peaks(dj::makeSharedArray<float>(std::size_t(2 * points))),
          averages(dj::makeSharedArray<float>(std::size_t(points))),
          colours(dj::makeSharedArray<unsigned int>(std::size_t(points))),
          scanner(std::make_unique<dj::audio::BassDetectPeaksThread>(path, kChannel, peaks, averages, colours))
    {
        QObject::connect(scanner.get(), &dj::audio::BassDetectPeaksThread::peak_detected,
                         [this](dj::AUDIOEnum property, int channel, QVariant value) {
                             const ScanSignal s{property, channel, value};
                             {
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 signals_.push_back(s);
                             }
                             if (hook)
                                 hook(s);
                         });
    }

    // Starts the scanner as its owners do and waits for the thread.
    void runToEnd()
    {
        scanner->start(QThread::LowestPriority);
        scanner->wait();
    }

    // Starts the scanner and returns once it has sent its first signal of
    // `property` (the hook is then taken).
    void startAndAwait(dj::AUDIOEnum property)
    {
        auto sent = std::make_shared<std::promise<void>>();
        auto once = std::make_shared<bool>(false);
        hook = [=](const ScanSignal& s) {
            if (s.property == property && !*once) {
                *once = true;
                sent->set_value();
            }
        };
        scanner->start(QThread::LowestPriority);
        sent->get_future().wait();
    }

    // Zeroes the arrays, as an owner does before restarting an incomplete scan.
    void clearArrays()
    {
        std::fill_n(peaks.data(), 2 * points, 0.0f);
        std::fill_n(averages.data(), points, 0.0f);
        std::fill_n(colours.data(), points, 0u);
    }

    // The signals so far, and forgets them.
    std::vector<ScanSignal> takeSignals()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(signals_, {});
    }

    // Set before start: called in the scanner's thread after each signal.
    std::function<void(const ScanSignal&)> hook;

    const int points;
    QSharedPointer<float> peaks;
    QSharedPointer<float> averages;
    QSharedPointer<unsigned int> colours;
    std::unique_ptr<dj::audio::BassDetectPeaksThread> scanner;

private:
    std::mutex mutex_;
    std::vector<ScanSignal> signals_;
};

// The point a batch time names: exact 10 ms positions name their own point,
// others the next one (their time is the position + 10 ms).
inline int pointOfTime(double seconds) { return int(std::floor(seconds * 100.0 + 1e-6)); }

// Every point of every batch, in the order they arrived.
inline std::vector<int> arrivalOrder(const std::vector<ScanSignal>& sent)
{
    std::vector<int> order;
    for (const ScanSignal& s : sent)
        if (s.property == dj::AUDIO_peak_detected) {
            const auto batch = s.value.value<dj::AudioPeak>();
            for (int j = 0; j < batch.count; ++j)
                order.push_back(pointOfTime(batch.times[j]));
        }
    return order;
}

// Runs of consecutive points in the arrival order: the stretches scanned.
struct PointRun {
    int first;
    int last;
    bool operator==(const PointRun&) const = default;
};
inline std::vector<PointRun> runsOf(const std::vector<int>& order)
{
    std::vector<PointRun> runs;
    for (int p : order) {
        if (!runs.empty() && runs.back().last + 1 == p)
            runs.back().last = p;
        else
            runs.push_back({p, p});
    }
    return runs;
}

// Tests that change the scanners' shared colour table put the default back.
class RestoresWaveformColors : public ::testing::Test {
protected:
    void TearDown() override
    {
        const dj::audio::WaveformColorTable defaults;
        dj::audio::BassDetectPeaksThread::SetWaveformColors(defaults.ncolors, defaults.colors);
    }
};

inline void PrintTo(const PointRun& r, std::ostream* os) { *os << "[" << r.first << ".." << r.last << "]"; }

// One pass's signals on the harness's channel: the point count first, batches
// of 1 to 2000 points whose positions are the highest point reached so far (at
// least the highest sent: the read that finds the end reaches a point without
// writing it) and whose peaks are those the arrays hold, the end last.
inline void expectWellFormedPass(const std::vector<ScanSignal>& sent, const ScannerHarness& h)
{
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front().property, dj::AUDIO_peak_count);
    EXPECT_EQ(sent.front().value.typeId(), QMetaType::UInt);
    EXPECT_EQ(sent.front().value.toUInt(), unsigned(h.points));
    EXPECT_EQ(sent.back().property, dj::AUDIO_peak_scan_finished);
    EXPECT_EQ(sent.back().value.typeId(), QMetaType::Int);
    EXPECT_EQ(sent.back().value.toInt(), 0);
    int highest = -1;
    int position = -1;
    for (std::size_t k = 0; k < sent.size(); ++k) {
        const ScanSignal& s = sent[k];
        EXPECT_EQ(s.channel, ScannerHarness::kChannel);
        if (k == 0 || k + 1 == sent.size())
            continue;
        ASSERT_EQ(s.property, dj::AUDIO_peak_detected) << "signal " << k;
        const auto batch = s.value.value<dj::AudioPeak>();
        EXPECT_GE(batch.count, 1);
        EXPECT_LE(batch.count, dj::AudioPeakBatchSize);
        EXPECT_EQ(batch.length, h.points);
        for (int j = 0; j < batch.count; ++j) {
            const int point = pointOfTime(batch.times[j]);
            ASSERT_GE(point, 0);
            ASSERT_LT(point, h.points);
            highest = std::max(highest, point);
            EXPECT_EQ(batch.leftPeaks[j], h.peaks.data()[2 * point]) << "point " << point;
            EXPECT_EQ(batch.rightPeaks[j], h.peaks.data()[2 * point + 1]) << "point " << point;
        }
        EXPECT_GE(batch.position, highest);
        EXPECT_GE(batch.position, position);
        EXPECT_LT(batch.position, h.points);
        position = batch.position;
    }
}

} // namespace orvane::test::analysis
