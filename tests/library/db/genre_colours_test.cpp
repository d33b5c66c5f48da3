// The library's genre colour map as the browser settings page uses it: the
// colour rule on its own, replacing the whole map, recolouring it from the
// tracks' genres, and the file the last LoadDatabase named.
#include "library/db/library_db_test_support.h"
#include "library/db/table_track.h"

namespace library_db_test {
namespace {

TEST_F(LibraryDatabase, TheGenreMapIsReplacedAndRecolouredFromTheTracks)
{
    EXPECT_EQ(HPlaylistDatabase::genreColorFor(QStringLiteral("House")), QColor(0x95, 0x6c, 0x4f));
    library()->SetGenreColor(QStringLiteral("Dub"));
    EXPECT_EQ(library()->genreColors().value(QStringLiteral("Dub")),
              HPlaylistDatabase::genreColorFor(QStringLiteral("Dub")));

    const QMap<QString, QColor> given = {{QStringLiteral("Old"), QColor(1, 2, 3)},
                                         {QStringLiteral("House"), QColor(4, 5, 6)}};
    library()->setGenreColors(given);
    EXPECT_EQ(library()->genreColors(), given);
    library()->SetGenreColor(QStringLiteral("House"));  // has a colour: kept
    EXPECT_EQ(library()->genreColors(), given);

    tableTrack(QStringLiteral("/m/a.mp3"), {{dj::dbase::COLUMN_genre, QStringLiteral("House")}});
    tableTrack(QStringLiteral("/m/b.mp3"), {{dj::dbase::COLUMN_genre, QStringLiteral("Techno")}});
    tableTrack(QStringLiteral("/m/c.mp3"));  // no genre
    library()->recolorGenresFromTracks();
    const QMap<QString, QColor> expected = {
        {QStringLiteral("House"), HPlaylistDatabase::genreColorFor(QStringLiteral("House"))},
        {QStringLiteral("Techno"), HPlaylistDatabase::genreColorFor(QStringLiteral("Techno"))}};
    EXPECT_EQ(library()->genreColors(), expected);
}

TEST_F(LibraryDatabase, LoadDatabaseKeepsThePathItWasGiven)
{
    EXPECT_TRUE(library()->loadedDatabasePath().isEmpty());
    library()->LoadDatabase(mainFile());
    EXPECT_EQ(library()->loadedDatabasePath(), mainFile());
    library()->LoadDatabase(QStringLiteral("/nowhere/ORVANE.db"));
    EXPECT_EQ(library()->loadedDatabasePath(), QStringLiteral("/nowhere/ORVANE.db"));
}

} // namespace
} // namespace library_db_test
