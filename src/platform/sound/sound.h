#pragma once
// The sound layer: devices, streams, callbacks over small integer handles.
// docs/sound-layer.md describes the model, the threads and the lock order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace snd {

class OutputClock;

// Handles of streams, DSPs, syncs and taps: non-zero, never reused in a run.
using Handle = std::uint32_t;

// Error codes, kept per thread. Values are part of the layer's contract
// (they are written to the log as numbers).
enum class Error : int {
    None = 0,
    BadHandle = 1,           // unknown or freed handle
    BadArgument = 2,         // a parameter out of range
    NotInitialised = 3,      // the device is not initialised
    AlreadyInitialised = 4,  // deviceInit on an initialised device
    BadDevice = 5,           // no such device, or the wrong kind for the call
    Ended = 6,               // the stream has ended (a read at the end)
    NotAvailable = 7,        // the operation does not apply to this channel
    NoMemory = 8,
    BadFormat = 9,           // unsupported rate, channel count or flags
    BadPosition = 10,        // position not reachable
    Busy = 11,               // not allowed from this thread right now
    Unknown = 99,
};

Error lastError();       // last error of the calling thread
int lastErrorCode();     // the same as a number, for log lines
// A short English text for a code ("unsupported format"), for messages that
// name the cause; "unknown error" for a value that is no code.
const char* errorText(Error error);

// Stream creation flags (our own bit values).
enum StreamFlag : std::uint32_t {
    kFloat = 1u << 0,     // 32-bit float samples (else 16-bit signed)
    kDecode = 1u << 1,    // read by the caller (channelGetData, a mixer), not played on a device
    kPrescan = 1u << 2,   // file streams: exact length by a pre-scan
    kSoftware = 1u << 3,  // accepted for compatibility, no effect
    kNonStop = 1u << 8,   // mixers: keep producing silence without sources
};

// channelGetData flags.
enum DataFlag : std::uint32_t {
    kDataFloat = 1u << 0,  // deliver 32-bit float whatever the stream's format
};

// Read results besides a byte count (>= 0; 0 means "nothing now").
constexpr std::int64_t kReadEnded = -1;   // the stream has ended (lastError() == Ended)
constexpr std::int64_t kReadFailed = -2;  // an error (lastError() says which)

// The largest block that a DSP, a sync or a tap sees in one call, in frames.
constexpr std::uint32_t kMaxBlockFrames = 1024;

// ---------------------------------------------------------------- settings
enum class Config {
    UpdatePeriodMs,      // 5..100, default 10: block length of output devices
    BufferMs,            // 10..5000, default 500: output buffer of hardware devices
    GlobalStreamVolume,  // 0..10000, default 10000: gain of every stream played on a device
    GlobalSampleVolume,  // 0..10000, default 10000: stored only (this layer has no sample channels)
    NullOutputChannels,  // 1..32, default 2: channels of the no-sound output device at its next init
    SplitBufferMs,       // 100..10000, default 2000: ring of the split streams of a source made next
};
bool configSet(Config option, int value);
int configGet(Config option);  // -1 (BadArgument) for an unknown option

// ----------------------------------------------------------------- devices
// Index 0 is the no-sound device that hosts every decoding stream; outputs
// are listed from index 1 (index 1: the no-sound output device).
constexpr int kNoSoundDevice = 0;
constexpr int kNullOutputDevice = 1;

struct DeviceInfo {
    std::string name;
    std::string driver;  // stable unique identifier
    bool enabled = false;
    bool isDefault = false;
    bool initialised = false;
};
bool deviceGetInfo(int index, DeviceInfo& out);  // false (BadDevice) past the list

bool deviceInit(int index, int rate);  // AlreadyInitialised is its own code
bool deviceFree(int index);            // ends every stream created on the device
bool deviceSet(int index);             // current device of this thread for streams created next
int deviceCurrent();                   // of this thread; 0 until set

struct OutputInfo {
    int outputChannels = 0;
    int minBufferMs = 0;
    int latencyMs = 0;
    int rate = 0;  // the device's own (nominal) rate, not the rate given to init
};
bool deviceGetOutputInfo(int index, OutputInfo& out);

bool deviceSetVolume(int index, float volume);  // software gain after the device's mix, 0..1
float deviceGetVolume(int index);               // -1 on failure

// Output pacing: a device renders on its own thread whenever its clock grants
// frames. nullptr restores the real-time clock. Only while not initialised.
bool deviceSetClock(int index, std::shared_ptr<OutputClock> clock);

// Capture of what an output device renders (interleaved float, device channels).
bool deviceCaptureStart(int index, std::size_t maxFrames);
std::vector<float> deviceCaptureTake(int index);  // what was captured so far; capture goes on

// ----------------------------------------------------------------- streams
struct ProcResult {
    std::uint32_t bytes = 0;  // bytes written (whole frames); 0 = nothing now
    bool end = false;         // the stream ends after these bytes
};
using StreamProc = ProcResult (*)(Handle stream, void* buffer, std::uint32_t bytes, void* user);

Handle streamCreate(int rate, int channels, std::uint32_t flags, StreamProc proc, void* user);
Handle streamCreatePush(int rate, int channels, std::uint32_t flags);
// Appends data (the stream's own format); returns the bytes queued, -1 on failure.
std::int64_t streamPutData(Handle stream, const void* data, std::uint32_t bytes);
bool streamFree(Handle stream);

// ---------------------------------------------------------------- channels
enum class ActiveState { Stopped, Playing, Stalled, Paused };

bool channelPlay(Handle channel);
bool channelPause(Handle channel);
bool channelStop(Handle channel);
ActiveState channelIsActive(Handle channel);

std::int64_t channelGetPosition(Handle channel);  // bytes of the stream's own format; -1
bool channelSetPosition(Handle channel, std::uint64_t bytes);
std::int64_t channelGetLength(Handle channel);  // -1 (NotAvailable) for user and push streams
std::int64_t channelSeconds2Bytes(Handle channel, double seconds);  // -1
double channelBytes2Seconds(Handle channel, std::int64_t bytes);    // -1

struct ChannelInfo {
    int rate = 0;
    int channels = 0;
    std::uint32_t flags = 0;  // StreamFlag bits
    int device = 0;
};
bool channelGetInfo(Handle channel, ChannelInfo& out);

enum class Attribute { Volume, Rate };
bool channelSetAttribute(Handle channel, Attribute attribute, float value);
bool channelGetAttribute(Handle channel, Attribute attribute, float& value);

// Peak level of the last block: left in the low 16 bits, right in the high
// 16 bits, each 0..32768. 0xFFFFFFFF on failure.
std::uint32_t channelGetLevel(Handle channel);

// Reads from a decoding channel: fills the whole request unless the end comes
// first. Returns bytes read (0 = nothing now), kReadEnded or kReadFailed.
std::int64_t channelGetData(Handle channel, void* buffer, std::uint32_t bytes,
                            std::uint32_t flags = 0);

// DSPs: float blocks in place, at most kMaxBlockFrames frames; higher priority
// first, equal priorities in order of insertion.
using DspProc = void (*)(Handle dsp, Handle channel, float* samples, std::uint32_t bytes,
                         void* user);
Handle channelSetDSP(Handle channel, DspProc proc, void* user, int priority);
bool channelRemoveDSP(Handle channel, Handle dsp);

// Syncs run in the thread that processes the channel, inside the read.
enum class SyncType {
    End,       // data: 0
    Position,  // param: byte position; fires once per crossing
    Stall,     // data: 0 stalled, 1 resumed (channels played on a device)
};
using SyncProc = void (*)(Handle sync, Handle channel, std::uint32_t data, void* user);
Handle channelSetSync(Handle channel, SyncType type, std::uint64_t param, SyncProc proc,
                      void* user);
bool channelRemoveSync(Handle channel, Handle sync);

// Read-path tap: sees every block read from the channel, after its DSPs, in
// the channel's own sample format (encoders stand on it).
using TapProc = void (*)(Handle tap, Handle channel, const void* data, std::uint32_t bytes,
                         void* user);
Handle channelAddTap(Handle channel, TapProc proc, void* user);
bool channelRemoveTap(Handle channel, Handle tap);

// While locked, the channel is not processed (several channels start together).
bool channelLock(Handle channel, bool lock);

}  // namespace snd
