#pragma once
// Recording devices and recordings of the sound layer (docs/sound-layer.md).
// Recording devices have their own list, from index 0; each thread has its
// own current recording device.

#include "platform/sound/sound.h"

namespace snd {

bool recordGetDeviceInfo(int index, DeviceInfo& out);  // false (BadDevice) past the list
bool recordInit(int index);  // AlreadyInitialised is its own code
bool recordFree(int index);  // ends every recording on the device
bool recordSet(int index);   // current recording device of this thread
int recordCurrent();         // -1 until set

struct RecordInfo {
    int inputChannels = 0;
    int inputs = 0;  // number of inputs (recordGetInput 0 .. inputs-1)
    int rate = 0;    // the device's nominal rate
};
bool recordGetInfo(RecordInfo& out);  // of the current recording device

enum class InputType { Undefined, Digital, Line, Mic, Analog };

constexpr int kMasterInput = -1;
struct RecordInput {
    std::string name;
    InputType type = InputType::Undefined;
    bool selected = false;
    float volume = 1.0f;  // software gain, 0..1
};
// Input `input` of the current recording device; kMasterInput for the master
// input. False (BadArgument) past the inputs.
bool recordGetInput(int input, RecordInput& out);

enum RecordInputFlag : std::uint32_t {
    kInputSelect = 1u << 0,  // make it the selected input (not for the master input)
};
// Sets an input's volume (a volume below 0 keeps it) and selects it. The
// captured data is multiplied by the master volume and the selected input's.
bool recordSetInput(int input, std::uint32_t flags, float volume);

// Recordings: the procedure receives one period (kRecordPeriodMs) of
// interleaved frames at the requested rate and channel count, float with
// kFloat else 16-bit, on the recording's own thread. Returning false ends
// the recording.
constexpr int kRecordPeriodMs = 10;
constexpr std::uint32_t kRecordPause = 1u << 16;  // recordStart flag (with kFloat): start paused
using RecordProc = bool (*)(Handle recording, const void* buffer, std::uint32_t bytes, void* user);
Handle recordStart(int rate, int channels, std::uint32_t flags, RecordProc proc, void* user);

bool recordPlay(Handle recording);
bool recordPause(Handle recording);
bool recordStop(Handle recording);  // ends and frees the recording (Busy from its own procedure)
ActiveState recordIsActive(Handle recording);  // Playing, Paused or Stopped (ended)
bool recordGetChannelInfo(Handle recording, ChannelInfo& out);  // rate, channels, flags, device

}  // namespace snd
