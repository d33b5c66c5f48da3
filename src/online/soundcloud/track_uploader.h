#pragma once
// The object the upload dialog holds: owns one UploadManager and passes its
// progress and result on.
#include <QtCore/QObject>
#include <QtCore/QString>

class CommandLineInfo;
class UploadManager;

class TrackUploader : public QObject {
    Q_OBJECT
public:
    // `info` is not owned and must outlive the upload's result.
    TrackUploader(QObject* parent, CommandLineInfo* info);
    // Ends an upload in flight without a result.
    ~TrackUploader() override;

    void UploadTrack();
    void CancelUpload();

signals:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void uploadFinished(bool result, QString message);

private slots:
    void uploadProgressReceived(qint64 bytesSent, qint64 bytesTotal);
    void uploadFinishedReceived(bool result, QString message);

private:
    CommandLineInfo* m_info;
    UploadManager* m_manager;
};
