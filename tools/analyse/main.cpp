// orvane-analyse [--dynamic] [--beats] [--verbose] files...: puts a track for each file
// into the library's track table, queues them all for analysis (background,
// channel 0) and prints what the library stored per track. HOME and the XDG
// folders point at a temporary folder first, so the user's library is never
// read or written. A file that cannot be read ends the run before any
// analysis (exit 2); a file that does not decode or whose analysis fails is
// named on standard error, gets no row, and the exit code is 1.
#include "library/db/playlist_database.h"
#include "tool_input.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/analyze_data.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-analyse [--dynamic] [--beats] [--verbose] files...\n"
                 "  --dynamic   the dynamic tempo grid (default straight)\n"
                 "  --beats     every stored beat, one \"beat <seconds>\" line each\n"
                 "  --verbose   debug lines on standard error\n");
}

// Non-numeric text, or a number outside 0 to KeyCount-1, prints "-"; any other value indexes
// dj::key_name.
QString keyName(const QString& column)
{
    bool ok = false;
    const int key = column.toInt(&ok);
    if (!ok || key < 0 || key >= dj::KeyCount)
        return QStringLiteral("-");
    return QString::fromLatin1(dj::key_name[std::size_t(key)]);
}

void printTrack(const QString& path, const TrackPtr& track, qint64 ms, bool allBeats)
{
    const QVector<double> beats = track->beats();
    QStringList first;
    // At most the first four beats are shown, with three decimals each.
    for (int i = 0; i < std::min<qsizetype>(4, beats.size()); ++i)
        first.append(QString::number(beats[i], 'f', 3));
    // Prints one summary line per track. ms is the time since the previous track's report, or -1
    // when no report with this path arrived.
    std::printf("%s\n  Bpm %s  Key %s (%s)  beats %lld [%s]  time signature %d  grid offset %.3f  loudness %.2f  %lld ms\n",
                qPrintable(path), qPrintable(track->column(dj::dbase::COLUMN_bpm)),
                qPrintable(track->column(dj::dbase::COLUMN_key)),
                qPrintable(keyName(track->column(dj::dbase::COLUMN_key))), static_cast<long long>(beats.size()),
                qPrintable(first.join(QStringLiteral(", "))), track->timeSignature(), track->bpmOffset(),
                double(track->maxValGain()), static_cast<long long>(ms));
    if (allBeats) {
        for (const double beat : beats)
            std::printf("beat\t%.6f\n", beat);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    bool allBeats = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help is checked per argument, so it returns 0 unless an unknown option came before it.
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--dynamic") {
            // Sets the process-wide setting directly; the default is the straight grid.
            dj::global_settings.dynamic_tempo.store(true);
        } else if (arg == "--beats") {
            allBeats = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (!arg.empty() && arg[0] == '-') {
            toolinput::reportUnknownOption("orvane-analyse", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else {
            files.append(QString::fromLocal8Bit(argv[i]));
        }
    }
    if (files.isEmpty()) {
        usage(stderr);
        return toolinput::kExitUsage;
    }
    // Every file is checked and each unreadable one is named before the run ends with the usage
    // code.
    int unreadable = 0;
    for (const QString& file : std::as_const(files)) {
        const std::string text = toolinput::unreadableText(file.toLocal8Bit().toStdString());
        if (!text.empty()) {
            std::fprintf(stderr, "%s\n", text.c_str());
            ++unreadable;
        }
    }
    if (unreadable > 0)
        return toolinput::kExitUsage;

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "orvane-analyse: no temporary folder\n");
        return toolinput::kExitFailed;
    }
    // The home folder is switched before the library instance is fetched, so the database path
    // from mainDatabaseRoot lies inside the temporary folder.
    toolinput::useHomeFolder(home.path().toLocal8Bit().toStdString());
    QCoreApplication app(argc, argv);
    // Without --verbose, every debug category is filtered out.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    // Files that do not decode are named and left out.
    QStringList paths;
    QSet<QString> failed;
    for (const QString& file : std::as_const(files)) {
        // Absolute paths are used so they match the paths in the library's reports, which key both
        // taken and failed.
        const QString path = QFileInfo(file).absoluteFilePath();
        if (toolinput::checkAudioInput(file.toLocal8Bit().toStdString()) != 0)
            failed.insert(path);
        else
            paths.append(path);
    }

    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(library->mainDatabaseRoot() + QStringLiteral("ORVANE.db"));
    QElapsedTimer clock;
    QHash<QString, qint64> taken;
    qint64 lastEnd = 0;
    QObject::connect(library, &HPlaylistDatabase::send_ui_action, library,
                     [&](dj::UIActionEnum, int, dj::control_value value) {
                         const auto data = value.extra.value<dj::AudioAnalyzeData>();
                         // A report with state 2 or more and a path records the time since the
                         // previous such report.
                         if (data.state >= 2 && !data.path.isEmpty()) {
                             // Time taken: since the previous track ended.
                             const qint64 now = clock.elapsed();
                             taken.insert(data.path, now - lastEnd);
                             lastEnd = now;
                         }
                         // State 3 names the track once; the failed set guards against a second
                         // report and against files already dropped as undecodable.
                         if (data.state == 3 && !failed.contains(data.path)) {
                             failed.insert(data.path);
                             std::fprintf(stderr, "%s: the analysis failed\n", qPrintable(data.path));
                         }
                     });
    // Quits only when no analysis is running any more, so the loop ends after the last queued
    // track.
    QObject::connect(library, &HPlaylistDatabase::hide_stop_analyze, &app, [&] {
        if (!library->analysisRunning())
            app.quit();
    });
    clock.start();
    if (!paths.isEmpty()) {
        {
            // All tracks are inserted and queued while the library's analysis mutex is held.
            const QMutexLocker lock(&library->analyzeMutex());
            for (const QString& path : std::as_const(paths)) {
                library->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
                library->AnalyzeTrack(path, 0.0f, 0, dj::ANALYZE_background);
            }
        }
        // The event loop runs only when something was queued; the quit comes only from
        // hide_stop_analyze.
        app.exec();
    }

    // Tracks print in command-line order; failed ones are left out.
    for (const QString& path : std::as_const(paths)) {
        if (!failed.contains(path))
            printTrack(path, library->m_allTracksValue(path), taken.value(path, -1), allBeats);
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    // Exits 0 only when no file failed to decode or analyse.
    return failed.isEmpty() ? 0 : toolinput::kExitFailed;
}
