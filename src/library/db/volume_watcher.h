#pragma once
// Notices volumes being mounted and unmounted while the program runs: the
// kernel flags the process's mount table at every mount and unmount, and
// "/Volumes" (where it exists) changes when a volume folder comes or goes.
// Several changes of one mount are joined into one volumesChanged.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QFileSystemWatcher;
class QSocketNotifier;

namespace dj::dbase {

class VolumeWatcher : public QObject {
    Q_OBJECT
public:
    // Milliseconds from the first change of a burst to the signal.
    static constexpr int kBurstMs = 500;

    // Watches this process's mount table and "/Volumes".
    explicit VolumeWatcher(QObject* parent = nullptr);
    // Watches the given mount table file (polled for priority events, as the
    // kernel's mount tables are) and folder; either may be empty or missing.
    VolumeWatcher(const QString& mountTable, const QString& volumesFolder, QObject* parent = nullptr);
    ~VolumeWatcher() override;
    VolumeWatcher(const VolumeWatcher&) = delete;
    VolumeWatcher& operator=(const VolumeWatcher&) = delete;

    // The mount table could be opened and is watched.
    bool watchesMountTable() const { return m_mountTable >= 0; }
    // The folder existed and is watched.
    bool watchesVolumesFolder() const;

    // One change of `path`; volumesChanged follows kBurstMs after the first
    // change of a burst, carrying that change's path.
    void noteChange(const QString& path);

signals:
    void volumesChanged(QString path);

private:
    void openMountTable(const QString& path);
    void burstOver();

    int m_mountTable = -1;
    QString m_mountTablePath;
    QSocketNotifier* m_mountNotifier = nullptr;
    QFileSystemWatcher* m_folderWatcher = nullptr;
    QTimer m_burst;
    QString m_firstChange;
};

} // namespace dj::dbase
