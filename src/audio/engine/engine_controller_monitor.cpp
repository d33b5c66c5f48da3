// The monitor: every 33 ms the play positions, the song-end and beat-sync
// indicators and the meters leave the engine for the views.
#include "audio/engine/engine_controller.h"

#include "app/base/app_settings.h"
#include "app/base/battery_info.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/visuals_source.h"

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

constexpr int kSmoothPositionTicks = 4;  // positions every 4th tick with smooth animation
constexpr int kCpuSampleTicks = 16;      // processor load every 16th tick
constexpr qint64 kBatteryReadMs = 10000;
constexpr int kSampleSlots = 4;
constexpr double kSyncRatioTolerance = 0.01;
constexpr double kSyncBeatTolerance = 0.05;  // seconds
constexpr double kMinSyncBpm = 1.0;
constexpr double kNoSyncRatio = 1.5;

} // namespace

void BassControl::onMonitorTimer()
{
    for (BassStream* deck : m_decks)
        deck->sendCurrentBeatId();

    const bool smooth = dj::global_settings.smooth_animation.load();
    if (!smooth || sendpos % kSmoothPositionTicks == 0) {
        std::array<double, kDecks> positions{};
        for (std::size_t i = 0; i < m_decks.size(); ++i) {
            BassStream* deck = m_decks[i];
            positions[i] = deck->isTrackLoaded() || deck->isDirectRecordingEnabled() ? deck->getOriginalSecPosition()
                                                                                     : -1.0;
        }
        publishSongEnd(positions);
        publishSync(positions);
        publishPositions(positions);
    }
    ++sendpos;
    publishVisuals();
    for (AudioMixer* mixer : m_outputMixers)
        mixer->reportStall();
    for (BassMicStream* input : m_inputStreams)
        input->reportPushFailure();
}

void BassControl::publishSongEnd(const std::array<double, kDecks>& positions)
{
    for (std::size_t i = 0; i < m_decks.size(); ++i) {
        const double p = positions[i];
        if (p < 0.0)
            continue;
        const double length = m_decks[i]->getOriginalLength();
        const double threshold = m_songEndAlertTime == 0 ? 0.0 : m_songEndAlertTime + (length - std::floor(length));
        const double remaining = length - p;
        const bool alert = threshold >= remaining;
        if (alert != m_songEndShown[i]) {
            m_songEndShown[i] = alert;
            emit send_audio_property_changed(AUDIO_song_end_alert, int(i) + 1, alert);
        }
    }
}

// The beat-sync indicators: the non-active deck against the active one; both
// indicators light and go out together.
void BassControl::publishSync(const std::array<double, kDecks>& positions)
{
    const std::size_t a = std::size_t(m_activeDeck);
    BassStream* active = m_decks[a];
    bool changed = false;
    bool anyInSync = false;
    for (std::size_t i = 0; i < m_decks.size(); ++i) {
        if (i == a)
            continue;
        BassStream* deck = m_decks[i];
        const double bi = deck->getBPM();
        const double ba = active->getBPM();
        const double low = std::min(bi, ba);
        const double ratio = low > kMinSyncBpm ? std::max(bi, ba) / low : kNoSyncRatio;
        const bool inSync = deck->isPlaying() && active->isPlaying() &&
                            ratio - std::floor(ratio) < kSyncRatioTolerance &&
                            std::fabs(getDistanceBetweenBeats(deck, active, positions[i], positions[a])) <
                                kSyncBeatTolerance;
        if (inSync == m_syncShown[i])
            continue;
        emit send_audio_property_changed(AUDIO_sync, int(i) + 1, inSync);
        m_syncShown[i] = inSync;
        changed = true;
        anyInSync = anyInSync || inSync;
    }
    if (changed && anyInSync != m_syncShown[a]) {
        emit send_audio_property_changed(AUDIO_sync, int(a) + 1, anyInSync);
        m_syncShown[a] = anyInSync;
    }
}

void BassControl::publishPositions(const std::array<double, kDecks>& positions)
{
    AudioSongPos pos;
    for (std::size_t i = 0; i < m_decks.size(); ++i) {
        pos.decks[i] = positions[i];
        for (int slot = 1; slot <= kSampleSlots; ++slot)
            pos.samples[i * kSampleSlots + std::size_t(slot - 1)] = m_decks[i]->getSamplePosition(slot);
        pos.sequencers[i] = m_decks[i]->arranger().getPosition();
    }
    emit send_audio_position_changed(AUDIO_song_position, 1, QVariant::fromValue(pos));
}

void BassControl::publishVisuals()
{
    VisualsSource visuals;
    if (++contor == kCpuSampleTicks) {
        contor = 0;
        visuals.cpuLoad = sampleCpuLoad();
    } else {
        visuals.cpuLoad = last_cpu_load;
    }
    visuals.battery = batteryLevel();
    for (std::size_t i = 0; i < m_decks.size(); ++i)
        m_decks[i]->GetCurrentOutputLevel(visuals.leftLevels[i], visuals.rightLevels[i]);
    emit send_audio_visuals_changed(AUDIO_visuals, 1, QVariant::fromValue(visuals));
}

// The mean processor load since the previous sample. A mean that is not
// strictly between 0 and 1, or a failed reading, gives the last valid load.
float BassControl::sampleCpuLoad()
{
    if (!m_cpuLoad->sample(cpuInfo))
        return last_cpu_load;
    const float mean = meanCpuLoad(cpuInfo, prevCpuInfo);
    if (mean > 0.0f && mean < 1.0f)
        last_cpu_load = mean;
    prevCpuInfo.swap(cpuInfo);
    return last_cpu_load;
}

// The battery charge, 0..1, read at most every 10 s.
float BassControl::batteryLevel()
{
    // Not on every tick: a battery read may wait on the firmware and hold up the positions and the commands behind it.
    if (!m_batteryClock.isValid() || m_batteryClock.elapsed() >= kBatteryReadMs) {
        m_batteryLevel = float(batteryInfo::getBatteryPercentage() / 100.0);
        m_batteryClock.start();
    }
    return m_batteryLevel;
}

} // namespace dj::audio
