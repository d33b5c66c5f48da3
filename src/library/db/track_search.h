#pragma once
// The test of one track against a search text over chosen fields, shared by
// the library's search (HPlaylistDatabase::SearchTrack) and the track
// table's own search, and the running length total of a track list.
#include "library/db/track/column_numbers.h"
#include "library/db/track/track.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cmath>

namespace dj::dbase {

using TrackColumns = std::array<QString, ColumnCount>;

// The bits of the search mask, in the order of searchOptionsKeyNames.
enum SearchField : int {
    SEARCHBY_title = 0x001,
    SEARCHBY_artist = 0x002,
    SEARCHBY_file_name = 0x004,  // the last element of the Absolute Path
    SEARCHBY_album = 0x008,
    SEARCHBY_genre = 0x010,
    SEARCHBY_year = 0x020,  // the Year starts with the text
    SEARCHBY_bpm = 0x040,   // the text's value and the BPM, both truncated, are equal
    SEARCHBY_comment = 0x080,
    SEARCHBY_album_artist = 0x100,
    SEARCHBY_track_number = 0x200,  // the text is the track number, base 10
    SEARCHBY_key = 0x400,           // the key's name (dj::key_name) contains the text
};
inline constexpr int SearchFieldCount = 11;

// One search: the text, taken as it is (no trimming, no splitting), and the
// mask of fields. The text fields match when they contain the text (the Year
// when it starts with it), ignoring case as QString does with
// Qt::CaseInsensitive, whatever the locale.
class TrackSearch {
public:
    TrackSearch(const QString& text, int mask);

    // Whether a track's 28 column texts match: the fields of the mask are
    // tried in bit order and the first that matches decides.
    bool matches(const TrackColumns& columns) const;
    // The same on the track's own texts, in one locked step (readLocked).
    bool matches(const Track& track) const;
    // The same, and for a match the track's Length text read in the same
    // step into `length`.
    bool matches(const Track& track, QString* length) const;

    const QString& text() const { return m_text; }
    int mask() const { return m_mask; }
    // The number tests on a track's values as the fields read them: the Bpm
    // as QString::toFloat reads it, the track number as QString::toInt
    // (0 when it is not one), the key as keyOfText gives it.
    bool bpmMatches(float bpm) const { return m_hasBpm && std::trunc(double(bpm)) == m_bpm; }
    bool numberMatches(int number) const { return m_hasNumber && number == m_number; }
    bool keyMatches(int key) const { return key >= 0 && key < KeyCount && m_keys[static_cast<std::size_t>(key)]; }

private:
    bool fieldMatches(int bit, const TrackColumns& columns) const;

    QString m_text;
    int m_mask;
    bool m_hasBpm = false;  // the text is a number
    double m_bpm = 0.0;     // its value truncated toward zero
    bool m_hasNumber = false;
    int m_number = 0;
    std::array<bool, KeyCount> m_keys{};  // keys whose name contains the text
};

// The running length total after one more track: `total` plus the Length
// text read as a float, added in double precision and truncated toward zero.
// A Length that is not a finite number adds nothing; the total stays within
// the range of int.
int addTrackLength(int total, const QString& lengthText);
// The last element of a path with "/" separators (the file name field).
QStringView fileNameOf(const QString& path);
// A Key text as the key search reads it: its whole number, -1 when it is
// not one.
int keyOfText(const QString& text);
// The same step with the Length already read.
int addTrackSeconds(int total, float seconds);

}  // namespace dj::dbase
