#pragma once
// Encoders on a channel: a WAV file writer and an external command-line
// encoder fed a WAV stream on its standard input. An encoder stands on the
// channel's read-path tap: it receives whatever is read from the channel (by
// channelGetData, a mixer, a split stream or a device) in the channel's own
// sample format. docs/sound-layer.md, part 5, describes the threads and counts.

#include "platform/sound/sound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

// Encoder start flags (our own bit values).
enum EncodeFlag : std::uint32_t {
    // A queue between the reading thread and the output, drained by a writer
    // thread of the encoder: the read never waits for the disk or the program.
    // Without it the reading thread writes each block before its read returns.
    kEncodeQueue = 1u << 0,
};

// The queue of a queued encoder holds this much audio of its channel; blocks
// that do not fit are dropped whole and counted (EncoderCount::Dropped).
constexpr std::uint32_t kDefaultEncodeQueueMs = 30000;

// Writes a RIFF WAVE file in the channel's format: 32-bit IEEE float for
// float channels, else 16-bit PCM. A plain 32-bit RIFF header with a plain
// fmt chunk followed by the "data" chunk (at byte 36 or 38); the sizes are
// written at the stop. Returns the encoder's handle, 0 on failure
// (BadHandle, BadArgument, NotAvailable when the file cannot be created).
Handle encoderStartWav(Handle channel, const std::string& utf8Path, std::uint32_t flags,
                       std::uint32_t queueMs = kDefaultEncodeQueueMs);

// Starts `program` (a path, or a name looked up in PATH) with `arguments`
// (no shell is involved) and writes a WAV stream of the channel's audio to
// its standard input: the header, with the sizes unknown, then the samples.
// Its standard output goes to /dev/null; standard error is inherited.
// Returns 0 when the program cannot be started (NotAvailable).
Handle encoderStartCommand(Handle channel, const std::string& program,
                           const std::vector<std::string>& arguments, std::uint32_t flags,
                           std::uint32_t queueMs = kDefaultEncodeQueueMs);

// Ends an encoder and frees its handle. drain: everything queued is written
// first, a WAV file gets its sizes, a program's input is closed and the call
// waits for the program to exit. Not drain ("at once"): what is still queued
// is dropped, a WAV file keeps what was written and gets its sizes, a
// program's input is closed and the program is reaped without waiting.
// False when the encoder had died (Ended), a program exited with a failure
// status, or the file could not be finished (Unknown); the handle is freed
// in every case but BadHandle.
bool encoderStop(Handle encoder, bool drain);

enum class EncoderCount {
    Fed,      // bytes written to the file or the program's input
    Queued,   // bytes waiting in the queue (0 without a queue)
    Dropped,  // bytes that did not fit into the queue
};
// Counts in the channel's own bytes (headers excluded); -1 on failure. A
// byte moves from Queued to Fed when it has been written: read Fed before
// Queued and their sum never counts a byte twice.
std::int64_t encoderGetCount(Handle encoder, EncoderCount count);

enum class EncoderState {
    Stopped,  // not an encoder (never started, or stopped): BadHandle
    Running,
    Dead,  // writing failed: the program exited or closed its input, a disk
           // error, or a WAV file reached the 32-bit RIFF size limit
};
EncoderState encoderGetState(Handle encoder);

}  // namespace snd
