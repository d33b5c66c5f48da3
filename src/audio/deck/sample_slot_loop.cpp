// Loop cutting of the sample slot: a stretch of a track written to a WAV
// file, tagged and listed like its source, then loaded into the slot.
// Engine thread.
#include "audio/deck/sample_slot.h"

#include "app/base/file_utils.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/deck/deck_library_link.h"
#include "library/models/tags/tags_management.h"
#include "platform/sound/sound_encode.h"
#include "platform/sound/sound_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <cmath>

namespace dj::audio {

namespace {
constexpr std::uint32_t kReadBytes = 1024;
const QString kLoopMark = QStringLiteral(" [Loop]");

// The columns a cut loop takes over from its source (Artist gets the mark).
constexpr std::array<int, 8> kTagColumns{dbase::COLUMN_title,        dbase::COLUMN_artist,   dbase::COLUMN_album,
                                         dbase::COLUMN_album_artist, dbase::COLUMN_composer, dbase::COLUMN_year,
                                         dbase::COLUMN_genre,        dbase::COLUMN_bpm};

QString loopColumn(const dbase::Track& source, int column)
{
    const QString text = source.column(column);
    return column == dbase::COLUMN_artist ? text + kLoopMark : text;
}

QString loopFileName(const QString& source, double start, double end)
{
    const QString lengths =
        QString::asprintf("%d_%d", int(std::trunc(start * 1000.0)), int(std::trunc((end - start) * 1000.0)));
    return toUniversalSeparators(get_loop_samples_directory() + QLatin1Char('/') +
                                 QFileInfo(source).completeBaseName() + QLatin1Char('_') + lengths +
                                 QStringLiteral(".wav"));
}

// Beat times of the new file, from its start: the source's beat after the
// one in whose period `start` lies, then every period until the cut's
// length. A beat list too short for that index continues the regular grid
// of its first beat.
QVector<double> loopBeats(const dbase::Track& source, double start, double end)
{
    QVector<double> times;
    const QVector<double> beats = source.beats();
    const double bpm = double(source.getFloatBpm());
    // Without a tempo the one beat written would be the source's second beat wherever the cut lies, even before it.
    if (beats.isEmpty() || !(bpm > 0.0))
        return times;
    const double period = 60.0 / bpm;
    const qint64 i = qint64(std::trunc(start / period));
    const double beat = i + 1 < beats.size() ? beats[i + 1] : beats.front() + double(i + 1) * period;
    for (double x = beat - start; x < end - start; x += period)
        times.append(x);
    return times;
}

void listLoop(DeckLibraryLink* link, const dbase::TrackPtr& source, const QString& target, double start, double end)
{
    auto track = dbase::TrackPtr::create(QFileInfo(target), false, false);
    QList<std::pair<int, QString>> columns;
    for (int column : kTagColumns)
        columns.append({column, loopColumn(*source, column)});
    columns.append({dbase::COLUMN_key, source->column(dbase::COLUMN_key)});
    track->setColumns(columns);
    const bool analysed = source->isAnalyzed();
    track->setAnalyzed(analysed);
    if (analysed)
        track->setBeatGrid(loopBeats(*source, start, end), source->timeSignature(), 0.0);
    link->insertTrack(target, track);
    link->saveTrack(track);
    link->saveSample(target);
}
}  // namespace

bool BassSample3::openLoop(const QString& path, double start, double end)
{
    if (!recordedFile().isEmpty()) {
        FileUtils::deleteFile(m_recordingPath, false);
        m_recordingPath.clear();
    }
    const QString target = loopFileName(path, start, end);
    if (!clipFile(path, target, start, end))
        return false;
    DeckLibraryLink* link = DeckLibraryLink::installed();
    const dbase::TrackPtr source = link ? link->trackByPath(path) : dbase::TrackPtr();
    if (source) {
        QVector<QString> tags(dbase::ColumnCount);
        for (int column : kTagColumns)
            tags[column] = loopColumn(*source, column);
        TagsManagement().writeTags(target, tags);
        if (!link->containsTrack(target))
            listLoop(link, source, target, start, end);
    }
    return open(target, false);
}

bool BassSample3::clipFile(const QString& source, const QString& target, double start, double end)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle stream = snd::streamCreateFile(source.toUtf8().toStdString(), snd::kDecode | snd::kPrescan);
    if (!stream)
        return false;
    const snd::Handle encoder = snd::encoderStartWav(stream, target.toUtf8().toStdString(), 0);
    const std::int64_t from = snd::channelSeconds2Bytes(stream, start);
    const std::int64_t to = snd::channelSeconds2Bytes(stream, end);
    // A failed seek would cut from the track's start and report a wrong sample as made.
    bool ok = encoder != 0 && from >= 0 && snd::channelSetPosition(stream, std::uint64_t(from));
    if (ok) {
        std::array<char, kReadBytes> buffer{};
        while (snd::channelGetData(stream, buffer.data(), kReadBytes, snd::kDataFloat) > 0 &&
               snd::channelGetPosition(stream) <= to) {}
    }
    if (encoder)
        ok = snd::encoderStop(encoder, true) && ok;
    snd::streamFree(stream);
    // A failed cut's half-written file would stay in the samples folder, where the library lists it.
    if (encoder && !ok)
        QFile::remove(target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return ok;
}

}  // namespace dj::audio
