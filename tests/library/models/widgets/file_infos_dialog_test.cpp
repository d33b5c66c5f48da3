// The file information dialog over real files in the test's home: what it
// shows of a track, its form against the tree fixture, what OK writes into
// the shared record (texts longer than their field's limit kept whole unless
// edited), what Escape, the close button and the reload slots do, and the
// cover.
#include "library/models/widgets/dialog_test_support.h"
#include "library/models/widgets/file_infos_dialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include <functional>
#include <memory>
#include <vector>

namespace file_infos_dialog_test {

using dj::dbase::FileInfosDialog;
using dj::dbase::TrackPtr;
using namespace library_dialogs_test;
namespace col = dj::dbase;

const QString kTree = QStringLiteral(ORVANE_LIBRARY_DIALOG_TREES "/file_infos_dialog.tree");
// 600 characters ending in digits, so any cut shows as a missing tail. The title field shows only
// the first 500.
const QString kTitle600 = QString(590, QLatin1Char('t')) + QStringLiteral("0123456789");
// 150 characters ending in digits. The genre field shows only the first 100.
const QString kGenre150 = QString(140, QLatin1Char('g')) + QStringLiteral("0123456789");

QString musicFile(const QString& name) { return QDir::homePath() + QStringLiteral("/music/") + name; }

// A track of a real file with every field the dialog shows.
TrackPtr taggedTrack(const QString& title, const QString& year, const QString& genre, const QString& bpm)
{
    // Every call uses the same path, tagged.mp3, so all tracks built by this helper share one
    // file.
    const QString path = musicFile(QStringLiteral("tagged.mp3"));
    makeFile(path);
    return trackFor(path, {{col::COLUMN_title, title},
                           {col::COLUMN_artist, QStringLiteral("Old Artist")},
                           {col::COLUMN_composer, QStringLiteral("Composer")},
                           {col::COLUMN_album, QStringLiteral("Album")},
                           {col::COLUMN_genre, genre},
                           {col::COLUMN_year, year},
                           {col::COLUMN_bpm, bpm},
                           {col::COLUMN_comment, QStringLiteral("line one\nline two")}});
}

// Focus comes first so the key clicks reach this field. Selecting all makes the new text replace
// the old.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

struct Shown {
    const char* what;
    // The track is built inside the loop, when the case runs, so the files made just above exist
    // by then.
    std::function<TrackPtr()> track;
    QString filename;  // "" for an empty field; "canonical" for the file's canonical path
    QString bpm;
    QString title;  // what the title field shows
};

TEST(FileInfosDialog, ShowsTheTrackAsBuilt)
{
    const QString real = musicFile(QStringLiteral("real/song.mp3"));
    makeFile(real);
    QDir().mkpath(QDir::homePath() + QStringLiteral("/links"));
    // The link points at the folder, and the path goes through both the link and a "./". The
    // filename field must show the canonical path with both resolved.
    QFile::link(QFileInfo(real).absolutePath(), QDir::homePath() + QStringLiteral("/links/real"));
    const QString viaLink = QDir::homePath() + QStringLiteral("/links/real/./song.mp3");

    const std::vector<Shown> cases = {
        {"file through a link, whole BPM",
         [&] {
             return trackFor(viaLink, {{col::COLUMN_bpm, QStringLiteral("128")}});
         },
         QFileInfo(real).canonicalFilePath(), QStringLiteral("128.00"), QStringLiteral("song")},
        {"missing file, half BPM",
         [&] {
             // The file does not exist, so the filename field is empty. With no stored title, the
             // title field shows the file's base name.
             return trackFor(musicFile(QStringLiteral("gone.mp3")), {{col::COLUMN_bpm, QStringLiteral("128.5")}});
         },
         QString(), QStringLiteral("128.50"), QStringLiteral("gone")},
        {"no number as BPM",
         [&] {
             return trackFor(real, {{col::COLUMN_bpm, QStringLiteral("fast")}});
         },
         QFileInfo(real).canonicalFilePath(), QStringLiteral("0.00"), QStringLiteral("song")},
        {"long title",
         [&] {
             return trackFor(real, {{col::COLUMN_title, kTitle600}});
         },
         QFileInfo(real).canonicalFilePath(), QStringLiteral("0.00"), kTitle600.left(500)},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackPtr track = c.track();
        FileInfosDialog dialog(track, true, nullptr);
        auto field = [&](const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); };
        EXPECT_EQ(field("m_filename")->text(), c.filename);
        EXPECT_EQ(field("m_Bpm")->text(), c.bpm);
        EXPECT_EQ(field("m_Title")->text(), c.title);
        // A cursor at 0 keeps the start of long texts in view.
        for (const char* name : {"m_Title", "m_year", "m_Artist", "m_Composer", "m_Album", "m_Genre"})
            EXPECT_EQ(field(name)->cursorPosition(), 0) << name;
    }
}

TEST(FileInfosDialog, FormMatchesItsTreeAndHidesOrDisables)
{
    const TrackPtr track =
        taggedTrack(QStringLiteral("Title"), QStringLiteral("2004"), QStringLiteral("House"), QStringLiteral("128"));
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        FileInfosDialog dialog(track, editable, nullptr);
        // Only the editable form is compared with the tree fixture.
        if (editable) {
            EXPECT_TRUE(dialogMatchesTree(&dialog, kTree));
        }
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        // The flags are checked exactly: title, system menu and close hints only.
        EXPECT_EQ(dialog.windowFlags(),
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        for (const char* name :
             {"m_filename", "m_Title", "m_Comments", "m_Bpm", "m_year", "m_Artist", "m_Composer", "m_Album", "m_Genre"})
            EXPECT_EQ(dialog.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), editable) << name;
        // OK stays enabled even when every field is disabled.
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("m_btnOk"))->isEnabled());
    }
}

class FileInfosEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored year "2004-05-12" is shown as "2004". Title and genre start longer than their
        // fields' limits.
        track = taggedTrack(kTitle600, QStringLiteral("2004-05-12"), kGenre150, QStringLiteral("128.5"));
        before = track->columns();
    }
    std::unique_ptr<FileInfosDialog> open(bool editable)
    {
        auto dialog = std::make_unique<FileInfosDialog>(track, editable, nullptr);
        dialog->show();
        // Processing events lets the shown dialog settle before any test clicks or types.
        QCoreApplication::processEvents();
        return dialog;
    }
    QLineEdit* field(FileInfosDialog& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    void clickOk(FileInfosDialog& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_btnOk")), Qt::LeftButton);
    }
    // The record's columns with these changed from the ones it started with.
    QVector<QString> beforeWith(const QList<std::pair<int, QString>>& changes) const
    {
        QVector<QString> expected = before;
        for (const auto& [column, text] : changes)
            expected[column] = text;
        return expected;
    }

    TrackPtr track;
    QVector<QString> before;
};

TEST_F(FileInfosEditing, OkWritesTheEditedFieldsAndKeepsUntouchedLongTextsWhole)
{
    auto dialog = open(true);
    // The genre field holds only the first 100 of its 150 characters.
    EXPECT_EQ(field(*dialog, "m_year")->text(), QStringLiteral("2004"));
    EXPECT_EQ(field(*dialog, "m_Genre")->text(), kGenre150.left(100));
    retype(field(*dialog, "m_Artist"), QStringLiteral("New Artist"));
    retype(field(*dialog, "m_year"), QStringLiteral("19999"));
    // The year field accepts four characters, so typing "19999" keeps "1999".
    EXPECT_EQ(field(*dialog, "m_year")->text(), QStringLiteral("1999"));
    clickOk(*dialog);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // Only the edited artist and year change, plus the BPM, which is written back formatted as
    // "128.50". The untouched title and genre keep their full 600 and 150 characters, although
    // their fields showed cuts.
    EXPECT_EQ(track->columns(), beforeWith({{col::COLUMN_artist, QStringLiteral("New Artist")},
                                            {col::COLUMN_year, QStringLiteral("1999")},
                                            {col::COLUMN_bpm, QStringLiteral("128.50")}}));
}

TEST_F(FileInfosEditing, ATitleEditedAfterItsCutIsWrittenAsItStands)
{
    auto dialog = open(true);
    QLineEdit* title = field(*dialog, "m_Title");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End);
    // Deleting one character after the cut makes the title edited. The field's 499 characters are
    // then written, losing the rest of the stored text.
    QTest::keyClick(title, Qt::Key_Backspace);
    clickOk(*dialog);
    EXPECT_EQ(track->getTitle(), kTitle600.left(499));
    // The genre was not edited, so it keeps all 150 characters.
    EXPECT_EQ(track->getGenre(), kGenre150);
}

TEST_F(FileInfosEditing, ReadOnlyOkWritesEveryFieldAsItStands)
{
    auto dialog = open(false);
    clickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Even read-only, OK writes every field back. Only the BPM's formatting differs from the
    // stored text.
    EXPECT_EQ(track->columns(), beforeWith({{col::COLUMN_bpm, QStringLiteral("128.50")}}));
}

TEST_F(FileInfosEditing, EscapeAndTheCloseButtonWriteNothing)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "escape" : "close button");
        auto dialog = open(true);
        retype(field(*dialog, "m_Artist"), QStringLiteral("Changed"));
        if (escape)
            QTest::keyClick(field(*dialog, "m_Artist"), Qt::Key_Escape);
        else
            dialog->close();
        // Escape and the close button both reject the dialog, so the retyped artist is never
        // written.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(track->columns(), before);
    }
}

TEST_F(FileInfosEditing, EachReloadRestoresItsStoredValue)
{
    struct Reload {
        const char* button;
        const char* field;  // null: the comment
        QString shown;      // what the field shows after the reload
    };
    const std::vector<Reload> reloads = {
        {"reloadTitle", "m_Title", kTitle600.left(500)},
        {"reloadArtist", "m_Artist", QStringLiteral("Old Artist")},
        {"reloadComposer", "m_Composer", QStringLiteral("Composer")},
        {"reloadAlbum", "m_Album", QStringLiteral("Album")},
        {"reloadGenre", "m_Genre", kGenre150.left(100)},
        {"reloadYear", "m_year", QStringLiteral("2004")},
        {"reloadBPM", "m_Bpm", QStringLiteral("128.50")},
        {"reloadComment", nullptr, QStringLiteral("line one\nline two")},
    };
    auto dialog = open(true);
    auto* comment = dialog->findChild<QPlainTextEdit*>(QStringLiteral("m_Comments"));
    for (const Reload& r : reloads) {
        SCOPED_TRACE(r.button);
        if (r.field)
            retype(field(*dialog, r.field), QStringLiteral("x"));
        else
            comment->setPlainText(QStringLiteral("x"));
        // Each reload is triggered with click() on the button, not a mouse event.
        dialog->findChild<QPushButton*>(QString::fromLatin1(r.button))->click();
        EXPECT_EQ(r.field ? field(*dialog, r.field)->text() : comment->toPlainText(), r.shown);
        // The BPM field is left out of the cursor check. Every other reloaded line edit must show
        // its start.
        if (r.field && QByteArray(r.field) != "m_Bpm") {
            EXPECT_EQ(field(*dialog, r.field)->cursorPosition(), 0);
        }
    }
    clickOk(*dialog);  // the reloaded cut texts are written whole
    // Title and genre were reloaded to their cut display. They still match the stored full texts,
    // so OK leaves them whole.
    EXPECT_EQ(track->columns(), beforeWith({{col::COLUMN_bpm, QStringLiteral("128.50")}}));
}

TEST(FileInfosDialog, ShowsTheCoverScaledToItsLabel)
{
    const TrackPtr track =
        taggedTrack(QStringLiteral("Title"), QStringLiteral("2004"), QStringLiteral("House"), QStringLiteral("128"));
    FileInfosDialog dialog(track, true, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    // The cover label measures 111 by 111 once the dialog is shown.
    EXPECT_EQ(dialog.GetCoverArtSize(), QSize(111, 111));

    QImage cover(40, 20, QImage::Format_RGB32);  // left half red, right half blue
    cover.fill(Qt::blue);
    QPainter(&cover).fillRect(0, 0, 20, 20, Qt::red);
    // The 40 by 20 picture is stretched into the square label. Its red left half ends up near the
    // bottom left and its blue right half near the top right, as the two pixels below check.
    dialog.SetCoverArt(cover);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
    EXPECT_TRUE(label->hasScaledContents());
    const QImage shown = label->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(111, 111));
    EXPECT_EQ(QColor(shown.pixel(10, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(100, 10)), QColor(Qt::blue));
}

}  // namespace file_infos_dialog_test
