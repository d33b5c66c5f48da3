// The folded search index against the record walk (TrackSearch::matches):
// texts whose case folding differs from plain lower-casing (sharp s, final
// sigma, Kelvin sign, Cherokee, Deseret pairs, lone surrogates, long texts),
// every mask for some needles and every field for many, number texts that
// are not numbers, null entries; then random edits of every kind between
// searches, and list changes, with the index following.
#include "library/db/track_search_cases.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace track_search_index_test {

using namespace dj::dbase;
using namespace track_search_cases;

TEST(FoldedTrackSearch, EveryMaskAndFieldAnswersAsTheWalk)
{
    QRandomGenerator random(174);
    const TrackList tracks = randomTracks(300, random);
    TrackSearchIndex index;
    index.build(tracks);
    const QStringList wholeMasks = {"night", "SS", "σ", "1", "19", "128", "12", "-1", QString(),
                                    QStringLiteral(""), "k", "\u13A0", "ǅ"};
    for (const QString& text : wholeMasks) {
        for (int mask = 0; mask < (1 << SearchFieldCount); mask += 1 + (mask % 7 == 3 ? 0 : 6)) {
            expectWalkAnswer(index, tracks, text, mask);
            if (HasFailure())
                return;
        }
    }
    for (int i = 0; i < 600; ++i) {
        const QString needle = needleOf(random);
        for (int bit = 0; bit < SearchFieldCount; ++bit)
            expectWalkAnswer(index, tracks, needle, 1 << bit);
        expectWalkAnswer(index, tracks, needle, (1 << SearchFieldCount) - 1);
        if (HasFailure())
            return;
    }
    // The Length of every row as the walk reads it, bit for bit (NaN too).
    for (int r = 0; r < tracks.size(); ++r) {
        if (tracks.at(r)) {
            EXPECT_EQ(std::bit_cast<quint32>(index.lengthSeconds(r)),
                      std::bit_cast<quint32>(lengthFloat(tracks.at(r)->column(COLUMN_length))))
                << r;
        }
    }
}

TEST(FoldedTrackSearch, FollowsEveryKindOfEditAndListChange)
{
    QRandomGenerator random(1740);
    TrackList tracks = randomTracks(400, random);
    TrackSearchIndex index;
    index.follow(tracks);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int action = random.bounded(10);
        TrackPtr track = tracks.at(random.bounded(int(tracks.size())));
        if (!track)
            track = tracks.at(0);
        switch (action) {
        case 0: setRandomTexts(*track, random); break;
        case 1: track->setColumn(kTextColumns[random.bounded(7)], pick(hostileTexts(), random)); break;
        case 2:
            track->setColumns({{COLUMN_bpm, pick(kNumberTexts, random)},
                               {COLUMN_key, pick(kNumberTexts, random)},
                               {COLUMN_tracknumber, pick(kNumberTexts, random)}});
            break;
        case 3:
            track->setNewPath(QStringLiteral("/renamed/") + pick(hostileTexts(), random));
            track->commitNewPath();
            break;
        case 4: track->commitSavedPath(QStringLiteral("/saved/night") + QString::number(step)); break;
        case 5: track->setFilename(QFileInfo(QStringLiteral("/nowhere/Night %1.mp3").arg(step))); break;
        case 6:  // another list: a shuffled part with a new track
            std::shuffle(tracks.begin(), tracks.end(), random);
            tracks = tracks.mid(0, 300 + random.bounded(100));
            tracks += randomTracks(3, random);
            break;
        case 7: tracks = TrackList(tracks); break;  // the same tracks in another list object
        default: break;                                 // nothing changed
        }
        index.follow(tracks);
        ASSERT_EQ(index.tracks(), tracks);
        for (int i = 0; i < 4; ++i) {
            const QString needle = needleOf(random);
            expectWalkAnswer(index, tracks, needle, 1 << random.bounded(SearchFieldCount));
            expectWalkAnswer(index, tracks, needle, (1 << SearchFieldCount) - 1);
        }
        expectWalkAnswer(index, tracks, QStringLiteral("night"), SEARCHBY_title | SEARCHBY_file_name);
        if (HasFailure())
            return;
    }
}

TEST(FoldedTrackSearch, FoldsAsQStringComparesWithoutCase)
{
    // Every code point of the first two planes beside its upper, lower and
    // title case forms: equal folded forms exactly when QString compares
    // them equal without case, and a one-unit text found where contains()
    // finds it.
    const auto folded = [](const QString& text) {
        std::vector<char16_t> out;
        appendCaseFolded(out, text);
        return QString::fromUtf16(out.data(), qsizetype(out.size()));
    };
    for (char32_t c = 0; c < 0x20000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        const char32_t title = QChar::toTitleCase(c);
        for (const QString& other : {text.toUpper(), text.toLower(), QString::fromUcs4(&title, 1)}) {
            const bool same = text.compare(other, Qt::CaseInsensitive) == 0;
            ASSERT_EQ(folded(text) == folded(other), same) << unsigned(c);
            ASSERT_EQ(folded(other).contains(folded(text)), other.contains(text, Qt::CaseInsensitive)) << unsigned(c);
        }
    }
}

}  // namespace track_search_index_test
