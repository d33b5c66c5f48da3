/*
 * Runs an ITunesImporterWorker thread over the library file and collects what it reports: tracks
 * by id, and playlists by name with the names in arrival order. import creates the worker, and
 * only while none exists. The thread's finished signal brings finishUp, which deletes the worker,
 * clears the importing flag and emits either importFailed or importSucceeded.
 */
#include "library/playlists/itunes_importer.h"

#include "app/base/block.h"
#include "app/base/file_utils.h"
#include "app/base/universal_separators.h"
#include "library/playlists/itunes_importer_worker.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

namespace dj::dbase {

ITunesImporter::ITunesImporter(QObject* parent)
    : QObject(parent)
{
}

ITunesImporter::~ITunesImporter()
{
    Block block("virtual dj::dbase::ITunesImporter::~ITunesImporter()");
    if (worker) {
        // stopImport sets the flag the worker checks while reading; deleting it then waits in its
        // destructor for run to return.
        worker->stopImport();
        delete worker;
        worker = nullptr;
    }
}

void ITunesImporter::startImporting()
{
    // The flag is set before import, so it is already true while the worker runs; it turns false
    // only in finishUp.
    m_importing = true;
    import();
}

bool ITunesImporter::importing() const
{
    return m_importing;
}

QString ITunesImporter::libraryFilePath()
{
    const QString music = FileUtils::getMusicDir();
    const QString first = music + toUniversalSeparators(QStringLiteral("/iTunes/iTunes Music Library.xml"));
    // The first name is used only if that file exists; otherwise the second path is returned
    // unchecked.
    if (QFileInfo::exists(first))
        return first;
    return music + toUniversalSeparators(QStringLiteral("/iTunes/iTunes Library.xml"));
}

void ITunesImporter::import()
{
    Block block("virtual void dj::dbase::ITunesImporter::import()");
    // One worker at a time: a call during an import does nothing.
    if (worker)
        return;
    worker = new ITunesImporterWorker();
    worker->setFilePath(libraryFilePath());
    registerItunesMetaTypes();
    // The worker's signals come from its thread while its object lives here, so these connections
    // are queued and the slots run in this thread.
    connect(worker, &ITunesImporterWorker::importError, this, &ITunesImporter::importError);
    connect(worker, &QThread::finished, this, &ITunesImporter::finishUp);
    connect(worker, &ITunesImporterWorker::trackAdded, this, &ITunesImporter::trackAdded);
    connect(worker, &ITunesImporterWorker::playlistadded, this, &ITunesImporter::playlistadded);
    connect(worker, &ITunesImporterWorker::showMessage, this, &ITunesImporter::showMessage, Qt::QueuedConnection);
    worker->start(QThread::LowestPriority);
    qDebug() << "Scan files tags Thread start: " << worker;
}

void ITunesImporter::finishUp()
{
    Block block("void dj::dbase::ITunesImporter::finishUp()");
    if (!worker)
        return;
    // The worker goes before the signal: a receiver may delete the importer.
    const bool failed = worker->failed();
    qDebug() << "Scan files tags Thread Stoped: " << worker;
    delete worker;
    worker = nullptr;
    m_importing = false;
    if (failed)
        emit importFailed();
    else
        emit importSucceeded();
}

void ITunesImporter::trackAdded(int id, TrackPtr track)
{
    // A repeated id replaces the earlier track.
    tracks.insert(id, track);
}

void ITunesImporter::playlistadded(QString name, TrackIdListPtr playlist)
{
    // A second playlist of the same name replaces the hash entry, but its name is not listed
    // twice.
    if (!playlistNames.contains(name))
        playlistNames.append(name);
    playlists.insert(name, playlist);
}

} // namespace dj::dbase

#include "moc_itunes_importer.cpp"
