#pragma once
// Where an encoder's samples go: a WAV file or an external program's input.
// write() and interrupt() may run on different threads; finish() runs once,
// after the last write.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace snd::detail {

class EncodeOutput {
public:
    virtual ~EncodeOutput() = default;

    // The most sample bytes the output takes in all (a 32-bit RIFF file).
    virtual std::uint64_t capacity() const = 0;
    // Writes some samples: > 0 bytes taken, 0 interrupted, -1 failed.
    virtual ssize_t writeSome(const void* data, std::size_t bytes) = 0;
    // Makes writes return at once (stop without draining).
    virtual void interrupt() = 0;
    // Completes the output after `dataBytes` of samples; wait: wait for an
    // external program to end. False when the output could not be finished
    // or the program failed.
    virtual bool finish(std::uint64_t dataBytes, bool wait) = 0;
};

}  // namespace snd::detail
