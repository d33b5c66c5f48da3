/*
 * Shows one track's tags in line edits and a comment box, and writes them back to the track's
 * columns on accept. fill records the full text it puts into each field. fieldText uses that
 * record to return a text longer than the field's maximum length, as long as the user left the cut
 * version untouched.
 */
#include "library/models/widgets/file_infos_dialog.h"

#include "app/core/dark_theme.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QLineEdit>

#include <initializer_list>

namespace dj::dbase {

FileInfosDialog::FileInfosDialog(QSharedPointer<Track> track, bool editable, QWidget* parent)
    : QDialog(parent), m_track(std::move(track))
{
    m_form.setupUi(this);
    m_form.m_btnOk->setStyleSheet(dj::dialog_button_style());
    m_form.m_btnCancel->setStyleSheet(dj::dialog_button_style());
    // The reload buttons and the group box are hidden; the Reload methods are called directly
    // below instead.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_form.reloadTitle, m_form.reloadArtist, m_form.reloadComposer, m_form.reloadAlbum, m_form.reloadGenre,
             m_form.reloadYear, m_form.reloadBPM, m_form.reloadComment, m_form.groupBox})
        hidden->hide();

    // canonicalFilePath resolves links and gives an empty text when the file no longer exists.
    m_form.m_filename->setText(m_track->getFilename().canonicalFilePath());
    ReloadTitle();
    ReloadArtist();
    ReloadAlbum();
    ReloadGenre();
    ReloadComment();
    ReloadBPM();
    ReloadYear();
    ReloadComposer();

    // A read-only dialog disables these fields; the comment box is not among them.
    if (!editable) {
        for (QWidget* field : std::initializer_list<QWidget*>{m_form.m_filename, m_form.m_Title, m_form.m_Comments,
                                                              m_form.m_Bpm, m_form.m_year, m_form.m_Artist,
                                                              m_form.m_Composer, m_form.m_Album, m_form.m_Genre})
            field->setEnabled(false);
    }
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void FileInfosDialog::SetCoverArt(QImage image)
{
    // Scaled contents stretch the picture to the label's size, which GetCoverArtSize reports.
    m_form.label_2->setScaledContents(true);
    m_form.label_2->setPixmap(QPixmap::fromImage(image));
}

QSize FileInfosDialog::GetCoverArtSize() const { return m_form.label_2->size(); }

void FileInfosDialog::fill(QLineEdit* field, const QString& text, bool cursorAtStart)
{
    // The full text is stored before setText, because a QLineEdit cuts its text at maxLength.
    m_storedTexts.insert(field, text);
    field->setText(text);
    // Moving the cursor to 0 shows the start of a long text instead of its end.
    if (cursorAtStart)
        field->setCursorPosition(0);
}

QString FileInfosDialog::fieldText(const QLineEdit* field) const
{
    const QString stored = m_storedTexts.value(field);
    const QString shown = field->text();
    // With maxLength 5 and stored "Beatles!", the field shows "Beatl". Left unchanged, accept gets
    // "Beatles!" back; after any edit it gets the shown text.
    if (stored.size() > field->maxLength() && shown == stored.left(field->maxLength()))
        return stored;
    return shown;
}

void FileInfosDialog::ReloadTitle() { fill(m_form.m_Title, m_track->getTitle()); }

void FileInfosDialog::ReloadComment() { m_form.m_Comments->setPlainText(m_track->getComment()); }

// The BPM is shown with two decimals, so a value that reads as 128 is written back as "128.00" on
// accept.
void FileInfosDialog::ReloadBPM() { fill(m_form.m_Bpm, QString::number(m_track->getFloatBpm(), 'f', 2), false); }

void FileInfosDialog::ReloadArtist() { fill(m_form.m_Artist, m_track->getArtist()); }

void FileInfosDialog::ReloadComposer() { fill(m_form.m_Composer, m_track->column(COLUMN_composer)); }

void FileInfosDialog::ReloadAlbum() { fill(m_form.m_Album, m_track->getAlbum()); }

void FileInfosDialog::ReloadGenre() { fill(m_form.m_Genre, m_track->getGenre()); }

void FileInfosDialog::ReloadYear() { fill(m_form.m_year, m_track->column(COLUMN_year)); }

void FileInfosDialog::accept()
{
    m_track->setColumns({{COLUMN_title, fieldText(m_form.m_Title)},
                         {COLUMN_comment, m_form.m_Comments->toPlainText()},
                         {COLUMN_bpm, fieldText(m_form.m_Bpm)},
                         {COLUMN_year, fieldText(m_form.m_year)},
                         {COLUMN_artist, fieldText(m_form.m_Artist)},
                         {COLUMN_composer, fieldText(m_form.m_Composer)},
                         {COLUMN_album, fieldText(m_form.m_Album)},
                         {COLUMN_genre, fieldText(m_form.m_Genre)}});
    QDialog::accept();
}

}  // namespace dj::dbase

#include "moc_file_infos_dialog.cpp"
