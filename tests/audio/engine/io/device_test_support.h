#pragma once
// Fixtures of the device tests: scripted sound cards (the sound layer's fake
// backend) listed in the layer, and the process-wide device lists, selection
// and cache emptied before and after each test.
#include "audio/engine/io/audio_routing.h"
#include "audio/engine/io/device_cache.h"
#include "platform/sound/hw_test_support.h"

namespace orvane::test::audio {

// Opens the protected inner forms of the device lists to the tests.
struct Routing : dj::audio::AudioRouting {
    using AudioRouting::currentOutputDeviceLocked;
    using AudioRouting::getDevicesLocked;
    using AudioRouting::selectOutputDeviceLocked;

    static void select(int index)
    {
        std::lock_guard lock(m_mutex);
        selectOutputDeviceLocked(index);
    }
    // The position of the listed output device with this driver text, or -1.
    static int outputPosition(const QString& driver)
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < output_devices.size(); ++i) {
            if (output_devices[i]->driver() == driver)
                return int(i);
        }
        return -1;
    }
    static void reset()
    {
        std::lock_guard lock(m_mutex);
        selectOutputDeviceLocked(-1);
        output_devices.clear();
        input_devices.clear();
    }
};

// A device object for the layer's device with this name and driver text.
inline QSharedPointer<dj::audio::AudioDevice> device(const QString& name, const QString& driver, bool input)
{
    return QSharedPointer<dj::audio::AudioDevice>::create(name, name, driver, QString(),
                                                          dj::audio::AudioDeviceTypeEnum::Default, -1, input);
}

// Initialises a device object as itself.
inline bool open(dj::audio::AudioDevice& d, bool already = false)
{
    return d.init(44100, d.name(), d.driver(), d.kind(), d.isInput(), already);
}

class DeviceTest : public orvane::test::sound::HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        Routing::reset();
        dj::audio::clear_cache_devices();
    }
    void TearDown() override
    {
        Routing::reset();
        dj::audio::clear_cache_devices();
        HwTest::TearDown();
    }
};

} // namespace orvane::test::audio
