// The browser's name dialogs: the playlist and history name dialog with its
// checks and questions, and the rename dialog of track files and playlist
// names. Boxes are answered by the views' bench answerer.
#include "ui/browser/export_format_popup.h"
#include "ui/browser/rename_dlg.h"

#include "ui/support/views_bench.h"

#include "browser_library_fixture.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <optional>

namespace browser_test {
namespace {

using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// What a box that opened said, and who its parent was.
struct SeenBox {
    // Filled from the box's window title.
    QString title;
    // Filled only when the box is a QMessageBox, otherwise empty.
    QString text;
    // Lets tests check that each box is parented to the dialog that raised it.
    QWidget* parent = nullptr;
};

// Answers the next box with `button`, recording it in `seen`.
void answerWith(const QString& button, std::optional<SeenBox>& seen)
{
    // Clears any earlier record so a box from a previous step cannot satisfy a later has_value
    // check.
    seen.reset();
    // `seen` is captured by reference, so it must outlive the click that opens the box. Callers
    // call this before clicking, because the box opens modally inside the click.
    answerNextModal([button, &seen](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        seen = SeenBox{box->windowTitle(), message ? message->text() : QString(), box->parentWidget()};
        // Streams the button's name into the failure message when no button with that text could
        // be pressed.
        EXPECT_TRUE(pressButton(box, button)) << button.toStdString();
    });
}

// Types `text` key by key, as a keyboard does (also letters beyond ASCII).
void type(QWidget* widget, const QString& text)
{
    // ASCII characters go through keyClick. Others, such as U+00E9, are sent as a key event whose
    // text is the character, so the validator sees them as typed.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Returns nullptr when the dialog has no child named "nameEdit"; callers check it before use.
QLineEdit* nameEdit(QDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit")); }

void clickButton(QDialog& dialog, const char* name)
{
    // Looked up by object name. A failed ASSERT here only returns from this helper, not from the
    // calling test.
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(ExportFormatPopup, NamesChecksAndQuestionsByTitle)
{
    // Lives under the real user directory, not a temporary folder. The empty Set.m3u created here
    // is what makes the overwrite question appear.
    const QString playlistFolder = dj::get_user_directory() + QStringLiteral("/Playlist");
    ASSERT_TRUE(QDir().mkpath(playlistFolder));
    const QString existing = playlistFolder + QStringLiteral("/Set.m3u");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    struct Case {
        const char* title;
        const char* typed;
        // Only cases with an answer install the answerer and check the box's text, title and
        // parent.
        const char* answer;  // the button pressed in a box; nullptr: no box expected
        const char* boxText;
        bool accepted;
        const char* name;  // the accepted name
    };
    // History adds ".m3u" unless the typed name already ends in it, so "a" becomes "a.m3u" while
    // "A.M3U" stays as typed, and empty becomes "history.m3u". Playlist refuses empty and asks
    // before reusing "Set". Here "set" asks nothing, and any other title accepts an empty name as
    // it is.
    const Case cases[] = {
        {"History", "", nullptr, nullptr, true, "history.m3u"},
        {"History", "a", nullptr, nullptr, true, "a.m3u"},
        {"History", "A.M3U", nullptr, nullptr, true, "A.M3U"},
        {"Playlist", "", "OK", "Enter a valid file name first!", false, nullptr},
        {"Playlist", "Set", "No", "Set.m3u already exists. Do you want to overwrite it?", false, nullptr},
        {"Playlist", "Set", "Yes", "Set.m3u already exists. Do you want to overwrite it?", true, "Set"},
        {"Playlist", "set", nullptr, nullptr, true, "set"},
        {"Playlist", "fresh", nullptr, nullptr, true, "fresh"},
        {"Party", "", nullptr, nullptr, true, ""},
    };
    for (const Case& c : cases) {
        // Labels each case's failures with its title, typed text and answer, or "-" when no box is
        // expected.
        SCOPED_TRACE(std::string(c.title) + " \"" + c.typed + "\" " + (c.answer ? c.answer : "-"));
        ExportFormatPopup dialog(nullptr, QString::fromLatin1(c.title));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.title) + QStringLiteral(" Name"));
        QLineEdit* edit = nameEdit(dialog);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        std::optional<SeenBox> seen;
        // The answerer must be waiting before the click, since the box blocks inside clickButton.
        if (c.answer)
            answerWith(QString::fromLatin1(c.answer), seen);
        clickButton(dialog, "okButton");
        if (c.answer) {
            ASSERT_TRUE(seen.has_value());
            EXPECT_EQ(seen->text, QString::fromLatin1(c.boxText));
            // The box title is "Export " followed by the dialog's title, e.g. "Export Playlist".
            EXPECT_EQ(seen->title, QStringLiteral("Export ") + QString::fromLatin1(c.title));
            EXPECT_EQ(seen->parent, &dialog);
        }
        // An accepted name closes the dialog. A refused one, or "No" to overwrite, leaves it open
        // with result Rejected.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        if (c.accepted) {
            EXPECT_EQ(dialog.name(), QString::fromLatin1(c.name));
        }
        // The format stays 0 in every case.
        EXPECT_EQ(dialog.format(), 0);
    }
    // The window title is the title's name.
    EXPECT_EQ(ExportFormatPopup(nullptr, QStringLiteral("Playlist")).windowTitle(), QStringLiteral("Playlist Name"));
    // Removed here because it sits outside any temporary folder.
    QFile::remove(existing);
}

TEST(NameDialogs, OnlyFileNameCharactersCanBeTypedAndPlacedTextStaysUntilEdited)
{
    ExportFormatPopup exportDialog(nullptr, QStringLiteral("Playlist"));
    // No track is given, so the fourth argument is placed in the edit as the starting name.
    RenameDlg renameDialog(nullptr, nullptr, QStringLiteral("Rename Playlist"), QStringLiteral("old list #1"));
    for (QDialog* dialog : {static_cast<QDialog*>(&exportDialog), static_cast<QDialog*>(&renameDialog)}) {
        dialog->show();
        QLineEdit* edit = nameEdit(*dialog);
        ASSERT_NE(edit, nullptr);
        // Cleared first so the rename dialog's placed text does not mix with what is typed.
        edit->clear();
        // The blank, the '#' and the 'é' are refused key by key, leaving "mylist".
        type(edit, QStringLiteral("my list#\u00e9"));
        EXPECT_EQ(edit->text(), QStringLiteral("mylist"));
        // A blank typed at the end is refused too, and the cursor stays after the six accepted
        // letters.
        QTest::keyClick(edit, Qt::Key_Space);
        EXPECT_EQ(edit->text(), QStringLiteral("mylist"));
        EXPECT_EQ(edit->cursorPosition(), 6);
    }
    // The rename dialog's own text keeps its blank and number sign, whole
    // and selected, until the first edit cleans it.
    RenameDlg placed(nullptr, nullptr, QStringLiteral("Rename Playlist"), QStringLiteral("old list #1"));
    placed.show();
    QLineEdit* edit = nameEdit(placed);
    EXPECT_EQ(edit->text(), QStringLiteral("old list #1"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("old list #1"));
    EXPECT_EQ(placed.windowTitle(), QStringLiteral("Rename Playlist"));
    // End drops the selection, so the next key appends instead of replacing. That first edit
    // strips the blank and '#' from the placed text: "old list #1" plus "a" gives "oldlist1a".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), QStringLiteral("oldlist1a"));
}

TEST(NameDialogs, TheFormsHoldTheRowOfEditCancelAndOk)
{
    ExportFormatPopup exportDialog(nullptr, QStringLiteral("History"));
    RenameDlg renameDialog(nullptr, nullptr, QString(), QString());
    // Export dialog's edit is expected 200 wide, rename dialog's 300.
    const struct {
        QDialog* dialog;
        int editWidth;
    } forms[] = {{&exportDialog, 200}, {&renameDialog, 300}};
    for (const auto& form : forms) {
        form.dialog->show();
        QLineEdit* edit = nameEdit(*form.dialog);
        auto* cancel = form.dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* ok = form.dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        ASSERT_TRUE(edit && cancel && ok);
        EXPECT_EQ(edit->width(), form.editWidth);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
        // Ok is the default button, so Enter in the edit acts as Ok.
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->size(), QSize(75, 23));
        EXPECT_EQ(cancel->size(), QSize(75, 23));
        // One row: edit, Cancel, Ok from left to right.
        EXPECT_LT(edit->geometry().right(), cancel->geometry().left());
        EXPECT_LT(cancel->geometry().right(), ok->geometry().left());
        // The Ok button's vertical centre must fall inside the edit's height, so both sit on one
        // row.
        EXPECT_TRUE(edit->geometry().contains(edit->geometry().center().x(), ok->geometry().center().y()));
        EXPECT_TRUE(edit->validator());
        // The dialogs keep a close button in their title bar.
        EXPECT_TRUE(form.dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // Cancel rejects.
        clickButton(*form.dialog, "cancelButton");
        EXPECT_FALSE(form.dialog->isVisible());
        EXPECT_EQ(form.dialog->result(), QDialog::Rejected);
    }
}

// Adds a temporary folder of real files to the library fixture, so track renames move actual
// files.
class RenameTrackDialog : public BrowserLibraryTest {
protected:
    void SetUp() override
    {
        BrowserLibraryTest::SetUp();
        // Failing here stops the test before any file is made in an invalid folder.
        ASSERT_TRUE(folder.isValid());
    }
    // A real file of the test's folder, known to the library.
    dj::dbase::TrackPtr libraryTrack(const QString& fileName)
    {
        const QString path = makeFile(fileName);
        auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    QString makeFile(const QString& fileName)
    {
        const QString path = folder.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Known contents let a test check later that a file was neither replaced nor overwritten.
        file.write("ID3 sound");
        return path;
    }

    // A member, so the folder and its files are removed when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(RenameTrackDialog, OkRenamesTheFileThroughTheLibrary)
{
    const dj::dbase::TrackPtr track = libraryTrack(QStringLiteral("First Take.mix.mp3"));
    // With a track given, the title and placed text play no part. The window title stays empty,
    // and the edit shows the file name without its last suffix: "First Take.mix.mp3" gives "First
    // Take.mix".
    RenameDlg dialog(track, nullptr, QStringLiteral("Rename"), QStringLiteral("ignored"));
    dialog.show();
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    QLineEdit* edit = nameEdit(dialog);
    EXPECT_EQ(edit->text(), QStringLiteral("First Take.mix"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("First Take.mix"));

    // The whole name is selected, so typing replaces it. The underscore is accepted.
    QTest::keyClicks(edit, QStringLiteral("Second_Take"));
    bool acceptedSeen = false;
    QObject::connect(&dialog, &QDialog::accepted, [&acceptedSeen] { acceptedSeen = true; });
    clickButton(dialog, "okButton");
    EXPECT_TRUE(dialog.GetRenameSucceded());
    EXPECT_TRUE(acceptedSeen);
    EXPECT_FALSE(dialog.isVisible());
    // The last suffix of the old file is kept, so "Second_Take" becomes "Second_Take.mp3".
    const QString renamed = folder.filePath(QStringLiteral("Second_Take.mp3"));
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("First Take.mix.mp3"))));
    // The library's map now holds the same track under the new path.
    EXPECT_EQ(library()->m_allTracksValue(renamed), track);
    // A track rename leaves newName empty; only the trackless dialog returns a name.
    EXPECT_TRUE(dialog.newName().isEmpty());
}

TEST_F(RenameTrackDialog, ANameThatIsTakenIsRefusedAndTheDialogStaysOpen)
{
    const dj::dbase::TrackPtr track = libraryTrack(QStringLiteral("one.mp3"));
    const QString other = makeFile(QStringLiteral("taken.mp3"));
    RenameDlg dialog(track, nullptr, QString(), QString());
    dialog.show();
    QLineEdit* edit = nameEdit(dialog);
    // "taken" plus the kept ".mp3" names the file made on the line above.
    QTest::keyClicks(edit, QStringLiteral("taken"));
    std::optional<SeenBox> seen;
    answerWith(QStringLiteral("OK"), seen);
    clickButton(dialog, "okButton");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->text, QStringLiteral("The file cannot be renamed"));
    EXPECT_EQ(seen->parent, &dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetRenameSucceded());
    // After the refusal the typed name is selected again, ready to be retyped.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("taken"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("one.mp3"))));
    // The other file still holds its original bytes, so it was not overwritten.
    EXPECT_EQ(library_db_test::readFileBytes(other), QByteArray("ID3 sound"));

    // Cancelling after a failed try still reports no rename and leaves the file where it was.
    clickButton(dialog, "cancelButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetRenameSucceded());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("one.mp3"))));
}

TEST(RenameDlgWithoutTrack, ReturnsTheTypedNameAndRefusesAnEmptyOne)
{
    RenameDlg dialog(nullptr, nullptr, QStringLiteral("Rename Playlist"), QStringLiteral("Crate"));
    dialog.show();
    QLineEdit* edit = nameEdit(dialog);
    // Clearing the placed "Crate" and pressing Ok raises a box titled with the dialog's own title,
    // and the dialog stays open.
    edit->clear();
    std::optional<SeenBox> seen;
    answerWith(QStringLiteral("OK"), seen);
    clickButton(dialog, "okButton");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->text, QStringLiteral("Please enter a name!"));
    EXPECT_EQ(seen->title, QStringLiteral("Rename Playlist"));
    EXPECT_EQ(seen->parent, &dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.newName().isEmpty());

    // Hyphen and underscore pass the validator.
    QTest::keyClicks(edit, QStringLiteral("Warm-up_2"));
    bool acceptedSeen = false;
    QObject::connect(&dialog, &QDialog::accepted, [&acceptedSeen] { acceptedSeen = true; });
    clickButton(dialog, "okButton");
    EXPECT_TRUE(acceptedSeen);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.newName(), QStringLiteral("Warm-up_2"));
    // Without a track nothing is renamed on disk, so this stays false even though the dialog was
    // accepted.
    EXPECT_FALSE(dialog.GetRenameSucceded());

    // Cancelled: no name.
    RenameDlg cancelled(nullptr, nullptr, QStringLiteral("Rename Playlist"), QStringLiteral("Crate"));
    cancelled.show();
    clickButton(cancelled, "cancelButton");
    // Cancel gives an empty name even though "Crate" was placed in the edit.
    EXPECT_TRUE(cancelled.newName().isEmpty());
}

}  // namespace
}  // namespace browser_test
