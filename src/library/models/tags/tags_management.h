#pragma once
// Reads the tags of one audio file into its media information, and writes a
// track's edited values back into the file's tags, through TagLib.
//
// Reading picks the reader by the file's type index (the position of its
// lower-cased suffix in the library's suffix list): MP3 and every other
// suffix through the ID3v2 tag with an ID3v1 fallback, WAV through its ID3v2
// chunk, WMA as ASF, the remaining listed types as MP4. Writing uses the same
// classes and changes only tags that exist (MP3) or the container's tag.
//
// Build one instance per call on the caller's stack; an instance is not
// shared between threads. Each call opens its own file object.
#include "audio/engine/types/audio_media_info.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

namespace TagLib {
class AudioProperties;
namespace ASF {
class Tag;
}
namespace ID3v2 {
class Tag;
}
namespace MP4 {
class Tag;
}
} // namespace TagLib

namespace dj::audio {

class TagsManagement {
public:
    TagsManagement() = default;

    // Fills `info` from the file at `path`: path and file name always; the
    // tag fields the format's reader finds; with `readCover` clear the length,
    // bitrate and sample rate, with it set the embedded cover instead. A BPM
    // outside 40..300 becomes 0.
    //
    // The length is the one the file's headers give (TagLib's audio
    // properties: the frame count of an MP3's Xing or VBRI header, else its
    // size over the first frame's bitrate; an MP4's track duration; a FLAC's
    // sample count), read with the tags and without decoding: the first value
    // the library stores. Only where the headers give none is the file
    // decoded through the file probe. The decoded, exact length replaces it
    // where the file is decoded anyway (the analysis, a deck's load). The
    // bitrate follows the length by the probe's rule (file size over length).
    void readTags(const QString& path, AudioMediaInfo* info, bool readCover);

    // The format readers: true when the file is valid and holds a tag that is
    // not empty; a false answer leaves `info` untouched.
    bool getId3v2(const QString& path, AudioMediaInfo* info);
    bool getId3v1(const QString& path, AudioMediaInfo* info);
    bool getWAV(const QString& path, AudioMediaInfo* info);
    bool getAsf(const QString& path, AudioMediaInfo* info);
    bool getMp4(const QString& path, AudioMediaInfo* info);
    // Vorbis comments of an Ogg Vorbis (or Opus) file.
    bool getOgg(const QString& path, AudioMediaInfo* info);
    // The Vorbis comment of a FLAC file, or else its ID3v2 tag.
    bool getFlac(const QString& path, AudioMediaInfo* info);
    // The ID3v2 chunk of an AIFF or AIFF-C file.
    bool getAiff(const QString& path, AudioMediaInfo* info);

    // Title, artist, album, genre, year, comment, track number, composer and
    // album artist from an ID3v2 tag; a frame the tag lacks gives an empty
    // text. False for a null or empty tag.
    bool setTagsId3v2(TagLib::ID3v2::Tag* tag, AudioMediaInfo* info);
    // The fields, the tempo and (when asked) the cover of an ID3v2 tag;
    // false for a missing or empty one.
    bool readId3v2Tag(TagLib::ID3v2::Tag* tag, AudioMediaInfo* info);

    // The text of the frame `frameId` decoded by its text encoding (Latin-1
    // and Latin-only UTF-8 frames as local 8-bit text); null when the tag has
    // no such frame or it holds no text.
    QString getTagValueinQString(const TagLib::ByteVector& frameId, TagLib::ID3v2::Tag* tag);

    // The TagLib text behind a frame id: the generic title, artist, album,
    // genre and comment for "TIT2", "TPE1", "TALB", "TCON" and "COMM", the
    // first frame's text for "TCOM" and "TPE2", empty for any other id.
    TagLib::String getStringForFrame(const TagLib::ByteVector& frameId, TagLib::ID3v2::Tag* tag);

    // The two numbers as "%02i:%02i" (minutes and seconds, "03:07"), in
    // Latin-1; cut to five characters, which holds any two numbers of 0..99.
    // Nothing of the program calls it.
    static TagLib::String formatSeconds(int minutes, int seconds);

    // Writes a track's column values (in the library's column order) into the
    // file's tags. True only when a tag was changed and the new file replaced
    // the old one completely; otherwise the file stays byte for byte as it was.
    bool writeTags(const QString& path, const QVector<QString>& values);

    // writeTags with the type index given (-1 or beyond 8: nothing is opened).
    bool setTags(const QString& path, int type, const QVector<QString>& values);

    // The BPM, album artist and composer of each format; an empty value
    // removes the ID3v2 frame, and is written as an empty ASF attribute.
    void setId3v2(TagLib::ID3v2::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                  const TagLib::String& composer);
    void setAsf(TagLib::ASF::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                const TagLib::String& composer);
    // The MP4 tempo item holds a whole number: the BPM is rounded, and an
    // empty or zero BPM removes it.
    void setMp4(TagLib::MP4::Tag* tag, const TagLib::String& bpm, const TagLib::String& albumArtist,
                const TagLib::String& composer);

private:
    // The length and sample rate from the headers of the first format reader
    // that found the file valid; a length of 0 when none gave one.
    struct HeaderProperties {
        double seconds = 0.0;
        int sampleRate = 0;
    };
    void noteProperties(const TagLib::AudioProperties* properties);
    // Fills length, bitrate and sample rate from the noted properties; false
    // (nothing changed) when they give no length.
    bool applyHeaderProperties(const QString& path, AudioMediaInfo* info) const;

    bool m_readCover = false;
    HeaderProperties m_header;
};

} // namespace dj::audio
