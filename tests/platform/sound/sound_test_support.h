#pragma once
// Sources and a fixture shared by the sound layer tests.

#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::test::sound {

// A float ramp: sample k of frame f is f * channels + k (scaled by 1/65536),
// ending after `frames` frames; `chunk` limits the frames per call (0: none)
// and `dryEvery` makes every n-th call answer "nothing now".
struct Ramp {
    int channels = 2;
    std::uint64_t frames = 1000000;
    std::uint64_t next = 0;
    std::uint32_t chunk = 0;
    int dryEvery = 0;
    int calls = 0;

    static float value(std::uint64_t frame, int channel, int channels)
    {
        return float((frame * std::uint64_t(channels) + std::uint64_t(channel)) % 65536) / 65536.0f;
    }

    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* r = static_cast<Ramp*>(user);
        ++r->calls;
        if (r->dryEvery > 0 && r->calls % r->dryEvery == 0)
            return {0, false};
        std::uint64_t n = bytes / (4u * std::uint32_t(r->channels));
        if (r->chunk)
            n = std::min<std::uint64_t>(n, r->chunk);
        n = std::min<std::uint64_t>(n, r->frames - r->next);
        auto* out = static_cast<float*>(buffer);
        for (std::uint64_t f = 0; f < n; ++f)
            for (int c = 0; c < r->channels; ++c)
                out[f * std::uint64_t(r->channels) + std::uint64_t(c)] = value(r->next + f, c, r->channels);
        r->next += n;
        return {std::uint32_t(n * 4u * std::uint32_t(r->channels)), r->next == r->frames};
    }
};

inline std::vector<float> rampData(std::uint64_t firstFrame, std::uint64_t frames, int channels)
{
    std::vector<float> v(frames * std::uint64_t(channels));
    for (std::uint64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v[f * std::uint64_t(channels) + std::uint64_t(c)] = Ramp::value(firstFrame + f, c, channels);
    return v;
}

// Owns the streams a test created and frees them, also when it fails half-way.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { snd::deviceSet(snd::kNoSoundDevice); }
    void TearDown() override
    {
        streams_.clear();
        snd::deviceSet(snd::kNoSoundDevice);
    }
    // Hands a stream to the fixture, which frees it at the end of the test.
    snd::Handle keep(snd::Handle h)
    {
        if (h)
            streams_.emplace_back(h);
        return h;
    }
    snd::Handle decodeRamp(Ramp& ramp, int rate = 44100)
    {
        return keep(snd::streamCreate(rate, ramp.channels, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp));
    }
    // Reads everything until the end (or "nothing now") in reads of `bytes`.
    std::vector<float> readAll(snd::Handle h, std::uint32_t bytes)
    {
        std::vector<float> all;
        std::vector<float> buf(bytes / 4);
        for (;;) {
            const std::int64_t n = snd::channelGetData(h, buf.data(), bytes, snd::kDataFloat);
            if (n <= 0)
                break;
            all.insert(all.end(), buf.begin(), buf.begin() + n / 4);
        }
        return all;
    }

private:
    std::vector<snd::HandleOwner> streams_;
};

}  // namespace orvane::test::sound
