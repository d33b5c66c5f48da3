#pragma once
// One fuzz input for the iTunes library reader, shared by the libFuzzer
// target and the corpus replay test: the bytes are read as a library file,
// and every track handed over must name a supported audio file.
#include "library/models/types/supported_files.h"
#include "library/playlists/itunes_importer_worker.h"

#include <QtCore/QBuffer>

#include <cstddef>
#include <cstdint>

namespace playlist_fuzz {

inline bool checkItunes(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    bool promisesKept = true;
    dj::dbase::ITunesImporterWorker worker;
    QObject::connect(&worker, &dj::dbase::ITunesImporterWorker::trackAdded, [&](int, dj::dbase::TrackPtr track) {
        if (!track || !dj::dbase::isSuppordetExtension(track->column(dj::dbase::COLUMN_file_type)))
            promisesKept = false;
    });
    worker.readLibrary(&buffer);  // returning at all is the other promise
    return promisesKept;
}

} // namespace playlist_fuzz
