// File streams of the public API.
#include "platform/sound/channel.h"
#include "platform/sound/device_list.h"
#include "platform/sound/file_decoder.h"
#include "platform/sound/file_stream.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/stream_setup.h"
#include "platform/sound/thread_state.h"

namespace snd {

using namespace detail;

Handle streamCreateFile(const std::string& utf8Path, std::uint32_t flags)
{
    // These are the only flags a file stream accepts; any other flag gives BadFormat.
    constexpr std::uint32_t kFileFlags = kFloat | kDecode | kPrescan | kSoftware;
    if (flags & ~kFileFlags)
        return failWith(Error::BadFormat, Handle(0));
    // Only decoding file streams are supported; without kDecode the call gives NotAvailable.
    if (!(flags & kDecode))
        return failWith(Error::NotAvailable, Handle(0));
    // The check uses the device currently selected on the calling thread.
    if (!DeviceList::instance().at(threadState().device))
        return failWith(Error::BadDevice, Handle(0));  // before the file is opened
    Error error = Error::None;
    // When open fails, it reports its reason through error, and that reason is passed on.
    auto decoder = FileDecoder::open(utf8Path, (flags & kFloat) != 0, (flags & kPrescan) != 0, error);
    if (!decoder)
        return failWith(error, Handle(0));
    int deviceIndex = 0;
    SampleFormat format;
    // The stream's format comes from the decoder's rate and channel count; prepareStream sets its
    // own error on failure.
    if (!prepareStream(decoder->rate(), decoder->channels(), flags, kFileFlags, deviceIndex, format))
        return 0;
    const Handle h = Registry::instance().newHandle();
    return publishStream(std::make_shared<FileStream>(h, deviceIndex, format, flags, std::move(decoder)));
}

std::int64_t streamGetFileSize(Handle stream)
{
    auto channel = findChannel(stream);
    if (!channel)
        return -1;
    auto* file = dynamic_cast<FileStream*>(channel.get());
    // A channel that is not a file stream gives -1 with NotAvailable.
    if (!file)
        return failWith(Error::NotAvailable, std::int64_t(-1));
    succeed();
    return file->fileSize();
}

}  // namespace snd
