#pragma once
// One fuzz input for the merge of another library file, shared by the
// libFuzzer target and the corpus replay test: the input's bytes are the
// other file. The merge must not crash and gives -2, -1 or the number of
// tracks it added; the other file stays as it was; and the library's own
// database then holds its own track as before plus exactly the added tracks,
// each with all its cues.
#include "library/db/playlist_database.h"

#include "app/base/folders.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cstddef>
#include <cstdint>

namespace merge_fuzz {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

inline QString mainFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

inline void removeMainFiles()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(mainFile() + QLatin1String(suffix));
}

inline QByteArray bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Path -> "title|cue rows" of every row of the main file.
inline QHash<QString, QString> storedTracks()
{
    QHash<QString, QString> tracks;
    const QString name = QStringLiteral("merge-fuzz-look");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(mainFile());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT t.absolutepath, t.title, (SELECT count(*) FROM trackCues c "
                                      "WHERE c.trackId = t.absolutepath) FROM tracks t"));
            while (query.next())
                tracks.insert(query.value(0).toString(),
                              query.value(1).toString() + QLatin1Char('|') + query.value(2).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return tracks;
}

inline bool checkMerge(const std::uint8_t* data, std::size_t size)
{
    const QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.db"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile out(other);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return true;  // the machine, not the merge
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    removeMainFiles();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(mainFile());
    library->CheckDatabase(mainFile());
    const QString ownPath = QStringLiteral("/own/track.mp3");
    const auto own = TrackPtr::create(false);
    own->setColumn(dj::dbase::COLUMN_absolute_path, ownPath);
    own->setColumn(dj::dbase::COLUMN_title, QStringLiteral("own"));
    dj::AudioCue cue;
    cue.file = ownPath;
    cue.number = 1;
    cue.seconds = 2.5;
    own->setCue(cue);
    library->m_allTracksInsertNew(own);
    library->SaveTrackToDB(own);

    const int result = library->mergeLocalDatabase(other);

    bool sound = result >= HPlaylistDatabase::kMergeNotALibrary && bytesOf(other) == bytes;
    // What the table gained, and what the saves must write.
    QHash<QString, QString> expected{{ownPath, QStringLiteral("own|1")}};
    const QHash<QString, TrackPtr> table = library->m_allTracksSnapshot();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key() != ownPath)
            expected.insert(it.key(), it.value()->column(dj::dbase::COLUMN_title) + QLatin1Char('|') +
                                          QString::number(it.value()->cues().size()));
    }
    sound = sound && expected.size() - 1 == qMax(result, 0);
    // Once the save worker has written its whole queue.
    HPlaylistDatabase::Cleanup([](int, void*) { return true; }, nullptr);
    sound = sound && storedTracks() == expected;
    removeMainFiles();
    return sound;
}

}  // namespace merge_fuzz
