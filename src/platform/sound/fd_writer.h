#pragma once
// Writes to a file descriptor in non-blocking mode and waits for room with
// poll(), so that another thread can interrupt a write that a full pipe or
// FIFO holds up (a stalled encoder program, a reader that stopped reading).

#include <atomic>
#include <cstddef>
#include <sys/types.h>

namespace snd::detail {

class FdWriter {
public:
    FdWriter();
    FdWriter(const FdWriter&) = delete;
    FdWriter& operator=(const FdWriter&) = delete;
    ~FdWriter();  // closes the descriptor

    bool valid() const { return wake_ >= 0; }
    // Takes ownership of `fd` and makes it non-blocking.
    bool attach(int fd);
    int fd() const { return fd_; }

    // Writes some of `bytes` once the descriptor has room: > 0 bytes written,
    // 0 when interrupted, -1 on an error (errno: EPIPE when the reader is gone).
    ssize_t writeSome(const void* data, std::size_t bytes);
    // Writes everything unless interrupted or failing; returns bytes written.
    std::size_t writeAll(const void* data, std::size_t bytes, bool& failed);

    // Makes the current and every later write return 0; any thread.
    void interrupt();
    bool interrupted() const { return interrupted_.load(std::memory_order_acquire); }

    // Closes the descriptor; returns the result of close().
    bool close();

private:
    int fd_ = -1;
    int wake_ = -1;  // eventfd signalled by interrupt()
    std::atomic<bool> interrupted_{false};
};

}  // namespace snd::detail
