#pragma once
// A batch of waveform points, sent with AUDIO_peak_detected. A fixed-size
// record copied by value.
#include <QtCore/QMetaType>

namespace dj {

inline constexpr int AudioPeakBatchSize = 2000;

struct AudioPeak {
    int count = 0;                           // points in this batch, 1..2000
    double times[AudioPeakBatchSize] = {};   // seconds of each point
    float leftPeaks[AudioPeakBatchSize] = {};
    float rightPeaks[AudioPeakBatchSize] = {};
    int position = 0;                        // highest point index scanned so far
    int length = 0;                          // points of the track

    bool operator==(const AudioPeak&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioPeak)
