// The track menu's file information (with the tag write), relocation and BPM
// actions of the browser on real files and a real library, their dialogs
// answered as a user would.
#include "browser_view_track_ops_fixture.h"

#include "support/scripted_modals.h"
#include "ui/browser/icon_button.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace browser_test {
namespace {

using orvane::test::ScriptedModals;

class TrackInfoTest : public BrowserTrackOpsTest {
protected:
    // The file's title, artist and genre tags as TagLib reads them.
    static QStringList fileTags(const QString& file)
    {
        // encodeName gives the local 8-bit form of the path for TagLib's file name.
        const TagLib::FileRef ref(QFile::encodeName(file).constData());
        if (ref.isNull() || !ref.tag())
            return {QStringLiteral("<unreadable>")};
        const TagLib::Tag* tag = ref.tag();
        // to8Bit(true) yields UTF-8, which fromStdString decodes, so accented titles survive the
        // round trip.
        return {QString::fromStdString(tag->title().to8Bit(true)), QString::fromStdString(tag->artist().to8Bit(true)),
                QString::fromStdString(tag->genre().to8Bit(true))};
    }
    // Answers the file dialog: sets the fields given (object name, text),
    // notes whether every field was enabled, presses OK.
    static ScriptedModals::Step editFileInfos(const QList<std::pair<const char*, QString>>& edits, bool* editable)
    {
        // The step applies to the dialog whose class name matches this string.
        return {"dj::dbase::FileInfosDialog", [edits, editable](QWidget* dialog) {
                    bool enabled = true;
                    // The file-name field is left out of the check; every other line edit and
                    // plain-text edit must be enabled for editable to come out true.
                    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                        if (field->objectName() != QLatin1String("m_filename"))
                            enabled = enabled && field->isEnabled();
                    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
                        enabled = enabled && field->isEnabled();
                    *editable = enabled;
                    for (const auto& [name, text] : edits)
                        dialog->findChild<QLineEdit*>(QLatin1String(name))->setText(text);
                    // OK is pressed last, after the edits are in place.
                    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_btnOk")), Qt::LeftButton);
                }};
    }
};

TEST_F(TrackInfoTest, FileInfosWithoutTagWritingLeavesTheFileAndTheDatabaseAlone)
{
    dj::view::browser_view* browser = makeBrowser();
    auto settings = dj::global_settings.browser.get();
    settings.write_tags = false;
    dj::global_settings.browser.set(settings);
    // The browser rereads the settings only when it is told of a change, so it is notified after
    // the set.
    browser->received_settings_changed(dj::SETTINGS_browser);
    ASSERT_FALSE(browser->writeTags());

    const TrackPtr track = fileTrack(QStringLiteral("Quiet"));
    track->setColumn(COLUMN_bpm, QStringLiteral("128.5"));
    const QByteArray before = bytesOf(path(track));
    showAndSelect(browser, {track}, {0});
    bool editable = true;
    ScriptedModals modals({editFileInfos({{"m_Title", QStringLiteral("Changed")}}, &editable)});
    browser->FileInfos();

    EXPECT_EQ(modals.done(), 1u);
    // With tag writing off, the editable fields come up disabled.
    EXPECT_FALSE(editable);
    EXPECT_EQ(bytesOf(path(track)), before);
    // The dialog writes the BPM back with two decimals, so "128.5" becomes "128.50".
    EXPECT_EQ(track->column(COLUMN_bpm), QStringLiteral("128.50"));  // the dialog's own write-back
    // Pending saves are settled before the written-track count is read.
    settleSaves();
    EXPECT_EQ(g_tracksWritten.load(), 0);
    EXPECT_TRUE(received(dj::ACTION_database).empty());
}

TEST_F(TrackInfoTest, FileInfosWritesTheTagsIntoTheFileSavesOnceAndTellsTheEngine)
{
    dj::view::browser_view* browser = makeBrowser();
    // Tag writing is on in a fresh browser.
    ASSERT_TRUE(browser->writeTags());
    const TrackPtr track = fileTrack(QStringLiteral("Loud"));
    track->setColumns({{COLUMN_artist, QStringLiteral("Someone")}, {COLUMN_genre, QStringLiteral("Acid Jazz")}});
    showAndSelect(browser, {track}, {0});
    bool editable = false;
    ScriptedModals modals({editFileInfos({{"m_Title", QStringLiteral(u"Nuit Électrique")}}, &editable)});
    browser->FileInfos();

    ASSERT_EQ(modals.done(), 1u);
    EXPECT_TRUE(editable);
    EXPECT_EQ(fileTags(path(track)),
              (QStringList{QStringLiteral(u"Nuit Électrique"), QStringLiteral("Someone"), QStringLiteral("Acid Jazz")}));
    // The file-date column is taken from the rewritten file's modification time.
    EXPECT_EQ(track->column(COLUMN_file_date), QFileInfo(path(track)).lastModified().toString(Qt::TextDate));
    // The edited genre gains an entry in the library's genre colours.
    EXPECT_TRUE(library()->genreColors().contains(QStringLiteral("Acid Jazz")));
    settleSaves();
    EXPECT_EQ(g_tracksWritten.load(), 1);
    const auto told = received(dj::ACTION_database);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].channel, 0);
    EXPECT_EQ(told[0].value.text, path(track));
    EXPECT_EQ(told[0].value.extra.typeId(), QMetaType::Int);
    // The database action carries the path as its text and the integer 1 as its extra value.
    EXPECT_EQ(told[0].value.extra.toInt(), 1);
    EXPECT_EQ(storedTrackAt(path(track))->column(COLUMN_title), QStringLiteral(u"Nuit Électrique"));
}

TEST_F(TrackInfoTest, AFileThatCannotBeWrittenKeepsTheEditedValuesInTheLibraryUnreported)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackPtr track = fileTrack(QStringLiteral("Stone"));
    if (!lock(path(track)))
        GTEST_SKIP() << "the file system cannot lock a file";
    const QByteArray before = bytesOf(path(track));
    showAndSelect(browser, {track}, {0});
    bool editable = false;
    ScriptedModals modals({editFileInfos({{"m_Title", QStringLiteral("Carved")}}, &editable)});
    browser->FileInfos();

    EXPECT_EQ(bytesOf(path(track)), before);
    EXPECT_EQ(track->column(COLUMN_title), QStringLiteral("Carved"));
    EXPECT_EQ(library()->m_allTracksValue(path(track)), track);
    EXPECT_TRUE(errorTexts().isEmpty());
    // The file is untouched, the edit stays in the library, no error text is shown, and the
    // database action is still sent once.
    EXPECT_EQ(received(dj::ACTION_database).size(), 1u);
}

TEST_F(TrackInfoTest, RelocatingAPresentFileIsRefusedAndLearnable)
{
    dj::view::browser_view* browser = makeBrowser();
    showAndSelect(browser, {fileTrack(QStringLiteral("Here"))}, {0});
    browser->RelocateTrack();
    // A present file raises an error without opening any file dialog.
    EXPECT_TRUE(fileQuestions.isEmpty());
    const auto errors = received(dj::ACTION_browser_error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].channel, 0);
    EXPECT_EQ(errors[0].value.text, QStringLiteral("No missing track to relocate. Relocating aborted."));

    dj::global_settings.learn_mode = true;
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
    browser->RelocateTrack();
    ASSERT_EQ(learned.count(), 1);
    EXPECT_EQ(learned[0][0].value<dj::UIActionEnum>(), dj::ACTION_browser_error);
    // In learn mode the error is learned, not sent, so the count of sent errors stays at one.
    EXPECT_EQ(received(dj::ACTION_browser_error).size(), 1u);
}

TEST_F(TrackInfoTest, RelocatingAMissingTrackAsksForAMusicFileAndTakesItsRowsThere)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackPtr track = fileTrack(QStringLiteral("Lost"), true);
    const QString found = otherFolder() + QStringLiteral("/Found.wav");
    // The file is renamed away, so the library's path for the track points at nothing.
    ASSERT_TRUE(QFile::rename(path(track), found));
    showAndSelect(browser, {track}, {0});

    // fileAnswer is still empty, so the file question comes back with no file.
    browser->RelocateTrack();  // cancelled
    ASSERT_EQ(fileQuestions.size(), 1);
    // Each question is recorded as its filter, a bar, and its start directory.
    EXPECT_EQ(fileQuestions[0], QStringLiteral("Music files (*.mp3 *.ogg *.aac *.wav *.aiff *.aif *.aifc *.m4a *.wma )|") +
                                    dj::get_user_directory());
    // After the cancel, the track is still stored under its old path.
    EXPECT_EQ(library()->m_allTracksValue(musicFolder() + QStringLiteral("/Lost.wav")), track);

    fileAnswer = found;
    browser->RelocateTrack();
    const TrackPtr stored = storedTrackAt(found);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->column(COLUMN_title), QStringLiteral("Lost"));
    EXPECT_EQ(stored->cues().size(), 3);
    EXPECT_EQ(stored->beats().size(), track->beats().size());
    // The cues and beats move to the new path, and the library ends with a single row.
    EXPECT_EQ(storedTrackRows(), 1);
}

TEST_F(TrackInfoTest, AManualBpmShowsAtOnceAndTheDialogStoresIt)
{
    dj::view::browser_view* browser = makeBrowser();
    const TrackPtr track = fileTrack(QStringLiteral("Tempo"), true);
    track->setColumn(COLUMN_bpm, QStringLiteral("120"));
    showAndSelect(browser, {track}, {0});
    ScriptedModals modals({{"dj::dbase::EditBPMDialog", [](QWidget* dialog) {
                                dialog->findChild<QLineEdit*>(QStringLiteral("m_bpm"))->setText(QStringLiteral("99.5"));
                                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                            }}});
    browser->ManualEditBPM();

    ASSERT_EQ(modals.done(), 1u);
    // The table shows the new BPM at once; startsWith allows for extra decimals in the shown text.
    EXPECT_TRUE(browser->table()->model()->index(0, COLUMN_bpm).data().toString().startsWith(QStringLiteral("99.5")));
    // A manual BPM edit sends no database action, although the stored track takes the value.
    EXPECT_TRUE(received(dj::ACTION_database).empty());
    EXPECT_FLOAT_EQ(storedTrackAt(path(track))->getFloatBpm(), 99.5f);
}

TEST_F(TrackInfoTest, ReAnalyzeQueuesTheVisiblePresentFilesAndReportsAMissingOne)
{
    struct Request {
        QString path;
        int channel;
        int priority;
    };
    std::vector<Request> requests;
    // The hooks record each request instead of analysing, and keep the file, channel and priority.
    HPlaylistDatabase::setAnalyzeHooks(
        [&requests](const QString& file, float, int channel, dj::enAnalyzePriority priority) {
            requests.push_back({file, channel, int(priority)});
        },
        {});
    struct Case {
        const char* channelField;
        int channel;
        bool stopShown;
    };
    for (const Case& c : {Case{"default", 0, true}, Case{"1", 1, false}}) {
        SCOPED_TRACE(c.channelField);
        requests.clear();
        // The previous case's window is dropped before the next browser is built.
        window.reset();
        dj::view::browser_view* browser = makeBrowser(QString::fromLatin1(c.channelField));
        const TrackList tracks = fileTracks(4);
        ASSERT_TRUE(QFile::remove(path(tracks[1])));
        // Selection order 2, 1, 0, 3; row 1 has lost its file and row 3 is hidden next, so
        // requests are expected for rows 2 then 0, in selection order.
        showAndSelect(browser, tracks, {2, 1, 0, 3});
        browser->table()->setRowHidden(3, true);  // filtered out
        browser->ReAnalyzeBPM();

        ASSERT_EQ(requests.size(), 2u);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].path, path(tracks[i == 0 ? 2 : 0]));
            EXPECT_EQ(requests[i].channel, c.channel);
            EXPECT_EQ(requests[i].priority, 0);
        }
        EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("File %1 does not exist. Please relocate.").arg(path(tracks[1]))});
        // The stop button appears only for the channel-0 browser. isVisibleTo is used because the
        // browser is not shown.
        EXPECT_EQ(browser->button(dj::view::browser_view::StopAnalysis)->isVisibleTo(browser), c.stopShown);
    }
    // The hooks are cleared because they capture requests, which goes out of scope when the test
    // ends.
    HPlaylistDatabase::setAnalyzeHooks({}, {});
}

}  // namespace
}  // namespace browser_test
