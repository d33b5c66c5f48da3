#pragma once
// A bounded look at the box structure of an MP4 file before TagLib's MP4
// reader, which follows nested boxes by recursion, is let at it.
#include <taglib/tiostream.h>

namespace dj::audio::tags {

// Deepest nesting of container boxes a readable file may have; real files
// nest fewer than ten.
inline constexpr int kMp4MaximumDepth = 64;

// True when every container box the MP4 reader descends into ("moov",
// "trak", "udta", "meta", "ilst" and the others) nests no deeper than
// kMp4MaximumDepth and its children fill it exactly, without one of them
// reaching past its end. Walks the boxes without recursion and reads only
// their headers; the stream's position afterwards is undefined.
bool mp4BoxesAreSound(TagLib::IOStream& stream);

}  // namespace dj::audio::tags
