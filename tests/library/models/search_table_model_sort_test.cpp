// Sorting of the track table: every column in both orders against a plain
// reference (tracks without a key taken out one by one and appended at the
// end, the rest sorted with comparators that read the texts at every
// comparison), on a fixture of mixed scripts, odd numbers, big files, dates
// and cached covers; the notices and the remembered request; a sort while a
// search is shown; a sort while another thread rewrites the records; a list
// that only the table holds, whose records move to their places, and the
// library's reorder of a list only while it is the one read.
#include "library/db/covers/cover_image_manager.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"
#include "library/models/track_table_fixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtTest/QSignalSpy>
#include <QtGui/QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace search_table_model_sort_test {

using namespace dj::dbase;
using library_models_test::TrackTableFixture;

// The reference: the rules of the sort written out plainly.
bool keyIsEmpty(const TrackPtr& track, int column)
{
    // Each column has its own rule for a missing key, and the reference sets aside only the tracks
    // it flags. The cover column asks the cover cache with the cover text and the track's path, so
    // a track counts as keyless when that cache reports no image.
    const QString text = track->column(column);
    switch (column) {
    case COLUMN_coverimage:
        return !dj::CoverImageManager::getInstance()->ContainsCover(text, track->column(COLUMN_absolute_path));
    case COLUMN_bpm:
    // toFloat gives 0 when parsing fails, so "", "abc", "0", "0.0" and "nan" are keyless here.
    // "inf", "1e30" and "0.0001" keep a key.
    case COLUMN_length: return text.toFloat() == 0.0f || std::isnan(text.toFloat());
    // Any text that parses as an int has a key, "-1" and "0" included. Only texts like "x" and ""
    // are set aside.
    case COLUMN_key: {
        bool ok = false;
        text.toInt(&ok);
        return !ok;
    }
    // toLongLong gives 0 on failure, so "", "0" and "x" are keyless. "-5" and sizes above 32 bits
    // keep a key.
    case COLUMN_file_size: return text.toLongLong() == 0;
    case COLUMN_match:
    case COLUMN_bitrate:
    case COLUMN_tracknumber:
    case COLUMN_rating:
    case COLUMN_year:
    // toInt gives 0 on failure and on overflow, so "2147483648" and "3.5" count as keyless like
    // "0". "+4" reads as 4 and "007" as 7.
    case COLUMN_play_count: return text.toInt() == 0;
    // Text columns lack a key only when empty, so a lone blank " " still sorts with the rest.
    default: return text.isEmpty();
    }
}

// Negative, 0 or positive as a's key is below, equal to or above b's.
int compareKeys(const TrackPtr& a, const TrackPtr& b, int column)
{
    // Works for any type with <. Two NaN floats give 0, but NaN keys never reach it because
    // keyIsEmpty sets them aside first.
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case COLUMN_bpm:
    case COLUMN_length: return sign(a->column(column).toFloat(), b->column(column).toFloat());
    case COLUMN_file_size: return sign(a->column(column).toLongLong(), b->column(column).toLongLong());
    case COLUMN_match:
    case COLUMN_key:
    case COLUMN_bitrate:
    case COLUMN_tracknumber:
    case COLUMN_rating:
    case COLUMN_year:
    case COLUMN_play_count: return sign(a->column(column).toInt(), b->column(column).toInt());
    case COLUMN_file_date:
    case COLUMN_first_played:
    case COLUMN_last_played:
    // Date columns compare the record's derived sort value, not its text. Records that never ran
    // SetDates take part with whatever value they hold.
    case COLUMN_first_seen: return sign(a->sortValue(column), b->sortValue(column));
    // A cover column whose cover is cached sorts by album text. The cover only decides which
    // tracks are set aside.
    case COLUMN_coverimage: column = COLUMN_album; [[fallthrough]];
    default: return QString::compare(a->column(column), b->column(column), Qt::CaseInsensitive);
    }
}

// Takes the list by value, so the caller's list keeps its order.
TrackList referenceSort(TrackList list, int column, Qt::SortOrder order)
{
    TrackList aside;
    // Columns 1 to 24, except the file date, move keyless tracks to the end. Any other column
    // sorts every track by its key.
    const bool hasSetAside = column >= 1 && column <= 24 && column != COLUMN_file_date;
    // The index advances only when a track stays, because removeAt shifts the next track into slot
    // i. The set-aside tracks keep their relative order.
    for (qsizetype i = 0; hasSetAside && i < list.size();) {
        if (keyIsEmpty(list.at(i), column)) {
            aside.append(list.at(i));
            list.removeAt(i);
        } else {
            ++i;
        }
    }
    // Columns outside 1 to 27 (0, -1, ColumnCount) leave the list in its given order.
    if (column >= 1 && column <= 27) {
        std::sort(list.begin(), list.end(), [column, order](const TrackPtr& a, const TrackPtr& b) {
            const int c = compareKeys(a, b, column);
            // Equal keys are broken by record address: lower first when ascending, higher first
            // when descending. The order is then strict and total, which std::sort needs, and the
            // result does not depend on the shuffle.
            if (order == Qt::AscendingOrder)
                return c < 0 || (c == 0 && std::less<Track*>()(a.data(), b.data()));
            return c > 0 || (c == 0 && std::greater<Track*>()(a.data(), b.data()));
        });
    }
    // The keyless tracks follow in both orders, so a descending sort is not the reverse of an
    // ascending one.
    list.append(aside);
    return list;
}

// Texts of mixed scripts and cases: accents, sharp s, Greek, Cyrillic, CJK,
// characters outside the basic plane (Deseret capital and small letters,
// mathematical letters), a lone surrogate, blanks and the empty text.
const QStringList kTexts = {
    QString(),
    QStringLiteral(" "),
    QStringLiteral("abc"),
    QStringLiteral("ABC"),
    QStringLiteral("Abd"),
    QString::fromUtf8("Äpfel"),
    QString::fromUtf8("äpfel"),
    QStringLiteral("apfel"),
    QString::fromUtf8("straße"),
    QStringLiteral("STRASSE"),
    QString::fromUtf8("Straße"),
    QString::fromUtf8("ẞ"),
    QString::fromUtf8("Ωmega"),
    QString::fromUtf8("ωmega"),
    QString::fromUtf8("ΣΊΣΥΦΟΣ"),
    QString::fromUtf8("σίσυφος"),
    QString::fromUtf8("Москва"),
    QString::fromUtf8("москва"),
    QString::fromUtf8("東京"),
    QString::fromUtf8("東京タワー"),
    QString::fromUtf8("\U00010400x"),
    QString::fromUtf8("\U00010428x"),
    QString::fromUtf8("\U0001D518nicode"),
    QString::fromUtf8("\U0001F600"),
    QString(QChar(0xD801)) + QStringLiteral("z"),
    QString::fromUtf8("İstanbul"),
    QString::fromUtf8("ıstanbul"),
    QString::fromUtf8("K"),  // Kelvin sign
    QStringLiteral("k"),
    QString::fromUtf8("ǅ"),
    QString::fromUtf8("éclair"),
    QString::fromUtf8("ÉCLAIR"),
    QStringLiteral("zeta"),
};
// Zero in several spellings, NaN in two cases, infinity, an exponent that overflows no float, a
// tiny value and a parse failure.
const QStringList kDecimals = {"",    "0",   "128",  "128.00", "127.5",  "-1", "nan", "NaN",
                               "inf", "abc", "1e30", "0.0001", "140.25", "95", "0.0"};
// The int limits, one past the maximum (which toInt rejects), a fraction, a sign and leading
// zeros.
const QStringList kWholes = {"",           "0",   "-1", "1",   "5",  "12",         "2147483647",
                             "2147483648", "3.5", "x",  "007", "+4", "-2147483648"};
// "0" appears twice so several tracks share a key and the address tie-break is exercised.
const QStringList kKeys = {"-1", "0", "11", "23", "24", "x", "", "5", "0"};
// Sizes past 2^31 and 2^33 check that the comparison does not wrap at 32 bits.
const QStringList kSizes = {"", "0", "1024", "2147483648", "8589934592", "x", "-5", "5000000", "2147483647"};

class TrackTableSort : public TrackTableFixture {
protected:
    // The cover cache is reset around each test so images cached by another test do not change
    // which tracks have a cover key.
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        dj::CoverImageManager::getInstance()->resetForTests();
    }
    void TearDown() override
    {
        dj::CoverImageManager::getInstance()->resetForTests();
        TrackTableFixture::TearDown();
    }

    // About sixty tracks that draw every column from the pools above.
    TrackList mixedTracks()
    {
        // One base instant in UTC. The pool holds an empty date, an unparseable one, two a second
        // apart, one far ahead and one before 1970.
        const QDateTime base(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        const QStringList dates = {QString(),
                                   QStringLiteral("yesterday"),
                                   trackDateText(base),
                                   trackDateText(base.addSecs(-1)),
                                   trackDateText(base.addDays(400)),
                                   trackDateText(QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC))};
        // A small filled image is enough to make the cache hold an entry.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        TrackList tracks;
        for (int i = 0; i < 60; ++i) {
            const auto pick = [i](const QStringList& pool, int salt) {
                // Index (i*7 + salt*3) modulo the pool size. For kSizes (9 entries) with salt 2,
                // track 3 gets (21+6)%9 = 0, the empty size, and track 0 gets 6, "-5".
                return pool.at((i * 7 + salt * 3) % pool.size());
            };
            QList<std::pair<int, QString>> columns;
            for (int column : {COLUMN_title, COLUMN_artist, COLUMN_genre, COLUMN_album, COLUMN_comment, COLUMN_composer,
                               COLUMN_album_artist, COLUMN_drive, COLUMN_file_path, COLUMN_file_name, COLUMN_file_type})
                columns.append({column, pick(kTexts, column + i / 5)});
            for (int column : {COLUMN_bpm, COLUMN_length})
                columns.append({column, pick(kDecimals, column)});
            for (int column :
                 {COLUMN_match, COLUMN_bitrate, COLUMN_tracknumber, COLUMN_rating, COLUMN_year, COLUMN_play_count})
                columns.append({column, pick(kWholes, column)});
            columns.append({COLUMN_key, pick(kKeys, 1)});
            columns.append({COLUMN_file_size, pick(kSizes, 2)});
            for (int column : {COLUMN_file_date, COLUMN_first_played, COLUMN_last_played, COLUMN_first_seen})
                columns.append({column, pick(dates, column)});
            // Only every fourth track names a cover path. The others have an empty cover text.
            const QString coverPath = i % 4 == 0 ? QStringLiteral("/covers/%1.jpg").arg(i) : QString();
            columns.append({COLUMN_coverimage, coverPath});
            // The directory is drawn from the mixed-script texts and the index keeps each path
            // distinct, since tracks are known by their path.
            const QString path = QStringLiteral("/music/%1/%2.mp3").arg(pick(kTexts, 9)).arg(i);
            TrackPtr track = knownTrack(path, columns);
            if (i % 6 != 5)  // some records never derive their date values
                track->SetDates();
            // Covers cached under the cover path, under the track path, or
            // under a cover path the track does not name.
            if (i % 4 == 0 && i % 8 == 0)
                dj::CoverImageManager::getInstance()->addImage(coverPath, QSize(8, 8), picture, false);
            // Tracks 1, 4, 7, ... have an image cached under their own path, so track 4 has both
            // this entry and the mismatched cover path below.
            if (i % 3 == 1)
                dj::CoverImageManager::getInstance()->addImage(path, QSize(100, 20), picture, false);
            // Tracks 4, 12, 20, ... name a cover path whose image is cached only under that path
            // plus "x".
            if (i % 4 == 0 && i % 8 != 0)
                dj::CoverImageManager::getInstance()->addImage(coverPath + "x", QSize(8, 8), picture, false);
            tracks.append(track);
        }
        return tracks;
    }

    // The notices the model sent, in order.
    void recordNotices()
    {
        // Each notice is appended in the order the model emits it. Callers clear the list before
        // the call they examine, since a show also resets the model.
        notices.clear();
        QObject::connect(model.get(), &QAbstractItemModel::modelAboutToBeReset, [this] { notices << "aboutToReset"; });
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, [this] { notices << "reset"; });
        QObject::connect(model.get(), &QAbstractItemModel::layoutAboutToBeChanged,
                         [this] { notices << "aboutToLayout"; });
        QObject::connect(model.get(), &QAbstractItemModel::layoutChanged, [this] { notices << "layout"; });
    }

    QStringList notices;
};

// The paths of a list, for readable failures.
QStringList paths(const TrackList& list)
{
    QStringList texts;
    for (const TrackPtr& track : list)
        texts << track->column(COLUMN_absolute_path);
    return texts;
}

TEST_F(TrackTableSort, EveryColumnInBothOrdersMatchesTheReference)
{
    TrackList tracks = mixedTracks();
    show(tracks);
    recordNotices();
    const QStringList sortNotices = {"aboutToReset", "reset", "aboutToLayout", "layout"};
    QRandomGenerator random(115);
    std::vector<int> columns;
    // Runs from -1 to ColumnCount inclusive, so both columns just outside the valid range are
    // requested too.
    for (int column = -1; column <= ColumnCount; ++column)
        columns.push_back(column);
    for (int column : columns) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(QStringLiteral("column %1 order %2").arg(column).arg(int(order)).toStdString());
            // Reshuffling before each request keeps the previous sort's result from passing
            // unchanged, and the show reloads the table in that order.
            std::shuffle(tracks.begin(), tracks.end(), random);
            show(tracks);
            // Column 0 is expected to leave the order as shown and, in the check below, to send no
            // notices.
            const TrackList expected = column == 0 ? tracks : referenceSort(tracks, column, order);
            notices.clear();
            model->SortTable(column, order);
            // The library's list 0 and the rows on screen must both hold the sorted order.
            EXPECT_EQ(paths(library()->trackList(0)), paths(expected));
            EXPECT_EQ(paths(shownTracks()), paths(expected));
            // For every column except 0 the sort sends a reset and then a layout change, each
            // preceded by its about-to notice.
            EXPECT_EQ(notices, column == 0 ? QStringList() : sortNotices);
        }
    }
}

TEST_F(TrackTableSort, TracksWithoutAKeyFollowInTheirOrder)
{
    // The edge cases by name: an empty title, A major and key -1, "nan" and
    // "0" Bpm, files of 2 GiB and more.
    const TrackPtr plain = knownTrack(
        "/m/plain.mp3", {{COLUMN_title, "b"}, {COLUMN_key, "5"}, {COLUMN_bpm, "120"}, {COLUMN_file_size, "1000"}});
    const TrackPtr untitled =
        knownTrack("/m/untitled.mp3",
                   {{COLUMN_title, ""}, {COLUMN_key, "0"}, {COLUMN_bpm, "nan"}, {COLUMN_file_size, "2147483648"}});
    const TrackPtr minus = knownTrack(
        "/m/minus.mp3", {{COLUMN_title, "A"}, {COLUMN_key, "-1"}, {COLUMN_bpm, "0"}, {COLUMN_file_size, "8589934592"}});
    const TrackPtr none = knownTrack("/m/none.mp3", {{COLUMN_title, ""}, {COLUMN_key, "x"}, {COLUMN_bpm, "128.00"}});
    const TrackPtr same = knownTrack("/m/same.mp3", {{COLUMN_title, ""}, {COLUMN_key, ""}, {COLUMN_bpm, "128"}});
    // Each case below sorts the result of the one before it, which decides the order of the
    // keyless tracks at the end.
    show({plain, untitled, minus, none, same});
    struct Case {
        int column;
        Qt::SortOrder order;
        TrackList expected;
    };
    // none and same tie on everything compared: Bpm 128.00 equals 128, and both lack a title, a
    // key and a size. Their order therefore follows the address tie-break, computed here.
    const TrackPtr& lowBpm = std::less<Track*>()(none.data(), same.data()) ? none : same;
    const TrackPtr& highBpm = lowBpm == none ? same : none;
    // Traced for the key column: -1 < 0 < 5 gives minus, untitled, plain, and "x" and "" follow in
    // their current order. For file size descending: 8589934592 > 2147483648 > 1000, then the two
    // sizeless tracks in the order the Bpm sort left them.
    const Case cases[] = {
        {COLUMN_title, Qt::AscendingOrder, {minus, plain, untitled, none, same}},
        {COLUMN_title, Qt::DescendingOrder, {plain, minus, untitled, none, same}},
        {COLUMN_key, Qt::AscendingOrder, {minus, untitled, plain, none, same}},
        {COLUMN_key, Qt::DescendingOrder, {plain, untitled, minus, none, same}},
        {COLUMN_bpm, Qt::AscendingOrder, {plain, lowBpm, highBpm, untitled, minus}},
        {COLUMN_file_size, Qt::DescendingOrder, {minus, untitled, plain, lowBpm, highBpm}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        model->SortTable(c.column, c.order);
        EXPECT_EQ(paths(library()->trackList(0)), paths(c.expected));
    }
}

TEST_F(TrackTableSort, TitlesThatDifferOnlyAfterTheirFirstCharactersOrNearTheEdgesOfUnicode)
{
    // Long common starts, a NUL character against the end of the text, the
    // highest code points, and folds that change a text's first three
    // characters: the order of QString::compare (Qt::CaseInsensitive).
    const QStringList titles = {QStringLiteral("abcdefgh1"),
                                QStringLiteral("ABCDEFGH2"),
                                QStringLiteral("abcdefgh"),
                                QStringLiteral("abc"),
                                QStringLiteral("ab"),
                                QString::fromUtf16(u"ab\0", 3),
                                QString::fromUtf16(u"ab\0c", 4),
                                QString::fromUtf16(u"a\0", 2),
                                QStringLiteral("a"),
                                QString::fromUtf8("\U0010FFFD"),
                                QString::fromUtf8("\U0010FFFDa"),
                                QString::fromUtf8("\U0010FFFD\U0010FFFD"),
                                QString(QChar(0xFFFF)),
                                QString(QChar(0xDBFF)) + QString(QChar(0xDBFF)),
                                QString::fromUtf8("\U00010400\U00010400\U00010400b"),
                                QString::fromUtf8("\U00010428\U00010428\U00010428a"),
                                QString::fromUtf8("ΣΣΣb"),
                                QString::fromUtf8("σςσa"),
                                QString::fromUtf8("ǄǄǄ"),
                                QString::fromUtf8("ǆǆǅ")};
    TrackList tracks;
    for (qsizetype i = 0; i < titles.size(); ++i)
        tracks.append(knownTrack(QStringLiteral("/m/%1.mp3").arg(i), {{COLUMN_title, titles.at(i)}}));
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(int(order));
        // Each pass reloads the unsorted titles, so the descending pass starts from the same input
        // as the ascending one.
        show(tracks);
        model->SortTable(COLUMN_title, order);
        EXPECT_EQ(paths(library()->trackList(0)), paths(referenceSort(tracks, COLUMN_title, order)));
        model->SortTable(ColumnCount, order);  // forgets the request
    }
}

TEST_F(TrackTableSort, ARepeatedRequestDoesNothingEvenAfterAnotherLoad)
{
    const TrackList tracks = mixedTracks();
    show(tracks);
    model->SortTable(COLUMN_title, Qt::AscendingOrder);
    const TrackList shuffled(tracks.crbegin(), tracks.crend());
    // A different order is loaded, but the remembered request still matches the next call.
    show(shuffled);
    recordNotices();
    // The same column and order as the last request leave the freshly loaded order untouched and
    // send no notices.
    model->SortTable(COLUMN_title, Qt::AscendingOrder);
    EXPECT_EQ(paths(library()->trackList(0)), paths(shuffled));
    EXPECT_TRUE(notices.isEmpty());
    // A changed order is applied in full to the loaded list.
    model->SortTable(COLUMN_title, Qt::DescendingOrder);
    EXPECT_EQ(paths(library()->trackList(0)), paths(referenceSort(shuffled, COLUMN_title, Qt::DescendingOrder)));
}

TEST_F(TrackTableSort, ASortWhileSearchingOrdersBothLists)
{
    const TrackList tracks = mixedTracks();
    show(tracks);
    // The search must find some but not all tracks, or the check below could not tell the two
    // lists apart.
    model->SearchTrack(QStringLiteral("a"), SEARCHBY_title);
    const TrackList found = shownTracks();
    ASSERT_FALSE(found.isEmpty());
    ASSERT_LT(found.size(), tracks.size());
    // While the search is shown, the sort orders the found rows and the library's main list alike.
    model->SortTable(COLUMN_play_count, Qt::DescendingOrder);
    EXPECT_EQ(paths(shownTracks()), paths(referenceSort(found, COLUMN_play_count, Qt::DescendingOrder)));
    const TrackList sortedMain = referenceSort(tracks, COLUMN_play_count, Qt::DescendingOrder);
    EXPECT_EQ(paths(library()->trackList(0)), paths(sortedMain));
    // Ending the search shows the main list in its sorted order, not the order it was loaded in.
    model->SearchTrack(QString(), SEARCHBY_title);
    EXPECT_EQ(paths(shownTracks()), paths(sortedMain));
}

// The library's list and the model's are the only holders, so the sort moves
// the records instead of copying them: the order is the reference's, and the
// test's own list of the same records stays whole.
TEST_F(TrackTableSort, AListOnlyTheTableHoldsIsReorderedInPlace)
{
    TrackList tracks = mixedTracks();
    QRandomGenerator random(174);
    for (int column : {COLUMN_title, COLUMN_play_count, COLUMN_bpm, COLUMN_last_played, COLUMN_coverimage, COLUMN_key,
                       COLUMN_file_size, COLUMN_id, COLUMN_length}) {
        for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            SCOPED_TRACE(QStringLiteral("column %1 order %2").arg(column).arg(int(order)).toStdString());
            std::shuffle(tracks.begin(), tracks.end(), random);
            // The range constructor builds a new list sharing no storage with the test's own, so
            // only the library and the model hold the shown list.
            show(TrackList(tracks.cbegin(), tracks.cend()));
            // COLUMN_id is expected to keep the shown order.
            const TrackList expected = column == COLUMN_id ? tracks : referenceSort(tracks, column, order);
            model->SortTable(column, order);
            EXPECT_EQ(paths(library()->trackList(0)), paths(expected));
            EXPECT_EQ(paths(shownTracks()), paths(expected));
            // Moving records within the table's list must leave no empty pointer in the test's
            // list of the same records.
            EXPECT_FALSE(tracks.contains(TrackPtr()));
        }
    }
}

TEST_F(TrackTableSort, TheLibraryReordersAListOnlyWhileItIsTheOneRead)
{
    const TrackList tracks = mixedTracks();
    const TrackList reversed(tracks.crbegin(), tracks.crend());
    const auto reverse = [](TrackList list) {
        std::reverse(list.begin(), list.end());
        return list;
    };
    show(TrackList(tracks.cbegin(), tracks.cend()));
    QSignalSpy announced(library(), &HPlaylistDatabase::trackListChanged);
    // A copy of list 0 taken before the table is reloaded. After the reload it is no longer the
    // list the library holds.
    const TrackList stale = library()->trackList(0);
    show(TrackList(tracks.cbegin(), tracks.cend()));
    announced.clear();
    // A reorder is refused when the list passed is not the one currently held, and when no such
    // list exists (index 7). Nothing changes and no change is announced.
    EXPECT_FALSE(library()->replaceTrackList(0, stale, reverse));
    EXPECT_FALSE(library()->replaceTrackList(7, TrackList(), reverse));
    EXPECT_EQ(paths(library()->trackList(0)), paths(tracks));
    EXPECT_EQ(announced.count(), 0);

    // Passing the current list is accepted: the reorder function's result replaces it and one
    // change is announced, carrying index 0.
    EXPECT_TRUE(library()->replaceTrackList(0, library()->trackList(0), reverse));
    EXPECT_EQ(paths(library()->trackList(0)), paths(reversed));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toInt(), 0);
    // The stale copy is not touched by the replacement.
    EXPECT_EQ(paths(stale), paths(tracks));
}

TEST_F(TrackTableSort, RecordsRewrittenByAnotherThreadDuringTheSort)
{
    TrackList tracks;
    for (int i = 0; i < 3000; ++i)
        tracks.append(knownTrack(QStringLiteral("/m/%1.mp3").arg(i), {{COLUMN_title, QStringLiteral("t%1").arg(i % 97)},
                                                                      {COLUMN_play_count, QString::number(i % 13)}}));
    show(tracks);
    // Atomic so the writer's loop sees the stop set by the main thread.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        QRandomGenerator random(7);
        while (!stop.load()) {
            const TrackPtr& track = tracks.at(random.bounded(int(tracks.size())));
            // Each rewrite changes both columns being sorted, so the keys move while a sort
            // compares them.
            track->setColumn(COLUMN_play_count, QString::number(track->getPlayCount() + 1));
            track->setColumn(COLUMN_title, QStringLiteral("r%1").arg(random.bounded(1000)));
        }
    });
    for (int round = 0; round < 8; ++round) {
        // Odd rounds sort by title and even rounds by play count. Rounds 0–1 and 4–5 are
        // ascending, and 2–3 and 6–7 descending.
        model->SortTable(round % 2 ? COLUMN_title : COLUMN_play_count,
                         round % 4 < 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    stop = true;
    // Joined before the check so no rewrite overlaps the final read.
    writer.join();
    TrackList shown = library()->trackList(0);
    const auto byRecord = [](const TrackPtr& a, const TrackPtr& b) { return std::less<Track*>()(a.data(), b.data()); };
    // The order cannot be predicted while keys change mid-sort. Sorting both lists by address
    // checks only that every record survives, each exactly once.
    std::sort(shown.begin(), shown.end(), byRecord);
    std::sort(tracks.begin(), tracks.end(), byRecord);
    EXPECT_TRUE(shown == tracks);  // every track once
}

}  // namespace search_table_model_sort_test
