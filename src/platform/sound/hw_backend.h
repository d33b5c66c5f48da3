#pragma once
// What lies beneath the layer's hardware devices: a backend lists the sound
// hardware and opens output and input streams on it. PortAudioBackend drives
// real cards; FakeBackend (tests) scripts devices that this machine lacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snd::hw {

// Kinds of recording inputs (a microphone input gets the microphone volume).
enum class InputKind { Undefined, Digital, Line, Mic, Analog };

struct InputDesc {
    std::string name;
    InputKind kind = InputKind::Undefined;
};

// One hardware device (one card's PCM device, or the system default).
struct DeviceDesc {
    std::string id;          // stable unique id: no ';', '\' or '&'
    std::string name;        // as the hardware names itself (the layer makes names unique)
    std::string modelId;     // "<bus>:<vendor>:<product>", e.g. "usb:0d8c:0014"
    std::string card;        // devices of the same card are related
    std::string openName;    // what the backend opens (e.g. an ALSA device string)
    int outputChannels = 0;  // 0: no output
    int inputChannels = 0;   // 0: no recording
    std::vector<int> rates;  // nominal rates it accepts
    int rate = 44100;        // its nominal rate when first seen
    std::vector<InputDesc> inputs;  // recording inputs; empty: one undefined input
    bool probed = true;  // false: channels and rates could not be read now (busy); keep the known ones
};

struct Snapshot {
    bool hasDefault = false;  // a card or a sound server's sink exists
    DeviceDesc systemDefault;  // listed first while hasDefault
    std::vector<DeviceDesc> devices;
};

// The side of a stream that the layer implements. Both calls run on the
// backend's audio thread: no allocation, no blocking.
class StreamClient {
public:
    virtual ~StreamClient() = default;
    // Fill `frames` interleaved float frames of the stream's channels.
    virtual void fill(float* out, std::uint32_t frames) = 0;
    // `frames` interleaved float frames were captured.
    virtual void take(const float* in, std::uint32_t frames) = 0;
};

struct StreamRequest {
    const DeviceDesc* device = nullptr;
    bool input = false;
    int rate = 44100;
    int channels = 2;
    std::uint32_t periodFrames = 441;  // frames per callback
    int bufferMs = 500;                // suggested latency
};

// An open, running stream; destroying it stops it and waits for its callback.
class Stream {
public:
    virtual ~Stream() = default;
    virtual int rate() const = 0;      // the rate the hardware runs at
    virtual int channels() const = 0;
    virtual int latencyMs() const = 0;
};

class Backend {
public:
    struct Events {
        std::function<void()> listChanged;  // the hardware list changed (any thread)
        std::function<void(const std::string& id, int rate)> rateChanged;  // by another program
    };
    virtual ~Backend() = default;
    virtual Snapshot enumerate() = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<Stream> open(const StreamRequest& request, StreamClient& client) = 0;
    // Starts reporting events; called once, before any other call but enumerate.
    virtual void watch(Events events) = 0;
};

// The backend of the device list built next (before the first device call,
// or before hwRestart). Null: the real hardware (PortAudio, ALSA, udev), or
// none when the environment sets ORVANE_SOUND_HARDWARE=0.
void setDefaultBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> takeDefaultBackend();

}  // namespace snd::hw
