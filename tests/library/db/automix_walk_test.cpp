// The automix walk over a track table's list: the walker's steps, repeat,
// missing files, repeated paths, moving the current track, continuing, and
// the options sent to the engine.
#include "library/db/library_db_test_support.h"

#include "library/models/types/automix_options.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

namespace {

using namespace library_db_test;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

// kKey is the table the walk is started on; kOtherKey holds a different table.
constexpr int kKey = 7;
constexpr int kOtherKey = 8;

class AutomixWalk : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        for (const char* name : {"p1.mp3", "p2.mp3", "p3.mp3"})
            paths.append(makeFile(QString::fromLatin1(name)));
        library()->SetPlaylist(QStringLiteral("list"), true);
    }
    QString makeFile(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Replaces the track table stored under key with one entry per path, in the order given.
    void setList(int key, const QStringList& list)
    {
        TrackList tracks;
        for (const QString& path : list)
            tracks.append(TrackPtr::create(QFileInfo(path), false, false));
        library()->setTrackList(key, tracks);
    }
    // Starts the walk and returns the path of the track it picks.
    QString start(int key = kKey, bool continueFlag = false)
    {
        return library()->StartAutomix(key, continueFlag).mediaInfo.path;
    }
    QString step() { return library()->SetNextTrack().mediaInfo.path; }

    QTemporaryDir folder;
    QStringList paths;
};

TEST_F(AutomixWalk, BeforeTheFirstStartThereIsNothingToWalk)
{
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 0);
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), -1);
    setList(kKey, paths);
    library()->UpdateAutomixTracks(kKey);
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 0);
    // Moving the current track fails while no walk has been started.
    EXPECT_FALSE(library()->SetCurrentTrack(paths[1], kKey));
}

TEST_F(AutomixWalk, StepsThroughTheListWithAndWithoutRepeat)
{
    setList(kKey, paths);
    // Both passes run on one fixture; the second start begins the walk again from p1.
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        library()->SetAutomixRepeat(repeat);
        EXPECT_EQ(start(), paths[0]);
        EXPECT_EQ(library()->GetCurrentAutomixTrack(), 0);
        EXPECT_EQ(step(), paths[1]);
        EXPECT_EQ(step(), paths[2]);
        EXPECT_EQ(library()->GetCurrentAutomixTrack(), 2);
        if (repeat) {
            EXPECT_EQ(step(), paths[0]);
        } else {
            // Without repeat, stepping past p3 gives the empty path and resets the current index
            // to -1.
            EXPECT_EQ(step(), QString());
            EXPECT_EQ(library()->GetCurrentAutomixTrack(), -1);
            // The empty current path is not in the list: the walk begins again.
            EXPECT_EQ(step(), paths[0]);
        }
        EXPECT_EQ(library()->NumberOfAutomixTracks(), 3);
    }
}

TEST_F(AutomixWalk, AFreshStartLeavesOutMissingFilesAReloadTakesThemIn)
{
    const QString missing = folder.filePath(QStringLiteral("gone.mp3"));
    setList(kKey, {missing, paths[0], paths[1]});
    EXPECT_EQ(start(), paths[0]);
    // The missing file is left out, so only two tracks are counted.
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 2);
    // Updating a key other than the walker's has no effect on the walk.
    library()->UpdateAutomixTracks(kOtherKey);
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 2);
    library()->UpdateAutomixTracks(kKey);
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 3);
    // Reloading takes the missing file in, so p1 moves to index 1.
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), 1);
}

TEST_F(AutomixWalk, ARepeatedPathIsFoundAtItsFirstOccurrence)
{
    setList(kKey, {paths[0], paths[1], paths[0], paths[2]});
    EXPECT_EQ(start(), paths[0]);
    EXPECT_EQ(step(), paths[1]);
    // After this second p1, the next lookup finds the first p1 at index 0, so the walk returns to
    // p2 and never reaches p3.
    EXPECT_EQ(step(), paths[0]);
    EXPECT_EQ(step(), paths[1]);  // p3 is never reached
}

TEST_F(AutomixWalk, SetCurrentTrackMovesTheWalkOnlyForItsKey)
{
    setList(kKey, paths);
    start();
    // A key other than the walker's is refused, and the index stays at 0.
    EXPECT_FALSE(library()->SetCurrentTrack(paths[1], kOtherKey));
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), 0);
    EXPECT_TRUE(library()->SetCurrentTrack(paths[1], kKey));
    EXPECT_EQ(step(), paths[2]);
}

TEST_F(AutomixWalk, RemovingTheCurrentTrackRestartsTheWalkAtTheFirstEntry)
{
    setList(kKey, paths);
    start();
    step();  // p2
    setList(kKey, {paths[0], paths[2]});
    library()->UpdateAutomixTracks(kKey);
    // The current track p2 is no longer in the list, so the index becomes -1 and the next step
    // starts at p1.
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), -1);
    EXPECT_EQ(step(), paths[0]);
}

TEST_F(AutomixWalk, AContinuedStartStepsBackToTheTrackBeforeThePreparedOne)
{
    setList(kKey, paths);
    start();
    step();  // p2 prepared while p1 plays
    setList(kOtherKey, {paths[2]});
    // The continued start reloads the walker's own table, whatever the key.
    EXPECT_EQ(start(kOtherKey, true), paths[0]);
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 3);
}

TEST_F(AutomixWalk, NoSelectedPlaylistOrAnEmptyTableLeavesTheWalkerAlone)
{
    setList(kKey, paths);
    start();
    step();
    library()->SetPlaylist(QString(), false);
    EXPECT_EQ(start(kKey), QString());
    library()->SetPlaylist(QStringLiteral("list"), true);
    setList(kOtherKey, {});
    EXPECT_EQ(start(kOtherKey), QString());
    EXPECT_EQ(library()->GetCurrentAutomixTrack(), 1);
}

TEST_F(AutomixWalk, AnEmptyListWithRepeatGivesTheEmptyPath)
{
    setList(kKey, {folder.filePath(QStringLiteral("gone.mp3"))});
    library()->SetAutomixRepeat(true);
    // The only entry is missing, so even with repeat on both start and step give the empty path.
    EXPECT_EQ(start(), QString());
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 0);
    EXPECT_EQ(step(), QString());
}

TEST_F(AutomixWalk, TheOptionsGoToTheEngineOnTheWalkersKey)
{
    QSignalSpy sent(library(), &HPlaylistDatabase::send_ui_action);
    setList(kKey, paths);
    // Setting the fade duration alone sends nothing to the engine.
    library()->SetFadeDuration(2);
    EXPECT_EQ(sent.count(), 0);
    start();
    // Starting sends exactly one action, with the walker's key as argument 1.
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].value<dj::UIActionEnum>(), dj::ACTION_automix_config);
    EXPECT_EQ(sent[0][1].toInt(), kKey);
    const auto value = sent[0][2].value<dj::control_value>();
    EXPECT_EQ(value.kind, dj::VALUE_auto);
    EXPECT_EQ(value.extra.value<dj::AutomixOptions>(), (dj::AutomixOptions{0, 2}));
    // Also checks the registered metatype name, so that the variant holds this exact type.
    EXPECT_EQ(QByteArray(value.extra.metaType().name()), QByteArray("dj::AutomixOptions"));
}

} // namespace
