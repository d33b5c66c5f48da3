// The cells, header and status text of the track table model, over real
// tracks of the library's table with Qt's model checker attached: one table
// of cells over one list, the key notation setting, the header, the cover
// cells through the real cover finder and cache, and the status text.
#include "library/db/covers/cover_image_manager.h"
#include "library/db/cover_provider_thread.h"
#include "library/models/track_item_painter.h"
#include "library/models/track_table_fixture.h"

#include "app/base/app_settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QBrush>
#include <QtTest/QSignalSpy>

namespace search_table_model_cells_test {

using dj::dbase::SearchTableModel;
using dj::dbase::TrackItemPainter;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using library_models_test::TrackTableFixture;
using namespace dj::dbase;  // the column numbers

// Turns a cell value into text for failure messages. An invalid variant gives "<no value>". A
// painter gives its stars, maximum, type, picture path, colour, text and picture size. Any other
// value gives its type name and string form.
QString describe(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("<no value>");
    // The exact meta type is checked as well as convertibility, so only a variant that really
    // holds a painter gets the painter format; anything else falls through to the type-and-text
    // form.
    if (value.canConvert<TrackItemPainter>() && value.metaType() == QMetaType::fromType<TrackItemPainter>()) {
        const auto p = value.value<TrackItemPainter>();
        return QStringLiteral("painter(%1, %2, %3, '%4', %5, '%6', image %7x%8)")
            .arg(p.stars())
            .arg(p.maxStars())
            .arg(p.type())
            .arg(p.picturePath(), p.color().name(QColor::HexArgb), p.text())
            .arg(p.picture().width())
            .arg(p.picture().height());
    }
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(value.typeName()), value.toString());
}

// Writes the key notation setting and then announces the general settings group. The key notation
// test shows that the write alone leaves the shown keys unchanged until this signal arrives.
void setKeyNames(bool on)
{
    dj::global_settings.general.update([on](dj::cfg_general& g) { g.tonality_standard_notation = on; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
}

// Each test starts with keys shown in the number notation that the key cases expect ("1d", "6m")
// and with an empty cover cache. TearDown puts the earlier notation back, because both live in
// process-wide singletons shared by every test.
class TrackCells : public TrackTableFixture {
protected:
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        // Read before SetUp forces the setting off, so TearDown can restore it.
        keyNamesBefore = dj::global_settings.general.get().tonality_standard_notation;
        setKeyNames(false);
        // Drops covers left by an earlier test, so a cell that should miss the cache really
        // misses.
        dj::CoverImageManager::getInstance()->resetForTests();
    }
    void TearDown() override
    {
        TrackTableFixture::TearDown();
        setKeyNames(keyNamesBefore);
        dj::CoverImageManager::getInstance()->resetForTests();
    }
    bool keyNamesBefore = false;
};

// Builds the painter that a rating or genre cell is expected to equal: out of 5 stars, type 0, no
// picture path.
QVariant painter(int stars, QColor color, const QString& text)
{
    // Only stars, colour and text vary between the expected painters; the other fields are fixed
    // here for every rating and genre case.
    return QVariant::fromValue(TrackItemPainter(stars, 5, 0, QString(), color, text));
}

TEST_F(TrackCells, EachColumnAndRoleOfOneTrackTable)
{
    library()->SetGenreColor(QStringLiteral("House"));
    const QColor house = library()->genreColors().value(QStringLiteral("House"));
    ASSERT_TRUE(house.isValid());
    const QVariant none;
    const QVariant empty = QString();
    struct Case {
        const char* name;
        QList<std::pair<int, QString>> columns;
        int column;
        int role;
        QVariant expected;
    };
    // Each case gets a track of its own, so a case's position is its row. Column values are stored
    // as text. Examples: 185.9 s shows as 3:05 with the fraction dropped; 2048 bytes is 2.00KB;
    // 8589934592 is 8.00GB; 1000 stays below 1024 and is shown in bytes. Keys 3 and 23 give text
    // while -1 and 24 give no value. Match values 7 and -1 give no value.
    const Case cases[] = {
        {"bpm empty", {{COLUMN_bpm, ""}}, COLUMN_bpm, Qt::DisplayRole, empty},
        {"bpm 0", {{COLUMN_bpm, "0"}}, COLUMN_bpm, Qt::DisplayRole, empty},
        {"bpm 128", {{COLUMN_bpm, "128"}}, COLUMN_bpm, Qt::DisplayRole, QStringLiteral("128.00")},
        {"bpm 127.456", {{COLUMN_bpm, "127.456"}}, COLUMN_bpm, Qt::EditRole, QStringLiteral("127.46")},
        {"length empty", {{COLUMN_length, ""}}, COLUMN_length, Qt::DisplayRole, empty},
        {"length 185.9", {{COLUMN_length, "185.9"}}, COLUMN_length, Qt::DisplayRole, QStringLiteral("3:05")},
        {"length 3600", {{COLUMN_length, "3600"}}, COLUMN_length, Qt::DisplayRole, QStringLiteral("1:00:00")},
        {"length 1e30", {{COLUMN_length, "1e30"}}, COLUMN_length, Qt::DisplayRole, empty},
        {"length nan", {{COLUMN_length, "nan"}}, COLUMN_length, Qt::DisplayRole, empty},
        {"length -inf", {{COLUMN_length, "-inf"}}, COLUMN_length, Qt::DisplayRole, empty},
        {"key empty", {{COLUMN_key, ""}}, COLUMN_key, Qt::DisplayRole, empty},
        {"key 3 open key", {{COLUMN_key, "3"}}, COLUMN_key, Qt::DisplayRole, QStringLiteral("1d")},
        {"key 23 open key", {{COLUMN_key, "23"}}, COLUMN_key, Qt::DisplayRole, QStringLiteral("6m")},
        {"key -1", {{COLUMN_key, "-1"}}, COLUMN_key, Qt::DisplayRole, none},
        {"key 24", {{COLUMN_key, "24"}}, COLUMN_key, Qt::DisplayRole, none},
        {"match 7", {{COLUMN_match, "7"}}, COLUMN_match, Qt::DisplayRole, none},
        {"match -1", {{COLUMN_match, "-1"}}, COLUMN_match, Qt::DisplayRole, none},
        {"match empty, no reference", {}, COLUMN_match, Qt::DisplayRole, QStringLiteral("0%")},
        {"match 4", {{COLUMN_match, "4"}}, COLUMN_match, Qt::DisplayRole, QStringLiteral("80%")},
        {"size 2048", {{COLUMN_file_size, "2048"}}, COLUMN_file_size, Qt::DisplayRole, QStringLiteral("2.00KB")},
        {"size 2^33", {{COLUMN_file_size, "8589934592"}}, COLUMN_file_size, Qt::DisplayRole, QStringLiteral("8.00GB")},
        {"size 1000", {{COLUMN_file_size, "1000"}}, COLUMN_file_size, Qt::DisplayRole, QStringLiteral("1000 bytes")},
        {"size negative", {{COLUMN_file_size, "-5"}}, COLUMN_file_size, Qt::DisplayRole, empty},
        {"rating 3", {{COLUMN_rating, "3"}}, COLUMN_rating, Qt::DisplayRole, painter(3, Qt::black, QString())},
        {"rating empty", {}, COLUMN_rating, Qt::EditRole, painter(0, Qt::black, QString())},
        {"genre text", {{COLUMN_genre, "House"}}, COLUMN_genre, Qt::DisplayRole, QStringLiteral("House")},
        {"genre badge listed", {{COLUMN_genre, "House"}}, COLUMN_genre, Qt::DecorationRole,
         painter(0, house, QStringLiteral("House"))},
        {"genre badge unlisted", {{COLUMN_genre, "Polka"}}, COLUMN_genre, Qt::DecorationRole,
         painter(0, Qt::transparent, QStringLiteral("Polka"))},
        {"genre badge empty", {{COLUMN_genre, ""}}, COLUMN_genre, Qt::DecorationRole, painter(0, Qt::transparent, QString())},
        {"decoration elsewhere", {{COLUMN_title, "T"}}, COLUMN_title, Qt::DecorationRole, none},
        {"title", {{COLUMN_title, "Song"}}, COLUMN_title, Qt::DisplayRole, QStringLiteral("Song")},
        {"first seen", {{COLUMN_first_seen, "x y"}}, COLUMN_first_seen, Qt::EditRole, QStringLiteral("x y")},
        {"alignment", {}, COLUMN_bpm, Qt::TextAlignmentRole, QVariant(1)},
        {"alignment cover", {}, COLUMN_coverimage, Qt::TextAlignmentRole, QVariant(1)},
        {"size hint cover", {}, COLUMN_coverimage, Qt::SizeHintRole, QVariant(100)},
        {"size hint elsewhere", {}, COLUMN_title, Qt::SizeHintRole, none},
        {"not played", {}, COLUMN_title, Qt::ForegroundRole, none},
        {"background", {}, COLUMN_title, Qt::BackgroundRole, none},
        {"tool tip", {}, COLUMN_title, Qt::ToolTipRole, none},
    };
    // Paths run /m/0.mp3, /m/1.mp3 and on by position; the played-track checks below rely on row 0
    // being /m/0.mp3.
    TrackList list;
    for (const Case& c : cases)
        list.append(knownTrack(QStringLiteral("/m/%1.mp3").arg(list.size()), c.columns));
    show(list);
    // The table must hold one row per case before the rows are read back in case order.
    ASSERT_EQ(model->rowCount(), int(std::size(cases)));
    int row = 0;
    for (const Case& c : cases) {
        // row++ walks the rows in the same order the list was filled, keeping each case paired
        // with its own track.
        const QVariant value = model->data(model->index(row++, c.column), c.role);
        EXPECT_EQ(value, c.expected) << c.name << ": " << describe(value).toStdString() << " instead of "
                                     << describe(c.expected).toStdString();
        // This second check tells an invalid variant apart from an empty string, so a "none" case
        // and an "empty" case cannot pass for each other.
        EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.name;
    }

    // The row roles, and the foreground of a played track in every column.
    const TrackPtr& played = list.at(0);
    // Only row 0 is marked played; row 1 serves as the unplayed comparison at the end.
    played->setPlayedSinceStart(true);
    // Every column from 0 to ColumnCount - 1 must give the played colour and the same row roles,
    // not just the text columns.
    for (int column = 0; column < ColumnCount; ++column) {
        const QModelIndex cell = model->index(0, column);
        const QVariant foreground = model->data(cell, Qt::ForegroundRole);
        EXPECT_EQ(foreground.metaType(), QMetaType::fromType<QColor>()) << column;
        EXPECT_EQ(foreground.value<QColor>(), QColor(Qt::yellow)) << column;
        EXPECT_EQ(model->data(cell, SearchTableModel::TrackRole).value<TrackPtr>(), played) << column;
        EXPECT_EQ(model->data(cell, SearchTableModel::PathRole).toString(), QStringLiteral("/m/0.mp3")) << column;
        // Both path roles carry the track's absolute path.
        EXPECT_EQ(model->data(cell, SearchTableModel::PathRole2).toString(), QStringLiteral("/m/0.mp3")) << column;
    }
    // The row roles are the first three user roles.
    EXPECT_EQ(SearchTableModel::TrackRole, Qt::UserRole);
    EXPECT_EQ(SearchTableModel::PathRole, Qt::UserRole + 1);
    EXPECT_EQ(SearchTableModel::PathRole2, Qt::UserRole + 2);
    // The track role's variant has the meta type registered under the qualified name
    // "dj::dbase::TrackPtr". The next line checks that the painter type is registered under its
    // qualified name too.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::UserRole).metaType(), QMetaType::fromName("dj::dbase::TrackPtr"));
    EXPECT_EQ(QMetaType::fromName("dj::dbase::TrackItemPainter"), QMetaType::fromType<TrackItemPainter>());
    // An unplayed row has no foreground. A row equal to rowCount is past the end and gives no
    // value at all.
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model->data(model->index(int(std::size(cases)), 0)).isValid());
}

TEST_F(TrackCells, TheKeyNotationIsReadAgainWhenTheGeneralSettingsChange)
{
    show({knownTrack(QStringLiteral("/m/a.mp3"), {{COLUMN_key, "3"}}),
          knownTrack(QStringLiteral("/m/b.mp3"), {{COLUMN_key, "12"}})});
    // Starts in the number notation set by SetUp: key 3 shows as "1d".
    EXPECT_EQ(model->index(0, COLUMN_key).data(), QVariant(QStringLiteral("1d")));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Writes the setting without announcing it, so the model keeps the notation it read before.
    dj::global_settings.general.update([](dj::cfg_general& g) { g.tonality_standard_notation = true; });
    EXPECT_EQ(model->index(0, COLUMN_key).data(), QVariant(QStringLiteral("1d")));  // not announced yet
    // An announcement for another settings group does not make the model read the notation again
    // either.
    emit dj::global_settings.settings_changed(dj::SETTINGS_mixer);
    EXPECT_EQ(model->index(0, COLUMN_key).data(), QVariant(QStringLiteral("1d")));
    // Only the general group makes the model read the notation again. Key 3 becomes "C  Maj" and
    // key 12 becomes "a  min", each with two spaces.
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    EXPECT_EQ(model->index(0, COLUMN_key).data(), QVariant(QStringLiteral("C  Maj")));
    EXPECT_EQ(model->index(1, COLUMN_key).data(), QVariant(QStringLiteral("a  min")));
    // The change is announced once, as one range over the key column from the first row to the
    // last.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, COLUMN_key));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(1, COLUMN_key));
    // Switching back goes through the same signal path, and key 12 then shows as "1m".
    setKeyNames(false);
    EXPECT_EQ(model->index(1, COLUMN_key).data(), QVariant(QStringLiteral("1m")));
}

TEST_F(TrackCells, HeaderNamesTheColumnsTheViewHasPositioned)
{
    // Before the table view has positioned any column: the base answers.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal), QVariant(4));
    // An order that names each column from 0 to ColumnCount - 1 in place.
    QList<int> order;
    for (int column = 0; column < ColumnCount; ++column)
        order.append(column);
    library()->setColumnOrder(order);
    // With the order set, sections get names: 3 is "BPM" and 13 is "ALBUM ARTIST". Section 28
    // still answers with the base number 29, and the vertical header numbers rows from 1.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal), QVariant(QStringLiteral("BPM")));
    EXPECT_EQ(model->headerData(13, Qt::Horizontal), QVariant(QStringLiteral("ALBUM ARTIST")));
    EXPECT_EQ(model->headerData(28, Qt::Horizontal), QVariant(29));
    EXPECT_EQ(model->headerData(0, Qt::Vertical), QVariant(1));
    // With only the first three columns ordered, section 2 is still named but section 3 falls back
    // to the number 4.
    library()->setColumnOrder(order.mid(0, 3));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal), QVariant(QStringLiteral("ARTIST")));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal), QVariant(4));
    // Alignment, white foreground and no decoration are the same for both orientations, whatever
    // order is set.
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        EXPECT_EQ(model->headerData(5, orientation, Qt::TextAlignmentRole), QVariant(1));
        EXPECT_EQ(model->headerData(5, orientation, Qt::ForegroundRole), QVariant(QBrush(Qt::white)));
        EXPECT_FALSE(model->headerData(5, orientation, Qt::DecorationRole).isValid());
    }
}

// Polls the condition and lets queued events and cross-thread signals run, in 5 ms slices with a 1
// ms sleep, for at most 120 seconds. The final call gives the result even when the deadline ran
// out.
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

TEST_F(TrackCells, CoverCellsFromTheCacheOrAskedForOnce)
{
    QTemporaryDir pictures;
    const QString cachedPath = QStringLiteral("/m/cached.mp3");
    // A 100x20 red image is put in the cache under the first track's path at the table's cover
    // size, so row 0 is a cache hit.
    QImage red(100, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    dj::CoverImageManager::getInstance()->addImage(cachedPath, SearchTableModel::CoverSize, red, false);
    const QImage cached = dj::CoverImageManager::getInstance()->getImage(cachedPath, SearchTableModel::CoverSize);
    ASSERT_FALSE(cached.isNull());

    // A picture file named by the Coverimage column, not cached yet.
    const QString coverFile = pictures.filePath(QStringLiteral("blue.png"));
    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(coverFile));
    const QString missPath = QStringLiteral("/m/miss.mp3");
    show({knownTrack(cachedPath), knownTrack(QStringLiteral("/m/other.mp3")),
          knownTrack(missPath, {{COLUMN_coverimage, coverFile}})});

    // A hit gives a painter built directly from the cached image.
    const QVariant hit = model->index(0, COLUMN_coverimage).data();
    ASSERT_EQ(hit.metaType(), QMetaType::fromType<TrackItemPainter>());
    EXPECT_EQ(hit.value<TrackItemPainter>(), TrackItemPainter(cached));
    // Before the table asks, the third track's cover is not in the cache.
    EXPECT_EQ(dj::CoverImageManager::getInstance()->getImage(QString(), missPath, SearchTableModel::CoverSize),
              QImage());
    EXPECT_EQ(library()->coverThread(), nullptr);  // a hit asks for nothing

    // Both spies are attached before the miss is asked for, so the answer cannot be missed.
    QSignalSpy answers(library(), &HPlaylistDatabase::updateCoverForTrack);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // A miss gives nothing at once and starts the library's cover thread, which reads the picture
    // named in the Coverimage column.
    EXPECT_FALSE(model->index(2, COLUMN_coverimage).data(Qt::EditRole).isValid());
    ASSERT_NE(library()->coverThread(), nullptr);
    // Waits for the model to announce the fetched cover.
    ASSERT_TRUE(waitFor([&] { return !changed.isEmpty(); }));
    // There is exactly one answer, for the miss; row 1 (/m/other.mp3) is never asked for. The
    // answer carries the track path, the size 100x20 and row 2.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0][0].toString(), missPath);
    EXPECT_EQ(answers[0][1].toSize(), QSize(100, 20));
    EXPECT_EQ(answers[0][2], QVariant(2));
    // Only the missed cell is announced, as a one-cell range.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(2, COLUMN_coverimage));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(2, COLUMN_coverimage));

    // After the answer, the cell shows the picture now cached under the picture file and track
    // path, and its centre pixel is the blue of the saved file.
    const QVariant fetched = model->index(2, COLUMN_coverimage).data();
    ASSERT_EQ(fetched.metaType(), QMetaType::fromType<TrackItemPainter>());
    const QImage picture = fetched.value<TrackItemPainter>().picture();
    EXPECT_EQ(picture,
              dj::CoverImageManager::getInstance()->getImage(coverFile, missPath, SearchTableModel::CoverSize));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::blue));
}

TEST_F(TrackCells, StatusTextCountsTheShownTracksAndTheirLength)
{
    // An empty table gives no status text.
    EXPECT_EQ(model->GetTotalTimeString(), QString());
    struct Case {
        QStringList lengths;
        QString text;
    };
    // Lengths are truncated per track before summing. In the second case, 200 + 10 × 225 + 257 =
    // 2707 seconds, the same 45:07 as the first case; untruncated 225.9 values would give 2716.
    // 3600 + 5 gives 1:00:05. Empty, zero and non-numeric lengths, the pair -20 and 10, and an
    // empty table all expect no text.
    const Case cases[] = {
        {{"2707"}, "1 songs, 45:07"},
        {{"200", "225.9", "225.9", "225.9", "225.9", "225.9", "225.9", "225.9", "225.9", "225.9", "225.9", "257"},
         "12 songs, 45:07"},
        {{"3600", "5.5"}, "2 songs, 1:00:05"},
        {{"", "0", "abc"}, ""},
        {{"-20", "10"}, ""},
        {{}, ""},
    };
    // Each case rebuilds the table from scratch, so neither counts nor lengths carry over from the
    // last case.
    for (const Case& c : cases) {
        TrackList list;
        for (const QString& length : c.lengths)
            list.append(knownTrack(QStringLiteral("/s/%1.mp3").arg(list.size()), {{COLUMN_length, length}}));
        show(list);
        EXPECT_EQ(model->GetTotalTimeString(), c.text) << c.lengths.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace search_table_model_cells_test
