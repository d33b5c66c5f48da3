// The BPM editor over a real library in the test's home: its form against
// the tree fixture, the step buttons driven by clicks, what OK writes and
// queues for the save worker, Cancel, and the answer of exec().
#include "library/db/library_db_test_support.h"
#include "library/db/save_to_database_thread.h"
#include "library/models/widgets/dialog_test_support.h"
#include "library/models/widgets/edit_bpm_dialog.h"

#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>

#include <vector>

namespace edit_bpm_dialog_test {

using dj::dbase::EditBPMDialog;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackPtr;
using namespace library_dialogs_test;
using library_db_test::HPlaylistDatabase;
using library_db_test::LibraryDatabase;

// The expected widget tree that dialogMatchesTree compares the BPM form against.
const QString kTree = QStringLiteral(ORVANE_LIBRARY_DIALOG_TREES "/edit_bpm_dialog.tree");

// The tracks the save worker is about to write.
QMutex g_writtenMutex;
// This list is global so the hook, a plain function, can reach it. SetUp clears it, so one test's
// writes never reach the next test.
std::vector<TrackPtr> g_written;

// The save worker calls this hook at several points for each track. It keeps only the BeforeWrite
// call, so each track the worker is about to write appears once in g_written.
void recordWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr& track)
{
    if (point != SaveToDatabaseThread::HookPoint::BeforeWrite)
        return;
    // The lock pairs with the one in writtenAtShutdown, which reads the list this hook appends to.
    const QMutexLocker locker(&g_writtenMutex);
    g_written.push_back(track);
}

class EditBPMDialogTest : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // The database has to be loaded before the hook is set, because loading starts the save
        // worker that calls the hook.
        library()->LoadDatabase(library_db_test::mainFile());  // starts the save worker
        g_written.clear();
        SaveToDatabaseThread::setHook(recordWrites);
        const QString path = QDir::homePath() + QStringLiteral("/music/beat.mp3");
        makeFile(path);
        // The BPM is stored as the text "124.5". The form is expected to show it unchanged, and
        // the step tests start from it.
        track = trackFor(path, {{dj::dbase::COLUMN_bpm, QStringLiteral("124.5")},
                                {dj::dbase::COLUMN_title, QStringLiteral("Beat")}});
        // This is the snapshot of every column before any dialog opens. Tests compare against it
        // to prove nothing was written.
        before = track->columns();
    }
    void TearDown() override
    {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        SaveToDatabaseThread::setHook(nullptr);
        LibraryDatabase::TearDown();
    }
    // Every track the save worker wrote, once the library has shut down (so
    // that the worker has saved all it was given).
    std::vector<TrackPtr> writtenAtShutdown()
    {
        // This shuts the library down with a callback that answers true to every call. Only then
        // is the list read, so it holds every write the worker was given.
        HPlaylistDatabase::Cleanup([](int, void*) { return true; }, nullptr);
        const QMutexLocker locker(&g_writtenMutex);
        return g_written;
    }
    // Returns null when no child has that object name, so a misspelt name fails at the click.
    static QPushButton* button(EditBPMDialog& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QLineEdit* bpmField(EditBPMDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("m_bpm")); }
    // Selecting everything first makes the typed keys replace the field's text instead of adding
    // to it.
    static void type(EditBPMDialog& dialog, const QString& text)
    {
        bpmField(dialog)->selectAll();
        QTest::keyClicks(bpmField(dialog), text);
    }
    static QPushButton* boxButton(EditBPMDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
    }

    TrackPtr track;
    QVector<QString> before;
};

TEST_F(EditBPMDialogTest, FormMatchesItsTreeAndShowsTheStoredText)
{
    EditBPMDialog dialog(track, nullptr);
    EXPECT_TRUE(dialogMatchesTree(&dialog, kTree));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(bpmField(dialog)->text(), QStringLiteral("124.5"));  // not reformatted

    QDialog named;
    named.setObjectName(QStringLiteral("mine"));
    Ui_EditBPMDialog form;
    form.setupUi(&named);
    // setupUi must keep an object name the dialog already has rather than overwrite it.
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
}

TEST_F(EditBPMDialogTest, StepButtonsComputeInSinglePrecisionWithTwoDecimals)
{
    struct Step {
        QString typed;
        const char* button;
        QString shown;
    };
    // Worked cases. Adding 0.04 to 128 gives 128.04. Subtracting 0.04 from 0.02 is held at 0.00
    // rather than going negative. "fast", "nan" and "126,5" are read as 0, since the comma is not
    // taken as a decimal point. 99999 doubled gives 199998.00. Taking 0.04 from 128.04 gives
    // exactly 128.00 in float.
    const std::vector<Step> steps = {
        {QStringLiteral("128"), "incresebpm", QStringLiteral("128.04")},
        {QStringLiteral("0.02"), "decresebpm", QStringLiteral("0.00")},
        {QStringLiteral("87.5"), "doublebpm", QStringLiteral("175.00")},
        {QStringLiteral("fast"), "halfbpm", QStringLiteral("0.00")},
        {QStringLiteral("128.04"), "decresebpm", QStringLiteral("128.00")},
        {QStringLiteral("126,5"), "incresebpm", QStringLiteral("0.04")},
        {QStringLiteral("nan"), "doublebpm", QStringLiteral("0.00")},
        {QStringLiteral("99999"), "doublebpm", QStringLiteral("199998.00")},
        {QStringLiteral("0"), "decresebpm", QStringLiteral("0.00")},
    };
    EditBPMDialog dialog(track, nullptr);
    // One dialog serves every step, and each step retypes the whole field, so no result carries
    // into the next step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.toStdString() + " " + step.button);
        type(dialog, step.typed);
        QTest::mouseClick(button(dialog, step.button), Qt::LeftButton);
        EXPECT_EQ(bpmField(dialog)->text(), step.shown);
    }
    // The step buttons only change the field. The track's columns stay as they were.
    EXPECT_EQ(track->columns(), before);
}

TEST_F(EditBPMDialogTest, OkStoresTheTypedTextUnchangedAndQueuesOneSave)
{
    EditBPMDialog dialog(track, nullptr);
    dialog.show();
    type(dialog, QStringLiteral("126,5"));
    QTest::mouseClick(boxButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    QVector<QString> expected = before;
    // OK stores the raw typed text "126,5" without parsing or reformatting it.
    expected[dj::dbase::COLUMN_bpm] = QStringLiteral("126,5");
    EXPECT_EQ(track->columns(), expected);
    EXPECT_TRUE(track->beats().isEmpty());  // no grid made from the new tempo
    const std::vector<TrackPtr> written = writtenAtShutdown();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], track);
}

TEST_F(EditBPMDialogTest, CancelAfterStepsLeavesTheTrackAndQueuesNothing)
{
    EditBPMDialog dialog(track, nullptr);
    dialog.show();
    // Worked case from 124.5: adding 0.04 gives 124.54, doubling gives 249.08, halving gives
    // 124.54, subtracting 0.04 gives 124.50, and doubling gives 249.00.
    for (const char* name : {"incresebpm", "doublebpm", "halfbpm", "decresebpm", "doublebpm"})
        QTest::mouseClick(button(dialog, name), Qt::LeftButton);
    EXPECT_EQ(bpmField(dialog)->text(), QStringLiteral("249.00"));
    QTest::mouseClick(boxButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(track->columns(), before);
    EXPECT_TRUE(writtenAtShutdown().empty());
}

TEST_F(EditBPMDialogTest, ExecAnswersWhichButtonClosedIt)
{
    for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        EditBPMDialog dialog(track, nullptr);
        // A zero-delay timer posts the click so it runs inside exec's own event loop. Clicking
        // before exec would not close that loop.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(boxButton(dialog, QDialogButtonBox::StandardButton(which)), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), which == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

}  // namespace edit_bpm_dialog_test
