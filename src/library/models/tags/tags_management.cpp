// Tag reading: the reader of each file type and the text decoding of ID3v2
// frames.
#include "library/models/tags/tags_management.h"

#include "audio/deck/probe/media_probe.h"
#include "library/models/tags/mp4_box_scan.h"
#include "library/models/tags/tag_text.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/audioproperties.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>

#include <cstdio>
#include <optional>

namespace dj::audio {

namespace {

// The accepted BPM range, both ends included: readTags turns 35 into 0 and keeps 300.
constexpr float kLowestBpm = 40.0f;
constexpr float kHighestBpm = 300.0f;

// A file opened read-only for one reader, named in the platform's file-name
// encoding.
class ReadStream {
public:
    // m_name is declared before m_stream, so it is built first and the stream is handed a pointer
    // to its finished bytes; swapping the two members would pass a pointer into an array not yet
    // built. The true opens the stream read-only.
    explicit ReadStream(const QString& path) : m_name(QFile::encodeName(path)), m_stream(m_name.constData(), true)
    {
    }
    bool isOpen() const { return m_stream.isOpen(); }
    // The pointer lives only as long as this object; each reader declares its ReadStream before
    // its TagLib file, so the file is destroyed first.
    TagLib::FileStream* get() { return &m_stream; }

private:
    QByteArray m_name;
    TagLib::FileStream m_stream;
};

// Expects a non-null tag; the first frame of the tag's list for that id, or null when the list is
// empty.
TagLib::ID3v2::Frame* firstFrame(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& frameId)
{
    const TagLib::ID3v2::FrameList& frames = tag->frameList(frameId);
    return frames.isEmpty() ? nullptr : frames.front();
}

// Title, artist, album, genre, comment, year and track number through the
// generic accessors, without loss.
void readGenericFields(const TagLib::Tag& tag, AudioMediaInfo* info)
{
    // A tag without a year or track gives 0, so those fields become the text "0" rather than an
    // empty text.
    info->title = tags::toQString(tag.title());
    info->artist = tags::toQString(tag.artist());
    info->album = tags::toQString(tag.album());
    info->genre = tags::toQString(tag.genre());
    info->year = QString::number(tag.year());
    info->comment = tags::toQString(tag.comment());
    info->trackNumber = QString::number(tag.track());
}

// Only the first TBPM frame is read; without one info->bpm keeps its value, and a text that is not
// a number becomes 0 through parseBpm.
void readId3v2Bpm(TagLib::ID3v2::Tag* tag, AudioMediaInfo* info)
{
    if (const TagLib::ID3v2::Frame* frame = firstFrame(tag, "TBPM"))
        info->bpm = tags::parseBpm(tags::toQString(frame->toString()));
}

// The picture of the first "APIC" frame, whatever its type; null without one.
QImage id3v2Cover(TagLib::ID3v2::Tag* tag)
{
    // A frame listed under "APIC" that is not an AttachedPictureFrame fails the cast and gives a
    // null image.
    const auto* frame = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(firstFrame(tag, "APIC"));
    return frame ? tags::loadCover(frame->picture()) : QImage();
}

// The text of the first attribute named `name`; nothing without one.
std::optional<QString> firstAttribute(const TagLib::ASF::Tag& tag, const char* name)
{
    const TagLib::ASF::AttributeListMap& attributes = tag.attributeListMap();
    const auto found = attributes.find(name);
    // A name that is present with an empty value list also gives nothing, so front() is never
    // called on an empty list.
    if (found == attributes.end() || found->second.isEmpty())
        return std::nullopt;
    return tags::toQString(found->second.front().toString());
}

bool hasMp4Item(const TagLib::MP4::Tag& tag, const TagLib::String& key)
{
    // An item must both be present and valid before joinedMp4Item or mp4Bpm reads it.
    return tag.contains(key) && tag.item(key).isValid();
}

QString joinedMp4Item(const TagLib::MP4::Tag& tag, const TagLib::String& key)
{
    // Every text of the item joined by ", ": composers "A" and "B" give "A, B".
    return tags::toQString(tag.item(key).toStringList().toString(", "));
}

// The MP4 tempo: the standard item holds a whole number, which TagLib gives
// as an int; a text item (as some writers make it) is parsed as text.
float mp4Bpm(const TagLib::MP4::Item& item)
{
    const TagLib::StringList texts = item.toStringList();
    // An int item 128 has no texts and gives 128.0; a text item "128.5" gives 128.5.
    return texts.isEmpty() ? float(item.toInt()) : tags::parseBpm(tags::toQString(texts.toString(", ")));
}

QImage firstPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    // Only the first picture is used; an empty list gives a null image.
    return pictures.isEmpty() ? QImage() : tags::loadCover(pictures.front()->data());
}

// The first value of a Vorbis comment field; nothing without one.
std::optional<QString> firstField(const TagLib::Ogg::XiphComment& tag, const char* name)
{
    const TagLib::Ogg::FieldListMap& fields = tag.fieldListMap();
    const auto found = fields.find(name);
    if (found == fields.end() || found->second.isEmpty())
        return std::nullopt;
    return tags::toQString(found->second.front());
}

// The generic fields and the composer, album artist and tempo of a Vorbis
// comment (Ogg Vorbis, Opus, FLAC); false for a missing or empty one.
bool readXiphComment(TagLib::Ogg::XiphComment* tag, AudioMediaInfo* info, bool readCover)
{
    // Returns before touching info, so a false answer leaves every field as it was.
    if (!tag || tag->isEmpty())
        return false;
    readGenericFields(*tag, info);
    if (const auto composer = firstField(*tag, "COMPOSER"))
        info->composer = *composer;
    if (const auto albumArtist = firstField(*tag, "ALBUMARTIST"))
        info->albumArtist = *albumArtist;
    if (const auto bpm = firstField(*tag, "BPM"))
        info->bpm = tags::parseBpm(*bpm);
    // getFlac passes false here and reads the pictures from the FLAC file itself.
    if (readCover)
        info->cover = firstPicture(tag->pictureList());
    return true;
}

} // namespace

// Both members are reset first, so an instance used for several files carries neither the cover
// flag nor the header length of the previous one.
void TagsManagement::readTags(const QString& path, AudioMediaInfo* info, bool readCover)
{
    m_readCover = readCover;
    m_header = HeaderProperties();
    if (!info)
        return;
    info->path = path;
    info->fileName = QFileInfo(path).fileName();
    // Indexes 0, -1 and any index not listed fall to the default branch, and with them every
    // unlisted suffix.
    switch (tags::typeIndex(path)) {
    case 3:
        getWAV(path, info);
        break;
    case 8:
        getAsf(path, info);
        break;
    case 1:
        getOgg(path, info);
        break;
    case 4:
    case 5:
    case 6:
        getAiff(path, info);
        break;
    case 2:
    case 7:
        getMp4(path, info);
        break;
    default:
        // A file named ".flac" that is none goes to the MP3 readers too.
        if (QFileInfo(path).suffix().compare(QLatin1String("flac"), Qt::CaseInsensitive) == 0 && getFlac(path, info))
            break;
        // The ID3v1 reader runs only when the ID3v2 reader answered false; each opens its own
        // stream.
        if (!getId3v2(path, info))
            getId3v1(path, info);
        break;
    }
    // With a cover asked for, neither the header nor the probe is used; otherwise the probe
    // decodes the file only when no reader noted a header length.
    if (!m_readCover && !applyHeaderProperties(path, info))
        probe::updateMediaInfo(path, info);
    // Written this way so that a BPM that is not a number becomes 0 too.
    if (!(info->bpm >= kLowestBpm && info->bpm <= kHighestBpm))
        info->bpm = 0.0f;
}

bool TagsManagement::getId3v2(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), true, tags::kReadStyle);
    // The properties are noted before the tag is checked, so an MP3 without an ID3v2 tag still
    // gives its header length.
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    return readId3v2Tag(tag, info);
}

bool TagsManagement::getId3v1(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    const TagLib::ID3v1::Tag* tag = file.isValid() && file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr;
    if (!tag || tag->isEmpty())
        return false;
    // Each text is narrowed to its 8-bit bytes and decoded as local 8-bit, so an ID3v1 tag written
    // in a local code page reads in the user's locale.
    info->title = tags::decodeLocal8Bit(tags::latin1Bytes(tag->title()));
    info->artist = tags::decodeLocal8Bit(tags::latin1Bytes(tag->artist()));
    info->album = tags::decodeLocal8Bit(tags::latin1Bytes(tag->album()));
    info->genre = tags::decodeLocal8Bit(tags::latin1Bytes(tag->genre()));
    info->year = QString::number(tag->year());
    info->comment = tags::decodeLocal8Bit(tags::latin1Bytes(tag->comment()));
    info->trackNumber = QString::number(tag->track());
    return true;
}

bool TagsManagement::getWAV(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    TagLib::RIFF::WAV::File file(stream.get(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    if (!tag || tag->isEmpty())
        return false;
    // In cover mode only the cover is read from a WAV file; otherwise the fields and tempo are
    // read and the cover is not.
    if (m_readCover) {
        info->cover = id3v2Cover(tag);
    } else {
        setTagsId3v2(tag, info);
        readId3v2Bpm(tag, info);
    }
    return true;
}

bool TagsManagement::getAsf(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    TagLib::ASF::File file(stream.get(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    const TagLib::ASF::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag || tag->isEmpty())
        return false;
    readGenericFields(*tag, info);
    if (const auto composer = firstAttribute(*tag, "WM/Composer"))
        info->composer = *composer;
    if (const auto albumArtist = firstAttribute(*tag, "WM/AlbumArtist"))
        info->albumArtist = *albumArtist;
    if (const auto bpm = firstAttribute(*tag, "WM/BeatsPerMinute"))
        info->bpm = tags::parseBpm(*bpm);
    if (m_readCover) {
        const TagLib::ASF::AttributeListMap& attributes = tag->attributeListMap();
        const auto pictures = attributes.find("WM/Picture");
        // Only the first "WM/Picture" attribute is read; none, or an empty list, gives a null
        // image.
        info->cover = pictures == attributes.end() || pictures->second.isEmpty()
                          ? QImage()
                          : tags::loadCover(pictures->second.front().toPicture().picture());
    }
    return true;
}

bool TagsManagement::getOgg(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    {
        TagLib::Ogg::Vorbis::File file(stream.get(), true, tags::kReadStyle);
        if (file.isValid()) {
            noteProperties(file.audioProperties());
            return readXiphComment(file.tag(), info, m_readCover);
        }
    }
    // An ".ogg" file may hold Opus as well.
    TagLib::Ogg::Opus::File file(stream.get(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    return file.isValid() && readXiphComment(file.tag(), info, m_readCover);
}

bool TagsManagement::getFlac(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    // An invalid FLAC file returns false before noting properties, so the MP3 readers called next
    // in readTags may note theirs.
    TagLib::FLAC::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), true, tags::kReadStyle);
    if (!file.isValid())
        return false;
    noteProperties(file.audioProperties());
    // The cover is taken from the FLAC file's picture list rather than from the Vorbis comment,
    // and only after the comment gave a true answer.
    if (file.hasXiphComment() && readXiphComment(file.xiphComment(), info, false)) {
        if (m_readCover)
            info->cover = firstPicture(file.pictureList());
        return true;
    }
    // Reached when the file has no Vorbis comment or an empty one.
    TagLib::ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    return readId3v2Tag(tag, info);
}

bool TagsManagement::getAiff(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    TagLib::RIFF::AIFF::File file(stream.get(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.tag() : nullptr;
    return readId3v2Tag(tag, info);
}

bool TagsManagement::getMp4(const QString& path, AudioMediaInfo* info)
{
    ReadStream stream(path);
    if (!info || !stream.isOpen())
        return false;
    // The MP4 reader follows nested boxes by recursion: a file nesting
    // thousands of them would overflow the stack.
    if (!tags::mp4BoxesAreSound(*stream.get()))
        return false;
    // The box scan moved the stream's position, so TagLib must start reading from the first byte
    // again.
    stream.get()->seek(0);
    TagLib::MP4::File file(stream.get(), true, tags::kReadStyle);
    noteProperties(file.isValid() ? file.audioProperties() : nullptr);
    const TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag || tag->isEmpty())
        return false;
    readGenericFields(*tag, info);
    if (hasMp4Item(*tag, tags::mp4ComposerKey()))
        info->composer = joinedMp4Item(*tag, tags::mp4ComposerKey());
    if (hasMp4Item(*tag, "aART"))
        info->albumArtist = joinedMp4Item(*tag, "aART");
    if (hasMp4Item(*tag, "tmpo"))
        info->bpm = mp4Bpm(tag->item("tmpo"));
    if (m_readCover) {
        const TagLib::MP4::CoverArtList covers =
            hasMp4Item(*tag, "covr") ? tag->item("covr").toCoverArtList() : TagLib::MP4::CoverArtList();
        info->cover = covers.isEmpty() ? QImage() : tags::loadCover(covers.front().data());
    }
    return true;
}

// Example: a FLAC reader notes 240.5 s at 44100 Hz; when its file has no tag, the MP3 readers that
// follow leave that value as it is.
void TagsManagement::noteProperties(const TagLib::AudioProperties* properties)
{
    // The first reader that knows the file's format gives them: a later
    // reader (the MP3 readers after a FLAC reader that found no tag) may take
    // the same bytes for something they are not.
    if (!properties || m_header.seconds > 0.0)
        return;
    const int milliseconds = properties->lengthInMilliseconds();
    // Both numbers must be positive; otherwise m_header stays at 0 and a later reader may still
    // note its own.
    if (milliseconds > 0 && properties->sampleRate() > 0)
        m_header = {double(milliseconds) / 1000.0, properties->sampleRate()};
}

bool TagsManagement::applyHeaderProperties(const QString& path, AudioMediaInfo* info) const
{
    // False when no reader noted a length; readTags then decodes the file through the probe.
    if (!(m_header.seconds > 0.0))
        return false;
    info->length = m_header.seconds;
    // The bitrate is the file's size in bytes over the header length, by the probe's rule.
    info->bitrate = probe::bitrateKbps(double(QFileInfo(path).size()), m_header.seconds);
    info->sampleRate = float(m_header.sampleRate);
    return true;
}

bool TagsManagement::readId3v2Tag(TagLib::ID3v2::Tag* tag, AudioMediaInfo* info)
{
    // A null or empty tag returns false here, before tempo or cover are read, so info stays
    // untouched.
    if (!setTagsId3v2(tag, info))
        return false;
    readId3v2Bpm(tag, info);
    if (m_readCover)
        info->cover = id3v2Cover(tag);
    return true;
}

bool TagsManagement::setTagsId3v2(TagLib::ID3v2::Tag* tag, AudioMediaInfo* info)
{
    if (!tag || !info || tag->isEmpty())
        return false;
    // A frame the tag lacks gives a null text, which replaces whatever the field held before.
    info->title = getTagValueinQString("TIT2", tag);
    info->artist = getTagValueinQString("TPE1", tag);
    info->album = getTagValueinQString("TALB", tag);
    info->genre = getTagValueinQString("TCON", tag);
    // Year and track come from the generic accessors, as numbers, not through the frame decoding.
    info->year = QString::number(tag->year());
    info->comment = getTagValueinQString("COMM", tag);
    info->trackNumber = QString::number(tag->track());
    info->composer = getTagValueinQString("TCOM", tag);
    info->albumArtist = getTagValueinQString("TPE2", tag);
    return true;
}

// The encoding is taken from the first frame with the id, and the text from getStringForFrame,
// which returns only one value for each id, read through the generic accessors for most ids.
QString TagsManagement::getTagValueinQString(const TagLib::ByteVector& frameId, TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return QString();
    TagLib::ID3v2::Frame* first = firstFrame(tag, frameId);
    if (!first)
        return QString();
    // A frame of another kind than expected (one TagLib kept as unknown): its text as it is.
    TagLib::String::Type encoding = TagLib::String::UTF16;
    // "COMM" is read as a comments frame and every other id as a text frame; a frame of another
    // class keeps UTF16 and goes through toQString.
    if (frameId == "COMM") {
        if (const auto* comments = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(first))
            encoding = comments->textEncoding();
    } else if (const auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(first)) {
        encoding = text->textEncoding();
    }
    // An id that getStringForFrame does not list gives an empty text and so a null QString.
    const TagLib::String text = getStringForFrame(frameId, tag);
    if (text.isEmpty())
        return QString();
    switch (encoding) {
    case TagLib::String::Latin1:
        // A local 8-bit text declared Latin-1 reads in the user's locale.
        return tags::decodeLocal8Bit(tags::latin1Bytes(text));
    case TagLib::String::UTF8:
        // A UTF-8 text whose characters all lie in Latin-1: its UTF-8 bytes go to decodeLocal8Bit,
        // which uses the system codec when the bytes are valid in it and Latin-1 otherwise.
        if (text.isLatin1()) {
            const TagLib::ByteVector utf8 = text.data(TagLib::String::UTF8);
            return tags::decodeLocal8Bit(QByteArray(utf8.data(), qsizetype(utf8.size())));
        }
        return tags::toQString(text);
    default:
        return tags::toQString(text);
    }
}

TagLib::String TagsManagement::formatSeconds(int minutes, int seconds)
{
    // Six bytes hold five characters and the terminator; snprintf cuts longer output, so minutes
    // 100 and seconds 7 give "100:0".
    char text[6] = {};
    std::snprintf(text, sizeof text, "%02i:%02i", minutes, seconds);
    return TagLib::String(text, TagLib::String::Latin1);
}

TagLib::String TagsManagement::getStringForFrame(const TagLib::ByteVector& frameId, TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return TagLib::String();
    if (frameId == "TIT2")
        return tag->title();
    if (frameId == "TPE1")
        return tag->artist();
    if (frameId == "TALB")
        return tag->album();
    if (frameId == "TCON")
        return tag->genre();
    if (frameId == "COMM")
        return tag->comment();
    // These two ids have no generic accessor, so the first frame's own text is returned.
    if (frameId == "TCOM" || frameId == "TPE2") {
        const TagLib::ID3v2::Frame* frame = firstFrame(tag, frameId);
        return frame ? frame->toString() : TagLib::String();
    }
    return TagLib::String();
}

} // namespace dj::audio
