#pragma once
// A fixture that lists scripted hardware (the fake backend) in the sound
// layer's device list, and frees everything again afterwards.

#include "platform/sound/fake_backend.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_hw.h"
#include "platform/sound/sound_record.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace orvane::test::sound {

inline snd::hw::DeviceDesc card(const std::string& id, const std::string& name, int out, int in,
                                const std::string& cardKey = "")
{
    snd::hw::DeviceDesc d;
    d.id = id;
    d.name = name;
    d.modelId = "usb:0d8c:0014";
    d.card = cardKey.empty() ? id : cardKey;
    d.outputChannels = out;
    d.inputChannels = in;
    d.rates = {44100, 48000, 96000};
    d.rate = 44100;
    return d;
}

class HwTest : public ::testing::Test {
protected:
    void SetUp() override { fake = std::make_shared<snd::hw::FakeBackend>(); }
    void TearDown() override
    {
        for (int i = 1;; ++i) {
            snd::DeviceInfo info;
            if (!snd::deviceGetInfo(i, info))
                break;
            if (info.initialised)
                snd::deviceFree(i);
        }
        for (int i = 0;; ++i) {
            snd::DeviceInfo info;
            if (!snd::recordGetDeviceInfo(i, info))
                break;
            if (info.initialised)
                snd::recordFree(i);
        }
        snd::deviceSet(snd::kNoSoundDevice);
        EXPECT_TRUE(snd::hwRestart(std::make_shared<snd::hw::FakeBackend>()));
    }
    // Lists what the fake holds now as the layer's hardware.
    void list() { ASSERT_TRUE(snd::hwRestart(fake)); }

    std::shared_ptr<snd::hw::FakeBackend> fake;
};

// Waits (without a time limit) until a condition holds; notified by the callbacks.
class Signal {
public:
    template <class F>
    void update(F&& change)
    {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    template <class P>
    void waitFor(P&& predicate)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, predicate);
    }
    std::mutex& mutex() { return mutex_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace orvane::test::sound
