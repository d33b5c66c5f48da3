#pragma once
// The thread that reads the iTunes library file: a streaming read of the XML
// property list that hands over every track with a supported audio file and
// every playlist, by signal, as soon as its dictionary ends. Read only.
#include "library/db/track/track.h"
#include "library/playlists/itunes_playlist.h"

#include <QtCore/QIODevice>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>

namespace dj::dbase {

class ITunesImporterWorker : public QThread {
    Q_OBJECT
public:
    ITunesImporterWorker();
    // Waits, without a time limit, until the thread has ended.
    ~ITunesImporterWorker() override;

    // The library file that run() reads; set before the thread starts.
    void setFilePath(const QString& path);
    QString filePath() const;
    // Asks the reading to end early: from then on nothing more is emitted.
    void stopImport();
    // The library file was missing or could not be opened.
    bool failed() const;

    // Reads a whole library document from `device` (open for reading) in the
    // calling thread, until its end, the first XML error, or a stop.
    void readLibrary(QIODevice* device);

signals:
    void importError(QString message);
    void showMessage(QString message);
    void trackAdded(int id, TrackPtr track);
    void playlistadded(QString name, TrackIdListPtr playlist);

protected:
    // Opens the file and reads it at the lowest priority.
    void run() override;

private:
    // Each returns false when the stop flag ended the import.
    bool readTrackElement();
    bool readOneTrack();
    void readPlaylistElement();
    bool readPlaylists();
    void readPlaylistItems(QVector<int>& ids);
    bool stopRequested();
    // From the end of a key to the start of its value element; false when
    // the enclosing element ends (or the reading does) first.
    bool stepToValue();
    // The text of the element at whose start the reader is, its child
    // elements skipped; empty when the element never ends (a cut file).
    QString elementText();

    QXmlStreamReader reader;
    QMutex lock;
    bool stop = false;
    bool failedFlag = false;
    QString path;
};

} // namespace dj::dbase
