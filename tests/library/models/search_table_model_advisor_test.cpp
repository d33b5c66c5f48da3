// The smart advisor of the track table model over real tracks of the
// library's table, with Qt's model checker attached: one score table
// (tempo, genre, key), the Match cells it fills, and the pick of the best
// next track with its pick counts and missing files.
#include "library/models/track_table_fixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

namespace search_table_model_advisor_test {

using dj::dbase::SearchTableModel;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using library_models_test::TrackTableFixture;
using namespace dj::dbase;  // the column numbers

using SmartAdvisor = TrackTableFixture;

// Column texts for one track's tempo, genre and key; an empty string leaves that cell empty, which
// the cases below treat as an unset value.
struct Facts {
    const char* bpm;
    const char* genre;
    const char* key;
};

// Each case pairs its own reference with its own track, so the score depends only on that case's
// facts; the cases bound the tempo window for 128 at 96 and 160 inclusive (95.9 and 160.1 score
// 0).
TEST_F(SmartAdvisor, ScoresTempoGenreAndKey)
{
    // "C  Maj" is key 3; 1 ("A# Maj") does not mix with it.
    struct Case {
        const char* name;
        Facts reference;
        Facts track;
        int score;
    };
    // Scores add up from parts: equal tempo gives 2 and a tempo inside the window gives 1, alike
    // genres give 1, and keys give 2 when equal or 1 when they mix; "identical" reaches 5 as 2 + 1
    // + 2.
    const Case cases[] = {
        {"same tempo", {"128", "Aaa", "3"}, {"128", "Bbb", "1"}, 2},
        {"tempo 96", {"128", "Aaa", "3"}, {"96", "Bbb", "1"}, 1},
        {"tempo 160", {"128", "Aaa", "3"}, {"160", "Bbb", "1"}, 1},
        {"tempo 95.9", {"128", "Aaa", "3"}, {"95.9", "Bbb", "1"}, 0},
        {"tempo 160.1", {"128", "Aaa", "3"}, {"160.1", "Bbb", "1"}, 0},
        {"tempo 128.0 reads as 128", {"128", "Aaa", "3"}, {"128.0", "Bbb", "1"}, 2},
        {"no reference tempo, track 0", {"", "Aaa", "3"}, {"0", "Bbb", "1"}, 2},
        {"no reference tempo, no track tempo", {"0", "Aaa", "3"}, {"", "Bbb", "1"}, 2},
        {"no reference tempo, track 128", {"", "Aaa", "3"}, {"128", "Bbb", "1"}, 0},
        {"House and house", {"1", "House", "3"}, {"2", "house", "1"}, 1},
        {"House and Techno", {"1", "House", "3"}, {"2", "Techno", "1"}, 0},
        {"Hip-Hop and hip hop", {"1", "Hip-Hop", "3"}, {"2", "hip hop", "1"}, 1},
        {"R&B and Rock", {"1", "R&B", "3"}, {"2", "Rock", "1"}, 1},
        {"R&B and Dubstep", {"1", "R&B", "3"}, {"2", "Dubstep", "1"}, 1},
        {"R&B and Jazz", {"1", "R&B", "3"}, {"2", "Jazz", "1"}, 0},
        {"2000 and Best of 2000", {"1", "2000", "3"}, {"2", "Best of 2000", "1"}, 1},
        {"2000 and 1999", {"1", "2000", "3"}, {"2", "1999", "1"}, 0},
        {"no genre and any", {"1", "", "3"}, {"2", "Anything", "1"}, 1},
        {"no genre and none", {"1", "", "3"}, {"2", "", "1"}, 1},
        {"C Maj and C Maj", {"1", "Aaa", "3"}, {"2", "Bbb", "3"}, 2},
        {"C Maj and F Maj", {"1", "Aaa", "3"}, {"2", "Bbb", "8"}, 1},
        {"C Maj and G Maj", {"1", "Aaa", "3"}, {"2", "Bbb", "10"}, 1},
        {"C Maj and a min", {"1", "Aaa", "3"}, {"2", "Bbb", "12"}, 1},
        {"C Maj and d min", {"1", "Aaa", "3"}, {"2", "Bbb", "17"}, 1},
        {"C Maj and e min", {"1", "Aaa", "3"}, {"2", "Bbb", "19"}, 1},
        {"C Maj and A Maj", {"1", "Aaa", "3"}, {"2", "Bbb", "0"}, 0},
        {"C Maj and D Maj", {"1", "Aaa", "3"}, {"2", "Bbb", "5"}, 0},
        {"C Maj and no key", {"1", "Aaa", "3"}, {"2", "Bbb", ""}, 0},
        {"no key and no key", {"1", "Aaa", ""}, {"2", "Bbb", ""}, 2},
        {"no key and A Maj", {"1", "Aaa", ""}, {"2", "Bbb", "0"}, 2},
        {"no key and D Maj", {"1", "Aaa", ""}, {"2", "Bbb", "5"}, 1},
        {"key -1 and -1", {"1", "Aaa", "-1"}, {"2", "Bbb", "-1"}, 2},
        {"key -1 and no key", {"1", "Aaa", "-1"}, {"2", "Bbb", ""}, 0},
        {"key -1 and A Maj", {"1", "Aaa", "-1"}, {"2", "Bbb", "0"}, 0},
        {"key 24 and 24", {"1", "Aaa", "24"}, {"2", "Bbb", "24"}, 2},
        {"key 24 and A Maj", {"1", "Aaa", "24"}, {"2", "Bbb", "0"}, 0},
        {"identical", {"124.5", "Deep House", "16"}, {"124.5", "Deep House", "16"}, 5},
        {"alike in all", {"124", "Deep House", "16"}, {"130", "house", "7"}, 3},
    };
    // Only the scored tracks go here, in case order, so row i of the table shown later belongs to
    // case i.
    TrackList list;
    for (const Case& c : cases) {
        // Builds the three column values that knownTrack stores on a new track.
        const auto columns = [](const Facts& f) {
            return QList<std::pair<int, QString>>{{COLUMN_bpm, QString::fromUtf8(f.bpm)},
                                                  {COLUMN_genre, QString::fromUtf8(f.genre)},
                                                  {COLUMN_key, QString::fromUtf8(f.key)}};
        };
        const QString name = QString::fromUtf8(c.name);
        // The "/ref/" and "/m/" prefixes keep a case's reference and track apart, and the case
        // name keeps each case's pair apart from the other cases.
        const TrackPtr reference = knownTrack(QStringLiteral("/ref/") + name, columns(c.reference));
        const TrackPtr track = knownTrack(QStringLiteral("/m/") + name, columns(c.track));
        EXPECT_EQ(model->getMatchScore(track, reference), c.score) << c.name;
        list.append(track);
    }
    // A null track on either side scores 0 instead of failing.
    EXPECT_EQ(model->getMatchScore(list.first(), TrackPtr()), 0);
    EXPECT_EQ(model->getMatchScore(TrackPtr(), list.first()), 0);

    // The Match cells: scored once the cell is asked for after the
    // reference changed.
    show(list);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own reference the current one, so the next cell read rescores that
        // row against it.
        model->SmartAdvise(QStringLiteral("/ref/") + QString::fromUtf8(c.name), dj::CHANNEL_deck1);
        // The cell shows the score times 20 as a percentage: a score of 5 shows "100%", and 3
        // shows "60%".
        const QString expected = QStringLiteral("%1%").arg(c.score * 20);
        EXPECT_EQ(model->index(row, COLUMN_match).data(), QVariant(expected));
        // The track keeps the raw score and the path it was scored against, which is how the model
        // knows when to rescore.
        EXPECT_EQ(list.at(row)->column(COLUMN_match), QString::number(c.score));
        EXPECT_EQ(list.at(row)->matchReference(), QStringLiteral("/ref/") + QString::fromUtf8(c.name));
        ++row;
    }
}

// The pairs show that case, hyphens and accents do not keep genres apart ("Électro" and
// "Electro"), while "Elec" and "1999" do; an empty reference genre is alike with any genre.
TEST_F(SmartAdvisor, CompareGenresByWords)
{
    struct Case {
        const char* reference;
        const char* track;
        bool alike;
    };
    const Case cases[] = {
        {"House", "house", true},       {"House", "Tech-HOUSE", true}, {"Hip-Hop", "hip hop", true},
        {"Hip-Hop", "Trip Hop", true},  {"R&B", "Rock", true},         {"R&B", "Jazz", false},
        {"2000", "Best of 2000", true}, {"2000", "1999", false},       {"", "", true},
        {"", "Polka", true},            {"--", "a--b", true},          {"--", "a-b", false},
        {"Drum & Bass", "bass", true},  {"Électro", "Electro", true},    {"Électro", "Elec", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->CompareGenres(QString::fromUtf8(c.reference), QString::fromUtf8(c.track)), c.alike)
            << c.reference << " / " << c.track;
}

TEST_F(SmartAdvisor, MatchCellsFollowTheReference)
{
    // The reference is never put in the table, so its own Match cell is never filled.
    const TrackPtr reference = knownTrack(QStringLiteral("/ref.mp3"), {{COLUMN_bpm, "120"}, {COLUMN_genre, "House"}});
    const TrackPtr same = knownTrack(QStringLiteral("/same.mp3"), {{COLUMN_bpm, "120"}, {COLUMN_genre, "House"}});
    const TrackPtr other = knownTrack(QStringLiteral("/other.mp3"), {{COLUMN_bpm, "60"}, {COLUMN_genre, "Jazz"}});

    // An empty list: nothing to announce.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The reference is still recorded here: the table shown next scores against "/ref.mp3" without
    // another call.
    model->SmartAdvise(QStringLiteral("/ref.mp3"), dj::CHANNEL_deck1);
    EXPECT_EQ(changed.size(), 0);

    show({same, other});
    EXPECT_EQ(model->index(0, COLUMN_match).data(), QVariant(QStringLiteral("100%")));  // 2 + 1 + 2 (both key 0)
    // "other" gets 2, shown as "40%": tempo 60 is outside the window around 120 and Jazz is not
    // alike with House, so only the key part counts.
    EXPECT_EQ(model->index(1, COLUMN_match).data(), QVariant(QStringLiteral("40%")));
    // The stored score stays until the reference changes.
    same->setColumn(COLUMN_match, QStringLiteral("1"));
    // The cell shows the stored value, not a fresh score, because the reference has not changed
    // since it was scored.
    EXPECT_EQ(model->index(0, COLUMN_match).data(), QVariant(QStringLiteral("20%")));

    // An empty path: recorded for the deck, nothing else changes.
    model->SmartAdvise(QString(), dj::CHANNEL_deck2);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(model->index(0, COLUMN_match).data(), QVariant(QStringLiteral("20%")));

    // A reference the library does not know leaves the stored scores.
    model->SmartAdvise(QStringLiteral("/unknown.mp3"), dj::CHANNEL_deck2);
    // A reference the library does not know still announces a change, in one signal spanning the
    // Match cells of rows 0 to 1.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, COLUMN_match));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(1, COLUMN_match));
    EXPECT_EQ(model->index(0, COLUMN_match).data(), QVariant(QStringLiteral("20%")));
    EXPECT_EQ(model->index(1, COLUMN_match).data(), QVariant(QStringLiteral("40%")));

    // Another reference: scored again; the record is shared with every view.
    model->SmartAdvise(QStringLiteral("/other.mp3"), dj::UIChannelIdEnum(0));
    // "same" (120, House) against "other" (60, Jazz) scores 2 by the same sum as row 1 above.
    EXPECT_EQ(model->index(0, COLUMN_match).data(), QVariant(QStringLiteral("40%")));
    EXPECT_EQ(same->column(COLUMN_match), QStringLiteral("2"));
    EXPECT_EQ(same->matchReference(), QStringLiteral("/other.mp3"));
    EXPECT_EQ(reference->column(COLUMN_match), QString());  // never shown
}

// Adds a temporary folder with real files, because the pick of a best track checks whether each
// candidate's file exists.
class BestTrack : public SmartAdvisor {
protected:
    // A track whose file exists (or not), with these facts.
    TrackPtr track(const QString& name, const Facts& facts, bool exists = true)
    {
        // The track's path lies inside the temporary folder, so path(name) finds it again.
        const QString path = folder.filePath(name);
        if (exists) {
            // Opening the file for writing creates it empty; the file closes when it leaves this
            // scope.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return knownTrack(path, {{COLUMN_title, name},
                                 {COLUMN_bpm, QString::fromUtf8(facts.bpm)},
                                 {COLUMN_genre, QString::fromUtf8(facts.genre)},
                                 {COLUMN_key, QString::fromUtf8(facts.key)}});
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    // The table row of the best next track for that channel, or -1 when there is none.
    int best(dj::UIChannelIdEnum channel) { return model->getBestTrackForMix(channel); }
    QString bestTitle(dj::UIChannelIdEnum channel)
    {
        const int row = best(channel);
        // A missing answer reads as the text "-1", so one string comparison covers both outcomes.
        return row < 0 ? QStringLiteral("-1") : model->index(row, COLUMN_title).data().toString();
    }

    // Deleted with the fixture, taking every file created by track().
    QTemporaryDir folder;
};

TEST_F(BestTrack, EachDeckMixesAfterTheOtherDecksTrack)
{
    const TrackPtr house = track(QStringLiteral("house"), {"124", "House", "3"});
    const TrackPtr techno = track(QStringLiteral("techno"), {"140", "Techno", "9"});
    const TrackPtr houseMate = track(QStringLiteral("houseMate"), {"124", "House", "8"});
    const TrackPtr technoMate = track(QStringLiteral("technoMate"), {"138", "Techno", "9"});
    show({house, techno, houseMate, technoMate});

    // With no reference recorded, the first row is the answer.
    EXPECT_EQ(best(dj::CHANNEL_deck1), 0);  // no reference at all
    model->SmartAdvise(path(QStringLiteral("techno")), dj::CHANNEL_deck2);
    model->SmartAdvise(path(QStringLiteral("house")), dj::CHANNEL_deck1);
    // Deck 1 follows deck 2's techno, deck 2 deck 1's house.
    EXPECT_EQ(bestTitle(dj::CHANNEL_deck1), QStringLiteral("technoMate"));
    EXPECT_EQ(bestTitle(dj::CHANNEL_deck2), QStringLiteral("houseMate"));
    // Any other channel: the current reference (deck 1's house).
    EXPECT_EQ(bestTitle(dj::UIChannelIdEnum(0)), QStringLiteral("houseMate"));
    // house served as reference for two picks yet counts 1, and techno counts 1 after one pick.
    EXPECT_EQ(house->mixCount(), 1);
    EXPECT_EQ(techno->mixCount(), 1);
}

TEST_F(BestTrack, ADeckWithoutAReportUsesTheCurrentReference)
{
    const TrackPtr house = track(QStringLiteral("house"), {"124", "House", "3"});
    const TrackPtr techno = track(QStringLiteral("techno"), {"140", "Techno", "9"});
    const TrackPtr houseMate = track(QStringLiteral("houseMate"), {"124", "House", "8"});
    show({techno, houseMate, house});
    model->SmartAdvise(path(QStringLiteral("house")), dj::CHANNEL_deck1);
    // Deck 2 never reported a track, so deck 1's pick falls back to deck 1's own house, the
    // current reference.
    EXPECT_EQ(bestTitle(dj::CHANNEL_deck1), QStringLiteral("houseMate"));  // deck 2 never reported
    EXPECT_EQ(house->mixCount(), 1);  // the reference moves back in the rotation
    EXPECT_EQ(houseMate->mixCount(), 0);  // its file exists: the caller counts its pick
}

TEST_F(BestTrack, TiesGoToTheEarlierTrackAndADuplicatedWinnerToItsLastRow)
{
    // Against this reference, "first" and "second" both score 2 from the equal tempo alone, and
    // "weak" scores 0.
    const TrackPtr reference = track(QStringLiteral("reference"), {"120", "House", "3"});
    const TrackPtr weak = track(QStringLiteral("weak"), {"60", "Jazz", "0"});
    const TrackPtr first = track(QStringLiteral("first"), {"120", "Jazz", "0"});
    const TrackPtr second = track(QStringLiteral("second"), {"120", "Polka", "1"});
    show({weak, first, reference, second, first, weak});
    model->SmartAdvise(path(QStringLiteral("reference")), dj::CHANNEL_deck1);
    // "first" wins the tie over the later "second"; it fills rows 1 and 4, and row 4 is returned.
    EXPECT_EQ(best(dj::CHANNEL_deck2), 4);  // "first", its last row
    // Its file exists, so its count is not raised and the same row wins again.
    EXPECT_EQ(best(dj::CHANNEL_deck2), 4);  // nothing changed: the same row again

    // Nobody scores: the first candidate.
    const TrackPtr silent = track(QStringLiteral("silent"), {"999", "Zzz", "2"});
    show({reference, weak, silent});
    // Every candidate scores 0, so the first row other than the reference (row 1, "weak") is
    // returned.
    EXPECT_EQ(best(dj::CHANNEL_deck2), 1);
    // The least picked come first: a picked track is passed over.
    weak->raiseMixCount();
    // "weak" now has a higher count than "silent", so it drops out ahead of scoring and row 2
    // wins.
    EXPECT_EQ(best(dj::CHANNEL_deck2), 2);
}

TEST_F(BestTrack, AMissingFileIsCountedAndPassedOverNextTime)
{
    const TrackPtr reference = track(QStringLiteral("reference"), {"120", "House", "3"});
    // The file is not created, so this track exists only in the library.
    const TrackPtr gone = track(QStringLiteral("gone"), {"120", "House", "3"}, false);
    const TrackPtr present = track(QStringLiteral("present"), {"120", "House", "8"});
    show({reference, gone, present});
    model->SmartAdvise(path(QStringLiteral("reference")), dj::CHANNEL_deck2);
    // "gone" scores 5 and "present" 4 (key 8 with key 3 counts 1), so the missing file is still
    // returned, and its count is raised.
    EXPECT_EQ(bestTitle(dj::CHANNEL_deck1), QStringLiteral("gone"));  // still the answer
    EXPECT_EQ(gone->mixCount(), 1);
    // "gone" now counts 1, above present's 0, so it is passed over.
    EXPECT_EQ(bestTitle(dj::CHANNEL_deck1), QStringLiteral("present"));
    EXPECT_EQ(present->mixCount(), 0);
    EXPECT_EQ(reference->mixCount(), 1);  // raised once: then above the lowest count
}

TEST_F(BestTrack, NoAnswerWithoutACandidateOrAKnownReference)
{
    const TrackPtr reference = track(QStringLiteral("reference"), {"120", "House", "3"});
    // Nothing has been shown yet, so there is no row to return.
    EXPECT_EQ(best(dj::CHANNEL_deck1), -1);  // an empty table
    show({reference, reference});
    model->SmartAdvise(path(QStringLiteral("reference")), dj::CHANNEL_deck2);
    // Both rows hold the reference itself, which is never a candidate; with no answer, its count
    // is not raised.
    EXPECT_EQ(best(dj::CHANNEL_deck1), -1);  // only the reference itself
    EXPECT_EQ(reference->mixCount(), 0);

    const TrackPtr other = track(QStringLiteral("other"), {"120", "House", "3"});
    show({reference, other});
    model->SmartAdvise(path(QStringLiteral("unknown")), dj::CHANNEL_deck2);
    // An unknown reference gives no answer even with a candidate in the table.
    EXPECT_EQ(best(dj::CHANNEL_deck1), -1);  // the library has no such track
    EXPECT_EQ(other->mixCount(), 0);
    model->SmartAdvise(path(QStringLiteral("reference")), dj::CHANNEL_deck2);
    // Once the reference is known again, "other" in row 1 is the only candidate.
    EXPECT_EQ(best(dj::CHANNEL_deck1), 1);
}

}  // namespace search_table_model_advisor_test
