#pragma once
// The kinds of audio device. Only Default devices exist on this platform; the
// other two kinds are answered by stubs.

namespace dj::audio {

enum class AudioDeviceTypeEnum : int {
    Default = 0,  // the platform's devices through the sound layer
    ASIO = 1,
    WASAPI = 2,
};

} // namespace dj::audio
