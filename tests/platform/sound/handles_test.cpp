// Handles, per-thread error and device, settings and device calls.
#include "sound_test_support.h"

#include <functional>
#include <set>
#include <thread>

namespace orvane::test::sound {
namespace {

class HandlesTest : public SoundTest {};

TEST_F(HandlesTest, HandlesAreNonZeroAndNeverReused)
{
    // The set holds both stream and DSP handles, so an insert fails if any value repeats, whether
    // across kinds or after a stream was freed at the end of an earlier pass.
    std::set<snd::Handle> seen;
    Ramp ramp;
    for (int i = 0; i < 50; ++i) {
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
        ASSERT_NE(h, 0u);
        // A lambda with no captures converts to the plain function pointer that `channelSetDSP`
        // takes.
        const snd::Handle dsp = snd::channelSetDSP(h, [](snd::Handle, snd::Handle, float*, std::uint32_t, void*) {},
                                                   nullptr, 0);
        ASSERT_NE(dsp, 0u);
        EXPECT_TRUE(seen.insert(h).second);
        EXPECT_TRUE(seen.insert(dsp).second);
        ASSERT_TRUE(snd::streamFree(h));
    }
}

TEST_F(HandlesTest, CallsOnAFreedHandleFailWithTheirCode)
{
    Ramp ramp;
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    ASSERT_TRUE(snd::streamFree(h));
    float buf[4];
    snd::ChannelInfo info;
    float v;
    // Each entry is wrapped to return true on success. Each API's own failure value maps to false:
    // -1 for a position or byte count, a negative read count, 0xFFFFFFFF for the level, and 0 for
    // a new handle.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"free", [&] { return snd::streamFree(h); }},
        {"position", [&] { return snd::channelGetPosition(h) != -1; }},
        {"set position", [&] { return snd::channelSetPosition(h, 0); }},
        {"read", [&] { return snd::channelGetData(h, buf, sizeof buf) >= 0; }},
        {"info", [&] { return snd::channelGetInfo(h, info); }},
        {"attribute", [&] { return snd::channelGetAttribute(h, snd::Attribute::Volume, v); }},
        {"level", [&] { return snd::channelGetLevel(h) != 0xFFFFFFFFu; }},
        {"dsp", [&] { return snd::channelSetDSP(h, [](snd::Handle, snd::Handle, float*, std::uint32_t, void*) {},
                                                nullptr, 0) != 0; }},
        {"lock", [&] { return snd::channelLock(h, true); }},
        {"seconds", [&] { return snd::channelSeconds2Bytes(h, 1.0) != -1; }},
    };
    for (const auto& [name, call] : calls) {
        // Setting a valid option clears this thread's error. Each BadHandle check therefore sees
        // the code left by that call alone, not by the call before it.
        snd::configSet(snd::Config::UpdatePeriodMs, 10);  // resets the error to None
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(snd::lastError(), snd::Error::BadHandle) << name;
    }
}

TEST_F(HandlesTest, LastErrorAndCurrentDeviceBelongToTheThread)
{
    // An earlier init in this process is accepted, as long as the failure is exactly
    // AlreadyInitialised.
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100) ||
                snd::lastError() == snd::Error::AlreadyInitialised);
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    // This leaves BadHandle as the main thread's last error; the check after the join relies on
    // it.
    EXPECT_FALSE(snd::streamFree(0xFFFFFFF1u));
    // A new thread starts with error None and the no-sound device, whatever the main thread has
    // set. Its own BadDevice from device 7 stays in that thread.
    std::thread other([] {
        EXPECT_EQ(snd::lastError(), snd::Error::None);
        EXPECT_EQ(snd::deviceCurrent(), snd::kNoSoundDevice);
        EXPECT_TRUE(snd::deviceSet(snd::kNoSoundDevice));
        EXPECT_FALSE(snd::deviceSet(7));
        EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
    });
    other.join();
    // After the join, the main thread still sees its own error and device, even though the other
    // thread changed both for itself.
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    EXPECT_EQ(snd::deviceCurrent(), snd::kNullOutputDevice);
    EXPECT_TRUE(snd::deviceFree(snd::kNullOutputDevice));
}

TEST_F(HandlesTest, StreamsGoToTheDeviceTheirThreadSet)
{
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    Ramp ramp;
    std::vector<snd::Handle> outputs, decoders[3];
    // One thread selects the null output once and creates 200 push streams. Three other threads
    // each select the no-sound device and create 200 decoding streams at the same time. Each
    // stream must land on the device its own thread chose.
    std::thread engine([&] {
        snd::deviceSet(snd::kNullOutputDevice);
        for (int i = 0; i < 200; ++i)
            outputs.push_back(snd::streamCreatePush(44100, 2, snd::kFloat));
    });
    std::vector<std::thread> others;
    for (auto& list : decoders)
        others.emplace_back([&list, &ramp] {
            for (int i = 0; i < 200; ++i) {
                snd::deviceSet(snd::kNoSoundDevice);
                list.push_back(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp));
            }
        });
    engine.join();
    for (auto& t : others)
        t.join();
    snd::ChannelInfo info;
    for (snd::Handle h : outputs) {
        ASSERT_TRUE(snd::channelGetInfo(h, info));
        EXPECT_EQ(info.device, snd::kNullOutputDevice);
    }
    for (auto& list : decoders)
        for (snd::Handle h : list) {
            ASSERT_TRUE(snd::channelGetInfo(h, info));
            EXPECT_EQ(info.device, snd::kNoSoundDevice);
            // Decoding streams are freed one by one. The output streams are left for `deviceFree`,
            // which takes them with it.
            snd::streamFree(h);
        }
    EXPECT_TRUE(snd::deviceFree(snd::kNullOutputDevice));  // frees the outputs
    EXPECT_FALSE(snd::channelGetInfo(outputs.front(), info));
}

TEST_F(HandlesTest, DeviceInitTwiceAnswersAlreadyInitialised)
{
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 48000));
    // A second init of an open device fails with AlreadyInitialised. Once the device is freed,
    // both a second free and `deviceSet` fail with NotInitialised.
    EXPECT_FALSE(snd::deviceInit(snd::kNullOutputDevice, 48000));
    EXPECT_EQ(snd::lastError(), snd::Error::AlreadyInitialised);
    EXPECT_TRUE(snd::deviceFree(snd::kNullOutputDevice));
    EXPECT_FALSE(snd::deviceFree(snd::kNullOutputDevice));
    EXPECT_EQ(snd::lastError(), snd::Error::NotInitialised);
    EXPECT_FALSE(snd::deviceSet(snd::kNullOutputDevice));
    EXPECT_EQ(snd::lastError(), snd::Error::NotInitialised);
}

TEST_F(HandlesTest, DeviceListAndInformation)
{
    snd::DeviceInfo info;
    // Index 0 exists and has a name, index 1 is the enabled default with a driver, and indices 2
    // and -1 are refused.
    ASSERT_TRUE(snd::deviceGetInfo(0, info));
    EXPECT_FALSE(info.name.empty());
    ASSERT_TRUE(snd::deviceGetInfo(1, info));
    EXPECT_TRUE(info.enabled);
    EXPECT_TRUE(info.isDefault);
    EXPECT_FALSE(info.driver.empty());
    EXPECT_FALSE(snd::deviceGetInfo(2, info));
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
    EXPECT_FALSE(snd::deviceGetInfo(-1, info));

    // The device's own rate stays whatever rate init was given.
    ASSERT_TRUE(snd::configSet(snd::Config::NullOutputChannels, 4));
    // The channel count follows the NullOutputChannels value in force at init (4). The rate stays
    // 44100 even though init asked for 48000.
    ASSERT_TRUE(snd::deviceInit(1, 48000));
    snd::OutputInfo out;
    ASSERT_TRUE(snd::deviceGetOutputInfo(1, out));
    EXPECT_EQ(out.outputChannels, 4);
    EXPECT_EQ(out.rate, 44100);
    EXPECT_GT(out.minBufferMs, 0);
    EXPECT_GE(out.latencyMs, 0);
    ASSERT_TRUE(snd::deviceGetInfo(1, info));
    EXPECT_TRUE(info.initialised);
    EXPECT_TRUE(snd::deviceFree(1));
    // Restoring 2 keeps later tests, which read the standard value, unaffected.
    ASSERT_TRUE(snd::configSet(snd::Config::NullOutputChannels, 2));
}

TEST_F(HandlesTest, SettingsKeepTheirRanges)
{
    // Each row holds a value at the edge of the range that is accepted, a value just past a limit
    // that is refused, and the standard value. For example, UpdatePeriodMs takes 5 but not 4, and
    // BufferMs takes 5000 but not 5001.
    const struct {
        snd::Config option;
        int good;
        int bad;
        int standard;
    } cases[] = {
        {snd::Config::UpdatePeriodMs, 5, 4, 10},
        {snd::Config::BufferMs, 5000, 5001, 500},
        {snd::Config::GlobalStreamVolume, 0, 10001, 10000},
        {snd::Config::GlobalSampleVolume, 2500, -1, 10000},
        {snd::Config::NullOutputChannels, 8, 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snd::configGet(c.option), c.standard);
        EXPECT_TRUE(snd::configSet(c.option, c.good));
        EXPECT_EQ(snd::configGet(c.option), c.good);
        EXPECT_FALSE(snd::configSet(c.option, c.bad));
        EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
        // A refused set leaves the previously accepted value in place.
        EXPECT_EQ(snd::configGet(c.option), c.good);
        // Putting the standard back matters, because the first check of each row expects it.
        snd::configSet(c.option, c.standard);
    }
}

TEST_F(HandlesTest, TransportOnADecodingStreamFailsHarmlessly)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    // A decoding stream has no output to play on, so transport calls fail with NotAvailable.
    // Reading still works: 8 floats are 32 bytes, and all 32 come back.
    EXPECT_FALSE(snd::channelPlay(h));
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_FALSE(snd::channelPause(h));
    EXPECT_FALSE(snd::channelStop(h));
    float buf[8];
    EXPECT_EQ(snd::channelGetData(h, buf, sizeof buf), std::int64_t(sizeof buf));
}

TEST_F(HandlesTest, StreamsCheckFormatAndDevice)
{
    Ramp ramp;
    // A zero rate or zero channel count is refused as BadFormat, and a null procedure as
    // BadArgument.
    EXPECT_EQ(snd::streamCreate(0, 2, snd::kDecode, &Ramp::proc, &ramp), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);
    EXPECT_EQ(snd::streamCreate(44100, 0, snd::kDecode, &Ramp::proc, &ramp), 0u);
    EXPECT_EQ(snd::streamCreate(44100, 2, snd::kDecode, nullptr, &ramp), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    // Device 0 carries decoding streams only.
    EXPECT_EQ(snd::streamCreatePush(44100, 2, snd::kFloat), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
}

}  // namespace
}  // namespace orvane::test::sound
