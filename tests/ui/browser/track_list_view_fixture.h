#pragma once
// The browser's track table over a real library in the test's HOME
// (browser_library_fixture.h): tracks of the library's table under key 0,
// Qt's model checker on the table's model for the whole test.
#include "ui/browser/track_list_view.h"

#include "browser_library_fixture.h"

#include "library/models/search_table_model.h"
#include "library/models/widgets/track_header_view.h"

#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include <memory>
#include <ostream>
#include <utility>

namespace dj::dbase {
// A track in failure messages as its Title.
inline void PrintTo(const TrackPtr& track, std::ostream* out)
{
    *out << (track ? track->column(COLUMN_title).toStdString() : std::string("<null>"));
}
}  // namespace dj::dbase

namespace browser_test {

using namespace dj::dbase;  // the column numbers

class TrackListViewTest : public BrowserLibraryTest {
protected:
    void TearDown() override
    {
        destroyTable();
        BrowserLibraryTest::TearDown();
    }

    // A table as the browser makes it (channel 0, movable sections), shown.
    dj::view::TrackListView* makeTable()
    {
        destroyTable();
        table = std::make_unique<dj::view::TrackListView>(nullptr, 0, false);
        table->horizontalHeader()->setSectionsMovable(true);
        tester = std::make_unique<QAbstractItemModelTester>(table->trackModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        table->resize(1200, 400);
        table->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        return table.get();
    }
    void destroyTable()
    {
        tester.reset();
        table.reset();
    }

    // A track of the library's table with this Title (its file name the
    // Title plus `suffix`) and these column texts.
    static TrackPtr knownTrack(const QString& title, const QList<std::pair<int, QString>>& columns = {},
                               const QString& suffix = QStringLiteral(".mp3"))
    {
        const QString path = QDir::homePath() + QStringLiteral("/music/") + title + suffix;
        auto track = TrackPtr::create(true);
        track->setColumns(columns);
        track->setColumn(COLUMN_title, title);
        track->setColumn(COLUMN_absolute_path, path);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // Known tracks titled "T0", "T1", ...
    static TrackList knownTracks(int count)
    {
        TrackList tracks;
        for (int n = 0; n < count; ++n)
            tracks.append(knownTrack(QStringLiteral("T%1").arg(n)));
        return tracks;
    }
    static void show(const TrackList& tracks) { library()->setTrackList(0, tracks); }
    static QString path(const TrackPtr& track) { return track->column(COLUMN_absolute_path); }

    // The tracks of the table's rows.
    TrackList shownTracks() const
    {
        TrackList tracks;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            tracks.append(table->model()->index(row, 0).data(SearchTableModel::TrackRole).value<TrackPtr>());
        return tracks;
    }
    // The centre of a cell in viewport coordinates.
    QPoint cellCentre(int row, int column = COLUMN_title) const
    {
        return table->visualRect(table->model()->index(row, column)).center();
    }

    std::unique_ptr<dj::view::TrackListView> table;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace browser_test
