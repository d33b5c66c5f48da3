/*
 * Runs the name dialog of playlist saving and history export. The constructor builds the generated
 * form, puts the file-name validator on the edit and connects Ok to accept and Cancel to reject.
 * accept() copies the typed name into m_name and checks it against the title the dialog was built
 * with. Only when every check passes does it call QDialog::accept, so exec() returns Accepted and
 * the caller can read name(). For "Playlist", the overwrite check looks for the name plus ".m3u"
 * in the Playlist folder of the user directory.
 */
#include "ui/browser/export_format_popup.h"

#include "ui/browser/name_dialog_look.h"

#include "ui_export_format_popup.h"

#include "app/base/folders.h"

#include <QtCore/QDir>

namespace {

const QString kHistory = QStringLiteral("History");
const QString kPlaylist = QStringLiteral("Playlist");
const QString kSuffix = QStringLiteral(".m3u");

}  // namespace

ExportFormatPopup::ExportFormatPopup(QWidget* parent, QString title)
    : QDialog(parent, dj::view::kNameDialogFlags), m_form(std::make_unique<Ui::ExportFormatPopup>()), m_title(title)
{
    m_form->setupUi(this);
    // " Name" is appended before translation, so "Playlist" becomes "Playlist Name".
    setWindowTitle(tr(qPrintable(title + QStringLiteral(" Name"))));
    m_form->cancelButton->setText(tr("Cancel"));
    m_form->okButton->setText(tr("Ok"));
    m_form->nameEdit->setValidator(&m_validator);
    dj::view::applyNameDialogLook(this, m_form->nameEdit);
    connect(m_form->okButton, &QPushButton::clicked, this, &ExportFormatPopup::accept);
    connect(m_form->cancelButton, &QPushButton::clicked, this, &ExportFormatPopup::reject);
}

ExportFormatPopup::~ExportFormatPopup() = default;

void ExportFormatPopup::accept()
{
    m_name = m_form->nameEdit->text();
    // Any title other than "History" or "Playlist" takes the name as typed, even when it is empty.
    if (m_title == kHistory) {
        // For example, "set" becomes "set.m3u", while "Set.M3U" stays as it is because the suffix
        // test ignores case.
        if (m_name.isEmpty())
            m_name = QStringLiteral("history.m3u");
        else if (!m_name.endsWith(kSuffix, Qt::CaseInsensitive))
            m_name += kSuffix;
    } else if (m_title == kPlaylist) {
        const QString boxTitle = tr(qPrintable(QStringLiteral("Export ") + m_title));
        if (m_name.isEmpty()) {
            dj::view::askInBox(this, true, boxTitle, tr("Enter a valid file name first!"), QMessageBox::Ok);
            // Returning without QDialog::accept keeps the dialog open for another try.
            return;
        }
        // The check uses the name with the suffix, because that is the file that would be written;
        // a No answer also keeps the dialog open.
        if (!overwriteConfirmed(m_name + kSuffix))
            return;
    }
    QDialog::accept();
}

bool ExportFormatPopup::overwriteConfirmed(const QString& fileName)
{
    // Listed with the exact letter case: "set.m3u" is not "Set.m3u".
    const QStringList existing = QDir(dj::get_user_directory() + QStringLiteral("/Playlist")).entryList(QDir::Files);
    if (!existing.contains(fileName, Qt::CaseSensitive))
        return true;
    const QString boxTitle = tr(qPrintable(QStringLiteral("Export ") + m_title));
    // Any answer other than No counts as going on.
    return dj::view::askInBox(this, true, boxTitle,
                              fileName + QStringLiteral(" already exists. Do you want to overwrite it?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::No;
}

void ExportFormatPopup::reject()
{
    // Only passes the call on; m_name keeps whatever value it had before.
    QDialog::reject();
}

void ExportFormatPopup::currentIndexChanged(int) {}

#include "moc_export_format_popup.cpp"
