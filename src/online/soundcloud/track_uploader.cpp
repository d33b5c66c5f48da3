/*
 * Wraps one UploadManager, created as this object's child and deleted in the destructor. Its
 * progress and finished signals are passed on unchanged through the two relay slots.
 */
#include "online/soundcloud/track_uploader.h"

#include "online/soundcloud/upload_manager.h"

TrackUploader::TrackUploader(QObject* parent, CommandLineInfo* info)
    : QObject(parent)
    , m_info(info)
    , m_manager(new UploadManager(this, info))
{
    connect(m_manager, &UploadManager::uploadFinished, this, &TrackUploader::uploadFinishedReceived);
    connect(m_manager, &UploadManager::uploadProgress, this, &TrackUploader::uploadProgressReceived);
}

TrackUploader::~TrackUploader()
{
    // Dropping the connections before the delete keeps any signal sent during the manager's
    // teardown from reaching this object's slots.
    m_manager->disconnect(this);
    delete m_manager;
}

void TrackUploader::UploadTrack()
{
    m_manager->UploadFile();
}

void TrackUploader::CancelUpload()
{
    m_manager->CancelUpload();
}

void TrackUploader::uploadProgressReceived(qint64 bytesSent, qint64 bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

void TrackUploader::uploadFinishedReceived(bool result, QString message)
{
    emit uploadFinished(result, message);
}

#include "moc_track_uploader.cpp"
