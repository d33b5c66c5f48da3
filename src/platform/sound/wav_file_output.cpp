#include "platform/sound/wav_file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snd::detail {

WavFileOutput::WavFileOutput(const SampleFormat& format) : format_(format), layout_(wavLayout(format)) {}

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
    return writer_.writeAll(header.data(), header.size(), failed) == header.size();
}

ssize_t WavFileOutput::writeSome(const void* data, std::size_t bytes) { return writer_.writeSome(data, bytes); }

bool WavFileOutput::finish(std::uint64_t dataBytes, bool)
{
    bool ok = true;
    if (seekable_) {
        const std::uint64_t frame = format_.bytesPerFrame();
        const WavSizes sizes = wavSizes(format_, dataBytes / frame * frame);
        unsigned char field[4];
        putLe32(field, sizes.riff);
        ok = ::pwrite(writer_.fd(), field, 4, off_t(layout_.riffSizeOffset)) == 4;
        putLe32(field, sizes.data);
        ok = ::pwrite(writer_.fd(), field, 4, off_t(layout_.dataSizeOffset)) == 4 && ok;
    }
    return writer_.close() && ok;
}

}  // namespace snd::detail
