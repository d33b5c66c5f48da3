#pragma once
// Track lists for the folded search's tests: texts whose case folding
// differs from plain lower-casing (sharp s, final sigma, Kelvin sign,
// Cherokee, Deseret pairs, lone surrogates, long texts), number texts that
// are not numbers, null entries; needles cut from them; and the check of an
// index's answer against the record walk (TrackSearch::matches).
#include "library/db/track/track.h"
#include "library/db/track_search.h"
#include "library/db/track_search_index.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace track_search_cases {

using namespace dj::dbase;

// Texts whose folded forms are easy to get wrong.
inline const QStringList& hostileTexts()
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

inline const QStringList kNumberTexts = {QString(), "128", "128.99", "1e30", "nan", "inf", "-0.5", " 12", "12.0", "-1",
                                  "24", "5", "abc", "0", "007", "0x10", "2147483648", "3"};

inline constexpr int kTextColumns[] = {COLUMN_title, COLUMN_artist, COLUMN_album, COLUMN_genre,
                            COLUMN_comment, COLUMN_album_artist, COLUMN_year};
inline constexpr int kNumberColumns[] = {COLUMN_bpm, COLUMN_key, COLUMN_tracknumber, COLUMN_length};

inline QString pick(const QStringList& list, QRandomGenerator& random)
{
    return list.at(random.bounded(int(list.size())));
}

// A random slice of a random hostile text, cut anywhere (even inside a
// surrogate pair), in random case.
inline QString needleOf(QRandomGenerator& random)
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

inline void setRandomTexts(Track& track, QRandomGenerator& random)
{
    std::array<QString, ColumnCount> columns;
    for (const int column : kTextColumns)
        columns[std::size_t(column)] = pick(hostileTexts(), random);
    for (const int column : kNumberColumns)
        columns[std::size_t(column)] = pick(kNumberTexts, random);
    columns[COLUMN_absolute_path] = QStringLiteral("/m/") + pick(hostileTexts(), random);
    track.setAllColumns(std::move(columns));
}

inline TrackList randomTracks(int count, QRandomGenerator& random)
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

inline std::vector<int> walkedRows(const TrackList& tracks, const QString& text, int mask)
{
    const TrackSearch search(text, mask);
    std::vector<int> rows;
    for (int r = 0; r < tracks.size(); ++r) {
        if (tracks.at(r) && search.matches(*tracks.at(r)))
            rows.push_back(r);
    }
    return rows;
}

inline bool hasSurrogates(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

// The index's answer equals the walk's, or the index declines a text with
// surrogates.
inline void expectWalkAnswer(const TrackSearchIndex& index, const TrackList& tracks, const QString& text, int mask)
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

}  // namespace track_search_cases
