/*
 * Owns one non-blocking descriptor and an eventfd. writeSome() tries write(), and when the
 * descriptor is full it polls both. interrupt() sets a flag and signals the eventfd, which ends
 * that wait from any thread.
 */
#include "platform/sound/fd_writer.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace snd::detail {

// If eventfd fails, wake_ stays -1 and valid() reports false.
FdWriter::FdWriter() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FdWriter::~FdWriter()
{
    close();
    if (wake_ >= 0)
        ::close(wake_);
}

bool FdWriter::attach(int fd)
{
    close();
    fd_ = fd;
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0;
}

ssize_t FdWriter::writeSome(const void* data, std::size_t bytes)
{
    for (;;) {
        if (interrupted())
            return 0;
        const ssize_t n = ::write(fd_, data, bytes);
        // A zero-byte request returns 0 at once.
        if (n > 0 || (n == 0 && bytes == 0))
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
        // The eventfd is never read, so after interrupt() every poll returns at once and the flag
        // check at the top ends the loop.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return -1;
    }
}

std::size_t FdWriter::writeAll(const void* data, std::size_t bytes, bool& failed)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    failed = false;
    while (done < bytes) {
        const ssize_t n = writeSome(p + done, bytes - done);
        if (n <= 0) {
            // failed is set only for -1; a return of 0 means interrupted.
            failed = n < 0;
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

void FdWriter::interrupt()
{
    interrupted_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    if (wake_ >= 0) {
        [[maybe_unused]] const ssize_t r = ::write(wake_, &one, sizeof one);
    }
}

bool FdWriter::close()
{
    if (fd_ < 0)
        return true;
    const int r = ::close(fd_);
    fd_ = -1;
    // Because fd_ is now -1, a second close() returns true without closing anything.
    return r == 0 || errno == EINTR;
}

}  // namespace snd::detail
