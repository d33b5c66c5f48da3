/*
 * Each writer opens a copied test file through TagLib's file class for its format, fails the test
 * and returns if TagLib finds it invalid, passes the tag object to the caller's `edit` callback,
 * and saves. Tests build those callbacks from the frame helpers, which allocate each frame with
 * `new` and hand it to `addFrame`, so the tag owns it from then on. Because the `ASSERT_` macros
 * only leave the helper, a caller goes on after a failed open or save.
 */
#pragma once
// Tags written into test files with TagLib itself: ID3v2 frames of a chosen
// encoding and version, ID3v1 tags, the ID3v2 chunk of WAV files, MP4 items
// and ASF attributes.
#include "tag_test_files.h"

#include <QtCore/QFile>

#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <functional>

namespace tags_test {

using EditId3v2 = std::function<void(TagLib::ID3v2::Tag*)>;

// QFile::encodeName gives the path in the local 8-bit file name encoding, the `const char*` form
// the TagLib file constructors below take.
inline QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

inline void addTextFrame(TagLib::ID3v2::Tag* tag, const char* id, TagLib::String::Type encoding,
                         const TagLib::String& text)
{
    // Allocated here and not deleted: `addFrame` makes the tag its owner.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
    frame->setText(text);
    tag->addFrame(frame);
}

inline void addComment(TagLib::ID3v2::Tag* tag, TagLib::String::Type encoding, const TagLib::String& text)
{
    auto* frame = new TagLib::ID3v2::CommentsFrame(encoding);
    // ID3v2 comment frames carry a three-letter language code next to their text.
    frame->setLanguage("eng");
    frame->setText(text);
    tag->addFrame(frame);
}

inline void addPicture(TagLib::ID3v2::Tag* tag, const QByteArray& picture)
{
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    // The MIME type is always "image/png", whatever `picture` holds, so non-PNG bytes are written
    // under that label too.
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(byteVector(picture));
    tag->addFrame(frame);
}

// The nine text frames, each holding `text` in `encoding`.
inline void addAllTexts(TagLib::ID3v2::Tag* tag, TagLib::String::Type encoding, const TagLib::String& text)
{
    // Each frame gets the same `text` and `encoding`, so a read can be checked field by field
    // against one value.
    for (const char* id : {"TIT2", "TPE1", "TALB", "TCON", "TCOM", "TPE2"})
        addTextFrame(tag, id, encoding, text);
    addComment(tag, encoding, text);
}

// Writes an ID3v2 tag of `version` (3 or 4) into an MP3, made by `edit`.
inline void tagMp3(const QString& path, int version, const EditId3v2& edit)
{
    TagLib::MPEG::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    // `true` makes TagLib create an empty ID3v2 tag when the file has none, so `edit` always gets
    // a tag.
    edit(file.ID3v2Tag(true));
    // Only the ID3v2 tag is saved; StripNone leaves other tags in the file and DoNotDuplicate
    // keeps the edit from being copied into them. Any `version` other than 3 saves as v2.4.
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                          version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate));
}

inline void tagMp3Id3v1(const QString& path, const std::function<void(TagLib::ID3v1::Tag*)>& edit)
{
    TagLib::MPEG::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    // `true` creates the ID3v1 tag when the file has none; the save below writes only that tag
    // kind.
    edit(file.ID3v1Tag(true));
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate));
}

inline void tagWav(const QString& path, const EditId3v2& edit)
{
    TagLib::RIFF::WAV::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    // Here `ID3v2Tag()` takes no create argument; the edit goes to the tag the WAV file object
    // gives.
    edit(file.ID3v2Tag());
    ASSERT_TRUE(file.save());
}

inline void tagMp4(const QString& path, const std::function<void(TagLib::MP4::Tag*)>& edit)
{
    TagLib::MP4::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    // The MP4 tag, saved as items in the file's box tree.
    edit(file.tag());
    ASSERT_TRUE(file.save());
}

inline void tagAsf(const QString& path, const std::function<void(TagLib::ASF::Tag*)>& edit)
{
    TagLib::ASF::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    edit(file.tag());
    ASSERT_TRUE(file.save());
}

} // namespace tags_test
