/*
 * Keeps a column store of a track list for fast searches: for each of the eight text fields one
 * flat buffer of case-folded UTF-16 units with row start offsets (starts has one entry more than
 * there are rows, starts[0] is 0), and per row its numbers and column revision. build() reads the
 * whole list, in parallel parts when it is long; refresh() rereads only rows whose revision moved
 * once the global edit counter has changed; follow() chooses between the two. search() folds the
 * text, scans each masked field's buffer in one pass, then tries the number fields on rows with no
 * text hit.
 */
#include "library/db/track_search_index.h"

#include "library/db/track_search.h"

#include <QtCore/QChar>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dj::dbase {

namespace {

// The columns read for each text field, in the order of TextField.
constexpr std::array<int, TrackSearchIndex::TextFieldCount> kFieldColumns = {
    COLUMN_title, COLUMN_artist,  COLUMN_absolute_path, COLUMN_album,
    COLUMN_genre, COLUMN_year,    COLUMN_comment,       COLUMN_album_artist};
// The mask bit of each text field.
constexpr std::array<int, TrackSearchIndex::TextFieldCount> kFieldBits = {
    SEARCHBY_title, SEARCHBY_artist, SEARCHBY_file_name, SEARCHBY_album,
    SEARCHBY_genre, SEARCHBY_year,   SEARCHBY_comment,   SEARCHBY_album_artist};

// Every field but BPM, track number and key, which are tested on RowNumbers instead.
constexpr int kTextBits = SEARCHBY_title | SEARCHBY_artist | SEARCHBY_file_name | SEARCHBY_album | SEARCHBY_genre |
                          SEARCHBY_year | SEARCHBY_comment | SEARCHBY_album_artist;

// Used to refuse needles with surrogate units; search() then reports false.
bool hasSurrogates(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return QChar::isSurrogate(c); });
}

// The first place at or after `from` in `hay` where `c` stands, or `end`.
const char16_t* findUnit(const char16_t* from, const char16_t* end, char16_t c)
{
#if defined(__SSE2__)
    // Eight units per step: movemask gives two bits per equal unit, so a match at unit 3 sets bits
    // 6 and 7, ctz gives 6, halved to 3.
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    while (end - from >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int bits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted));
        if (bits != 0)
            return from + __builtin_ctz(unsigned(bits)) / 2;
        from += 8;
    }
#endif
    // The last fewer-than-eight units, or every unit without SSE2.
    while (from != end && *from != c)
        ++from;
    return from;
}

// The first place at or after `from` where `needle` (not empty) starts, or
// `end`.
const char16_t* findText(const char16_t* from, const char16_t* end, std::u16string_view needle)
{
    // Units after the first; only these need the memcmp once the first unit is found.
    const std::size_t rest = needle.size() - 1;
    if (std::size_t(end - from) <= rest)
        return end;
    // A start at or after `last` would leave too few units for the needle before `end`.
    const char16_t* last = end - rest;  // one past the last possible start
    while (from != last) {
        // Passing `last` as the end also keeps the memcmp below within the buffer.
        from = findUnit(from, last, needle.front());
        if (from == last)
            break;
        if (std::memcmp(from + 1, needle.data() + 1, rest * sizeof(char16_t)) == 0)
            return from;
        ++from;
    }
    return end;
}

}  // namespace

void appendCaseFolded(std::vector<char16_t>& out, QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        // ASCII fast path: only A to Z change, by adding 32.
        if (c < 0x80) {
            out.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, units[i + 1]));
            out.push_back(QChar::highSurrogate(folded));
            out.push_back(QChar::lowSurrogate(folded));
            ++i;
        } else {
            // A single BMP unit, or a lone surrogate, folded on its own.
            out.push_back(char16_t(QChar::toCaseFolded(char32_t(c))));
        }
    }
}

bool sameTracks(const TrackList& a, const TrackList& b)
{
    if (a.size() != b.size())
        return false;
    // Same size, and either sharing one buffer or holding equal pointers in order.
    return a.constData() == b.constData() || std::equal(a.cbegin(), a.cend(), b.cbegin());
}

bool TrackSearchIndex::holds(const TrackList& tracks) const { return sameTracks(tracks, m_tracks); }

TrackSearchIndex::RowRead TrackSearchIndex::readRow(const TrackPtr& track)
{
    RowRead row;
    // A null track leaves the row as constructed; present is only set true inside the lambda, so
    // search() skips such rows.
    if (!track)
        return row;
    track->readLocked([&row, &track](const TrackColumns& columns, bool, bool) {
        for (std::size_t f = 0; f < kFieldColumns.size(); ++f)
            row.texts[f] = columns[static_cast<std::size_t>(kFieldColumns[f])];
        row.numbers.bpm = columns[COLUMN_bpm].toFloat();
        row.numbers.length = lengthFloat(columns[COLUMN_length]);
        row.numbers.trackNumber = columns[COLUMN_tracknumber].toInt();
        row.numbers.key = keyOfText(columns[COLUMN_key]);
        row.numbers.present = true;
        // Kept because an empty Year search depends on whether the Year is null, which the folded
        // text cannot tell.
        row.numbers.yearNull = columns[COLUMN_year].isNull();
        // Read in the same locked step as the texts, so texts and revision describe one state.
        row.revision = track->columnsRevision();
    });
    return row;
}

void TrackSearchIndex::appendRow(const RowRead& row)
{
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        FieldTexts& field = m_fields[f];
        const QString& text = row.texts[f];
        // The FileName field stores only the path's last element, matching SEARCHBY_file_name.
        appendCaseFolded(field.chars, f == FileName ? fileNameOf(text) : QStringView(text));
        // Row r of the field spans chars[starts[r]] up to chars[starts[r + 1]].
        field.starts.push_back(quint32(field.chars.size()));
    }
    m_numbers.push_back(row.numbers);
    m_revisions.push_back(row.revision);
}

bool TrackSearchIndex::appendRows(const TrackList& tracks, qsizetype from, qsizetype to,
                                  const std::atomic<bool>* stop)
{
    // The stop flag is read at rows from, from+512, from+1024 and so on; a stop returns false with
    // the rows read so far.
    constexpr qsizetype kRowsBetweenStopTests = 512;
    m_numbers.reserve(m_numbers.size() + std::size_t(to - from));
    m_revisions.reserve(m_revisions.size() + std::size_t(to - from));
    for (qsizetype r = from; r < to; ++r) {
        if (stop && (r - from) % kRowsBetweenStopTests == 0 && stop->load(std::memory_order_relaxed))
            return false;
        appendRow(readRow(tracks.at(r)));
    }
    return true;
}

void TrackSearchIndex::appendIndex(const TrackSearchIndex& part)
{
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        FieldTexts& field = m_fields[f];
        const FieldTexts& more = part.m_fields[f];
        const auto at = quint32(field.chars.size());
        field.chars.insert(field.chars.end(), more.chars.begin(), more.chars.end());
        // The part's leading 0 is skipped and its other offsets shifted: with 10 units here and
        // part starts {0,3,7}, 13 and 17 are appended.
        field.starts.reserve(field.starts.size() + more.starts.size() - 1);
        for (std::size_t r = 1; r < more.starts.size(); ++r)
            field.starts.push_back(at + more.starts[r]);
    }
    m_numbers.insert(m_numbers.end(), part.m_numbers.begin(), part.m_numbers.end());
    m_revisions.insert(m_revisions.end(), part.m_revisions.begin(), part.m_revisions.end());
}

void TrackSearchIndex::clearRows()
{
    for (FieldTexts& field : m_fields) {
        field.chars.clear();
        // A single 0: zero rows, and the start offset the first appended row needs.
        field.starts.assign(1, 0);
    }
    m_numbers.clear();
    m_revisions.clear();
}

// A long list is read in parts on several threads: the reads wait mostly
// for memory, so the parts overlap their waits. Where no thread can be
// started, the part is read here.
bool TrackSearchIndex::build(const TrackList& tracks, const std::atomic<bool>* stop)
{
    constexpr qsizetype kRowsPerPart = 8192;
    constexpr unsigned kMostParts = 4;
    // Taken before reading, so an edit made during the build changes the counter and the next
    // refresh() looks at every row.
    m_seenEdits = Track::columnEdits();  // before any row is read
    m_tracks = TrackList();
    clearRows();
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    // 20000 tracks give 2 parts, 100000 give 12 clamped to at most 4 and the core count, and under
    // 8192 give 1.
    const auto parts =
        std::size_t(std::clamp<qsizetype>(tracks.size() / kRowsPerPart, 1, qsizetype(std::min(kMostParts, cores))));
    // Part p reads from bound(p) to bound(p + 1); 20000 tracks in 2 parts split at 10000.
    const auto bound = [&tracks, parts](std::size_t part) { return tracks.size() * qsizetype(part) / qsizetype(parts); };
    std::vector<TrackSearchIndex> built(parts);
    std::vector<char> done(parts, 0);
    std::vector<std::thread> threads;
    for (std::size_t p = 1; p < parts; ++p) {
        // Gives the part the leading 0 that appendRow and appendIndex rely on.
        built[p].clearRows();
        // Each thread writes only its own done[p] and built[p]; p is captured by value.
        const auto read = [&, p] { done[p] = char(built[p].appendRows(tracks, bound(p), bound(p + 1), stop)); };
        try {
            threads.emplace_back(read);
        } catch (const std::system_error&) {
            read();
        }
    }
    // This thread reads part 0 straight into this index while the others run.
    bool complete = appendRows(tracks, 0, bound(1), stop);
    for (std::thread& thread : threads)
        thread.join();
    // Parts are appended in list order and the first incomplete one ends the merge, so row numbers
    // match list positions.
    for (std::size_t p = 1; p < parts && complete; ++p) {
        complete = done[p] != 0;
        if (complete)
            appendIndex(built[p]);
    }
    if (!complete) {
        // m_tracks was already emptied above, so the next follow() builds again.
        clearRows();  // holds no list and no rows
        return false;
    }
    m_tracks = tracks;
    return true;
}

void TrackSearchIndex::refresh()
{
    const quint64 edits = Track::columnEdits();
    // No column of any track changed since the last look: nothing to reread.
    if (edits == m_seenEdits)
        return;
    m_seenEdits = edits;
    std::vector<std::pair<std::size_t, RowRead>> changed;
    // Every changed row is read before any stored value is replaced.
    for (std::size_t r = 0; r < m_revisions.size(); ++r) {
        const TrackPtr& track = m_tracks.at(qsizetype(r));
        if (track && track->columnsRevision() != m_revisions[r])
            changed.emplace_back(r, readRow(track));
    }
    for (const auto& [r, row] : changed) {
        m_numbers[r] = row.numbers;
        m_revisions[r] = row.revision;
    }
    for (std::size_t f = 0; f < m_fields.size(); ++f)
        replaceRows(m_fields[f], f, changed);
}

// The field's changed rows folded anew; when any differs, the texts again:
// the runs of unchanged rows copied whole, the changed rows in between.
void TrackSearchIndex::replaceRows(FieldTexts& field, std::size_t f,
                                   const std::vector<std::pair<std::size_t, RowRead>>& changed)
{
    std::vector<std::vector<char16_t>> folded(changed.size());
    bool differs = false;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const QString& text = changed[i].second.texts[f];
        appendCaseFolded(folded[i], f == FileName ? fileNameOf(text) : QStringView(text));
        // A field's texts are rebuilt only when some changed row's folded text really differs.
        differs = differs || field.row(changed[i].first) != std::u16string_view(folded[i].data(), folded[i].size());
    }
    if (!differs)
        return;
    FieldTexts next;
    next.chars.reserve(field.chars.size());
    next.starts.reserve(field.starts.size());
    next.starts.push_back(0);
    // Copies rows from..to-1 whole and rebases their end offsets; rows 2..4 with starts 5,8,12
    // land at the current end with offsets shifted by it.
    const auto copyRows = [&field, &next](std::size_t from, std::size_t to) {
        const std::size_t at = next.chars.size();
        next.chars.insert(next.chars.end(), field.chars.begin() + field.starts[from],
                          field.chars.begin() + field.starts[to]);
        for (std::size_t r = from + 1; r <= to; ++r)
            next.starts.push_back(quint32(at + (field.starts[r] - field.starts[from])));
    };
    std::size_t row = 0;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        copyRows(row, changed[i].first);
        next.chars.insert(next.chars.end(), folded[i].begin(), folded[i].end());
        next.starts.push_back(quint32(next.chars.size()));
        row = changed[i].first + 1;
    }
    // The run after the last changed row, up to the last row.
    copyRows(row, field.starts.size() - 1);
    field = std::move(next);
}

void TrackSearchIndex::follow(const TrackList& tracks)
{
    // The same list in the same order is refreshed in place; any other list is read from scratch.
    if (holds(tracks))
        refresh();
    else
        build(tracks);
}

// Every text contains the empty text, and starts with it unless the text is
// null and the empty text is not.
void TrackSearchIndex::markEmptyText(const TrackSearch& search, std::vector<char>& hits) const
{
    // With any text field but Year in the mask every row matches; with only number fields neither
    // branch marks anything.
    if (search.mask() & (kTextBits & ~SEARCHBY_year)) {
        std::fill(hits.begin(), hits.end(), char(1));
    } else if (search.mask() & SEARCHBY_year) {
        for (std::size_t r = 0; r < hits.size(); ++r)
            hits[r] = char(!m_numbers[r].yearNull || search.text().isNull());
    }
}

void TrackSearchIndex::markTexts(const TrackSearch& search, std::u16string_view needle, std::vector<char>& hits) const
{
    if (needle.empty()) {
        markEmptyText(search, hits);
        return;
    }
    const std::size_t rows = hits.size();
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        if (!(search.mask() & kFieldBits[f]))
            continue;
        const FieldTexts& field = m_fields[f];
        // Year is a prefix test, row by row, not a search through the buffer.
        if (f == Year) {
            for (std::size_t r = 0; r < rows; ++r) {
                const std::u16string_view text = field.row(r);
                hits[r] |= char(text.size() >= needle.size() && text.substr(0, needle.size()) == needle);
            }
            continue;
        }
        const char16_t* begin = field.chars.data();
        const char16_t* end = begin + field.chars.size();
        const char16_t* from = begin;
        std::size_t r = 0;
        while (true) {
            // The search runs over the whole buffer, so a found place may cross from one row into
            // the next.
            const char16_t* found = findText(from, end, needle);
            if (found == end)
                break;
            const auto at = quint32(found - begin);
            // r only moves forward, because each search starts after the previous find.
            while (field.starts[r + 1] <= at)
                ++r;
            // Only a place wholly inside one row counts; a place crossing a row end retries one
            // unit further on.
            if (at + needle.size() <= field.starts[r + 1]) {
                hits[r] = 1;
                from = begin + field.starts[r + 1];  // the row's other places change nothing
            } else {
                from = found + 1;
            }
        }
    }
}

bool TrackSearchIndex::search(const QString& text, int mask, std::vector<int>* rows) const
{
    std::vector<char16_t> folded;
    appendCaseFolded(folded, text);
    const std::u16string_view needle(folded.data(), folded.size());
    // Returns false with `rows` untouched.
    if (hasSurrogates(needle))
        return false;
    // Gives the masked mask and the number tests, read from the unfolded text.
    const TrackSearch search(text, mask);
    std::vector<char> hits(m_numbers.size(), 0);
    markTexts(search, needle, hits);
    const int numberBits = search.mask() & (SEARCHBY_bpm | SEARCHBY_track_number | SEARCHBY_key);
    for (std::size_t r = 0; r < hits.size(); ++r) {
        const RowNumbers& numbers = m_numbers[r];
        // Rows of null tracks never match, even where the empty text marked them.
        if (!numbers.present)
            continue;
        // The number tests run only for rows the texts left unmatched.
        if (!hits[r] && numberBits) {
            hits[r] = char(((numberBits & SEARCHBY_bpm) && search.bpmMatches(numbers.bpm)) ||
                           ((numberBits & SEARCHBY_track_number) && search.numberMatches(numbers.trackNumber)) ||
                           ((numberBits & SEARCHBY_key) && search.keyMatches(numbers.key)));
        }
        // Matches are appended in ascending row order to whatever `rows` already holds.
        if (hits[r])
            rows->push_back(int(r));
    }
    return true;
}

}  // namespace dj::dbase
