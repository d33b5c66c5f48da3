#pragma once
// One fuzz input for the MP4 box scan, shared by the libFuzzer target and the
// corpus replay test: whatever the scan lets through is read by TagLib's MP4
// reader, which must neither crash nor run out of stack.
#include "library/models/tags/mp4_box_scan.h"

#include <taglib/mp4file.h>
#include <taglib/tbytevectorstream.h>

#include <cstddef>
#include <cstdint>

namespace mp4_fuzz {

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    TagLib::ByteVectorStream stream(bytes);
    if (!dj::audio::tags::mp4BoxesAreSound(stream))
        return true;
    stream.seek(0);
    TagLib::MP4::File file(&stream, true, TagLib::AudioProperties::Average);
    if (file.isValid() && file.tag())
        file.tag()->title();
    return true;
}

} // namespace mp4_fuzz
