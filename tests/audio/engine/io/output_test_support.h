#pragma once
// Output mixers on the no-sound output device (four channels, rendered frame
// by frame on a manual clock and captured) or on scripted cards of the fake
// backend, fed by a stereo push stream that the test fills ahead.
#include "audio/engine/io/audio_mixer.h"
#include "device_test_support.h"
#include "platform/sound/mixer_test_support.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::test::audio {

constexpr int kOutputRate = 44100;

// Stereo frames: left and right differ, and every frame differs from the next.
inline std::vector<float> distinctFrames(int frames, float scale = 0.25f)
{
    std::vector<float> v(std::size_t(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        v[std::size_t(f) * 2] = scale * float((f % 97) + 1) / 97.0f;
        v[std::size_t(f) * 2 + 1] = -scale * float((f % 89) + 1) / 89.0f;
    }
    return v;
}

inline std::vector<float> sineFrames(int frames, double hz, int rate, float amplitude)
{
    std::vector<float> v(std::size_t(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        const auto s = float(amplitude * std::sin(2.0 * M_PI * hz * f / rate));
        v[std::size_t(f) * 2] = s;
        v[std::size_t(f) * 2 + 1] = s;
    }
    return v;
}

using orvane::test::sound::channelOf;

// Polls a condition that another thread (a recording's) makes true; false
// after 20 s.
inline bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return true;
}

class OutputTest : public DeviceTest {
protected:
    static constexpr int kNullChannels = 4;

    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(snd::configSet(snd::Config::NullOutputChannels, kNullChannels));
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        nullDevice = device(QStringLiteral("No sound output"), QStringLiteral("nosound-output"), false);
    }
    void TearDown() override
    {
        mixers.clear();
        for (snd::Handle h : sources)
            snd::streamFree(h);
        DeviceTest::TearDown();
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
        snd::configSet(snd::Config::NullOutputChannels, 2);
    }

    dj::audio::AudioElement route(dj::audio::AudioElementType type, int channel, bool mono = false,
                                  int monoType = dj::audio::MonoType_left,
                                  QSharedPointer<dj::audio::AudioDevice> on = {})
    {
        return dj::audio::AudioElement(type, mono, monoType, on ? on : nullDevice, channel);
    }
    // A mixer kept until the end of the test; null when init fails.
    dj::audio::AudioMixer* open(const dj::audio::AudioElement& r, std::atomic<float>* volume = nullptr,
                                snd::Handle shared = 0)
    {
        auto m = std::make_unique<dj::audio::AudioMixer>(r);
        if (!m->init(kOutputRate, shared, volume ? volume : &masterVolume))
            return nullptr;
        mixers.push_back(std::move(m));
        return mixers.back().get();
    }
    // A decoding stereo push stream holding `frames`.
    snd::Handle source(const std::vector<float>& frames, int rate = kOutputRate)
    {
        snd::deviceSet(snd::kNoSoundDevice);
        const snd::Handle h = snd::streamCreatePush(rate, 2, snd::kFloat | snd::kDecode);
        EXPECT_NE(h, 0u);
        sources.push_back(h);
        snd::streamPutData(h, frames.data(), std::uint32_t(frames.size() * 4));
        return h;
    }
    // Renders frames on the no-sound output and returns what it captured.
    std::vector<float> render(std::uint64_t frames)
    {
        clock->advance(frames);
        clock->waitRendered();
        return snd::deviceCaptureTake(snd::kNullOutputDevice);
    }
    // Captures from now on (the device must be open).
    void capture() { ASSERT_TRUE(snd::deviceCaptureStart(snd::kNullOutputDevice, 1 << 14)); }

    std::shared_ptr<snd::ManualClock> clock = std::make_shared<snd::ManualClock>();
    QSharedPointer<dj::audio::AudioDevice> nullDevice;
    std::atomic<float> masterVolume{1.0f};
    std::vector<std::unique_ptr<dj::audio::AudioMixer>> mixers;
    std::vector<snd::Handle> sources;
};

} // namespace orvane::test::audio
