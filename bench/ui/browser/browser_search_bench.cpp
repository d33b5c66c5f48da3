// Searching and choosing a source in the browser over a generated library of
// 100,000 tracks in a real library database, offscreen, the browser shown at
// 1280 x 300 with the whole library as its list.
//   BM_SearchKeystroke       "groove" typed into the search field one key at
//                            a time; each keystroke's GUI-thread time up to
//                            the table's relayout and paint (median_ms,
//                            p99_ms), and the search at the end of the
//                            typing pause with its relayout and paint
//                            (search_median_ms, search_p99_ms).
//                            Arguments: the field mask (3 Title and Artist,
//                            2047 all eleven), 1 for the whole library.
//   BM_SearchContainsLoop    baseline: a bare loop of case-insensitive
//                            QString::contains over the same texts, per
//                            keystroke (argument: the number of fields, 2 or 11).
//   BM_SearchSqlLike         baseline: a plain SQLite query with LIKE over the
//                            same database, per keystroke (Title and Artist
//                            or eleven columns).
//   BM_ChooseSource          from the tree's updateTracksTable to the first
//                            painted frame with rows: All Songs (100,000),
//                            a playlist file of 5,000 tracks, a folder of
//                            2,000 files.
//   BM_ChooseSourceBaseline  a plain SQLite query of the 100,000 titles into a
//                            bare table model, painted once.
#include "call_times.h"
#include "generated_library_shown.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/db/track_search.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kPlaylistTracks = 5000;
constexpr int kFolderFiles = 2000;
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");
const QString kTyped = QStringLiteral("groove");

HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }

bool libraryReady() { return orvane::bench::generatedLibraryShown(kTracks); }

void setGlobalSearch(bool on)
{
    dj::global_settings.browser.update([on](dj::cfg_browser& options) { options.global_search = on; });
}

// A browser shown over the whole library.
std::unique_ptr<dj::view::browser_view> shownBrowser()
{
    auto browser = std::make_unique<dj::view::browser_view>(nullptr, kDescriptor);
    browser->resize(1280, 300);
    browser->show();
    // The tree's first node would load its own list into the table.
    browser->tree()->updateTimer()->stop();
    library()->setTrackList(0, library()->m_allTracksValues());
    browser->table()->UpdateData();
    QCoreApplication::processEvents();
    return browser;
}

// The queued relayout and the paint of the table.
void layOutAndPaint(QTableView* table)
{
    QCoreApplication::processEvents();
    table->viewport()->repaint();
}

void BM_SearchKeystroke(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    auto browser = shownBrowser();
    setGlobalSearch(state.range(1) != 0);
    // The search entries by the mask, when the browser has them.
    const int mask = int(state.range(0));
    const QList<QAction*> entries = browser->searchOptionsMenu()->actions();
    for (int bit = 0; bit < 11 && bit < entries.size(); ++bit)
        entries[bit]->setChecked((mask >> bit) & 1);
    QLineEdit* field = browser->searchEdit();
    CallTimes keystrokes;
    CallTimes searches;
    int found = 0;
    for (auto _ : state) {
        for (const QChar key : kTyped) {
            keystrokes.time(state, [&] {
                QTest::keyClick(field, key.toLatin1());
                layOutAndPaint(browser->table());
            });
        }
        // The typing pause's end, without waiting for it.
        browser->searchPause()->stop();
        searches.time(state, [&] {
            browser->SearchTrack();
            layOutAndPaint(browser->table());
        });
        found = browser->table()->model()->rowCount();
        state.PauseTiming();
        field->clear();
        layOutAndPaint(browser->table());
        state.ResumeTiming();
    }
    keystrokes.report(state);
    searches.report(state, "search_");
    state.counters["rows_found"] = double(found);
    setGlobalSearch(false);
}
BENCHMARK(BM_SearchKeystroke)
    ->Args({SEARCHBY_title | SEARCHBY_artist, 0})
    ->Args({SEARCHBY_title | SEARCHBY_artist, 1})
    ->Args({0x7FF, 0})
    ->Args({0x7FF, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The eleven searched texts of a track, as the search reads them.
std::array<QString, 11> searchedTexts(const Track& track)
{
    const int key = track.getKey();
    const QString keyName =
        key >= 0 && key < dj::KeyCount ? QString::fromLatin1(dj::key_name[std::size_t(key)]) : QString();
    return {track.column(COLUMN_title),       track.column(COLUMN_artist),  track.getFilename().fileName(),
            track.column(COLUMN_album),       track.column(COLUMN_genre),   track.column(COLUMN_year),
            track.column(COLUMN_bpm),         track.column(COLUMN_comment), track.column(COLUMN_album_artist),
            track.column(COLUMN_tracknumber), keyName};
}

void BM_SearchContainsLoop(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    const std::size_t fields = std::size_t(state.range(0));
    std::vector<std::array<QString, 11>> texts;
    for (const TrackPtr& track : library()->m_allTracksValues())
        texts.push_back(searchedTexts(*track));
    CallTimes times;
    std::vector<const std::array<QString, 11>*> found;
    for (auto _ : state) {
        for (int length = 1; length <= kTyped.size(); ++length) {
            const QString text = kTyped.left(length);
            times.time(state, [&] {
                found.clear();
                for (const auto& track : texts) {
                    for (std::size_t f = 0; f < fields; ++f) {
                        if (track[f].contains(text, Qt::CaseInsensitive)) {
                            found.push_back(&track);
                            break;
                        }
                    }
                }
                benchmark::DoNotOptimize(found.data());
            });
        }
    }
    times.report(state);
    state.counters["rows_found"] = double(found.size());
}
BENCHMARK(BM_SearchContainsLoop)->Arg(2)->Arg(11)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SearchSqlLike(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    const QStringList columns = state.range(0) == 2
                                    ? QStringList{"title", "artist"}
                                    : QStringList{"title", "artist", "filename", "album", "genre", "year", "bpm",
                                                  "comment", "albumartist", "tracknumber", "key"};
    QStringList conditions;
    for (const QString& column : columns)
        conditions.append(column + QStringLiteral(" LIKE :text"));
    QSqlQuery query(*library()->MainDatabasePtr());
    if (!query.prepare(QStringLiteral("SELECT absolutepath FROM tracks WHERE ") + conditions.join(" OR "))) {
        state.SkipWithError("the query could not be prepared");
        return;
    }
    CallTimes times;
    QStringList found;
    for (auto _ : state) {
        for (int length = 1; length <= kTyped.size(); ++length) {
            query.bindValue(QStringLiteral(":text"), QLatin1Char('%') + kTyped.left(length) + QLatin1Char('%'));
            times.time(state, [&] {
                found.clear();
                query.exec();
                while (query.next())
                    found.append(query.value(0).toString());
                benchmark::DoNotOptimize(found.data());
            });
        }
    }
    times.report(state);
    state.counters["rows_found"] = double(found.size());
}
BENCHMARK(BM_SearchSqlLike)->Arg(2)->Arg(11)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The sources of BM_ChooseSource: 0 All Songs, 1 a playlist file of 5,000
// library tracks, 2 a folder of 2,000 files.
struct Source {
    CATEGORY category;
    QString info;
};

Source source(int kind)
{
    static QTemporaryDir place;
    if (kind == 0)
        return {CATEGORY_all_songs, QString()};
    if (kind == 1) {
        const QString playlist = place.filePath(QStringLiteral("five-thousand.m3u"));
        if (!QFile::exists(playlist)) {
            QFile file(playlist);
            file.open(QIODevice::WriteOnly);
            const TrackList tracks = library()->m_allTracksValues();
            for (int n = 0; n < kPlaylistTracks; ++n)
                file.write(tracks[n]->column(COLUMN_absolute_path).toUtf8() + '\n');
        }
        return {CATEGORY_playlist_file, playlist};
    }
    const QString folder = place.filePath(QStringLiteral("crate"));
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        for (int n = 0; n < kFolderFiles; ++n) {
            QFile file(QDir(folder).filePath(QStringLiteral("track %1.mp3").arg(n, 4, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
        }
    }
    return {CATEGORY_folder, folder};
}

// Runs the event loop until the table has rows (false after 60 s).
bool waitForRows(const QTableView* table)
{
    QElapsedTimer bound;
    bound.start();
    while (table->model()->rowCount() == 0) {
        if (bound.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
    return true;
}

void BM_ChooseSource(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    auto browser = shownBrowser();
    const Source chosen = source(int(state.range(0)));
    dj::view::ExplorerTreeView* tree = browser->tree();
    CallTimes times;
    for (auto _ : state) {
        // From an empty table (a grouping node).
        emit tree->updateTracksTable(QString(), CATEGORY_history, QVariant());
        layOutAndPaint(browser->table());
        bool ok = true;
        times.time(state, [&] {
            emit tree->updateTracksTable(chosen.info, chosen.category, QVariant());
            ok = waitForRows(browser->table());
            layOutAndPaint(browser->table());
        });
        if (!ok) {
            state.SkipWithError("no rows arrived");
            return;
        }
    }
    times.report(state);
    state.counters["rows"] = double(browser->table()->model()->rowCount());
}
BENCHMARK(BM_ChooseSource)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

class TitleModel : public QAbstractTableModel {
public:
    void setTitles(QStringList titles)
    {
        beginResetModel();
        m_titles = std::move(titles);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_titles[index.row()]) : QVariant();
    }

private:
    QStringList m_titles;
};

void BM_ChooseSourceBaseline(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    TitleModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(1280, 300);
    view.show();
    QCoreApplication::processEvents();
    CallTimes times;
    for (auto _ : state) {
        model.setTitles({});
        layOutAndPaint(&view);
        times.time(state, [&] {
            QSqlQuery query(*library()->MainDatabasePtr());
            query.exec(QStringLiteral("SELECT title FROM tracks"));
            QStringList titles;
            while (query.next())
                titles.append(query.value(0).toString());
            model.setTitles(std::move(titles));
            layOutAndPaint(&view);
        });
    }
    times.report(state);
}
BENCHMARK(BM_ChooseSourceBaseline)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
