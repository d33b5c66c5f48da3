// The temporary playlist panel's model over a real library in the test's
// HOME, with Qt's model checker and a hidden table view attached: the list
// edits on K, L, M, N with the notices each sends, the played marks, the
// sorts, the cells and the header, the drops (files the library knows, files
// it does not, and what is no local audio file), and every sortable column
// in both orders against the grouping sort written out plainly.
#include "library/db/track/track_dates.h"
#include "library/models/playlist_panel_fixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace playlist_table_model_test {

using namespace dj::dbase;  // the column numbers
using library_models_test::PlaylistPanelFixture;

// Four known files K, L, M and N give every test a short, nameable list of shared records.
class PlaylistPanel : public PlaylistPanelFixture {
protected:
    void SetUp() override
    {
        PlaylistPanelFixture::SetUp();
        for (const char* name : {"K", "L", "M", "N"})
            kl.append(knownFile(QString::fromLatin1(name) + QStringLiteral(".mp3")));
    }
    // The tracks named by letters of "KLMN".
    TrackList named(const std::string& letters) const
    {
        // Each letter gives its entry in kl, so a repeated letter repeats the same shared record,
        // e.g. "KLK" holds K's record twice.
        TrackList tracks;
        for (const char letter : letters)
            tracks.append(kl.at(std::string("KLMN").find(letter)));
        return tracks;
    }
    // Index 0..3 is the letter's place in "KLMN".
    TrackList kl;  // K, L, M, N
};

// Each case starts from a cleared panel and cleared played marks, prepares the records, fills the
// panel from `start`, runs `edit` and checks the rows seen by the view, the model's list and the
// notices sent.
TEST_F(PlaylistPanel, EditsOfTheListAndTheirNotices)
{
    using Op = std::function<void()>;
    // Returns an Op that sets K, L, M, N's text in that column in that order; texts are captured
    // by value so the Op outlives this call.
    const auto setColumn = [this](int column, std::array<const char*, 4> texts) {
        return [this, column, texts] {
            for (int i = 0; i < 4; ++i)
                kl.at(i)->setColumn(column, QString::fromUtf8(texts[std::size_t(i)]));
        };
    };
    const Op nothing = [] {};
    // Sort cases worked through: titles abba, Intro, Zed, Intro by UTF-16 code units give Intro(L)
    // Intro(N) Zed(M) abba(K) = "LNMK", descending "KMLN" with equal titles still in list order;
    // bpm 128.0, nan, 95.5, 120 ascending give "MNKL", descending "KNML", nan last both ways;
    // years 1999, x→0, 1985, -3 give "NLMK".
    const struct {
        const char* name;
        std::string start;
        Op prepare;
        Op edit;
        std::string expected;
        QStringList notices;
    } cases[] = {
        {"row 0 moved onto row 2", "KLMN", nothing,
         [this] { model->AddTempTrack({urlOf(kl[0])}, true, 2); }, "LMKN", {"reset", "layout"}},
        {"rows 0 and 1 moved onto row 2", "KLMN", nothing,
         [this] { model->AddTempTrack({urlOf(kl[0]), urlOf(kl[1])}, true, 2); }, "MKNL",
         {"reset", "layout"}},
        {"a move dropped where there is no row appends", "KLMN", nothing,
         [this] { model->AddTempTrack({urlOf(kl[1])}, true, -1); }, "KMNL", {"reset", "layout"}},
        {"a move past the end appends", "KLMN", nothing,
         [this] { model->AddTempTrack({urlOf(kl[0])}, true, 9); }, "LMNK", {"reset", "layout"}},
        {"a drop from elsewhere appends, repeats kept", "KL", nothing,
         [this] { model->AddTempTrack({urlOf(kl[0]), urlOf(kl[3])}, false, 0); }, "KLKN",
         {"reset", "layout"}},
        {"remove 1, 2 one by one", "KLMN", nothing, [this] { model->RemoveItem({1, 2}, true); }, "KN",
         {"reset", "layout"}},
        {"remove 2, 1 one by one", "KLMN", nothing, [this] { model->RemoveItem({2, 1}, true); }, "KN",
         {"reset", "layout"}},
        {"remove 1, 2 as a block", "KLMN", nothing, [this] { model->RemoveItem({1, 2}, false); }, "KN",
         {"reset", "layout"}},
        {"remove 2, 0 as a block takes exactly those rows", "KLMN", nothing,
         [this] { model->RemoveItem({2, 0}, false); }, "LN", {"reset", "layout"}},
        {"remove rows outside the list", "KLMN", nothing, [this] { model->RemoveItem({-1, 4, 9}, false); },
         "KLMN", {"reset", "layout"}},
        {"auto-remove of row 1", "KLMN", nothing, [this] { model->AutoRemoveTrack(1); }, "KMN",
         {"removed 1-1", "layout"}},
        {"auto-remove outside the list", "KLMN", nothing, [this] { model->AutoRemoveTrack(4); }, "KLMN",
         {}},
        {"clear", "KLMN", nothing, [this] { model->clear(); }, "", {"reset"}},
        {"repeated records: the first of each stays", "KLKMLK", nothing,
         [this] { model->RemoveDuplicateItems(); }, "KLM", {"reset", "layout"}},
        {"shuffle of an empty list", "", nothing, [this] { model->shuffle(); }, "", {"reset", "layout"}},
        {"shuffle of one track", "M", nothing, [this] { model->shuffle(); }, "M", {"reset", "layout"}},
        {"sort of an empty list", "", nothing, [this] { model->SortTable(COLUMN_title, Qt::AscendingOrder); },
         "", {"reset", "layout"}},
        {"double-click on 0 then 1, then played ones removed", "KLMN", nothing,
         [this] {
             // Each double-click clears the earlier marks (see the played-mark test), so only L is
             // marked when the removal runs and K stays.
             model->ManagePlayedTracks(0);
             model->ManagePlayedTracks(1);
             model->RemovePlayedTracks();
         },
         "KMN", {"reset", "layout"}},
        {"a mark the library set since goes too", "KLMN", nothing,
         [this] {
             model->ManagePlayedTracks(1);
             // The library marks N's shared record by path, outside the panel; the removal takes
             // it along with L.
             library()->UpdatePlayedTrack(kl[3]->column(COLUMN_absolute_path));
             model->RemovePlayedTracks();
         },
         "KM", {"reset", "layout"}},
        {"a double-click outside the list only clears marks", "KLMN", nothing,
         [this] {
             model->ManagePlayedTracks(2);
             // Row 7 lies outside the list: it sets no mark but clears M's, so nothing is removed.
             model->ManagePlayedTracks(7);
             model->RemovePlayedTracks();
         },
         "KLMN", {"reset", "layout"}},
        {"Title ascending: code units, equal titles keep their order", "KLMN",
         setColumn(COLUMN_title, {"abba", "Intro", "Zed", "Intro"}),
         [this] { model->SortTable(COLUMN_title, Qt::AscendingOrder); }, "LNMK", {"reset", "layout"}},
        {"Title descending", "KLMN", setColumn(COLUMN_title, {"abba", "Intro", "Zed", "Intro"}),
         [this] { model->SortTable(COLUMN_title, Qt::DescendingOrder); }, "KMLN", {"reset", "layout"}},
        {"Bpm ascending, not a number last", "KLMN", setColumn(COLUMN_bpm, {"128.0", "nan", "95.5", "120"}),
         [this] { model->SortTable(COLUMN_bpm, Qt::AscendingOrder); }, "MNKL", {"reset", "layout"}},
        {"Bpm descending, not a number last", "KLMN", setColumn(COLUMN_bpm, {"128.0", "nan", "95.5", "120"}),
         [this] { model->SortTable(COLUMN_bpm, Qt::DescendingOrder); }, "KNML", {"reset", "layout"}},
        {"Year: a text that is no number counts 0", "KLMN", setColumn(COLUMN_year, {"1999", "x", "1985", "-3"}),
         [this] { model->SortTable(COLUMN_year, Qt::AscendingOrder); }, "NLMK", {"reset", "layout"}},
        {"Key leaves the list and the views alone", "KLMN", setColumn(COLUMN_key, {"5", "3", "1", "0"}),
         [this] { model->SortTable(COLUMN_key, Qt::AscendingOrder); }, "KLMN", {}},
        {"Coverimage leaves the list and the views alone", "KLMN", setColumn(COLUMN_coverimage, {"d", "c", "b", "a"}),
         [this] { model->SortTable(COLUMN_coverimage, Qt::AscendingOrder); }, "KLMN", {}},
        {"Id leaves the list and the views alone", "KLMN", setColumn(COLUMN_id, {"4", "3", "2", "1"}),
         [this] { model->SortTable(COLUMN_id, Qt::AscendingOrder); }, "KLMN", {}},
        {"Match leaves the list and the views alone", "KLMN", setColumn(COLUMN_match, {"4", "3", "2", "1"}),
         [this] { model->SortTable(COLUMN_match, Qt::DescendingOrder); }, "KLMN", {}},
        {"a column outside the table", "KLMN", nothing, [this] { model->SortTable(28, Qt::AscendingOrder); },
         "KLMN", {}},
    };
    // Every case sees fresh notices, since fill clears the list after its own drop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also sends "reset", but fill clears the notices afterwards.
        model->clear();
        for (const TrackPtr& track : kl)
            track->setPlayedSinceStart(false);
        // Before fill, so the column texts are in place when the tracks go in.
        c.prepare();
        fill(named(c.start));
        c.edit();
        // The view's rows (via the path role) and the model's own list must agree with the
        // expected letters.
        EXPECT_EQ(rows(), named(c.expected));
        EXPECT_EQ(model->tracks(), named(c.expected));
        EXPECT_EQ(notices, c.notices);
    }
}

// The mark belongs to the shared record: a double-click clears every mark and sets the row's own,
// and no view is told.
TEST_F(PlaylistPanel, PlayedMarkIsTheSharedRecordsAndSendsNoNotice)
{
    fill(named("KLMN"));
    // Marked directly on the record, as the library would.
    kl[3]->setPlayedSinceStart(true);  // marked elsewhere
    model->ManagePlayedTracks(0);
    model->ManagePlayedTracks(1);
    const QList<bool> marks{kl[0]->playedSinceStart(), kl[1]->playedSinceStart(), kl[2]->playedSinceStart(),
                            kl[3]->playedSinceStart()};
    // K's mark from the first click and N's outside mark are gone; only L, clicked last, stays.
    EXPECT_EQ(marks, (QList<bool>{false, true, false, false}));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char(' ')).toStdString();
}

// Whatever the order, the shuffled list holds exactly the entries put in, repeats included.
TEST_F(PlaylistPanel, ShuffleKeepsEveryEntry)
{
    fill(named("KLMNKL"));
    model->shuffle();
    TrackList shuffled = model->tracks();
    // Address order only gives both lists one order to compare them as multisets; K and L appear
    // twice on each side.
    const auto byAddress = [](const TrackPtr& a, const TrackPtr& b) { return a.data() < b.data(); };
    TrackList expected = named("KLMNKL");
    std::sort(shuffled.begin(), shuffled.end(), byAddress);
    std::sort(expected.begin(), expected.end(), byAddress);
    EXPECT_EQ(shuffled, expected);
}

TEST_F(PlaylistPanel, CellsRolesAndHeader)
{
    const TrackPtr track = knownFile(QStringLiteral("cells.mp3"), {{COLUMN_title, QStringLiteral("Ünïcode title")}});
    fill({track});
    const QString path = track->column(COLUMN_absolute_path);
    // Trace of the shown texts: bpm with one decimal and "abc" as 0.0; length 75.6 as 1:15, 3725
    // as 1:02:05 (3600 + 2·60 + 5), 1e300 blank; file size 2048 as 2.00KB but 1024 still in bytes,
    // empty as 0 bytes, -5 blank; key, rating and genre as given.
    const struct {
        int column;
        const char* text;
        const char* shown;
    } cells[] = {
        {COLUMN_bpm, "128", "128.0"},        {COLUMN_bpm, "", ""},
        {COLUMN_bpm, "95.5", "95.5"},        {COLUMN_bpm, "abc", "0.0"},
        {COLUMN_length, "75.6", "1:15"},
        {COLUMN_length, "3725", "1:02:05"},  {COLUMN_length, "", ""},
        {COLUMN_length, "1e300", ""},        {COLUMN_file_size, "2048", "2.00KB"},
        {COLUMN_file_size, "1024", "1024 bytes"}, {COLUMN_file_size, "", "0 bytes"},
        {COLUMN_file_size, "-5", ""},        {COLUMN_key, "7", "7"},
        {COLUMN_rating, "4", "4"},           {COLUMN_genre, "House", "House"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
        // Changed on the shared record with no notice; the cell is read straight after.
        track->setColumn(c.column, QString::fromUtf8(c.text));
        const QModelIndex cell = model->index(0, c.column);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.shown));
        // The edit role shows the same formatted text as the display role.
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(model->index(0, COLUMN_title).data().toString(), QStringLiteral("Ünïcode title"));
    // Every column of the row answers the path role with the track's path.
    for (int column = 0; column < ColumnCount; ++column)
        EXPECT_EQ(model->index(0, column).data(PlaylistTableModel::PathRole).toString(), path) << column;
    EXPECT_EQ(PlaylistTableModel::PathRole, Qt::UserRole + 1);
    // These roles give no value, not even an empty one.
    for (const int role : {int(Qt::DecorationRole), int(Qt::ForegroundRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
        EXPECT_FALSE(model->index(0, COLUMN_title).data(role).isValid()) << role;
    // Cells can be selected, but not edited, dragged or dropped on.
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // The header: the column names for the 28 horizontal sections, the base
    // answer for everything else.
    for (int section = 0; section < ColumnCount; ++section)
        EXPECT_EQ(model->headerData(section, Qt::Horizontal).toString(), columnNames.at(section));
    // Sections beyond the columns, the vertical header and other roles all fall back to the base
    // class.
    const struct {
        int section;
        Qt::Orientation orientation;
        int role;
    } others[] = {{ColumnCount, Qt::Horizontal, Qt::DisplayRole},
                  {-1, Qt::Horizontal, Qt::DisplayRole},
                  {0, Qt::Vertical, Qt::DisplayRole},
                  {1, Qt::Horizontal, Qt::ToolTipRole}};
    for (const auto& o : others) {
        // The qualified call runs QAbstractItemModel's own headerData, bypassing the model's
        // override.
        EXPECT_EQ(model->headerData(o.section, o.orientation, o.role),
                  model->QAbstractItemModel::headerData(o.section, o.orientation, o.role))
            << o.section;
    }

    // A flat table of 28 columns; row -1 keeps its column but is no index.
    const QModelIndex cell = model->index(0, 0);
    // A cell has no children: the table is flat.
    EXPECT_EQ(model->rowCount(cell), 0);
    EXPECT_EQ(model->columnCount(cell), 0);
    EXPECT_EQ(model->columnCount(), ColumnCount);
    EXPECT_FALSE(model->index(0, 0, cell).isValid());
    EXPECT_FALSE(model->index(1, 0).isValid());
    EXPECT_FALSE(model->index(0, ColumnCount).isValid());
    // Row -1 makes no valid index, yet the index still carries row -1, column 3, internal id
    // quintptr(-1) and this model.
    const QModelIndex noRow = model->index(-1, 3);
    EXPECT_FALSE(noRow.isValid());
    EXPECT_EQ(noRow.row(), -1);
    EXPECT_EQ(noRow.column(), 3);
    EXPECT_EQ(noRow.internalId(), quintptr(-1));
    EXPECT_EQ(noRow.model(), model.get());
    EXPECT_FALSE(model->index(-1, -1).isValid());
    EXPECT_FALSE(model->parent(cell).isValid());
    // The panel's model has no select statement.
    EXPECT_TRUE(model->selectStatement().isEmpty());
}

// Folders, non-audio, missing, remote and empty drops add nothing, create no library record and
// request no tag read, yet a drop from elsewhere still sends reset and layout.
TEST_F(PlaylistPanel, DropsOfWhatIsNoLocalAudioFileAddNothingButStillNotify)
{
    fill(named("K"));
    QDir(folder).mkdir(QStringLiteral("folder"));
    // A folder with an audio suffix checks that the suffix alone is not enough.
    QDir(folder).mkdir(QStringLiteral("folder.mp3"));
    const QString text = writeFile(QStringLiteral("notes.txt"));
    const struct {
        const char* name;
        QUrl url;
    } drops[] = {
        {"a folder", QUrl::fromLocalFile(folder + QStringLiteral("/folder"))},
        {"a folder named like an audio file", QUrl::fromLocalFile(folder + QStringLiteral("/folder.mp3"))},
        {"an unsupported file", QUrl::fromLocalFile(text)},
        {"a missing file", QUrl::fromLocalFile(folder + QStringLiteral("/gone.mp3"))},
        {"a remote URL", QUrl(QStringLiteral("http://127.0.0.1/a.mp3"))},
        {"an empty URL", QUrl()},
    };
    // Library size before the drops, compared at the end.
    const int known = library()->m_allTracksSize();
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        notices.clear();
        // A drop from elsewhere; the notices come even though nothing was added.
        model->AddTempTrack({drop.url}, false, -1);
        EXPECT_EQ(model->tracks(), named("K"));
        EXPECT_EQ(notices, (QStringList{"reset", "layout"}));
        // The same URL as a move onto row 0 leaves K alone.
        model->AddTempTrack({drop.url}, true, 0);
        EXPECT_EQ(model->tracks(), named("K"));
    }
    EXPECT_EQ(library()->m_allTracksSize(), known);
    EXPECT_TRUE(tagRequests.isEmpty());
}

// A local audio file the library does not know becomes a library record on drop, with one
// non-urgent tag read request, and is reused when dropped again.
TEST_F(PlaylistPanel, UnknownLocalFileBecomesALibraryRecordWithItsTagsQueued)
{
    // An upper-case ".MP3" suffix still counts as audio.
    const QString path = writeFile(QStringLiteral("new.MP3"));
    // Skipped URLs still count for the insert positions of a move.
    model->AddTempTrack({QUrl::fromLocalFile(folder + QStringLiteral("/./new.MP3")), urlOf(kl[0])}, false, -1);
    // The record is found under the plain path, without the "/./" of the dropped URL.
    const TrackPtr record = library()->m_allTracksValue(path);
    ASSERT_TRUE(record);
    // In drop order: the new file, then K.
    EXPECT_EQ(model->tracks(), (TrackList{record, kl[0]}));
    EXPECT_EQ(record->column(COLUMN_absolute_path), path);
    ASSERT_EQ(tagRequests.size(), 1);
    // The request was caught by the fixture's hook, so nothing is read.
    EXPECT_EQ(tagRequests[0].paths, QStringList{path});
    EXPECT_FALSE(tagRequests[0].urgent);

    // Dropped again, the same record; no second read.
    model->AddTempTrack({QUrl::fromLocalFile(path)}, false, -1);
    // The second drop appends the same record pointer again.
    EXPECT_EQ(model->tracks(), (TrackList{record, kl[0], record}));
    EXPECT_EQ(tagRequests.size(), 1);
}

TEST_F(PlaylistPanel, MovePositionsCountSkippedUrls)
{
    fill(named("KLMN"));
    // The remote URL is skipped but still counts for the move's position.
    model->AddTempTrack({QUrl(QStringLiteral("http://127.0.0.1/x.mp3")), urlOf(kl[0])}, true, 1);
    // K leaves (L M N), then goes to 1 + 1.
    EXPECT_EQ(model->tracks(), named("LMKN"));
}

// ---- Every sortable column in both orders against the grouping sort ----

// The grouping sort written out plainly: collect the distinct values in list
// order, sort them, then for each value walk the whole list and take the
// tracks whose value equals it; the tracks whose value equals nothing (not
// a number) follow in their order.
template <typename V>
TrackList groupedSort(const TrackList& list, Qt::SortOrder order, std::function<V(const TrackPtr&)> valueOf,
                      std::function<bool(const V&, const V&)> less)
{
    // Equal means neither is less and == holds; NaN fails ==, so NaN equals nothing, itself
    // included.
    const auto equal = [&](const V& a, const V& b) { return !less(a, b) && !less(b, a) && a == b; };
    std::vector<V> values;
    for (const TrackPtr& track : list) {
        const V v = valueOf(track);
        // A value equal to nothing, itself included, would only upset the
        // sort of the values: its tracks follow at the end.
        if (equal(v, v) && std::none_of(values.begin(), values.end(), [&](const V& w) { return equal(v, w); }))
            values.push_back(v);
    }
    // Only distinct values are sorted; the tracks are gathered afterwards.
    std::sort(values.begin(), values.end(), less);
    // Reversing the values, not the tracks: within a value, tracks keep list order in both
    // directions.
    if (order == Qt::DescendingOrder)
        std::reverse(values.begin(), values.end());
    TrackList sorted;
    for (const V& v : values) {
        // Walking the whole list per value keeps equal tracks in list order.
        for (const TrackPtr& track : list) {
            if (equal(valueOf(track), v))
                sorted.append(track);
        }
    }
    // Values equal to nothing follow in list order, for either direction.
    for (const TrackPtr& track : list) {
        const V v = valueOf(track);
        if (!equal(v, v))
            sorted.append(track);
    }
    return sorted;
}

// The expected result per column: text columns by UTF-16 code units, number columns as int, bpm as
// float, length as double, date columns as text dates; any other column has no result.
std::optional<TrackList> referenceSort(const TrackList& list, int column, Qt::SortOrder order)
{
    switch (column) {
    case COLUMN_title:
    case COLUMN_artist:
    case COLUMN_genre:
    case COLUMN_album:
    case COLUMN_comment:
    case COLUMN_composer:
    case COLUMN_album_artist:
    case COLUMN_drive:
    case COLUMN_file_path:
    case COLUMN_file_name:
    case COLUMN_absolute_path:
    case COLUMN_file_type:
        // Code units, not code points: "😀 smile" starts with surrogate 0xD83D and so sorts before
        // "Ａ wide" (0xFF21); "Intro" sorts before "Intro " and "intro".
        return groupedSort<std::u16string>(
            list, order, [column](const TrackPtr& t) { return t->column(column).toStdU16String(); },
            [](const std::u16string& a, const std::u16string& b) { return a < b; });
    case COLUMN_bitrate:
    case COLUMN_tracknumber:
    case COLUMN_file_size:
    case COLUMN_rating:
    case COLUMN_year:
    case COLUMN_play_count:
        // A text that is no base-10 int counts 0, e.g. "abc", "" and "1.5"; "07" and "7" are one
        // value.
        return groupedSort<int>(
            list, order,
            [column](const TrackPtr& t) {
                bool ok = false;
                const int v = t->column(column).toInt(&ok, 10);
                return ok ? v : 0;
            },
            std::less<int>());
    case COLUMN_bpm:
        // "128" and "128.0" form one value; "nan" equals nothing and goes last.
        return groupedSort<float>(list, order, [](const TrackPtr& t) { return t->column(COLUMN_bpm).toFloat(); },
                                  std::less<float>());
    // Same rules as bpm, at double precision.
    case COLUMN_length:
        return groupedSort<double>(list, order, [](const TrackPtr& t) { return t->column(COLUMN_length).toDouble(); },
                                   std::less<double>());
    case COLUMN_file_date:
    case COLUMN_first_played:
    case COLUMN_last_played:
    case COLUMN_first_seen:
        // Text-date parsing: "yesterday" and "" give invalid dates.
        return groupedSort<QDateTime>(
            list, order, [column](const TrackPtr& t) { return QDateTime::fromString(t->column(column), Qt::TextDate); },
            [](const QDateTime& a, const QDateTime& b) {
                // An invalid date sorts before any valid one; two invalid dates are neither less.
                if (!a.isValid() || !b.isValid())
                    return !a.isValid() && b.isValid();
                return a < b;
            });
    // Such columns: the model leaves the list as it is and sends nothing.
    default: return std::nullopt;  // the list stays as it is
    }
}

// 300 random tracks sorted by every column in both orders, each result compared with referenceSort
// applied to the list just before.
TEST_F(PlaylistPanel, EverySortableColumnMatchesTheGroupingSort)
{
    const QDateTime day(QDate(2024, 3, 9), QTime(21, 5, 0));
    // Case, a trailing space, an empty text, an umlaut, a surrogate pair and a full-width letter
    // test code-unit order.
    const QStringList texts{QStringLiteral("Intro"), QStringLiteral("intro"), QStringLiteral("Zed"),
                            QStringLiteral("abba"), QStringLiteral(""), QStringLiteral("Ärger"),
                            QStringLiteral("\U0001F600 smile"), QStringLiteral("\uFF21 wide"), QStringLiteral("Intro ")};
    // Includes an overflowing int, a sign, a leading space, a leading zero and a decimal.
    const QStringList numbers{QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("abc"), QStringLiteral(""),
                              QStringLiteral("99999999999"), QStringLiteral("-3"), QStringLiteral(" 5"),
                              QStringLiteral("07"), QStringLiteral("1.5")};
    // Includes "nan", "inf", "-0" and texts that are no number.
    const QStringList decimals{QStringLiteral("128"), QStringLiteral("95.5"), QStringLiteral("nan"),
                               QStringLiteral(""), QStringLiteral("128.0"), QStringLiteral("x"),
                               QStringLiteral("inf"), QStringLiteral("-0"), QStringLiteral("3725")};
    // `day` appears twice, so equal dates form one group.
    const QStringList dates{trackDateText(day), trackDateText(day.addDays(-40)), trackDateText(day.addSecs(1)),
                            QStringLiteral("yesterday"), QStringLiteral(""), trackDateText(day)};
    // A fixed seed makes every run draw the same list.
    QRandomGenerator random(126);
    const auto pick = [&random](const QStringList& pool) { return pool.at(random.bounded(int(pool.size()))); };
    TrackList list;
    for (int i = 0; i < 300; ++i) {
        // Each track is a fresh record, never shared with K..N.
        auto track = TrackPtr::create(true);
        for (int column = 0; column < ColumnCount; ++column) {
            switch (column) {
            case COLUMN_bpm:
            case COLUMN_length: track->setColumn(column, pick(decimals)); break;
            case COLUMN_bitrate:
            case COLUMN_tracknumber:
            case COLUMN_file_size:
            case COLUMN_rating:
            case COLUMN_year:
            case COLUMN_play_count:
            case COLUMN_key:
            case COLUMN_id:
            // Key, id and match get numbers too, though sorting by them must change nothing.
            case COLUMN_match: track->setColumn(column, pick(numbers)); break;
            case COLUMN_file_date:
            case COLUMN_first_played:
            case COLUMN_last_played:
            case COLUMN_first_seen: track->setColumn(column, pick(dates)); break;
            default: track->setColumn(column, pick(texts));
            }
        }
        // One file per track, so that every entry is its own record.
        const QString path = folder + QStringLiteral("/t%1.mp3").arg(i);
        // Overwrites the random text with a path unique to the track, so every record sits under
        // its own path.
        track->setColumn(COLUMN_absolute_path, path);
        // Registered in the library under that path, as knownFile does.
        library()->m_allTracksInsert(path, track);
        list.append(track);
    }
    fill(list);
    // Each sort starts from the previous sort's result, so the model sees many starting orders.
    for (int column = 0; column < ColumnCount; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(columnNames.at(column).toStdString() + (order == Qt::AscendingOrder ? " up" : " down"));
            const TrackList before = model->tracks();
            const std::optional<TrackList> expected = referenceSort(before, column, order);
            notices.clear();
            model->SortTable(column, order);
            // Columns without a reference result must leave the list unchanged.
            EXPECT_EQ(model->tracks(), expected.value_or(before));
            // Only a real sort sends reset and layout; the other columns send nothing.
            EXPECT_EQ(notices, (expected ? QStringList{"reset", "layout"} : QStringList{}));
        }
    }
}

}  // namespace playlist_table_model_test
