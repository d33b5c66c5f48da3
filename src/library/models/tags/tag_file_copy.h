#pragma once
// An audio file held in memory while TagLib edits its tags, written back as a
// whole through QSaveFile: the file on disk is replaced only when the new
// contents are complete, so a failed or interrupted write leaves it as it was
// and a reader that has it open keeps the old file.
#include <QtCore/QString>

#include <taglib/tbytevectorstream.h>

#include <memory>

namespace dj::audio::tags {

class TagFileCopy {
public:
    // Largest file edited in memory.
    static constexpr qint64 kMaxBytes = qint64(1) << 30;

    // Reads the whole file. False for a file that is missing, not a regular
    // file, not readable or not writable for the user, or above kMaxBytes.
    bool load(const QString& path);

    // The in-memory file for TagLib (null before a successful load).
    TagLib::IOStream* stream() const { return m_stream.get(); }

    // Writes the edited contents in place of the file; true only when the
    // new file is complete and has replaced the old one. Temporaries of an
    // earlier write of the file that was killed go first.
    bool commit();

    // A write's temporary beside `path` is named "<file name>.XXXXXX" (six
    // letters drawn from both cases); one not changed for this long belongs
    // to no running write.
    static constexpr int kStaleTemporarySeconds = 60;
    // Removes the stale temporaries of writes of `path`; a name of the form
    // whose six letters are all of one case (a user's "song.mp3.backup") is
    // left alone. The number removed.
    static int removeStaleTemporaries(const QString& path);

private:
    QString m_path;
    std::unique_ptr<TagLib::ByteVectorStream> m_stream;
};

} // namespace dj::audio::tags
