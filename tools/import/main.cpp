// orvane-import [--analyse] [--verbose] folder: imports the folder and its
// subfolders into a library in a temporary folder (HOME and the XDG folders
// point there first, so the user's library is never read or written), waits
// until every track is stored with its tags (and, with --analyse, until every
// analysis it queued has ended and its results are in the tracks) and prints
// the files found, the tracks stored, the tags read (with --analyse, the
// tracks analysed) and the rate, then the import's summary of the files it
// could not read as the window shows it ("2 files could not be read").
// A folder that does not exist or cannot be read ends the run (exit 2).
#include "library/db/file_info_thread.h"
#include "library/db/playlist_database.h"
#include "library/db/system_dirs_thread.h"
#include "tool_input.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using dj::dbase::HPlaylistDatabase;

void usage(FILE* to)
{
    std::fprintf(to, "usage: orvane-import [--analyse] [--verbose] folder\n"
                     "  --analyse   also queue every imported track for analysis\n"
                     "  --verbose   debug lines on standard error\n");
}

bool threadDone(const QThread* thread) { return !thread || !thread->isRunning(); }

// The loudness of a track the analysis has not measured.
constexpr float kLoudnessNotMeasured = -9999.0f;

}  // namespace

int main(int argc, char** argv)
{
    bool analyse = false;
    bool verbose = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--analyse") {
            analyse = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (!arg.empty() && arg[0] == '-') {
            toolinput::reportUnknownOption("orvane-import", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else if (folder.isEmpty()) {
            folder = QString::fromLocal8Bit(argv[i]);
        } else {
            usage(stderr);
            return toolinput::kExitUsage;
        }
    }
    if (folder.isEmpty()) {
        usage(stderr);
        return toolinput::kExitUsage;
    }
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        std::fprintf(stderr, "orvane-import: %s is not a readable folder\n", folder.toLocal8Bit().constData());
        return toolinput::kExitUsage;
    }
    folder = info.canonicalFilePath();

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "orvane-import: no temporary folder\n");
        return toolinput::kExitFailed;
    }
    toolinput::useHomeFolder(home.path().toLocal8Bit().toStdString());
    QCoreApplication app(argc, argv);
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(library->mainDatabaseRoot() + QStringLiteral("ORVANE.db"));
    int found = 0;
    bool counted = false;
    bool scanFinished = false;
    QString unreadableSummary;
    QObject::connect(library, &HPlaylistDatabase::send_ui_action, library,
                     [&](dj::UIActionEnum action, int, const dj::control_value& value) {
                         if (action == dj::ACTION_update_tracks_indexes) {
                             found = value.text.toInt();
                             counted = true;
                         }
                         if (action == dj::ACTION_scan_files_finished) {
                             scanFinished = true;
                             if (!value.text.isEmpty())
                                 unreadableSummary = value.text;
                         }
                     });
    QElapsedTimer clock;
    clock.start();
    library->PopulateFilesInDirs(folder, !analyse);
    // Done once the import, the tag reading and the analysis have all ended
    // and their reports have been delivered. The scan's end comes after the
    // import has queued every analysis; the analysis has settled only when
    // the end of its run, queued after its results, has reached the library.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // An empty folder ends with the count 0; any other with the scan's end.
        const bool walked = threadDone(library->sysDirsThread()) && (scanFinished || (counted && found == 0));
        if (walked && threadDone(library->fileInfoThread()) && library->analysisSettled())
            app.quit();
    });
    poll.start(20);
    app.exec();
    QCoreApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    int tagsRead = 0;
    int analysed = 0;
    const auto tracks = library->m_allTracksValues();
    for (const auto& track : tracks) {
        tagsRead += track->tagsLoaded() ? 1 : 0;
        analysed += track->maxValGain() != kLoudnessNotMeasured ? 1 : 0;
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);  // stores every queued track
    std::printf("files found %d\ntracks stored %lld\ntags read %d\n", found, static_cast<long long>(tracks.size()),
                tagsRead);
    if (analyse)
        std::printf("tracks analysed %d\n", analysed);
    std::printf("%.3f s, %.1f files/s\n", seconds, seconds > 0 ? found / seconds : 0.0);
    if (!unreadableSummary.isEmpty())
        std::printf("%s\n", qPrintable(unreadableSummary));
    return 0;
}
