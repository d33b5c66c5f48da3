#pragma once
// The waveform of one loaded track or sample: a point per 10 ms of audio with
// the peak of the left and of the right channel, their mean and a colour that
// rises with the high-frequency content. The scanner decodes the file on its
// own low-priority thread, writes the three arrays its owner shares with the
// views, and announces the points in batches (AUDIO_peak_detected). It scans
// from the playing position first: a seek moves the scan there, and the gaps
// are filled afterwards. Restarted after a complete scan it only re-colours
// the points with the current colour table.
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_peak.h"
#include "dsp/analysis/peak_interval.h"
#include "dsp/analysis/waveform_color.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <atomic>
#include <vector>

namespace dj::audio {

class BassDetectPeaksThread : public QThread {
    Q_OBJECT

public:
    // The owner allocates and zeroes the arrays (sized with pointCount) and
    // shares them: two peaks, one mean and one colour per point.
    BassDetectPeaksThread(QString path, int channel, QSharedPointer<float>& peaks, QSharedPointer<float>& averages,
                          QSharedPointer<unsigned int>& colours);
    // Stops the thread first.
    ~BassDetectPeaksThread() override;

    // Points of a track of `seconds`: (int)(seconds / 0.01f + 1), point i
    // covering the 10 ms from i * 0.01 s. Owners size their arrays with it.
    static int pointCount(double seconds);

    // Asks the scan to end, waits for the thread and makes the scanner ready
    // for a restart. The per-point energy is kept only when every point holds
    // data (a restart then re-colours).
    void stop();
    // Every point holds data (the last scan ended with the last point).
    bool hasData();

    // The colour table of every scan started later: at most 16 colours
    // (0xAARRGGBB) are kept; a count below 1 changes nothing.
    static void SetWaveformColors(int count, unsigned int const* colours);
    static WaveformColorTable waveformColors();
    // x (clamped to 0..1) on `table` with the current colour count.
    static unsigned int InterpolateColor(float x, unsigned int const* table);

    // Spare colouring helpers (the scan colours by energy, not by frequency).
    // The frequency of the strongest of the first n/2 magnitudes (the first on
    // ties), refined by its neighbours: 0 when n <= 1, when that magnitude is
    // 0.5 or less, or when it is the first bin.
    static float getFreq(float const* spectrum, unsigned n, int rate);
    // hz on a 0..1 scale (4158.51 Hz and above give 1).
    static float real_freq(float hz);
    // A colour per frequency band, the bands ending at k * rate / n for
    // k = 1, 2, 4, 8, 12, 24 and 50, shaded by real_freq(hz).
    static unsigned int setColor(float hz, unsigned n, int rate);
    // The mean red, green and blue of the colours index - radius to
    // index + radius (those outside 0..count-1 skipped, the divisor still
    // 2 * radius + 1), with the alpha of the colour at index.
    static unsigned int avg_color(unsigned int const* colours, int index, int radius, int count);

public slots:
    // The owner's position moved: the scan continues from there.
    void seek_recieved(double secpos);
    void stop_thread_recieved();

signals:
    // AUDIO_peak_count (unsigned int points) when a pass starts,
    // AUDIO_peak_detected (dj::AudioPeak) per batch, AUDIO_peak_scan_finished
    // (int 0) at the end; all on the owner's channel.
    void peak_detected(AUDIOEnum property, int channel, QVariant value);
    void maxpeak_detected(AUDIOEnum property, int channel, QVariant value);  // never emitted

protected:
    void run() override;

private:
    void scan();
    bool openStream();
    int scanPoints() const;
    void scanBlocks(int points);
    // The point of the block at the stream's position, and the batch time.
    int pointAtPosition(int points, double& time) const;
    void measureBlock(int point, const float* samples, int frames);
    void handleEvents();
    void finishScan(int points);
    void recolor();

    void addScanned();
    void plan();
    qint64 seekBytes() const;
    void setScanSync();
    void sendPeaks();
    void emitState(AUDIOEnum property, const QVariant& value);

    static void ReachEndSyncProc(snd::Handle sync, snd::Handle channel, std::uint32_t data, void* user);
    static void ScanEndedSyncProc(snd::Handle sync, snd::Handle channel, std::uint32_t data, void* user);

    QMutex m_mutex;  // guards m_dataReady
    const QString m_path;
    const int m_channel;
    AudioPeak m_batch;
    // Set by the owner's thread (seek_recieved, stop, stop_thread_recieved).
    std::atomic<bool> m_seekRequested{false};
    std::atomic<double> m_seekSeconds{0.0};  // stored before m_seekRequested
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_runEnded{false};  // orders the thread's work before what stop() does after wait()
    // Set by the stream's syncs, which run inside the scanner's own reads.
    bool m_scanEnded = false;
    bool m_reachedEnd = false;
    qint64 m_scanFrom = 0;
    qint64 m_streamLength = 0;
    snd::HandleOwner m_decodeStream;
    QVector<PeakInterval> m_scanned;
    qint64 m_scanStart = 0;
    qint64 m_scanEnd = 0;
    int m_sampleRate = 0;
    snd::ChannelInfo m_info;
    qint64 m_scannedLength = 0;  // the stream's length, kept for re-colouring
    int m_blockFrames = 0;
    QSharedPointer<float> m_peaks;
    QSharedPointer<float> m_averages;
    QSharedPointer<unsigned int> m_colours;
    std::vector<float> m_energy;  // per point, kept for re-colouring
    bool m_dataReady = false;
    int m_highestPoint = 0;
    int m_lastPoint = -1;  // the point of the last block read
    snd::HandleOwner m_scanSync;
    snd::HandleOwner m_endSync;
    WaveformColorTable m_table;  // copied when a pass starts

    static QMutex s_colorMutex;
    static WaveformColorTable s_colors;
};

} // namespace dj::audio
