// The browser page's library database maintenance: choosing another database
// file (the first of those chosen, taken over by Ok), exporting a copy of the open one, the schema check
// and emptying the library after a question.
#include "settings/settings_browser.h"

#include "app/base/folders.h"
#include "app/core/dark_theme.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

namespace dj {

namespace {

const QString kDatabaseFilter = QStringLiteral("ORVANE databases (*.db)");
const QString kDatabaseSuffix = QStringLiteral(".db");

const QString kCleanQuestionStyle =
    QStringLiteral("QDialog {background:#000000;color:white;}") + dialog_button_style();

} // namespace

bool settings_browser::copyFile(QString source, QString target)
{
    if (source == target)
        return true;
    if (QFileInfo::exists(target))
        return false;
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::existingInstance();
    if (library && library->isMainDatabase(source))
        return library->writeMainDatabaseCopy(target);
    return QFile::copy(source, target);
}

void settings_browser::ImportDatabase()
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setNameFilter(kDatabaseFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(get_user_directory());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        m_current.database_path = chosen.constFirst();
}

// A refused or failed copy says so and leaves the target as it was.
void settings_browser::ExportDatabase()
{
    const QString source = dbase::HPlaylistDatabase::getInstance()->GetDatabasePath();
    if (source.isEmpty())
        return;
    const QString target =
        QFileDialog::getSaveFileName(this, QStringLiteral("ORVANE"), get_user_directory(), kDatabaseFilter);
    if (!target.endsWith(kDatabaseSuffix))
        return;
    const bool existed = source != target && QFileInfo::exists(target);
    // Shown: silent, a failed export would leave the user trusting a copy that was never made.
    if (!copyFile(source, target))
        showExportFailure(target, existed);
}

void settings_browser::showExportFailure(const QString& target, bool existed)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ORVANE"),
                    existed ? tr("The file %1 already exists and was left as it is. The library was not exported.")
                                  .arg(QDir::toNativeSeparators(target))
                            : tr("The library could not be exported to %1.").arg(QDir::toNativeSeparators(target)),
                    QMessageBox::Ok, this);
    box.setStyleSheet(dark_dialog_style());
    box.exec();
}

// The main database: its schema is brought up to date when it is not.
void settings_browser::CheckDatabase()
{
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::getInstance();
    library->CheckDatabase(library->mainDatabaseRoot());
}

void settings_browser::CleanDatabase()
{
    QMessageBox question(this);
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    question.setStyleSheet(kCleanQuestionStyle);
    question.setText(tr("This action will clean all tracks and their settings."));
    question.setInformativeText(tr("Do you want to continue?"));
    if (question.exec() == QMessageBox::Yes)
        dbase::HPlaylistDatabase::getInstance()->CleanDatabase();
}

}  // namespace dj
