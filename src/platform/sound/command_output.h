#pragma once
// An external encoder program fed a WAV stream on its standard input. It is
// started from a program path and an argument list (no shell). SIGPIPE is
// ignored in our process, so a program that goes away only makes the writes
// fail with EPIPE; the program itself starts with the default SIGPIPE action.
// Every started program is reaped: by finish(wait) or, when not waiting, by a
// background waiter.

#include "platform/sound/encode_output.h"
#include "platform/sound/fd_writer.h"
#include "platform/sound/sample_format.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace snd::detail {

class CommandOutput final : public EncodeOutput {
public:
    explicit CommandOutput(const SampleFormat& format);
    ~CommandOutput() override;  // an unfinished program is finished without waiting

    // Starts the program and writes the stream header; false when it cannot
    // be started. A program that is gone before the header is written
    // counts as started: its first writes fail.
    bool start(const std::string& program, const std::vector<std::string>& arguments);
    pid_t pid() const { return pid_; }

    std::uint64_t capacity() const override { return ~std::uint64_t(0); }
    ssize_t writeSome(const void* data, std::size_t bytes) override;
    void interrupt() override { writer_.interrupt(); }
    bool finish(std::uint64_t dataBytes, bool wait) override;

private:
    const SampleFormat format_;
    FdWriter writer_;
    pid_t pid_ = -1;
};

}  // namespace snd::detail
