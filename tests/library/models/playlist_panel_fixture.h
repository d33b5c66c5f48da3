#pragma once
// The temporary playlist panel's model over a real library in the test's
// HOME, with Qt's model checker and a plain (hidden) table view attached for
// the whole test, the model's notices recorded in order, and tag read
// requests caught instead of read.
#include "library/db/library_db_test_support.h"
#include "library/models/model_checker_failures.h"
#include "library/models/playlist_table_model.h"
#include "library/models/track_print.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QTableView>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace library_models_test {

class PlaylistPanelFixture : public library_db_test::LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(library_db_test::mainFile());
        dj::dbase::HPlaylistDatabase::setProcessTracksHook([this](const QStringList& paths, bool urgent) {
            tagRequests.append({paths, urgent});
            return false;
        });
        folder = QDir(files.path()).canonicalPath();
        checkerLog = std::make_unique<CheckerFailureLog>();
        model = std::make_unique<dj::dbase::PlaylistTableModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        view = std::make_unique<QTableView>();
        view->setModel(model.get());
        recordNotices();
    }
    void TearDown() override
    {
        view.reset();
        tester.reset();
        model.reset();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook({});
        EXPECT_TRUE(checkerLog->text().isEmpty()) << checkerLog->text().toStdString();
        checkerLog.reset();
        LibraryDatabase::TearDown();
    }

    // A library track for a new empty file `name` of the test folder, with
    // these column texts.
    dj::dbase::TrackPtr knownFile(const QString& name, const QList<std::pair<int, QString>>& columns = {})
    {
        const QString path = writeFile(name);
        auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
        track->setColumns(columns);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // An empty file of the test folder; its path.
    QString writeFile(const QString& name)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }
    static QUrl urlOf(const dj::dbase::TrackPtr& track)
    {
        return QUrl::fromLocalFile(track->column(dj::dbase::COLUMN_absolute_path));
    }
    static QList<QUrl> urlsOf(const dj::dbase::TrackList& tracks)
    {
        QList<QUrl> urls;
        for (const dj::dbase::TrackPtr& track : tracks)
            urls.append(urlOf(track));
        return urls;
    }
    // Puts the tracks on the panel as a drop from elsewhere does.
    void fill(const dj::dbase::TrackList& tracks)
    {
        model->AddTempTrack(urlsOf(tracks), false, -1);
        notices.clear();
    }
    // The track of every row, read back through the model's path role.
    dj::dbase::TrackList rows() const
    {
        dj::dbase::TrackList tracks;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString path = model->index(row, 0).data(dj::dbase::PlaylistTableModel::PathRole).toString();
            tracks.append(library()->m_allTracksValue(path));
        }
        return tracks;
    }

    struct TagRequest {
        QStringList paths;
        bool urgent;
    };

    QTemporaryDir files;
    QString folder;  // canonical path of `files`
    std::unique_ptr<CheckerFailureLog> checkerLog;
    std::unique_ptr<dj::dbase::PlaylistTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QTableView> view;
    // "reset", "layout", "removed a-b", "inserted a-b", "changed", in order.
    QStringList notices;
    QList<TagRequest> tagRequests;

private:
    void recordNotices()
    {
        using Model = dj::dbase::PlaylistTableModel;
        QObject::connect(model.get(), &Model::modelReset, [this] { notices.append(QStringLiteral("reset")); });
        QObject::connect(model.get(), &Model::layoutChanged, [this] { notices.append(QStringLiteral("layout")); });
        QObject::connect(model.get(), &Model::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            notices.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        QObject::connect(model.get(), &Model::rowsInserted, [this](const QModelIndex&, int first, int last) {
            notices.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(model.get(), &Model::dataChanged, [this] { notices.append(QStringLiteral("changed")); });
    }
};

}  // namespace library_models_test
