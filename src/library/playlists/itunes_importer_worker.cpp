#include "library/playlists/itunes_importer_worker.h"

#include "app/base/block.h"
#include "app/base/outside_input.h"
#include "library/playlists/itunes_track_fields.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QMutexLocker>

#include <sys/resource.h>
#include <unistd.h>

namespace dj::dbase {

namespace {

// The nice value of the import thread: Qt's lowest priority does nothing for
// ordinary threads on this system.
constexpr int kItunesImportNice = 19;

// One text of the library (a name, a location, a comment) longer than this
// many characters is no library's: reading stops there, as at broken XML.
constexpr qsizetype kItunesMaximumValue = 64 * 1024 * 1024;

bool isKeyElement(const QXmlStreamReader& reader)
{
    return reader.name() == QLatin1String("key");
}

} // namespace

ITunesImporterWorker::ITunesImporterWorker() = default;

ITunesImporterWorker::~ITunesImporterWorker()
{
    wait();
}

void ITunesImporterWorker::setFilePath(const QString& filePath)
{
    path = filePath;
}

QString ITunesImporterWorker::filePath() const
{
    return path;
}

void ITunesImporterWorker::stopImport()
{
    QMutexLocker locker(&lock);
    stop = true;
}

bool ITunesImporterWorker::stopRequested()
{
    QMutexLocker locker(&lock);
    return stop;
}

bool ITunesImporterWorker::failed() const
{
    return failedFlag;
}

void ITunesImporterWorker::run()
{
    Block block("virtual void dj::dbase::ITunesImporterWorker::run()");
    setpriority(PRIO_PROCESS, id_t(gettid()), kItunesImportNice);
    QFile file;
    QString error;
    if (openRegularFile(path, file, error) != OutsideOpen::Opened) {
        qDebug() << "iTunes library not read:" << path << error;
        emit importError(QString());
        failedFlag = true;
        return;
    }
    readLibrary(&file);
}

void ITunesImporterWorker::readLibrary(QIODevice* device)
{
    reader.setDevice(device);
    while (true) {
        if (reader.atEnd() || reader.hasError()) {
            qDebug() << "done importing xml file";
            return;
        }
        if (stopRequested())
            return;
        reader.readNext();
        // Declared entities could expand a small file into gigabytes: the
        // reading ends there, as at broken XML.
        if (declaresEntities(reader)) {
            qDebug() << "iTunes library declares entities, not read:" << path;
            reader.raiseError(QStringLiteral("the file declares entities"));
            return;
        }
        if (!reader.isStartElement() || !isKeyElement(reader))
            continue;
        const QString key = elementText();
        if (key == QLatin1String("Tracks")) {
            if (stepToValue() && !readTrackElement())
                return;
        } else if (key == QLatin1String("Playlists")) {
            if (stepToValue() && !readPlaylists())
                return;
        }
    }
}

bool ITunesImporterWorker::stepToValue()
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

QString ITunesImporterWorker::elementText()
{
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (text.size() + reader.text().size() > kItunesMaximumValue) {
                reader.raiseError(QStringLiteral("a text is longer than %1 characters").arg(kItunesMaximumValue));
                return QString();
            }
            text += reader.text();
            break;
        case QXmlStreamReader::StartElement:
            reader.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            return text;
        default:
            break;
        }
    }
    return QString();  // the element never ended: its text may be cut short
}

bool ITunesImporterWorker::readTrackElement()
{
    while (reader.readNextStartElement()) {
        if (!isKeyElement(reader)) {
            reader.skipCurrentElement();
            continue;
        }
        elementText();  // the track's id once more; the dictionary has its own
        if (!stepToValue())
            return true;
        if (!readOneTrack())
            return false;
    }
    return true;
}

bool ITunesImporterWorker::readOneTrack()
{
    ItunesTrackFields fields;
    while (reader.readNextStartElement()) {
        if (stopRequested())
            return false;
        if (!isKeyElement(reader)) {
            // Not a key where a key belongs: the track ends here.
            reader.skipCurrentElement();
            reader.skipCurrentElement();
            break;
        }
        const QString key = elementText();
        if (!stepToValue())
            break;
        fields.addKey(key, elementText());
    }
    // Only a dictionary that ended is a track: a cut file gives no half track.
    if (!reader.hasError()) {
        if (const TrackPtr track = fields.toTrack())
            emit trackAdded(fields.id(), track);
    }
    return true;
}

bool ITunesImporterWorker::readPlaylists()
{
    while (reader.readNextStartElement()) {
        if (stopRequested())
            return false;
        if (reader.name() == QLatin1String("dict"))
            readPlaylistElement();
        else
            reader.skipCurrentElement();
    }
    return true;
}

void ITunesImporterWorker::readPlaylistElement()
{
    auto playlist = TrackIdListPtr::create();
    while (reader.readNextStartElement()) {
        if (!isKeyElement(reader)) {
            // Only this element: passing over the one after it too would lose that key, the name or the tracks.
            reader.skipCurrentElement();
            continue;
        }
        const QString key = elementText();
        if (!stepToValue())
            break;
        if (key == QLatin1String("Name"))
            playlist->name = elementText();
        else if (key == QLatin1String("Playlist Items"))
            readPlaylistItems(playlist->trackIds);
        else
            reader.skipCurrentElement();
    }
    // Also a playlist cut by a damaged file: the user keeps the tracks read before the cut.
    emit playlistadded(playlist->name, playlist);
}

void ITunesImporterWorker::readPlaylistItems(QVector<int>& ids)
{
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("dict")) {
            // Not an item: the rest of the array is passed over.
            reader.skipCurrentElement();
            reader.skipCurrentElement();
            return;
        }
        if (!reader.readNextStartElement())
            continue;  // an empty item
        if (isKeyElement(reader)) {
            const QString key = elementText();
            if (!stepToValue())
                continue;  // the item ended after its key
            if (key == QLatin1String("Track ID")) {
                const QString id = elementText();
                if (!reader.hasError())  // a value cut by a damaged file names no track
                    ids.append(id.toInt());
            }
            else
                reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
        reader.skipCurrentElement();  // the rest of the item
    }
}

} // namespace dj::dbase

#include "moc_itunes_importer_worker.cpp"
