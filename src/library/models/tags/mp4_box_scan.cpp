#include "library/models/tags/mp4_box_scan.h"

#include <taglib/tbytevector.h>

#include <array>
#include <cstring>
#include <vector>

namespace dj::audio::tags {

namespace {

// The boxes whose content is boxes, and how many bytes stand before the
// first child (the version and flags of "meta", the entry count of "stsd").
struct Container {
    const char* type;
    long skip;
};
constexpr std::array<Container, 11> kContainers{{{"moov", 0},
                                                 {"udta", 0},
                                                 {"mdia", 0},
                                                 {"meta", 4},
                                                 {"ilst", 0},
                                                 {"stbl", 0},
                                                 {"minf", 0},
                                                 {"moof", 0},
                                                 {"traf", 0},
                                                 {"trak", 0},
                                                 {"stsd", 8}}};

const Container* containerOf(const TagLib::ByteVector& type)
{
    for (const Container& c : kContainers) {
        if (std::memcmp(type.data(), c.type, 4) == 0)
            return &c;
    }
    return nullptr;
}

struct BoxHeader {
    long long size = 0;  // the whole box, header included
    long long headerSize = 8;
    TagLib::ByteVector type;
};

// The header at `position`; false when the bytes are missing or the size is
// smaller than the header itself. A size of 0 reaches to `end`.
bool readHeader(TagLib::IOStream& stream, long long position, long long end, BoxHeader& header)
{
    stream.seek(long(position));
    const TagLib::ByteVector bytes = stream.readBlock(8);
    if (bytes.size() != 8)
        return false;
    header.size = bytes.toUInt(0, true);
    header.type = bytes.mid(4, 4);
    header.headerSize = 8;
    if (header.size == 1) {
        const TagLib::ByteVector large = stream.readBlock(8);
        if (large.size() != 8)
            return false;
        header.size = large.toLongLong(true);
        header.headerSize = 16;
    } else if (header.size == 0) {
        header.size = end - position;
    }
    return header.size >= header.headerSize;
}

}  // namespace

// More boxes than this are no audio file's.
constexpr int kMaximumBoxes = 1000000;

bool mp4BoxesAreSound(TagLib::IOStream& stream)
{
    const long long fileEnd = stream.length();
    int boxes = 0;
    // The end offsets of the open containers, innermost last.
    std::vector<long long> open;
    long long position = 0;
    for (;;) {
        while (!open.empty() && position == open.back())
            open.pop_back();
        const long long end = open.empty() ? fileEnd : open.back();
        if (open.empty() && end - position < 8)
            return true;  // a few bytes after the last box, as the reader ignores them
        BoxHeader header;
        if (++boxes > kMaximumBoxes || !readHeader(stream, position, end, header))
            return false;
        const long long boxEnd = position + header.size;
        const Container* container = containerOf(header.type);
        if (header.size > end - position) {
            // A cut file: its last top-level data box may reach past the end.
            return open.empty() && !container;
        }
        if (!container) {
            position = boxEnd;
            continue;
        }
        if (int(open.size()) >= kMp4MaximumDepth || header.size < header.headerSize + container->skip)
            return false;
        open.push_back(boxEnd);
        position += header.headerSize + container->skip;
    }
}

}  // namespace dj::audio::tags
