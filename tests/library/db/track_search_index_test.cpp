// The folded search index against the record walk (TrackSearch::matches):
// texts whose case folding differs from plain lower-casing (sharp s, final
// sigma, Kelvin sign, Cherokee, Deseret pairs, lone surrogates, long texts),
// every mask for some needles and every field for many, number texts that
// are not numbers, null entries; then random edits of every kind between
// searches, and list changes, with the index following.
#include "library/db/track/track.h"
#include "library/db/track_search.h"
#include "library/db/track_search_index.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace track_search_index_test {

using namespace dj::dbase;

// Texts whose folded forms are easy to get wrong.
const QStringList& hostileTexts()
{
    static const QStringList texts = [] {
        QStringList list = {
            QString(),
            QStringLiteral(""),
            QString::fromUtf8("Straße STRASSE ẞ"),
            QString::fromUtf8("ΣΊΣΥΦΟΣ σίσυφος ς"),
            QString::fromUtf8("\u212A\u212B kelvin Ångström"),
            QString::fromUtf8("İstanbul ıi ǅ ǆ Ǆ"),
            QString::fromUtf8("\u13A0\u13A1 \uAB70\uAB71 cherokee"),
            QString::fromUtf8("\U00010400\U00010428 deseret \U0001E900"),
            QString::fromUtf8("ﬁne ＡＢＣ ａｂｃ µ μ Μ"),
            QString::fromUtf8("Night NIGHT nIgHt"),
            QStringLiteral("/music/Night Drive/01 Intro.mp3"),
            QStringLiteral("no slash at all.flac"),
            QStringLiteral("/ends/with/"),
            QStringLiteral("1999"),
            QStringLiteral("1999 "),
            QStringLiteral("19"),
        };
        QString lone;
        lone.append(QChar(char16_t(0xD801)));
        lone.append(QStringLiteral("x"));
        lone.append(QChar(char16_t(0xDC28)));
        list << lone;
        QString longText;
        for (int i = 0; i < 80; ++i)
            longText += QString::fromUtf8("night ΣΑΣ ß ");
        longText += QStringLiteral("needle-at-the-end");
        list << longText;
        return list;
    }();
    return texts;
}

const QStringList kNumberTexts = {QString(), "128", "128.99", "1e30", "nan", "inf", "-0.5", " 12", "12.0", "-1",
                                  "24", "5", "abc", "0", "007", "0x10", "2147483648", "3"};

const int kTextColumns[] = {COLUMN_title, COLUMN_artist, COLUMN_album, COLUMN_genre,
                            COLUMN_comment, COLUMN_album_artist, COLUMN_year};
const int kNumberColumns[] = {COLUMN_bpm, COLUMN_key, COLUMN_tracknumber, COLUMN_length};

QString pick(const QStringList& list, QRandomGenerator& random)
{
    return list.at(random.bounded(int(list.size())));
}

// A random slice of a random hostile text, cut anywhere (even inside a
// surrogate pair), in random case.
QString needleOf(QRandomGenerator& random)
{
    const QString text = pick(hostileTexts(), random);
    const int from = text.isEmpty() ? 0 : random.bounded(int(text.size()));
    QString needle = text.mid(from, 1 + random.bounded(5));
    switch (random.bounded(3)) {
    case 0: return needle.toUpper();
    case 1: return needle.toLower();
    default: return needle;
    }
}

void setRandomTexts(Track& track, QRandomGenerator& random)
{
    std::array<QString, ColumnCount> columns;
    for (const int column : kTextColumns)
        columns[std::size_t(column)] = pick(hostileTexts(), random);
    for (const int column : kNumberColumns)
        columns[std::size_t(column)] = pick(kNumberTexts, random);
    columns[COLUMN_absolute_path] = QStringLiteral("/m/") + pick(hostileTexts(), random);
    track.setAllColumns(std::move(columns));
}

TrackList randomTracks(int count, QRandomGenerator& random)
{
    TrackList tracks;
    for (int i = 0; i < count; ++i) {
        if (i % 17 == 5) {
            tracks.append(TrackPtr());  // a null entry never matches
            continue;
        }
        auto track = TrackPtr::create(true);
        setRandomTexts(*track, random);
        tracks.append(track);
    }
    return tracks;
}

std::vector<int> walkedRows(const TrackList& tracks, const QString& text, int mask)
{
    const TrackSearch search(text, mask);
    std::vector<int> rows;
    for (int r = 0; r < tracks.size(); ++r) {
        if (tracks.at(r) && search.matches(*tracks.at(r)))
            rows.push_back(r);
    }
    return rows;
}

bool hasSurrogates(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

// The index's answer equals the walk's, or the index declines a text with
// surrogates.
void expectWalkAnswer(const TrackSearchIndex& index, const TrackList& tracks, const QString& text, int mask)
{
    std::vector<int> rows;
    const bool answered = index.search(text, mask, &rows);
    SCOPED_TRACE(QStringLiteral("'%1' mask %2").arg(text).arg(mask, 0, 16).toStdString());
    if (!answered) {
        EXPECT_TRUE(hasSurrogates(text.toCaseFolded()));
        EXPECT_TRUE(rows.empty());
        return;
    }
    EXPECT_EQ(rows, walkedRows(tracks, text, mask));
}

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
