#pragma once
// The iTunes library as a source of the library browser: finds the library
// file in the music folder, reads it in a worker thread and keeps every
// track by its iTunes id and every playlist by its name. Lives in the GUI
// thread; the collections are read directly and never cleared.
#include "library/db/track/track.h"
#include "library/playlists/itunes_playlist.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace dj::dbase {

class ITunesImporterWorker;

class ITunesImporter : public QObject {
    Q_OBJECT
public:
    explicit ITunesImporter(QObject* parent = nullptr);
    // Stops a running import and waits for its thread to end; nothing more
    // is emitted.
    ~ITunesImporter() override;

    void startImporting();
    // Starts the import unless one runs.
    virtual void import();
    bool importing() const;

    // The library file: "iTunes/iTunes Music Library.xml" in the music
    // folder when it exists, else "iTunes/iTunes Library.xml" there.
    static QString libraryFilePath();

    // Each playlist name once, in the order the playlists arrived.
    QStringList playlistNames;
    QHash<QString, TrackIdListPtr> playlists;
    QHash<int, TrackPtr> tracks;

signals:
    void importFailed();
    void importSucceeded();
    void importError(QString message);
    void showMessage(QString message);
    void trackDiscarded(QString path);
    void trackMatchFound(TrackPtr track, QString path);
    void trackMatchMultiple(TrackList tracks, QString path);

private slots:
    void finishUp();
    void trackAdded(int id, TrackPtr track);
    void playlistadded(QString name, TrackIdListPtr playlist);

private:
    bool m_importing = false;
    ITunesImporterWorker* worker = nullptr;
};

} // namespace dj::dbase
