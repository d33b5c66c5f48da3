#pragma once
// The analysis queue as the library drives it: a receiver in the test's
// thread gets the four result signals queued, and an optional hook acts in
// the analysis thread on each analyze_message (direct connection), to queue
// or stop at a known moment of a run.
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/key_results.h"
#include "dsp/analysis/analysis_queue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test::analysis {

using dj::audio::BassDetectBPMThread;

enum class Sent { Bpm, Beats, Key, Message };

struct Received {
    Sent signal;
    dj::AUDIOEnum property;
    int channel;
    QVariant value;

    dj::AudioAnalyzeData message() const { return value.value<dj::AudioAnalyzeData>(); }
    dj::AUDIOBPMResults tempo() const { return value.value<dj::AUDIOBPMResults>(); }
    dj::AUDIOKeyResults key() const { return value.value<dj::AUDIOKeyResults>(); }
};

inline dj::stAnalyzeTracksPriority request(const std::string& path, dj::enAnalyzePriority priority = dj::ANALYZE_background,
                                           int channel = 0)
{
    dj::stAnalyzeTracksPriority r;
    r.path = QString::fromStdString(path);
    r.priority = priority;
    r.channel = channel;
    return r;
}

class AnalysisQueueHarness {
public:
    explicit AnalysisQueueHarness(const QSet<dj::stAnalyzeTracksPriority>& tracks)
        : AnalysisQueueHarness(std::make_unique<BassDetectBPMThread>(tracks))
    {
    }

    // A thread made by the test (one that analyses its tracks another way).
    explicit AnalysisQueueHarness(std::unique_ptr<BassDetectBPMThread> made)
        : thread(std::move(made)), receiver(std::make_unique<QObject>())
    {
        record(&BassDetectBPMThread::bpm_results, Sent::Bpm);
        record(&BassDetectBPMThread::beats_results, Sent::Beats);
        record(&BassDetectBPMThread::key_results, Sent::Key);
        record(&BassDetectBPMThread::analyze_message, Sent::Message);
        QObject::connect(thread.get(), &BassDetectBPMThread::analyze_message, thread.get(),
                         [this](dj::AUDIOEnum, int, QVariant value) {
                             if (hook)
                                 hook(value.value<dj::AudioAnalyzeData>());
                         },
                         Qt::DirectConnection);
    }

    // The thread ends before the receiver and the count go.
    ~AnalysisQueueHarness() { thread->stop(); }

    // Starts the thread as the library does, waits for it and takes what
    // the receiver got.
    std::vector<Received> runToEnd()
    {
        thread->start(QThread::LowestPriority);
        thread->wait();
        return takeReceived();
    }

    // Starts the thread and stops it while it decodes its first track: the
    // analysis thread waits in its first progress message until the stop is
    // on its way. Takes the place of `hook`.
    void stopWhileDecoding()
    {
        std::promise<void> decoding;
        std::promise<void> stopping;
        std::shared_future<void> stopCalled = stopping.get_future().share();
        bool first = true;
        hook = [&](const dj::AudioAnalyzeData& m) {
            if (m.state == 1 && std::exchange(first, false)) {
                decoding.set_value();
                stopCalled.wait();
            }
        };
        thread->start(QThread::LowestPriority);
        decoding.get_future().wait();
        stopping.set_value();
        thread->stop();
        hook = nullptr;
    }

    // Delivers the queued signals to the receiver and hands them over.
    std::vector<Received> takeReceived()
    {
        emitted.load(std::memory_order_acquire);
        QCoreApplication::sendPostedEvents(receiver.get());
        return std::exchange(received, {});
    }

    // Set before start: called in the analysis thread on every analyze_message.
    std::function<void(const dj::AudioAnalyzeData&)> hook;

    std::unique_ptr<BassDetectBPMThread> thread;

private:
    template <class Signal>
    void record(Signal signal, Sent which)
    {
        QObject::connect(thread.get(), signal, receiver.get(),
                         [this, which](dj::AUDIOEnum property, int channel, QVariant value) {
                             received.push_back({which, property, channel, value});
                         },
                         Qt::QueuedConnection);
        // Qt's own locks hand the payloads over, but the thread sanitizer
        // does not see them (Debian's Qt is not instrumented): this count,
        // raised in the analysis thread after each emission and read before
        // the delivery, shows it the order.
        QObject::connect(thread.get(), signal, thread.get(),
                         [this] { emitted.fetch_add(1, std::memory_order_release); }, Qt::DirectConnection);
    }

    std::atomic<int> emitted{0};

    std::unique_ptr<QObject> receiver;
    std::vector<Received> received;  // touched by the test's thread only
};

// The analyze_message payloads of one state, in arrival order.
inline std::vector<dj::AudioAnalyzeData> messagesOfState(const std::vector<Received>& got, int state)
{
    std::vector<dj::AudioAnalyzeData> out;
    for (const Received& r : got)
        if (r.signal == Sent::Message && r.message().state == state)
            out.push_back(r.message());
    return out;
}

// The track path a signal's payload names.
inline std::string payloadPath(const Received& r)
{
    switch (r.signal) {
    case Sent::Bpm:
    case Sent::Beats:
        return r.tempo().path.toStdString();
    case Sent::Key:
        return r.key().path.toStdString();
    case Sent::Message:
        break;
    }
    return r.message().path.toStdString();
}

// The paths of the finished tracks (state 2), in order.
inline std::vector<std::string> finishedPaths(const std::vector<Received>& got)
{
    std::vector<std::string> out;
    for (const dj::AudioAnalyzeData& m : messagesOfState(got, 2))
        out.push_back(m.path.toStdString());
    return out;
}

} // namespace orvane::test::analysis
