// The track menu's file operations of the browser (rename, remove, delete
// into the Trash, copy, move, remove from the playlist) on real files, a real
// library with stored cues and beat grids, real playlist files and the
// test's own Trash; the folder and delete questions answered by the test.
#include "browser_view_track_ops_fixture.h"

#include "support/scripted_modals.h"

#include <QtWidgets/QLineEdit>

namespace browser_test {
namespace {

using orvane::test::ScriptedModals;

// Adds helpers on top of the track-ops fixture: a track's file name, the path that file would have
// in otherFolder(), a scripted answer for the rename dialog, and a check of what a reloaded
// library stored for a track at a new path.
class FileOpsTest : public BrowserTrackOpsTest {
protected:
    static QString fileName(const TrackPtr& track) { return track->column(COLUMN_file_name); }
    // inOther keeps the file name and swaps only the folder. Tests use it both for files on disk
    // and for library keys after a move or copy into otherFolder().
    static QString inOther(const TrackPtr& track) { return otherFolder() + QLatin1Char('/') + fileName(track); }
    // Answers the rename dialog with `name`.
    static ScriptedModals::Step renameTo(const QString& name)
    {
        // The step acts on the dialog named RenameDlg. It types `name` into the dialog's QLineEdit
        // and then clicks Ok. Callers pass a name without an extension: "Renamed" must come out as
        // Renamed.wav in the playlist test below.
        return {"RenameDlg", [name](QWidget* dialog) {
                    dialog->findChild<QLineEdit*>()->setText(name);
                    ScriptedModals::clickButton("RenameDlg", QStringLiteral("Ok")).act(dialog);
                }};
    }
    // The moved track as the second library object reads it: its row at the
    // new path with its title, play count, three cues and beat grid.
    static void expectStoredAt(const QString& file, const QString& title)
    {
        // In loops over several moved files, this trace tags each failure with the path being
        // checked.
        SCOPED_TRACE(file.toStdString());
        // The lookup goes by the new path in the library's track map. ASSERT_TRUE ends the helper
        // when nothing is stored there, because the column, cue and beat reads below would
        // dereference a null TrackPtr.
        const TrackPtr stored = library()->m_allTracksValue(file);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->column(COLUMN_title), title);
        // Play count 7, three cues and the beat grid {0.05} are fixed values, not read from the
        // track. Each caller therefore passes a track made with the true flag of
        // fileTrack/fileTracks, and the stored row must carry exactly these values.
        EXPECT_EQ(stored->column(COLUMN_play_count), QStringLiteral("7"));
        EXPECT_EQ(stored->cues().size(), 3);
        EXPECT_EQ(stored->beats(), QVector<double>{0.05});
    }
};

TEST_F(FileOpsTest, RenamingASampleTellsTheSampleSlotsAndAPlainTrackNot)
{
    // The same rename runs once for a sample and once for a plain track. window.reset() drops the
    // previous round's window so each round builds its own browser.
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample" : "track");
        window.reset();
        dj::view::browser_view* browser = makeBrowser();
        const TrackPtr track = fileTrack(sample ? QStringLiteral("Hit") : QStringLiteral("Tune"));
        track->SetIsSample(sample);
        const QString oldPath = path(track);
        // The new name is Hit2.wav or Tune2.wav in musicFolder(). completeBaseName() strips the
        // extension, so the dialog receives "Hit2" or "Tune2", and the rename has to add .wav back
        // for newPath to exist.
        const QString newPath = musicFolder() + (sample ? QStringLiteral("/Hit2.wav") : QStringLiteral("/Tune2.wav"));
        showAndSelect(browser, {track}, {0});
        ScriptedModals modals({renameTo(QFileInfo(newPath).completeBaseName())});
        browser->RenameFile();

        // done() counts the scripted steps that were used. A count of 1 shows the rename dialog
        // came up exactly once.
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(QFileInfo::exists(newPath));
        EXPECT_FALSE(QFileInfo::exists(oldPath));
        const auto told = received(dj::ACTION_sample_renamed);
        // Only a sample yields an ACTION_sample_renamed message. It goes to channel 0 as a string
        // value holding the new path, and its extra field lists the old path and then the new one.
        ASSERT_EQ(told.size(), sample ? 1u : 0u);
        if (sample) {
            EXPECT_EQ(told[0].channel, 0);
            EXPECT_EQ(told[0].value.kind, int(dj::VALUE_string));
            EXPECT_EQ(told[0].value.text, newPath);
            EXPECT_EQ(told[0].value.extra.toStringList(), (QStringList{oldPath, newPath}));
        }
    }
}

// With a playlist node shown, renaming the second track must rewrite the playlist file at once.
// The renamed path stays in the second position, and the file is read before any restart.
TEST_F(FileOpsTest, RenamingOnAPlaylistNodeWritesTheNewFileIntoThePlaylistAtOnce)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(2, true);
    const QString playlist = showPlaylistNode(browser, tracks);
    showAndSelect(browser, tracks, {1});
    ScriptedModals modals({renameTo(QStringLiteral("Renamed"))});
    browser->RenameFile();

    ASSERT_EQ(modals.done(), 1u);
    const QString renamed = musicFolder() + QStringLiteral("/Renamed.wav");
    ASSERT_TRUE(QFileInfo::exists(renamed));
    EXPECT_EQ(playlistPaths(playlist), (QStringList{path(tracks[0]), renamed}));
    // restartLibrary() reloads from storage, so the check sees what was saved under the new path
    // and not the in-memory track. "Song 1" is the title fileTracks gives index 1.
    restartLibrary();
    expectStoredAt(renamed, QStringLiteral("Song 1"));
}

// Rows are selected out of order, as {3, 0, 1}. Remove must still drop exactly those three, leave
// tracks[2] as the only row, and ask no question, unlike Delete.
TEST_F(FileOpsTest, RemoveTakesTheTracksOutOfLibraryAndTableAndLeavesTheFiles)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(4, true);
    showAndSelect(browser, tracks, {3, 0, 1});
    browser->RemoveFile();

    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(rowsOf(browser), TrackList{tracks[2]});
    for (const int n : {0, 1, 3}) {
        EXPECT_FALSE(library()->m_allTracksValue(path(tracks[n]))) << n;
        EXPECT_TRUE(QFileInfo::exists(path(tracks[n]))) << n;
    }
    // The survivor stays the very same TrackPtr object in the library map, not a reloaded copy.
    EXPECT_EQ(library()->m_allTracksValue(path(tracks[2])), tracks[2]);
    restartLibrary();
    // After the reload only one stored row remains, which proves the removal was saved and not
    // just done in memory.
    EXPECT_EQ(storedTrackRows(), 1);
}

TEST_F(FileOpsTest, ADeclinedDeleteChangesNothing)
{
    dj::view::browser_view* browser = makeBrowser();
    // answerYes = false makes the delete question come back as No.
    answerYes = false;
    const TrackList tracks = fileTracks(3);
    showAndSelect(browser, tracks, {0, 2});
    browser->DeleteFile();

    // Only one question is recorded, and it carries the number of selected files: 2 here, for rows
    // 0 and 2.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Are you sure?|\nDeleting 2 files:\n")});
    EXPECT_EQ(rowsOf(browser), tracks);
    // A declined delete leaves even the selection of rows 0 and 2 as it was.
    EXPECT_EQ(selectedRowsOf(browser), (QList<int>{0, 2}));
    for (const TrackPtr& track : tracks) {
        EXPECT_TRUE(QFileInfo::exists(path(track)));
        EXPECT_EQ(library()->m_allTracksValue(path(track)), track);
    }
}

TEST_F(FileOpsTest, DeleteMovesTheFilesIntoTheTrashAndDropsRowsTracksAndPlaylistEntries)
{
    // The delete runs once on a folder view and once on a playlist node. Each round rebuilds the
    // window and clears the recorded questions, so the single question counted belongs to that
    // round.
    for (const bool onPlaylist : {false, true}) {
        SCOPED_TRACE(onPlaylist ? "playlist node" : "folder");
        window.reset();
        // Removes the directory that holds trashFolder(). Without this, a file left in the Trash
        // by the first round could satisfy the second round's existence checks.
        QDir(QFileInfo(trashFolder()).absolutePath()).removeRecursively();
        questions.clear();
        dj::view::browser_view* browser = makeBrowser();
        const TrackList tracks = fileTracks(3, true);
        const QString playlist = onPlaylist ? showPlaylistNode(browser, tracks) : QString();
        showAndSelect(browser, tracks, {0, 2});
        browser->DeleteFile();

        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(rowsOf(browser), TrackList{tracks[1]});
        for (const int n : {0, 2}) {
            EXPECT_FALSE(QFileInfo::exists(path(tracks[n]))) << n;
            // Deleted files land in trashFolder() under their own names.
            EXPECT_TRUE(QFileInfo::exists(trashFolder() + QLatin1Char('/') + fileName(tracks[n]))) << n;
            EXPECT_FALSE(library()->m_allTracksValue(path(tracks[n]))) << n;
        }
        if (onPlaylist) {
            EXPECT_EQ(playlistPaths(playlist), QStringList{path(tracks[1])});
        }
        restartLibrary();
        EXPECT_EQ(storedTrackRows(), 1);
        // The survivor is removed and pending saves settled. The next round's stored-row count
        // then again expects only its own survivor, not one left over from this round.
        library()->RemoveTrack(library()->m_allTracksValue(path(tracks[1])));
        settleSaves();
    }
}

TEST_F(FileOpsTest, AFileThatCannotGoToTheTrashKeepsItsRowAndPlaylistEntry)
{
    dj::view::browser_view* browser = makeBrowser();
    // kept lives in otherFolder(). Locking that folder is what stops kept from reaching the Trash,
    // so the test is skipped where lock() fails.
    const TrackPtr kept = fileTrack(QStringLiteral("Kept"), false, otherFolder());
    const TrackPtr gone = fileTrack(QStringLiteral("Gone"));
    if (!lock(otherFolder()))
        GTEST_SKIP() << "the file system cannot lock a folder";
    const TrackList tracks{kept, gone};
    const QString playlist = showPlaylistNode(browser, tracks);
    showAndSelect(browser, tracks, {0, 1});
    // Both tracks are selected, but only gone leaves. kept keeps its file, row, library entry and
    // playlist entry, yet the selection ends up empty.
    browser->DeleteFile();

    EXPECT_TRUE(QFileInfo::exists(path(kept)));
    EXPECT_FALSE(QFileInfo::exists(path(gone)));
    EXPECT_EQ(rowsOf(browser), TrackList{kept});
    EXPECT_TRUE(selectedRowsOf(browser).isEmpty());
    EXPECT_EQ(library()->m_allTracksValue(path(kept)), kept);
    EXPECT_EQ(playlistPaths(playlist), QStringList{path(kept)});
}

TEST_F(FileOpsTest, MovedFilesLeaveTheShownListAndKeepRowsCuesAndCountsUnderTheNewPath)
{
    struct Case {
        const char* name;
        QList<int> selected;
        QList<int> moved;
    };
    // The two-file case selects in descending order ({2, 0}). `moved` lists the indices expected
    // to leave the shown list.
    const Case cases[] = {{"one file", {1}, {1}}, {"two files", {2, 0}, {2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // otherFolder() is emptied and recreated each round. Files moved in the first round would
        // otherwise trigger "already exists" errors in the second.
        QDir(otherFolder()).removeRecursively();
        QDir().mkpath(otherFolder());
        folderQuestions.clear();
        dj::view::browser_view* browser = makeBrowser();
        const TrackList tracks = fileTracks(3, true);
        // before keeps the paths from before the move. The checks then show that both the old
        // files and the old library keys are gone.
        QStringList before;
        for (const TrackPtr& track : tracks)
            before << path(track);
        showAndSelect(browser, tracks, c.selected);
        folderAnswer = otherFolder();
        browser->MoveToFile();

        // The folder dialog is asked exactly once, and it starts in musicFolder().
        EXPECT_EQ(folderQuestions, QStringList{QStringLiteral("Move to|") + musicFolder()});
        TrackList left = tracks;
        for (const int n : c.moved) {
            EXPECT_TRUE(QFileInfo::exists(inOther(tracks[n]))) << n;
            EXPECT_FALSE(QFileInfo::exists(before[n])) << n;
            left.removeOne(tracks[n]);
        }
        // trackList(0) is the shown list: moved tracks leave it, and the rest keep their order.
        EXPECT_EQ(library()->trackList(0), left);
        EXPECT_TRUE(selectedRowsOf(browser).isEmpty());
        EXPECT_TRUE(errorTexts().isEmpty());
        restartLibrary();
        for (const int n : c.moved) {
            expectStoredAt(inOther(tracks[n]), tracks[n]->column(COLUMN_title));
            EXPECT_FALSE(library()->m_allTracksValue(before[n])) << n;
        }
        // All three rows stay stored. Moved ones are re-keyed under their new paths rather than
        // duplicated or dropped.
        EXPECT_EQ(storedTrackRows(), 3);
        // Every track is removed and saves settled so the next round starts from an empty store.
        // Otherwise storedTrackRows() would also count the tracks of this round.
        for (const TrackPtr& track : library()->m_allTracksValues())
            library()->RemoveTrack(track);
        settleSaves();
    }
}

TEST_F(FileOpsTest, ACancelledMoveChangesNothingNotEvenTheSelection)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(3);
    // With no folderAnswer set here, the single folder question comes back without a folder.
    // Nothing may move, and rows 0 and 1 stay selected.
    showAndSelect(browser, tracks, {0, 1});
    browser->MoveToFile();

    EXPECT_EQ(folderQuestions.size(), 1);
    EXPECT_EQ(selectedRowsOf(browser), (QList<int>{0, 1}));
    EXPECT_EQ(rowsOf(browser), tracks);
    for (const TrackPtr& track : tracks)
        EXPECT_TRUE(QFileInfo::exists(path(track)));
}

TEST_F(FileOpsTest, MoveAndCopyNeverReplaceAnotherFileOfThatName)
{
    // tracks[1]'s name is already taken in otherFolder() by a foreign file. Both move and copy
    // must keep the foreign bytes, report exactly one error naming that path, and leave tracks[1]
    // where it was, while tracks[0] still goes.
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        window.reset();
        dj::view::browser_view* browser = makeBrowser();
        const TrackList tracks = fileTracks(2);
        const QString firstPath = path(tracks[0]);
        const QString taken = inOther(tracks[1]);
        library_db_test::writeFileBytes(taken, QByteArray("another file of that name"));
        // The move round puts tracks[0] into otherFolder(). Removing it first keeps the copy round
        // from meeting a second existing name.
        QFile::remove(inOther(tracks[0]));
        showAndSelect(browser, tracks, {0, 1});
        folderAnswer = otherFolder();
        move ? browser->MoveToFile() : browser->CopyToFile();

        EXPECT_EQ(bytesOf(taken), QByteArray("another file of that name"));
        EXPECT_TRUE(QFileInfo::exists(path(tracks[1])));
        EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("File %1 already exists.").arg(taken)});
        EXPECT_EQ(library()->m_allTracksValue(path(tracks[1])), tracks[1]);
        EXPECT_FALSE(library()->m_allTracksValue(taken));
        // The other file went.
        EXPECT_TRUE(QFileInfo::exists(inOther(tracks[0])));
        // The original file of tracks[0] is gone after a move and still present after a copy.
        EXPECT_EQ(QFileInfo::exists(firstPath), !move);
        // A move drops tracks[0] from the shown list, while a copy leaves both tracks shown.
        EXPECT_EQ(library()->trackList(0), move ? TrackList{tracks[1]} : tracks);
    }
}

TEST_F(FileOpsTest, OfTwoFilesOneThatCannotMoveLeavesTheOtherRecorded)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(2, true);
    const QString oldPath = path(tracks[1]);
    // Deleting the file first makes tracks[0]'s move fail. Its error names that path, tracks[0]
    // stays in the shown list, and tracks[1]'s move is still stored after the reload.
    ASSERT_TRUE(QFile::remove(path(tracks[0])));  // cannot move
    showAndSelect(browser, tracks, {0, 1});
    folderAnswer = otherFolder();
    browser->MoveToFile();

    EXPECT_EQ(errorTexts().size(), 1);
    EXPECT_TRUE(errorTexts().value(0).contains(path(tracks[0])));
    EXPECT_EQ(library()->trackList(0), TrackList{tracks[0]});
    restartLibrary();
    expectStoredAt(inOther(tracks[1]), QStringLiteral("Song 1"));
    EXPECT_FALSE(library()->m_allTracksValue(oldPath));
}

TEST_F(FileOpsTest, ASingleMoveDuringASearchTakesTheMovedTrackOutOfTheShownList)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(3);
    library()->setTrackList(0, tracks);
    // Filling the model runs asynchronously, so the row count is polled, for up to 120 s, until
    // all three tracks show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->table()->model()->rowCount() == 3; }, 120000));
    EXPECT_EQ(browser->table()->model()->rowCount(), 3);
    // Searching "Song 2" in column 1 narrows the table to tracks[2]. Row 0 of the filtered view is
    // therefore tracks[2], and the move must take out that track and not tracks[0].
    browser->table()->SearchTrack(QStringLiteral("Song 2"), 1);
    ASSERT_EQ(rowsOf(browser), TrackList{tracks[2]});
    select(browser, {0});
    folderAnswer = otherFolder();
    browser->MoveToFile();

    EXPECT_TRUE(QFileInfo::exists(inOther(tracks[2])));
    EXPECT_EQ(library()->trackList(0), (TrackList{tracks[0], tracks[1]}));
}

TEST_F(FileOpsTest, MovingOrCopyingIntoTheOwnFolderLeavesTheTrackAsItWas)
{
    dj::view::browser_view* browser = makeBrowser();
    // Moving or copying into the file's own folder must change nothing. The track gets no newPath,
    // the library gains no entries, the bytes stay the same and no error appears. g_tracksWritten
    // stays 0 after settling, so nothing is written.
    const TrackPtr track = fileTrack(QStringLiteral("Home"), true);
    track->setColumn(COLUMN_artist, QStringLiteral("Resident"));
    // The artist is saved before the attempts, so finding "Resident" after the reload shows the
    // stored row was neither replaced nor rewritten.
    library()->SaveTrackToDB(track);
    const QByteArray before = bytesOf(path(track));
    // known snapshots the library size, so each of the two attempts is compared against the same
    // count.
    const int known = library()->m_allTracksSize();
    folderAnswer = musicFolder();
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        showAndSelect(browser, {track}, {0});
        move ? browser->MoveToFile() : browser->CopyToFile();
        EXPECT_EQ(rowsOf(browser), TrackList{track});
        EXPECT_TRUE(track->newPath().isEmpty());
        EXPECT_EQ(library()->m_allTracksSize(), known);
        EXPECT_EQ(bytesOf(path(track)), before);
    }
    EXPECT_TRUE(errorTexts().isEmpty());
    settleSaves();
    EXPECT_EQ(g_tracksWritten.load(), 0);
    restartLibrary();
    expectStoredAt(musicFolder() + QStringLiteral("/Home.wav"), QStringLiteral("Home"));
    EXPECT_EQ(library()->m_allTracksValue(musicFolder() + QStringLiteral("/Home.wav"))->column(COLUMN_artist),
              QStringLiteral("Resident"));
}

TEST_F(FileOpsTest, CopiesBecomeTracksOfTheLibraryAndTheOriginalsStay)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(3);
    // Rows 2 and 0 are copied. Each copy becomes a new TrackPtr keyed by its path in
    // otherFolder(), with bytes equal to the original's. The originals keep their map entries, the
    // selection and the shown list stay, and exactly two track writes follow.
    showAndSelect(browser, tracks, {2, 0});
    folderAnswer = otherFolder();
    browser->CopyToFile();

    EXPECT_EQ(folderQuestions, QStringList{QStringLiteral("Move to|") + musicFolder()});
    for (const int n : {0, 2}) {
        EXPECT_EQ(bytesOf(inOther(tracks[n])), bytesOf(path(tracks[n]))) << n;
        const TrackPtr copy = library()->m_allTracksValue(inOther(tracks[n]));
        ASSERT_TRUE(copy) << n;
        EXPECT_NE(copy, tracks[n]);
        EXPECT_EQ(library()->m_allTracksValue(path(tracks[n])), tracks[n]);
    }
    // tracks[1] was not selected, so no copy of it may appear.
    EXPECT_FALSE(QFileInfo::exists(inOther(tracks[1])));
    EXPECT_EQ(selectedRowsOf(browser), (QList<int>{0, 2}));
    EXPECT_EQ(library()->trackList(0), tracks);
    settleSaves();
    EXPECT_EQ(g_tracksWritten.load(), 2);
}

TEST_F(FileOpsTest, RemoveFromPlaylistRewritesThePlaylistAndKeepsFilesAndTracks)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackList tracks = fileTracks(3);
    const QString playlist = showPlaylistNode(browser, tracks);
    showAndSelect(browser, tracks, {1});
    // RemoveSong rewrites the playlist file without the selected entry and keeps the others in
    // order. Files and library entries remain untouched.
    browser->RemoveSong();

    EXPECT_EQ(rowsOf(browser), (TrackList{tracks[0], tracks[2]}));
    EXPECT_EQ(playlistPaths(playlist), (QStringList{path(tracks[0]), path(tracks[2])}));
    for (const TrackPtr& track : tracks) {
        EXPECT_TRUE(QFileInfo::exists(path(track)));
        EXPECT_EQ(library()->m_allTracksValue(path(track)), track);
    }
}

}  // namespace
}  // namespace browser_test
