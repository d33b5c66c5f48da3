/*
 * Builds the rename dialog from its form and ends it in accept(). With a track, the typed name
 * goes to the library's RenameTrack, and a failure keeps the dialog open with the name selected
 * again. Without a track, a non-empty name is kept for newName(). Cancel goes straight to
 * QDialog::reject.
 */
#include "ui/browser/rename_dlg.h"

#include "ui/browser/name_dialog_look.h"

#include "ui_rename_dlg.h"

#include "library/db/playlist_database.h"

#include <QtCore/QFileInfo>

RenameDlg::RenameDlg(dj::dbase::TrackPtr track, QWidget* parent, QString title, QString text)
    : QDialog(parent, dj::view::kNameDialogFlags), m_text(text), m_track(std::move(track)),
      m_form(std::make_unique<Ui::RenameDlg>())
{
    m_form->setupUi(this);
    m_form->cancelButton->setText(tr("Cancel"));
    m_form->okButton->setText(tr("Ok"));
    dj::view::applyNameDialogLook(this, m_form->nameEdit);
    // The track's file name is offered without its last suffix: for "/m/a.b.mp3" the edit shows
    // "a.b".
    if (m_track) {
        setWindowTitle(QString());
        m_form->nameEdit->setText(
            QFileInfo(m_track->column(dj::dbase::COLUMN_absolute_path)).completeBaseName());
    } else {
        setWindowTitle(title);
        m_form->nameEdit->setText(m_text);
    }
    // Installed after the text is placed, so the placed text stays as given
    // until the first edit.
    m_form->nameEdit->setValidator(&m_validator);
    m_form->nameEdit->selectAll();
    connect(m_form->okButton, &QPushButton::clicked, this, &RenameDlg::accept);
    connect(m_form->cancelButton, &QPushButton::clicked, this, &RenameDlg::reject);
}

RenameDlg::~RenameDlg() = default;

void RenameDlg::accept()
{
    const QString typed = m_form->nameEdit->text();
    if (m_track) {
        // On failure the dialog stays open for another try, and m_renameSucceeded stays false.
        if (!dj::dbase::HPlaylistDatabase::getInstance()->RenameTrack(m_track, typed)) {
            dj::view::askInBox(this, false, QString(), tr("The file cannot be renamed"), QMessageBox::Ok);
            m_form->nameEdit->selectAll();
            return;
        }
        m_renameSucceeded = true;
    } else {
        if (typed.isEmpty()) {
            dj::view::askInBox(this, true, tr("Rename Playlist"), tr("Please enter a name!"), QMessageBox::Ok);
            return;
        }
        m_newName = typed;
    }
    // accepted() is emitted directly, and close() ends the window instead of QDialog::accept.
    emit accepted();
    close();
}

void RenameDlg::reject()
{
    QDialog::reject();
}

#include "moc_rename_dlg.cpp"
