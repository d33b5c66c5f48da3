// The look at an MP4 file's boxes before TagLib's MP4 reader: what it lets
// through and what it refuses, on small generated box trees.
#include "library/models/tags/mp4_box_scan.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <taglib/tbytevectorstream.h>

namespace {

using dj::audio::tags::kMp4MaximumDepth;
using dj::audio::tags::mp4BoxesAreSound;

// The size field counts the 8-byte header plus the content, big-endian: scanBox("data", 13 bytes)
// gives a 21-byte box with size 21.
QByteArray scanBox(const char* type, const QByteArray& content)
{
    char size[4];
    qToBigEndian(quint32(8 + content.size()), size);
    return QByteArray(size, 4) + QByteArray(type, 4) + content;
}

// A box whose size field says `size`, whatever its content.
QByteArray boxSized(quint32 size, const char* type, const QByteArray& content)
{
    char bytes[4];
    qToBigEndian(size, bytes);
    return QByteArray(bytes, 4) + QByteArray(type, 4) + content;
}

// `levels` boxes of `type`, each holding the next, the innermost `inner`.
QByteArray nestedBoxes(const char* type, int levels, const QByteArray& inner = QByteArray())
{
    QByteArray bytes;
    bytes.reserve(qsizetype(levels) * 8 + inner.size());
    for (int i = 0; i < levels; ++i) {
        char size[4];
        // Box i covers its own header, every deeper header and `inner`: three levels with no inner
        // give sizes 24, 16 and 8, so each box ends exactly where its parent does and the tree is
        // consistent however deep it goes.
        qToBigEndian(quint32(8 * (levels - i) + inner.size()), size);
        bytes.append(size, 4).append(type, 4);
    }
    return bytes + inner;
}

// A 24-byte box (16 bytes of content) that starts every case but the empty one.
const QByteArray kFtyp = scanBox("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16));

// ftyp, then moov > udta > meta (version and flags) > ilst > "©nam" > data,
// a trak with an stsd, then the audio.
QByteArray soundFile()
{
    // The data box holds 8 bytes before the text, 13 bytes of content in all.
    const QByteArray title = scanBox("\xa9nam", scanBox("data", QByteArray("\0\0\0\1\0\0\0\0Title", 13)));
    // Without the 4 bytes of version and flags, meta's children would not start where a reader
    // expects them; the case "a meta box without its version" relies on the scan checking this.
    const QByteArray meta = scanBox("meta", QByteArray(4, '\0') + scanBox("hdlr", QByteArray(25, '\0')) + scanBox("ilst", title));
    // stsd likewise holds 8 bytes before its first child.
    const QByteArray stsd = scanBox("stsd", QByteArray(8, '\0') + scanBox("mp4a", QByteArray(28, '\0')));
    const QByteArray trak = scanBox("trak", scanBox("mdia", scanBox("minf", scanBox("stbl", stsd))));
    return kFtyp + scanBox("moov", scanBox("mvhd", QByteArray(100, '\0')) + trak + scanBox("udta", meta)) +
           scanBox("mdat", QByteArray(64, '\x55'));
}

bool scanBytes(const QByteArray& bytes)
{
    // The bytes go into an in-memory TagLib stream, so the scan runs on the same kind of stream a
    // file would give without touching disk.
    TagLib::ByteVector data(bytes.constData(), static_cast<unsigned int>(bytes.size()));
    TagLib::ByteVectorStream stream(data);
    return mp4BoxesAreSound(stream);
}

TEST(Mp4BoxScan, LetsSoundFilesThroughAndRefusesDeepOrInconsistentTrees)
{
    // Size field 1, then a 64-bit size of 26: 8 bytes of header, 8 bytes of wide size and 10 bytes
    // of content.
    QByteArray largeSize(4, '\0');
    largeSize += "free";
    largeSize[3] = 1;  // size 1: a 64-bit size follows
    char wide[8];
    qToBigEndian(quint64(16 + 10), wide);
    const QByteArray largeBox = largeSize + QByteArray(wide, 8) + QByteArray(10, '\0');

    // The expectations in this table: a tree that is cut or overrun at its end still passes when
    // only a leaf box is affected, such as mdat with size 0 or 5000. A container that is cut
    // fails, as does a child larger than its parent (moov of 16 bytes holding a udta that claims
    // 100), nesting beyond kMp4MaximumDepth, a size below 8, and a 64-bit size of 0, which is
    // below the 16-byte header.
    const struct {
        const char* name;
        QByteArray bytes;
        bool sound;
    } cases[] = {
        {"a tagged file", soundFile(), true},
        {"nothing", QByteArray(), true},
        {"a few bytes after the last box", soundFile() + "abc", true},
        {"a 64-bit box size", kFtyp + largeBox + scanBox("moov", QByteArray()), true},
        {"a last data box reaching to the end (size 0)", kFtyp + boxSized(0, "mdat", QByteArray(40, '\0')), true},
        {"a cut last data box", kFtyp + boxSized(5000, "mdat", QByteArray(40, '\0')), true},
        {"nesting at the limit", kFtyp + nestedBoxes("moov", kMp4MaximumDepth), true},
        {"nesting one deeper than the limit", kFtyp + nestedBoxes("moov", kMp4MaximumDepth + 1), false},
        {"100,000 nested boxes", kFtyp + nestedBoxes("udta", 100000), false},
        {"mixed containers past the limit", kFtyp + nestedBoxes("trak", 40, nestedBoxes("meta", 0) + nestedBoxes("ilst", 30)), false},
        {"a cut container", kFtyp + boxSized(5000, "moov", scanBox("udta", QByteArray())), false},
        {"a child reaching past its container",
         kFtyp + boxSized(8 + 8, "moov", boxSized(100, "udta", QByteArray())) + QByteArray(200, '\0'), false},
        {"a box smaller than its header", kFtyp + boxSized(4, "free", QByteArray()), false},
        {"a meta box without its version", kFtyp + scanBox("moov", scanBox("meta", QByteArray(2, '\0'))), false},
        {"a 64-bit size below the header", kFtyp + largeSize + QByteArray(8, '\0'), false},
    };
    // Each case is named in the failure message, so a failing row is found without counting
    // entries.
    for (const auto& c : cases)
        EXPECT_EQ(scanBytes(c.bytes), c.sound) << c.name;
}

}  // namespace
