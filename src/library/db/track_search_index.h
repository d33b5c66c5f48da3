#pragma once
// A case-folded copy of the searched fields of a track list, in the list's
// order, that answers TrackSearch for every track of the list with one scan
// of contiguous texts instead of a locked look at each record. It follows
// the records' edits: a refresh re-reads only the records whose column
// texts changed since the index last read them (Track::columnsRevision).
#include "library/db/track/track.h"

#include <QtCore/QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace dj::dbase {

class TrackSearch;

class TrackSearchIndex {
public:
    // Whether the index is of exactly `tracks` (the same records in the same
    // order), read from the list data without touching the records.
    bool holds(const TrackList& tracks) const;
    // Indexes `tracks` in their order; null entries never match. Stops when
    // `stop` is set, and then answers false and holds no list.
    bool build(const TrackList& tracks, const std::atomic<bool>* stop = nullptr);
    // Re-reads the records whose column texts changed since they were read.
    void refresh();
    // Builds the index for `tracks` unless it holds them, then refreshes it.
    void follow(const TrackList& tracks);

    const TrackList& tracks() const { return m_tracks; }
    // The rows whose tracks TrackSearch(text, mask) matches, in their order.
    // False, with `rows` untouched, for a text the folded copy cannot answer
    // exactly (one with UTF-16 surrogates): walk the records instead.
    bool search(const QString& text, int mask, std::vector<int>* rows) const;
    // The row's Length as lengthFloat reads it.
    float lengthSeconds(int row) const { return m_numbers[static_cast<std::size_t>(row)].length; }
    // Bytes the index holds per track besides the folded texts themselves.
    static constexpr std::size_t bytesPerTrackBesideTexts();

    // The searched text fields (the Year is matched at the start).
    enum TextField { Title, Artist, FileName, Album, Genre, Year, Comment, AlbumArtist, TextFieldCount };

private:
    // One field of every row: the folded texts one after another, row r at
    // [starts[r], starts[r + 1]).
    struct FieldTexts {
        std::vector<char16_t> chars;
        std::vector<quint32> starts;
        std::u16string_view row(std::size_t r) const
        {
            return {chars.data() + starts[r], std::size_t(starts[r + 1] - starts[r])};
        }
    };
    // The number fields of a row as the search reads them.
    struct RowNumbers {
        float bpm = 0.0f;
        float length = 0.0f;
        qint32 trackNumber = 0;
        qint32 key = -1;
        bool present = false;  // a record, not a null entry
        bool yearNull = false;  // a null Year starts with no text but a null one
    };
    // One record's searched columns read in one locked step.
    struct RowRead {
        std::array<QString, TextFieldCount> texts;
        RowNumbers numbers;
        quint32 revision = 0;
    };

    static RowRead readRow(const TrackPtr& track);
    void appendRow(const RowRead& row);
    // Appends the rows [from, to) of `tracks`; false when `stop` was set.
    bool appendRows(const TrackList& tracks, qsizetype from, qsizetype to, const std::atomic<bool>* stop);
    // Appends the rows of an index of the following part of the list.
    void appendIndex(const TrackSearchIndex& part);
    // No rows: every field's texts empty.
    void clearRows();
    static void replaceRows(FieldTexts& field, std::size_t f,
                            const std::vector<std::pair<std::size_t, RowRead>>& changed);
    void markTexts(const TrackSearch& search, std::u16string_view needle, std::vector<char>& hits) const;
    void markEmptyText(const TrackSearch& search, std::vector<char>& hits) const;

    TrackList m_tracks;
    std::array<FieldTexts, TextFieldCount> m_fields;
    std::vector<RowNumbers> m_numbers;
    std::vector<quint32> m_revisions;
    quint64 m_seenEdits = 0;
};

constexpr std::size_t TrackSearchIndex::bytesPerTrackBesideTexts()
{
    return sizeof(TrackPtr) + TextFieldCount * sizeof(quint32) + sizeof(RowNumbers) + sizeof(quint32);
}

// Whether `a` and `b` hold the same records in the same order.
bool sameTracks(const TrackList& a, const TrackList& b);

// Appends `text` folded as QString's case-insensitive comparisons fold it:
// each code point (a surrogate pair as one) by QChar::toCaseFolded, a lone
// surrogate as it is.
void appendCaseFolded(std::vector<char16_t>& out, QStringView text);

}  // namespace dj::dbase
