#pragma once
// One fuzz input for each playlist reader, shared by the libFuzzer targets
// and the corpus replay test. The bytes are written to a playlist file and
// read through the same path as any playlist file; the entries read must
// keep the readers' promises and survive writing and reading again.
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace playlist_fuzz {

using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

inline const QString& scratchFolder()
{
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

inline QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline bool entryKeepsPromises(const QString& entry)
{
    return !entry.isEmpty() && !entry.startsWith(QLatin1Char('#')) && !entry.contains(QChar(0));
}

inline bool entriesKeepPromises(const QStringList& entries)
{
    for (const QString& entry : entries) {
        if (!entryKeepsPromises(entry))
            return false;
    }
    return true;
}

// Tracks whose Absolute Path is each entry, as the writers read them.
inline TrackList tracksOfEntries(const QStringList& entries)
{
    TrackList tracks;
    for (const QString& entry : entries) {
        auto track = TrackPtr::create(false);
        track->setColumn(dj::dbase::COLUMN_absolute_path, entry);
        tracks.append(track);
    }
    return tracks;
}

// Writing `entries` with the kind's writer and reading the file again gives
// the same entries.
template <typename Kind>
bool entriesSurviveRewrite(const QStringList& entries, const QString& name)
{
    const QString again = scratchFolder() + QLatin1Char('/') + name;
    Kind written(tracksOfEntries(entries));
    if (!written.save(QFileInfo(again), false))
        return false;
    return Kind(QFileInfo(again)).GetTracksPaths() == entries;
}

inline bool checkM3u(const std::uint8_t* data, std::size_t size)
{
    dj::dbase::M3UPlaylist read(QFileInfo(writeInput(QStringLiteral("input.m3u"), data, size)));
    const QStringList entries = read.GetTracksPaths();
    return entriesKeepPromises(entries)
           && entriesSurviveRewrite<dj::dbase::M3UPlaylist>(entries, QStringLiteral("again.m3u"));
}

inline bool checkPls(const std::uint8_t* data, std::size_t size)
{
    dj::dbase::PLSPlaylist read(QFileInfo(writeInput(QStringLiteral("input.pls"), data, size)));
    const QStringList entries = read.GetTracksPaths();
    return read.tracks().size() == entries.size() && entriesKeepPromises(entries)
           && entriesSurviveRewrite<dj::dbase::PLSPlaylist>(entries, QStringLiteral("again.pls"));
}

inline bool loadXspfFile(dj::dbase::XSPFPlaylist& playlist, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    return playlist.loadXSPF(stream);
}

// Tracks with the values of the records read.
inline TrackList tracksOfRecords(const dj::dbase::XSPFTrackList& records)
{
    TrackList tracks;
    for (const dj::dbase::XSPFTrack& record : records) {
        auto track = TrackPtr::create(false);
        track->setColumns({{dj::dbase::COLUMN_absolute_path, record.location.filePath()},
                           {dj::dbase::COLUMN_title, record.title},
                           {dj::dbase::COLUMN_artist, record.creator},
                           {dj::dbase::COLUMN_comment, record.annotation},
                           {dj::dbase::COLUMN_album, record.album},
                           {dj::dbase::COLUMN_tracknumber, QString::number(record.trackNum)},
                           {dj::dbase::COLUMN_length, QString::number(record.duration / 1000)}});
        tracks.append(track);
    }
    return tracks;
}

// A title the writer keeps and the reader gives back letter for letter
// (the XML reader turns CR into LF and drops text that is only blanks).
inline bool titleSurvives(const QString& title)
{
    return !title.trimmed().isEmpty() && !title.contains(QLatin1Char('\r'));
}

inline bool checkXspf(const std::uint8_t* data, std::size_t size)
{
    const QString input = writeInput(QStringLiteral("input.xspf"), data, size);
    dj::dbase::XSPFPlaylist read;
    if (!loadXspfFile(read, input))
        return true;
    const dj::dbase::XSPFTrackList records = read.trackList();
    const QString again = scratchFolder() + QStringLiteral("/again.xspf");
    dj::dbase::XSPFPlaylist written(tracksOfRecords(records));
    if (!written.savePlaylist(QFileInfo(again), false))
        return false;
    dj::dbase::XSPFPlaylist reread;
    if (!loadXspfFile(reread, again))
        return false;
    const dj::dbase::XSPFTrackList back = reread.trackList();
    if (back.size() != records.size())
        return false;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString title = dj::dbase::xmlSafeText(records.at(i).title);
        if (titleSurvives(title) && back.at(i).title != title)
            return false;
    }
    return true;
}

} // namespace playlist_fuzz
