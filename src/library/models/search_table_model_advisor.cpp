// The smart advisor of the track table: how well each track would mix after
// a reference track, and the best next track for a deck.
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>

namespace dj::dbase {

namespace {

// No listed track has been picked this often.
constexpr int kMostPicks = 100000;

// Bit k of entry r: key k mixes well after key r (the shared table of
// compatible keys, read once).
const std::array<std::uint32_t, KeyCount>& compatibleKeys()
{
    // The masks are built by this lambda on the first call and reused afterwards; entry r comes
    // from matching_keys[r], read as key numbers separated by spaces.
    static const std::array<std::uint32_t, KeyCount> masks = [] {
        std::array<std::uint32_t, KeyCount> result{};
        for (int reference = 0; reference < KeyCount; ++reference) {
            // SkipEmptyParts drops the empty pieces left by doubled or trailing spaces, so they
            // add no key.
            const QStringList parts = QString::fromLatin1(matching_keys[std::size_t(reference)])
                                          .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& part : parts) {
                const int key = part.toInt();
                // A key outside 0 to KeyCount - 1 sets no bit, so no shift or mask is made for it.
                if (key >= 0 && key < KeyCount)
                    result[std::size_t(reference)] |= std::uint32_t(1) << key;
            }
        }
        return result;
    }();
    return masks;
}

// The words of a genre: its runs of ASCII letters.
QStringList genreWords(const QString& genre)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one step past the end and treats that step as a space, so a word that ends the
    // genre is still closed and kept.
    for (qsizetype i = 0; i <= genre.size(); ++i) {
        const char16_t c = i < genre.size() ? genre.at(i).unicode() : u' ';
        // Only ASCII letters make words: digits, hyphens and accented letters split them, so
        // "Deep-House 2" gives "Deep" and "House".
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (letter && start < 0)
            start = i;
        else if (!letter && start >= 0) {
            words.append(genre.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}

// What a score needs of the reference track, read once for many tracks.
class MatchReference {
public:
    // BPM and key are parsed once here; text that is not a number reads as 0.
    MatchReference(const QString& bpm, const QString& genre, const QString& key)
        : m_bpm(bpm.toFloat()), m_genre(genre), m_words(genreWords(genre)), m_key(key.toInt())
    {
    }
    explicit MatchReference(const Track& reference)
        : MatchReference(reference.column(COLUMN_bpm), reference.column(COLUMN_genre), reference.column(COLUMN_key))
    {
    }

    // The score runs from 0 to 5: tempo gives 0 to 2, genre 0 or 1, key 0 to 2. A track with the
    // same BPM, genre and key scores 2 + 1 + 2 = 5, the top of the Match texts.
    int score(const QString& bpm, const QString& genre, const QString& key) const
    {
        return tempo(bpm.toFloat()) + (genre == m_genre || alike(genre) ? 1 : 0) + harmony(key.toInt());
    }
    int score(const Track& track) const
    {
        // The three columns are read inside one readLocked call rather than by three column()
        // calls.
        return track.readLocked([this](const auto& columns, bool, bool) {
            return score(columns[COLUMN_bpm], columns[COLUMN_genre], columns[COLUMN_key]);
        });
    }
    bool alike(const QString& genre) const
    {
        // A reference genre with no letter words, such as "808", is matched by containment of the
        // whole genre, ignoring case.
        if (m_words.isEmpty())
            return genre.contains(m_genre, Qt::CaseInsensitive);
        // One shared word is enough: "Deep House" is alike to "Tech House" because "House" occurs
        // in it.
        for (const QString& word : m_words) {
            if (genre.contains(word, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    int tempo(float bpm) const
    {
        // An exact match scores 2 before the zero check, so two tracks that both read 0 BPM still
        // score 2.
        if (bpm == m_bpm)
            return 2;
        // A reference of 0 BPM gets no partial credit, since its ±25% window would hold only 0.
        if (m_bpm == 0.0f)
            return 0;
        // The window is ±25% of the reference: for 128 BPM, 96 to 160 scores 1.
        return 0.75f * m_bpm <= bpm && bpm <= 1.25f * m_bpm ? 1 : 0;
    }
    int harmony(int key) const
    {
        if (key == m_key)
            return 2;
        // Both keys must be inside the table before it is indexed and shifted; an out-of-range key
        // scores only on exact equality.
        if (m_key < 0 || m_key >= KeyCount || key < 0 || key >= KeyCount)
            return 0;
        return (compatibleKeys()[std::size_t(m_key)] >> key) & 1u ? 1 : 0;
    }

    float m_bpm;
    QString m_genre;
    QStringList m_words;
    int m_key;
};

bool hasPath(const Track& track, const QString& path)
{
    return track.readLocked([&path](const auto& columns, bool, bool) { return columns[COLUMN_absolute_path] == path; });
}

}  // namespace

// Deck 2 stores its path in slot 1 and deck 1 in slot 0. An empty path still clears that deck's
// slot but leaves the shared reference and the Match column as they are.
void SearchTableModel::SmartAdvise(QString const& path, UIChannelIdEnum channel)
{
    if (channel == CHANNEL_deck2)
        m_deckReferencePaths[1] = path;
    else if (channel == CHANNEL_deck1)
        m_deckReferencePaths[0] = path;
    if (path.isEmpty())
        return;
    m_referencePath = path;
    // Match cells are not computed here; refreshMatch fills each one when it is next displayed.
    announceColumn(COLUMN_match);
}

int SearchTableModel::getMatchScore(TrackPtr track, TrackPtr reference) const
{
    if (!track || !reference)
        return 0;
    return MatchReference(*reference).score(*track);
}

// A reference made of the genre alone applies the same word rule as the Match score.
bool SearchTableModel::CompareGenres(QString referenceGenre, QString trackGenre) const
{
    return MatchReference(QString(), referenceGenre, QString()).alike(trackGenre);
}

void SearchTableModel::refreshMatch(const TrackPtr& track) const
{
    // Each track keeps the reference path its Match was computed for, so a score is recomputed
    // once per change of reference, not on every paint.
    if (m_referencePath.isEmpty() || track->matchReference() == m_referencePath)
        return;
    const TrackPtr reference = HPlaylistDatabase::getInstance()->m_allTracksValue(m_referencePath);
    // A reference not found in the library leaves the cell's old Match text.
    if (!reference)
        return;
    track->setColumn(COLUMN_match, QString::number(getMatchScore(track, reference)));
    track->setMatchReference(m_referencePath);
}

int SearchTableModel::getBestTrackForMix(UIChannelIdEnum channel)
{
    // Each deck is matched against the other deck's track: deck 2 reads slot 0 (deck 1's path),
    // deck 1 reads slot 1. Other channels, or an empty slot, use the shared reference.
    QString referencePath = channel == CHANNEL_deck2   ? m_deckReferencePaths[0]
                            : channel == CHANNEL_deck1 ? m_deckReferencePaths[1]
                                                       : m_referencePath;
    if (referencePath.isEmpty())
        referencePath = m_referencePath;
    const TrackList& tracks = shownList();
    if (tracks.isEmpty())
        return -1;
    // With no reference at all, the first row is returned.
    if (referencePath.isEmpty())
        return 0;

    // The tracks other than the reference that were picked least often, in
    // list order.
    int fewestPicks = kMostPicks;
    QList<TrackPtr> candidates;
    // Only the least-picked tracks other than the reference stay candidates, in list order: with
    // picks 3, 1, 1 the two tracks with 1 remain.
    for (const TrackPtr& track : tracks) {
        if (!track || hasPath(*track, referencePath))
            continue;
        const int picks = track->mixCount();
        if (picks < fewestPicks) {
            fewestPicks = picks;
            candidates.clear();
        }
        if (picks == fewestPicks)
            candidates.append(track);
    }
    // Only null rows or rows of the reference are shown.
    if (candidates.isEmpty())
        return -1;
    const TrackPtr reference = HPlaylistDatabase::getInstance()->m_allTracksValue(referencePath);
    if (!reference)
        return -1;
    if (reference->mixCount() <= fewestPicks)
        reference->raiseMixCount();

    const MatchReference facts(*reference);
    TrackPtr best = candidates.first();
    // bestScore starts at 0 and only a higher score replaces the best, so the earliest candidate
    // wins ties and wins when every score is 0.
    int bestScore = 0;
    for (const TrackPtr& candidate : std::as_const(candidates)) {
        const int score = facts.score(*candidate);
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    const QString bestPath = best->column(COLUMN_absolute_path);
    // A best track whose file is missing has its pick count raised, but it is still the row
    // returned this time.
    if (!QFileInfo::exists(bestPath))
        best->raiseMixCount();
    // The scan runs from the end, so a path listed twice yields its last row.
    for (qsizetype row = tracks.size() - 1; row >= 0; --row) {
        const TrackPtr& track = tracks.at(row);
        if (track && hasPath(*track, bestPath))
            return int(row);
    }
    return -1;
}

}  // namespace dj::dbase
