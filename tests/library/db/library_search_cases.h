/*
 * Supplies the data for table-driven search checks. kRows holds twelve tracks as UTF-8 texts,
 * trackOf turns one row into a track with its twelve columns set, and searchCases lists each
 * search text with a field mask, the titles it must find and the sum of their lengths. Titles are
 * unique, so a case names its expected tracks by title alone. Totals are whole seconds, with each
 * length counted by its integer part, so both 10.6 lengths add 10.
 */
#pragma once
// The library search's fixture: twelve tracks whose texts are the edge
// cases of the search over the fields of a mask, and the table of searches
// with the tracks (by title) and the length total each should find.
#include "library/db/track/track.h"
#include "library/db/track_search.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <initializer_list>
#include <vector>

namespace library_db_test::search_cases {

using namespace dj::dbase;

// One fixture track, every field as a UTF-8 C string; an empty string stands for an empty field.
// Odd values such as "fast", "1e30", "-1" and "1999 " are deliberate edge cases.
struct Row {
    const char* id;  // the title, unique in the fixture
    const char* artist;
    const char* album;
    const char* genre;
    const char* comment;
    const char* albumArtist;
    const char* year;
    const char* bpm;
    const char* key;
    const char* trackNumber;
    const char* length;
    // Only the file-name part counts for SEARCHBY_file_name: the folder "Night Drive" in the first
    // row is not matched by "night" or "drive".
    const char* path;
};

// Twelve tracks; the texts are the edge cases of the search.
inline const Row kRows[] = {
    {"Intro", "Nina Kraviz", "Trip", "Techno", "", "", "1999", "128", "13", "5", "100",
     "/music/Night Drive/01 Intro.mp3"},
    {"Night Song", "Night Club", "Nocturne", "House", "", "", "1984", "128.99", "1", "", "200",
     "/music/b/Night Song.mp3"},
    {"Über Groove", "Röyksopp", "Melody", "Hard Rock", "", "", "2005", "127.99", "23", "12", "300",
     "/music/c/uber.mp3"},
    {"Fever", "The Band", "Stage", "Rockabilly", "", "", "1999 ", "129", "0", "7", "50", "/music/d/fever.flac"},
    {"Echo", "The Band and Friends", "Live", "Rock", "", "", "", "", "", "0", "10.6", "/music/e/echo.mp3"},
    {"Pulse", "the band", "Live", "rock", "", "", "2010", "fast", "24", "abc", "10.6", "/music/f/pulse.mp3"},
    {"Señal", "Solomun", "Sol", "Deep House", "night mix", "", "19", "128.5", "-1", "3", "60", "/music/g/senal.mp3"},
    {"Light", "Carl Cox", "Dark NIGHT", "Techno", "", "Various", "2020", "140", "2", "1", "1", "/music/h/light.mp3"},
    {"Rain", "Amélie Lens", "Weather", "Techno", "", "Nightmares", "2001", "132", "14", "2", "2", "/music/i/rain.mp3"},
    {"Drive", "Daft Punk", "Cars", "Disco", "", "", "1997", "0", "12", "9", "3", "/music/j/NIGHTCALL.mp3"},
    {"Ø", "Sigur Rós", "()", "Ambient", "", "", "2000", "1e30", "4", "10", "4", "/music/k/o.mp3"},
    {"Dance", "Beyoncé", "Moves", "", "", "", "1990", "95", "12.0", "11", "5", "/music/l/dance.mp3"},
};

// Builds a track from a row by setting the twelve columns at once; every text goes through
// QString::fromUtf8, so names such as "Señal" and "Ø" keep their non-ASCII letters.
inline TrackPtr trackOf(const Row& row)
{
    auto track = TrackPtr::create(true);
    track->setColumns({{COLUMN_title, QString::fromUtf8(row.id)},
                       {COLUMN_artist, QString::fromUtf8(row.artist)},
                       {COLUMN_album, QString::fromUtf8(row.album)},
                       {COLUMN_genre, QString::fromUtf8(row.genre)},
                       {COLUMN_comment, QString::fromUtf8(row.comment)},
                       {COLUMN_album_artist, QString::fromUtf8(row.albumArtist)},
                       {COLUMN_year, QString::fromUtf8(row.year)},
                       {COLUMN_bpm, QString::fromUtf8(row.bpm)},
                       {COLUMN_key, QString::fromUtf8(row.key)},
                       {COLUMN_tracknumber, QString::fromUtf8(row.trackNumber)},
                       {COLUMN_length, QString::fromUtf8(row.length)},
                       {COLUMN_absolute_path, QString::fromUtf8(row.path)}});
    return track;
}

// Turns a list of UTF-8 titles into a set; duplicate titles would collapse into one entry.
inline QSet<QString> setOf(std::initializer_list<const char*> ids)
{
    QSet<QString> set;
    for (const char* id : ids)
        set.insert(QString::fromUtf8(id));
    return set;
}

// One search: the text, a bit mask of SEARCHBY_ fields (0 searches none), the titles expected and
// the sum of their lengths.
struct SearchCase {
    const char* text;
    int mask;
    QSet<QString> expected;  // titles
    int total;               // whole seconds
};

inline std::vector<SearchCase> searchCases()
{
    // Every title in kRows; the empty text over the title field is expected to find all of them.
    const QSet<QString> all = setOf({"Intro", "Night Song", "Über Groove", "Fever", "Echo", "Pulse", "Señal", "Light",
                                     "Rain", "Drive", "Ø", "Dance"});
    // Each total sums the whole-second lengths of the expected titles. "night" over the eleven
    // fields (0x7FF) finds Night Song 200, Señal 60, Light 1, Rain 2 and Drive 3, 266 in all.
    // "128" and "128.9" both find 128, 128.99 and 128.5 (100 + 200 + 60 = 360) but not 127.99. For
    // track numbers, "0" finds the empty, "0" and "abc" entries (200 + 10 + 10 = 220).
    return {
        {"night", 0, {}, 0},
        {"", SEARCHBY_title, all, 745},  // 10.6 counts 10 twice
        {"", SEARCHBY_bpm, {}, 0},
        {"night", SEARCHBY_title | SEARCHBY_artist, setOf({"Night Song"}), 200},
        {"night", 0x7FF, setOf({"Night Song", "Señal", "Light", "Rain", "Drive"}), 266},
        // the file name, not the folder "Night Drive"
        {"night", SEARCHBY_file_name, setOf({"Night Song", "Drive"}), 203},
        {"drive", SEARCHBY_file_name, {}, 0},
        {"INTRO.MP3", SEARCHBY_file_name, setOf({"Intro"}), 100},
        {"128", SEARCHBY_bpm, setOf({"Intro", "Night Song", "Señal"}), 360},
        {"128.9", SEARCHBY_bpm, setOf({"Intro", "Night Song", "Señal"}), 360},
        {"fast", SEARCHBY_bpm, {}, 0},
        {"1e30", SEARCHBY_bpm, setOf({"Ø"}), 4},
        {"05", SEARCHBY_track_number, setOf({"Intro"}), 100},
        {"0", SEARCHBY_track_number, setOf({"Night Song", "Echo", "Pulse"}), 220},
        {"x", SEARCHBY_track_number, {}, 0},
        {"min", SEARCHBY_key, setOf({"Intro", "Über Groove", "Rain", "Drive"}), 405},
        {"a#", SEARCHBY_key, setOf({"Intro", "Night Song"}), 300},
        {"g# min", SEARCHBY_key, setOf({"Über Groove"}), 300},
        // empty, 24, -1 and "12.0" are no keys
        {"", SEARCHBY_key, setOf({"Intro", "Night Song", "Über Groove", "Fever", "Light", "Rain", "Drive", "Ø"}), 660},
        {"19", SEARCHBY_year, setOf({"Intro", "Night Song", "Fever", "Señal", "Drive", "Dance"}), 418},
        {" 1999", SEARCHBY_year, {}, 0},
        {"über", SEARCHBY_title, setOf({"Über Groove"}), 300},
        {"SEÑAL", SEARCHBY_title, setOf({"Señal"}), 60},
        {"nightmares", SEARCHBY_album_artist, setOf({"Rain"}), 2},
        {"NIGHT MIX", SEARCHBY_comment, setOf({"Señal"}), 60},
        {"night", SEARCHBY_album, setOf({"Light"}), 1},
        {"rock", SEARCHBY_genre, setOf({"Über Groove", "Fever", "Echo", "Pulse"}), 370},
        {"rós", SEARCHBY_artist, setOf({"Ø"}), 4},
        {"night", 0x800 | 0x1000, {}, 0},  // bits beyond the eleven fields
    };
}

}  // namespace library_db_test::search_cases
