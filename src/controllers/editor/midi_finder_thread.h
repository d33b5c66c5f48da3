#pragma once
// The mapping files page's folder scanner: on its own thread it reads the
// headers of the "*.xml" files of the factory folder and then of the user
// folder (by name, ignoring case) and reports, in that order, those whose
// identity equals the controller it was given.
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QThread>

namespace dj {

class MidiFinderThread : public QThread {
    Q_OBJECT
public:
    explicit MidiFinderThread(QObject* parent = nullptr);
    ~MidiFinderThread() override;

    // The absolute paths of the "*.xml" entries of the two folders, factory
    // first, each in QDir's order by name ignoring case.
    static QStringList mapping_file_paths(const QString& factory, const QString& user);

    // The controller searched for; set before each start, read by the thread.
    console_id _console_id;
    // The folders searched; set with the controller.
    QString _factory_folder;
    QString _user_folder;

signals:
    void midi_finder_finished(QList<dj::ConsoleMapping> mapping_list);

protected:
    void run() override;

private:
    void update_midi_list();
};

}  // namespace dj
