#pragma once
// A track table model over a real library in the test's HOME, with Qt's
// model checker attached for the whole test, and tracks that live in the
// library's table of all tracks.
#include "library/db/library_db_test_support.h"
#include "library/models/model_checker_failures.h"
#include "library/models/search_table_model.h"
#include "library/models/track_print.h"

#include <QtTest/QAbstractItemModelTester>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace library_models_test {

class TrackTableFixture : public library_db_test::LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(library_db_test::mainFile());
        checkerLog = std::make_unique<CheckerFailureLog>();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        model = std::make_unique<dj::dbase::SearchTableModel>(nullptr, 0);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook({});
        EXPECT_TRUE(checkerLog->text().isEmpty()) << checkerLog->text().toStdString();
        checkerLog.reset();
        LibraryDatabase::TearDown();
    }

    // A track of the library's table under `path` with these column texts.
    static dj::dbase::TrackPtr knownTrack(const QString& path, const QList<std::pair<int, QString>>& columns = {})
    {
        auto track = dj::dbase::TrackPtr::create(true);
        track->setColumns(columns);
        track->setColumn(dj::dbase::COLUMN_absolute_path, path);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // The shown list under key 0.
    static void show(const dj::dbase::TrackList& tracks) { library()->setTrackList(0, tracks); }
    // A track of the library's table for a new empty file `name` in
    // `folder`, its File date that of the file.
    static dj::dbase::TrackPtr knownFile(const QString& folder, const QString& name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // The track of every shown row, through the model.
    dj::dbase::TrackList shownTracks() const
    {
        dj::dbase::TrackList tracks;
        for (int row = 0; row < model->rowCount(); ++row)
            tracks.append(model->index(row, 0).data(dj::dbase::SearchTableModel::TrackRole).value<dj::dbase::TrackPtr>());
        return tracks;
    }

    std::unique_ptr<CheckerFailureLog> checkerLog;
    std::unique_ptr<dj::dbase::SearchTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace library_models_test
