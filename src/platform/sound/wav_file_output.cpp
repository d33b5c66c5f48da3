#include "platform/sound/wav_file_output.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snd::detail {

namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(500);

std::uint64_t oneSecondOfFrames(const SampleFormat& format)
{
    return std::uint64_t(std::max(format.rate, 1)) * std::max<std::uint64_t>(format.bytesPerFrame(), 1);
}

}  // namespace

WavFileOutput::WavFileOutput(const SampleFormat& format)
    : format_(format), layout_(wavLayout(format)), refreshBytes_(oneSecondOfFrames(format))
{
}

bool WavFileOutput::open(const std::string& utf8Path)
{
    if (!writer_.valid())
        return false;
    // Non-blocking open: a FIFO nobody reads fails here instead of hanging.
    const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    seekable_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!writer_.attach(fd))
        return false;
    const auto header = wavHeader(format_, seekable_ ? 0 : kWavUnknownSize);
    bool failed = false;
    refreshedAt_ = std::chrono::steady_clock::now();
    return writer_.writeAll(header.data(), header.size(), failed) == header.size();
}

// A write takes no more than the rest of the current second of samples; the
// encoder writes the remainder in its next call.
ssize_t WavFileOutput::writeSome(const void* data, std::size_t bytes)
{
    if (!seekable_)
        return writer_.writeSome(data, bytes);
    bytes = std::size_t(std::min<std::uint64_t>(bytes, refreshBytes_ - unrefreshed_));
    const ssize_t r = writer_.writeSome(data, bytes);
    if (r <= 0)
        return r;
    written_ += std::uint64_t(r);
    unrefreshed_ += std::uint64_t(r);
    const auto now = std::chrono::steady_clock::now();
    if (unrefreshed_ >= refreshBytes_ || now - refreshedAt_ >= kRefreshInterval) {
        // A failed update leaves the older sizes: the file stays readable.
        writeSizes(written_);
        unrefreshed_ = 0;
        refreshedAt_ = now;
    }
    return r;
}

bool WavFileOutput::writeSizes(std::uint64_t dataBytes)
{
    const std::uint64_t frame = format_.bytesPerFrame();
    const WavSizes sizes = wavSizes(format_, dataBytes / frame * frame);
    unsigned char field[4];
    // The RIFF size first: a reader never sees a data chunk reaching past it.
    putLe32(field, sizes.riff);
    bool ok = ::pwrite(writer_.fd(), field, 4, off_t(layout_.riffSizeOffset)) == 4;
    putLe32(field, sizes.data);
    ok = ::pwrite(writer_.fd(), field, 4, off_t(layout_.dataSizeOffset)) == 4 && ok;
    return ok;
}

bool WavFileOutput::finish(std::uint64_t dataBytes, bool)
{
    const bool ok = !seekable_ || writeSizes(dataBytes);
    return writer_.close() && ok;
}

}  // namespace snd::detail
