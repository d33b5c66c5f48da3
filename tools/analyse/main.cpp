// orvane-analyse [--dynamic] files...: puts a track for each file into the
// library's track table, queues them all for analysis (background, channel
// 0) and prints what the library stored per track. HOME and the XDG folders
// point at a temporary folder first, so the user's library is never read or
// written.
#include "library/db/playlist_database.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/analyze_data.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

int usage()
{
    std::fprintf(stderr,
                 "usage: orvane-analyse [--dynamic] files...\n"
                 "  --dynamic   the dynamic tempo grid (default straight)\n");
    return 2;
}

QString keyName(const QString& column)
{
    bool ok = false;
    const int key = column.toInt(&ok);
    if (!ok || key < 0 || key >= dj::KeyCount)
        return QStringLiteral("-");
    return QString::fromLatin1(dj::key_name[std::size_t(key)]);
}

void printTrack(const QString& path, const TrackPtr& track, qint64 ms)
{
    const QVector<double> beats = track->beats();
    QStringList first;
    for (int i = 0; i < std::min<qsizetype>(4, beats.size()); ++i)
        first.append(QString::number(beats[i], 'f', 3));
    std::printf("%s\n  Bpm %s  Key %s (%s)  beats %lld [%s]  time signature %d  grid offset %.3f  loudness %.2f  %lld ms\n",
                qPrintable(path), qPrintable(track->column(dj::dbase::COLUMN_bpm)),
                qPrintable(track->column(dj::dbase::COLUMN_key)),
                qPrintable(keyName(track->column(dj::dbase::COLUMN_key))), static_cast<long long>(beats.size()),
                qPrintable(first.join(QStringLiteral(", "))), track->timeSignature(), track->bpmOffset(),
                double(track->maxValGain()), static_cast<long long>(ms));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "orvane-analyse: no temporary folder\n");
        return 1;
    }
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    QCoreApplication app(argc, argv);

    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dynamic") == 0)
            dj::global_settings.dynamic_tempo.store(true);
        else if (argv[i][0] == '-')
            return usage();
        else
            files.append(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());
    }
    if (files.isEmpty())
        return usage();

    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(library->mainDatabaseRoot() + QStringLiteral("ORVANE.db"));
    QElapsedTimer clock;
    QHash<QString, qint64> taken;
    qint64 lastEnd = 0;
    QObject::connect(library, &HPlaylistDatabase::send_ui_action, library,
                     [&](dj::UIActionEnum, int, dj::control_value value) {
                         const auto data = value.extra.value<dj::AudioAnalyzeData>();
                         if (data.state >= 2 && !data.path.isEmpty()) {
                             // Time taken: since the previous track ended.
                             const qint64 now = clock.elapsed();
                             taken.insert(data.path, now - lastEnd);
                             lastEnd = now;
                         }
                         if (data.state == 3)
                             std::fprintf(stderr, "orvane-analyse: %s failed\n", qPrintable(data.path));
                     });
    QObject::connect(library, &HPlaylistDatabase::hide_stop_analyze, &app, [&] {
        if (!library->analysisRunning())
            app.quit();
    });
    clock.start();
    {
        const QMutexLocker lock(&library->analyzeMutex());
        for (const QString& path : std::as_const(files)) {
            library->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
            library->AnalyzeTrack(path, 0.0f, 0, dj::ANALYZE_background);
        }
    }
    app.exec();

    for (const QString& path : std::as_const(files))
        printTrack(path, library->m_allTracksValue(path), taken.value(path, -1));
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    return 0;
}
