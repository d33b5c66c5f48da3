/*
 * Scans the factory and user folders for mapping files on a worker thread and reports the headers
 * of those that match the controller. The owner sets _console_id and the two folders before each
 * start. run reads each file's header and emits the matching ones in one list. The destructor
 * waits, so the object is never destroyed while run is still going.
 */
#include "controllers/editor/midi_finder_thread.h"

#include "controllers/editor/settings_mapping.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace dj {

MidiFinderThread::MidiFinderThread(QObject* parent) : QThread(parent) {}

MidiFinderThread::~MidiFinderThread() { wait(); }

QStringList MidiFinderThread::mapping_file_paths(const QString& factory, const QString& user)
{
    QStringList paths;
    for (const QString& folder : {factory, user}) {
        const QDir dir(folder);
        for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.xml")}))
            paths.append(entry.absoluteFilePath());
    }
    return paths;
}

void MidiFinderThread::run() { update_midi_list(); }

void MidiFinderThread::update_midi_list()
{
    QList<ConsoleMapping> found;
    for (const QString& path : mapping_file_paths(_factory_folder, _user_folder)) {
        const ConsoleMapping header = settings_mapping::get_mapping_from_path(path);
        // Headers with an empty file path are skipped, as are files of other controllers.
        if (!header.filePath.isEmpty() && header.id == _console_id)
            found.append(header);
    }
    emit midi_finder_finished(found);
}

}  // namespace dj

#include "moc_midi_finder_thread.cpp"
