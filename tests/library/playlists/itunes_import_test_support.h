#pragma once
// Runs the iTunes import on a library file written into the music folder.
#include "itunes_library_xml.h"

#include "app/base/file_utils.h"
#include "library/playlists/itunes_importer.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace itunes_test {

inline QString itunesFolder()
{
    return FileUtils::getMusicDir() + QStringLiteral("/iTunes");
}

// Starts with no iTunes folder and removes it again at the end.
class ItunesMusicFolder : public ::testing::Test {
protected:
    void SetUp() override { QDir(itunesFolder()).removeRecursively(); }
    void TearDown() override { QDir(itunesFolder()).removeRecursively(); }

    static void writeLibrary(const QString& fileName, const QByteArray& bytes)
    {
        QDir().mkpath(itunesFolder());
        QFile file(itunesFolder() + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

struct ImportOutcome {
    int succeeded = 0;
    int failed = 0;
    QList<QVariantList> errors;
};

// Starts the import and runs the event loop until it ends (fifteen minutes
// at most, so that a hanging import fails instead of blocking the run; the
// reader runs at a low priority, which a loaded machine starves for long: a
// 50 MB value took over five minutes at three test processes per core).
inline ImportOutcome runImport(dj::dbase::ITunesImporter& importer)
{
    QSignalSpy succeeded(&importer, &dj::dbase::ITunesImporter::importSucceeded);
    QSignalSpy failed(&importer, &dj::dbase::ITunesImporter::importFailed);
    QSignalSpy errors(&importer, &dj::dbase::ITunesImporter::importError);
    QEventLoop loop;
    QObject::connect(&importer, &dj::dbase::ITunesImporter::importSucceeded, &loop, &QEventLoop::quit);
    QObject::connect(&importer, &dj::dbase::ITunesImporter::importFailed, &loop, &QEventLoop::quit);
    QTimer::singleShot(900000, &loop, &QEventLoop::quit);
    importer.startImporting();
    if (importer.importing())
        loop.exec();
    return {int(succeeded.size()), int(failed.size()), QList<QVariantList>(errors.begin(), errors.end())};
}

} // namespace itunes_test
