// Tag writing: a track's values into the tags of its file. TagLib edits a
// copy of the file in memory; the copy replaces the file only when TagLib's
// save succeeded and the new file was written completely.
#include "library/models/tags/tags_management.h"

#include "app/vocabulary/vocabulary.h"
#include "library/models/tags/mp4_box_scan.h"
#include "library/models/tags/tag_file_copy.h"
#include "library/models/tags/tag_text.h"

#include <taglib/asffile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

#include <cmath>

namespace dj::audio {

namespace {

constexpr int kLastTypeIndex = 8;

// The values of one track that are written, converted for TagLib.
struct TagValues {
    TagLib::String title;
    TagLib::String artist;
    TagLib::String album;
    TagLib::String albumArtist;
    TagLib::String genre;
    TagLib::String comment;
    TagLib::String composer;
    TagLib::String bpm;
    unsigned int year = 0;   // 0 for a value that is not a number
    unsigned int track = 0;
};

TagValues tagValues(const QVector<QString>& values)
{
    using namespace dj::dbase;
    TagValues v;
    v.title = tags::toTagString(values.value(COLUMN_title));
    v.artist = tags::toTagString(values.value(COLUMN_artist));
    v.album = tags::toTagString(values.value(COLUMN_album));
    v.albumArtist = tags::toTagString(values.value(COLUMN_album_artist));
    v.genre = tags::toTagString(values.value(COLUMN_genre));
    v.comment = tags::toTagString(values.value(COLUMN_comment));
    v.composer = tags::toTagString(values.value(COLUMN_composer));
    v.bpm = tags::toTagString(values.value(COLUMN_bpm));
    v.year = values.value(COLUMN_year).toUInt(nullptr, 10);
    v.track = values.value(COLUMN_tracknumber).toUInt(nullptr, 10);
    return v;
}

void writeGenericFields(TagLib::Tag* tag, const TagValues& v)
{
    tag->setTitle(v.title);
    tag->setArtist(v.artist);
    tag->setAlbum(v.album);
    tag->setGenre(v.genre);
    tag->setComment(v.comment);
    tag->setYear(v.year);
    tag->setTrack(v.track);
}

// The ID3v2 version an existing tag is saved in: its own (2.3 or 2.4).
TagLib::ID3v2::Version id3v2Version(TagLib::ID3v2::Tag* tag)
{
    return tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// MP3: the existing ID3v2 and ID3v1 tags; neither is created, and the one
// is not copied into the other.
bool writeMpeg(TagsManagement& tags, TagLib::IOStream* stream, const TagValues& v)
{
    TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), true, tags::kReadStyle);
    if (!file.isValid())
        return false;
    int written = TagLib::MPEG::File::NoTags;
    TagLib::ID3v2::Tag* id3v2 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    if (id3v2) {
        writeGenericFields(id3v2, v);
        tags.setId3v2(id3v2, v.bpm, v.albumArtist, v.composer);
        written |= TagLib::MPEG::File::ID3v2;
    }
    if (file.hasID3v1Tag()) {
        writeGenericFields(file.ID3v1Tag(), v);
        written |= TagLib::MPEG::File::ID3v1;
    }
    return written != TagLib::MPEG::File::NoTags
        && file.save(written, TagLib::File::StripNone, id3v2Version(id3v2), TagLib::File::DoNotDuplicate);
}

// WAV, WMA and MP4: the container's tag, as `tagOf` gives it from the file,
// gets the generic fields and then its format's fields from `writeFormat`.
template <typename File, typename TagOf, typename WriteFormat>
bool writeContainer(TagLib::IOStream* stream, const TagValues& v, TagOf tagOf, WriteFormat writeFormat)
{
    File file(stream, true, tags::kReadStyle);
    auto* tag = file.isValid() ? tagOf(file) : nullptr;
    if (!tag)
        return false;
    writeGenericFields(tag, v);
    writeFormat(tag);
    return file.save();
}

} // namespace

bool TagsManagement::writeTags(const QString& path, const QVector<QString>& values)
{
    return setTags(path, tags::typeIndex(path), values);
}

bool TagsManagement::setTags(const QString& path, int type, const QVector<QString>& values)
{
    const TagValues v = tagValues(values);
    if (type < 0 || type > kLastTypeIndex)
        return false;
    tags::TagFileCopy copy;
    if (!copy.load(path))
        return false;
    bool saved = false;
    switch (type) {
    case 0:
        saved = writeMpeg(*this, copy.stream(), v);
        break;
    case 3:
        saved = writeContainer<TagLib::RIFF::WAV::File>(
            copy.stream(), v, [](const auto& file) { return file.ID3v2Tag(); },
            [&](TagLib::ID3v2::Tag* tag) { setId3v2(tag, v.bpm, v.albumArtist, v.composer); });
        break;
    case 8:
        saved = writeContainer<TagLib::ASF::File>(
            copy.stream(), v, [](const auto& file) { return file.tag(); },
            [&](TagLib::ASF::Tag* tag) { setAsf(tag, v.bpm, v.albumArtist, v.composer); });
        break;
    default:
        if (!tags::mp4BoxesAreSound(*copy.stream()))
            return false;
        copy.stream()->seek(0);
        saved = writeContainer<TagLib::MP4::File>(
            copy.stream(), v, [](const auto& file) { return file.tag(); },
            [&](TagLib::MP4::Tag* tag) { setMp4(tag, v.bpm, v.albumArtist, v.composer); });
        break;
    }
    return saved && copy.commit();
}

void TagsManagement::setId3v2(TagLib::ID3v2::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                              const TagLib::String& composer)
{
    if (!tag)
        return;
    const std::pair<const char*, const TagLib::String*> frames[] = {
        {"TBPM", &bpm}, {"TPE2", &albumArtist}, {"TCOM", &composer}};
    for (const auto& [id, value] : frames) {
        tag->removeFrames(id);
        if (value->isEmpty())
            continue;
        // TagLib widens a Latin-1 frame to Unicode when it saves a text beyond Latin-1.
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Latin1);
        frame->setText(*value);
        tag->addFrame(frame);
    }
}

void TagsManagement::setAsf(TagLib::ASF::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                            const TagLib::String& composer)
{
    if (!tag)
        return;
    tag->setAttribute("WM/BeatsPerMinute", TagLib::ASF::Attribute(bpm));
    tag->setAttribute("WM/AlbumArtist", TagLib::ASF::Attribute(albumArtist));
    tag->setAttribute("WM/Composer", TagLib::ASF::Attribute(composer));
}

void TagsManagement::setMp4(TagLib::MP4::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                            const TagLib::String& composer)
{
    if (!tag)
        return;
    const long tempo = std::lround(tags::parseBpm(tags::toQString(bpm)));
    if (tempo > 0 && tempo <= 0xFFFF)
        tag->setItem("tmpo", TagLib::MP4::Item(int(tempo)));
    else
        tag->removeItem("tmpo");
    tag->setItem("aART", TagLib::MP4::Item(TagLib::StringList(albumArtist)));
    tag->setItem(tags::mp4ComposerKey(), TagLib::MP4::Item(TagLib::StringList(composer)));
}

} // namespace dj::audio
