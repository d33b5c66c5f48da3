// The search of the track table: the library search's case table through
// the model (found tracks in the order of the main list, each once, their
// total), the end of a search, the totals truncated per track, the
// whole-library switch, and a long random run of typing, deleting, field
// changes, tag refreshes, list changes and library changes whose every
// answer equals a walk over the whole main list (over the whole library for
// the library search).
#include "library/db/library_search_cases.h"
#include "library/models/track_table_fixture.h"
#include "library/models/types/text_formatting.h"

#include "app/base/app_settings.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QSignalSpy>

#include <algorithm>

namespace search_table_model_search_test {

using namespace dj::dbase;
using namespace library_db_test::search_cases;
using library_models_test::TrackTableFixture;

void setGlobalSearch(bool on)
{
    dj::global_settings.browser.update([on](dj::cfg_browser& browser) { browser.global_search = on; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_browser);
}

class TrackTableSearch : public TrackTableFixture {
protected:
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        setGlobalSearch(false);
    }
    void TearDown() override
    {
        setGlobalSearch(false);
        TrackTableFixture::TearDown();
    }

    void typeAndCompareWithWalks(bool global);

    // The status text of `count` tracks of `seconds`.
    static QString totalText(qsizetype count, int seconds)
    {
        if (count == 0 || seconds <= 0)
            return QString();
        return QString::number(count) + QStringLiteral(" songs, ") + secToPrettyTime(seconds);
    }
};

QStringList titlesOf(const TrackList& list)
{
    QStringList titles;
    for (const TrackPtr& track : list)
        titles << track->column(COLUMN_title);
    return titles;
}

TEST_F(TrackTableSearch, CaseTableInTheOrderOfTheMainList)
{
    TrackList mainList;
    for (const Row& row : kRows) {
        TrackPtr track = trackOf(row);
        library()->m_allTracksInsert(track->column(COLUMN_absolute_path), track);
        mainList.prepend(track);  // the reverse of the table's order
    }
    show(mainList);
    const QString mainTotal = model->GetTotalTimeString();
    std::vector<SearchCase> cases = searchCases();
    cases.push_back({"", 0, {}, 0});  // no field and no text: nothing searched
    for (const SearchCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(QStringLiteral("'%1' mask %2").arg(text).arg(c.mask, 0, 16).toStdString());
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        model->SearchTrack(text, c.mask);
        EXPECT_EQ(resets.count(), 1);
        if (text.isEmpty()) {  // the search ends: the whole list again
            EXPECT_EQ(titlesOf(shownTracks()), titlesOf(mainList));
            EXPECT_EQ(model->GetTotalTimeString(), mainTotal);
            continue;
        }
        TrackList expected;
        for (const TrackPtr& track : mainList) {
            if (c.expected.contains(track->column(COLUMN_title)))
                expected.append(track);
        }
        EXPECT_EQ(titlesOf(shownTracks()), titlesOf(expected));
        EXPECT_EQ(model->GetTotalTimeString(), totalText(expected.size(), c.total));
    }
}

TEST_F(TrackTableSearch, TotalsTruncateAtEveryTrackAndSkipLengthsWithoutAnIntValue)
{
    show({knownTrack("/m/a.mp3", {{COLUMN_title, "a1"}, {COLUMN_length, "100.6"}}),
          knownTrack("/m/b.mp3", {{COLUMN_title, "a2"}, {COLUMN_length, "100.6"}}),
          knownTrack("/m/c.mp3", {{COLUMN_title, "a3"}, {COLUMN_length, "1e30"}}),
          knownTrack("/m/d.mp3", {{COLUMN_title, "a4"}, {COLUMN_length, "inf"}}),
          knownTrack("/m/e.mp3", {{COLUMN_title, "b5"}, {COLUMN_length, "50"}})});
    model->SearchTrack(QStringLiteral("A"), SEARCHBY_title);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->GetTotalTimeString(), totalText(4, 200));
}

TEST_F(TrackTableSearch, TheWholeLibrarySwitch)
{
    const TrackPtr shown = knownTrack("/m/shown.mp3", {{COLUMN_title, "Night one"}, {COLUMN_length, "60"}});
    knownTrack("/m/hidden.mp3", {{COLUMN_title, "night two"}, {COLUMN_length, "30"}});
    knownTrack("/m/other.mp3", {{COLUMN_title, "day"}});
    show({shown});
    for (bool global : {true, false, true}) {
        SCOPED_TRACE(global);
        setGlobalSearch(global);
        model->SearchTrack(QStringLiteral("NIGHT"), SEARCHBY_title);
        QStringList found = titlesOf(shownTracks());
        found.sort();
        EXPECT_EQ(found, global ? QStringList({"Night one", "night two"}) : QStringList({"Night one"}));
        EXPECT_EQ(model->GetTotalTimeString(), global ? totalText(2, 90) : totalText(1, 60));
    }
}

// Typing, deleting, field changes, tag refreshes, list changes and new
// library tracks, with the search fields built ahead at random, each answer
// compared with a walk over the whole main list (or the whole library).
void TrackTableSearch::typeAndCompareWithWalks(bool global)
{
    setGlobalSearch(global);
    tester.reset();  // the checker's walk over every cell at each reset would take most of the time
    QRandomGenerator random(115);
    const QString letters = QString::fromUtf8("nightNIGHé a");
    const auto word = [&random, &letters](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters.at(random.bounded(int(letters.size())));
        return text;
    };
    TrackList tracks;
    for (int i = 0; i < 5000; ++i) {
        tracks.append(knownTrack(QStringLiteral("/m/%1/%2.mp3").arg(word(3)).arg(i),
                                 {{COLUMN_title, word(6)},
                                  {COLUMN_artist, word(5)},
                                  {COLUMN_album, word(4)},
                                  {COLUMN_year, QString::number(1950 + random.bounded(80))},
                                  {COLUMN_bpm, QString::number(80 + random.bounded(80))},
                                  {COLUMN_tracknumber, QString::number(random.bounded(20))},
                                  {COLUMN_key, QString::number(random.bounded(-1, 25))},
                                  {COLUMN_length, QString::number(random.bounded(400.0), 'f', 2)}}));
    }
    TrackList mainList = tracks;
    show(mainList);
    const int masks[] = {SEARCHBY_title,
                         SEARCHBY_title | SEARCHBY_artist,
                         SEARCHBY_file_name | SEARCHBY_album,
                         SEARCHBY_year,
                         SEARCHBY_key,
                         SEARCHBY_bpm | SEARCHBY_title,
                         SEARCHBY_track_number,
                         0x7FF};
    const QString typed = QString::fromUtf8("nigNhté 1#m");
    const QString digits = QStringLiteral("0123456789.1");
    QString text;
    int mask = SEARCHBY_title;
    for (int step = 0; step < 2000; ++step) {
        // As the browser does at a typed key: the fields built ahead, here
        // racing the edits and list changes that follow.
        if (random.bounded(2) == 0)
            model->prepareSearch();
        const int action = random.bounded(100);
        if (action < 50) {
            const QString& keys = (mask & (SEARCHBY_bpm | SEARCHBY_track_number)) ? digits : typed;
            text += keys.at(random.bounded(int(keys.size())));
        } else if (action < 78) {
            text.chop(1);
        } else if (action < 86) {
            mask = masks[random.bounded(int(std::size(masks)))];
        } else if (action < 93) {
            // New tags for a few tracks, refreshed in the table.
            TrackList changed;
            for (int i = 0; i < 20; ++i) {
                const TrackPtr& track = mainList.at(random.bounded(int(mainList.size())));
                track->setColumn(COLUMN_title, word(6));
                changed.append(track);
            }
            model->UpdateData(changed);
        } else if (action < 95) {
            // Another list in the table.
            std::shuffle(tracks.begin(), tracks.end(), random);
            mainList = tracks.mid(0, 1000 + random.bounded(4000));
            show(mainList);
        } else if (action < 97) {
            // A new track in the library, then one dropped from it.
            tracks.append(knownTrack(QStringLiteral("/m/new/%1.mp3").arg(step), {{COLUMN_title, word(6)}}));
            const TrackPtr dropped = tracks.takeAt(random.bounded(int(tracks.size())));
            library()->m_allTracksRemove(dropped->column(COLUMN_absolute_path));
        } else {
            text.clear();
        }
        SCOPED_TRACE(QStringLiteral("step %1 '%2' mask %3").arg(step).arg(text).arg(mask, 0, 16).toStdString());
        model->SearchTrack(text, mask);
        TrackList expected;
        if (text.isEmpty()) {
            expected = mainList;
        } else {
            const TrackSearch search(text, mask);
            const QHash<QString, TrackPtr> table = library()->m_allTracksSnapshot();
            const TrackList walked = global ? TrackList(table.cbegin(), table.cend()) : mainList;
            std::copy_if(walked.cbegin(), walked.cend(), std::back_inserter(expected),
                         [&search](const TrackPtr& track) { return search.matches(*track); });
        }
        const TrackList shown = shownTracks();
        ASSERT_TRUE(shown == expected);
    }
}

TEST_F(TrackTableSearch, TypingOverTheMainListGivesTheAnswersOfWholeWalks) { typeAndCompareWithWalks(false); }

TEST_F(TrackTableSearch, TypingOverTheLibraryGivesTheAnswersOfWholeWalks) { typeAndCompareWithWalks(true); }

}  // namespace search_table_model_search_test
